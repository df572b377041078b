#include "mainwindow/damage_notices.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/ui/qt_text.h"
#include "platform/ui/shared_icons.h"

namespace {

constexpr const char* kCaption = "Damaged lists";
// Wide enough for a notice's remedy on a few lines, small enough for any screen the window
// fits on; the text scrolls for the rest.
constexpr int kBoxWidth = 560;
constexpr int kBoxHeight = 360;

QString Joined(const std::vector<std::string>& notices) {
    QString text;
    for (const std::string& notice : notices) {
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += ui::ToQt(notice);
    }
    return text;
}

}  // namespace

TDamageNotices::TDamageNotices(QMainWindow& window) : QObject(&window), window_(window) {
    setObjectName(QStringLiteral("DamageNotices"));
    button_ = new QToolButton(window_.statusBar());
    button_->setObjectName(QStringLiteral("DamageNoticesButton"));
    button_->setAutoRaise(true);
    button_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button_->setIcon(ui::StyleIcon(QStyle::SP_MessageBoxWarning));
    button_->setAccessibleName(QString::fromLatin1(kCaption));
    window_.statusBar()->addPermanentWidget(button_);
    button_->hide();
    connect(button_, &QToolButton::clicked, this, [this] { ShowWaiting(); });
}

void TDamageNotices::Tell(const std::string& text) {
    if (!held_ && box_ != nullptr && box_->isVisible()) {
        // Shown at once in the open box: seen.
        text_->appendPlainText(QStringLiteral("\n") + ui::ToQt(text));
        return;
    }
    if (std::find(waiting_.begin(), waiting_.end(), text) == waiting_.end())
        waiting_.push_back(text);
    ShowButton();
}

void TDamageNotices::Hold() {
    held_ = true;
}

void TDamageNotices::Release() {
    held_ = false;
    ShowWaiting();
}

void TDamageNotices::ShowWaiting() {
    if (waiting_.empty())
        return;
    MakeBox();
    const QString added = Joined(waiting_);
    if (box_->isVisible())
        text_->appendPlainText(QStringLiteral("\n") + added);
    else
        text_->setPlainText(added);
    waiting_.clear();
    ShowButton();
    box_->show();
    box_->raise();
    box_->activateWindow();
}

std::string TDamageNotices::BoxText() const {
    return text_ == nullptr ? std::string() : ui::FromQt(text_->toPlainText());
}

void TDamageNotices::MakeBox() {
    if (box_ != nullptr)
        return;
    box_ = new QDialog(&window_);
    box_->setObjectName(QStringLiteral("DamageNoticesBox"));
    box_->setWindowTitle(QString::fromLatin1(kCaption));
    box_->setModal(false);
    auto* column = new QVBoxLayout(box_);
    auto* label = new QLabel(
        QStringLiteral("Stored lists were found damaged. What the program found and did:"), box_);
    label->setWordWrap(true);
    text_ = new QPlainTextEdit(box_);
    text_->setObjectName(QStringLiteral("DamageNoticesText"));
    text_->setAccessibleName(QStringLiteral("Damage notices"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    label->setBuddy(text_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, box_);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("CloseButton"));
    connect(buttons, &QDialogButtonBox::rejected, box_, &QDialog::close);
    column->addWidget(label);
    column->addWidget(text_, 1);
    column->addWidget(buttons);
    box_->resize(kBoxWidth, kBoxHeight);
}

void TDamageNotices::ShowButton() {
    if (waiting_.empty()) {
        button_->hide();
        return;
    }
    const auto count = static_cast<qsizetype>(waiting_.size());
    button_->setText(count == 1
                         ? QStringLiteral("Damaged lists: 1 notice not yet read")
                         : QStringLiteral("Damaged lists: %1 notices not yet read").arg(count));
    // Rich text, so the tool tip wraps its words instead of running off the screen.
    QString tip;
    for (const std::string& notice : waiting_)
        tip += QStringLiteral("<p>") + ui::ToQt(notice).toHtmlEscaped() + QStringLiteral("</p>");
    button_->setToolTip(tip);
    button_->setAccessibleName(button_->text());
    button_->setAccessibleDescription(QStringLiteral("Opens the notices about damaged lists"));
    button_->show();
}
