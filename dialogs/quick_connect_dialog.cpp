/*
 * Builds the quick-connect window and ties it to the quick history table through
 * dialogs::QuickHistory, which each handler creates anew on dm->Tquick. Showing the window fills
 * the server list from the history without changing the typed text. Every change of the server
 * text looks that text up; on an exact match it copies the server's port, user, password and
 * passive flag into the other controls. Connect first asks the host to open the page with the
 * control values, then saves them to the history, then closes with mrOk. Clear history empties
 * both the table and the list, and the save button opens the site dialog preset from the same
 * values.
 */
#include "dialogs/quick_connect_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "dialogs/dialog_widgets.h"
#include "dialogs/dialogs_host.h"
#include "dialogs/field_limits.h"
#include "dialogs/site_dialog.h"
#include "platform/ui/handler_guard.h"
#include "platform/ui/integer_edit.h"
#include "platform/ui/modal_result.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/tool_buttons.h"
#include "platform/ui/typed_text_combo.h"
#include "shared/damaged_tables.h"
#include "shared/tdm.h"

// Points at the window while it exists. The destructor clears it only when it still points at that
// window, so destroying an older window leaves a newer one's pointer alone.
TForm15* Form15 = nullptr;

namespace {

using dialogs::Named;

}  // namespace

TForm15::TForm15(TDialogsHost& host, QWidget* parent) : ui::ModalDialog(parent), host_(host) {
    setObjectName(QStringLiteral("Form15"));
    setWindowTitle(QStringLiteral("Quick connect"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* column = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    ComboBox1 = Named(new QComboBox(this), "ComboBox1");
    ui::KeepTypedText(*ComboBox1);
    SpeedButton1 = Named(new QToolButton(this), "SpeedButton1");
    ui::SetHint(*SpeedButton1, QStringLiteral("Save ftp site"));
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    Edit2 = Named(new ui::IntegerEdit(this), "Edit2");
    Edit2->setAlignment(Qt::AlignRight);
    // Port 21 is the starting value until a remembered server replaces it.
    Edit2->SetValue(21);
    Edit1 = Named(new QLineEdit(this), "Edit1");
    Edit3 = Named(new QLineEdit(this), "Edit3");
    CheckBox1 =
        Named(new QCheckBox(QStringLiteral("Use passive transfer(PASV)"), this), "CheckBox1");
    CheckBox1->setChecked(true);
    grid->addWidget(dialogs::LabelFor(this, "Ftp server", ComboBox1), 0, 0);
    grid->addWidget(ComboBox1, 0, 1);
    grid->addWidget(SpeedButton1, 0, 2);
    grid->addWidget(dialogs::LabelFor(this, "Port", Edit2), 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(dialogs::LabelFor(this, "Username", Edit1), 2, 0);
    grid->addWidget(Edit1, 2, 1);
    grid->addWidget(dialogs::LabelFor(this, "Password", Edit3), 3, 0);
    grid->addWidget(Edit3, 3, 1);
    grid->addWidget(CheckBox1, 4, 0, 1, 3);
    column->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    Button1 = Named(new QPushButton(QStringLiteral("Clear &history"), this), "Button1");
    Button3 = Named(new QPushButton(QStringLiteral("C&onnect"), this), "Button3");
    Button2 = Named(new QPushButton(QStringLiteral("&Cancel"), this), "Button2");
    Button3->setDefault(true);
    buttons->addWidget(Button1);
    buttons->addStretch(1);
    buttons->addWidget(Button3);
    buttons->addWidget(Button2);
    column->addLayout(buttons);
    column->setSizeConstraint(QLayout::SetFixedSize);  // a fixed border

    // Every change of the server text, typed or picked.
    connect(ComboBox1, &QComboBox::editTextChanged, this,
            ui::Guarded([this] { ComboBox1Change(); }));
    connect(Button3, &QPushButton::clicked, this, ui::Guarded([this] { Button3Click(); }));
    connect(Button1, &QPushButton::clicked, this, ui::Guarded([this] { Button1Click(); }));
    connect(SpeedButton1, &QToolButton::clicked, this,
            ui::Guarded([this] { SpeedButton1Click(); }));
    // Cancel closes through the modal result alone, with no handler of its own.
    SetButtonModalResult(Button2, ui::mrCancel);
    // Caps the three text edits at what the ftp, user and pass columns hold, so Connect's save is
    // not refused for a text that is too long.
    dialogs::LimitToFields(*dm->Tquick,
                           {{ComboBox1->lineEdit(), "ftp"}, {Edit1, "user"}, {Edit3, "pass"}});
    ComboBox1->setFocus();
    Form15 = this;
}

TForm15::~TForm15() {
    if (Form15 == this)
        Form15 = nullptr;
}

void TForm15::FirstShown() {
    FormShow();
}

void TForm15::FormShow() {
    LoadQuickHistory();
}

void TForm15::LoadQuickHistory() {
    const std::vector<std::string> servers = dialogs::QuickHistory(*dm->Tquick).Servers();
    // Filling the list changes no server text (an editable box would take its first entry).
    const QString text = ComboBox1->currentText();
    const QSignalBlocker quiet(ComboBox1);
    for (const std::string& server : servers)
        ComboBox1->addItem(ui::ToQt(server));
    // Index -1 selects no entry, and setEditText then puts back the text taken before. Both steps
    // run while signals are blocked, so ComboBox1Change does not run.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(text);
}

dialogs::QuickServer TForm15::Values() const {
    return {ui::FromQt(ComboBox1->currentText()), Edit2->Value(), ui::FromQt(Edit1->text()),
            ui::FromQt(Edit3->text()), CheckBox1->isChecked()};
}

void TForm15::ComboBox1Change() {
    // Find matches the exact text, letter case included. When nothing matches, the other controls
    // keep what they hold.
    const std::optional<dialogs::QuickServer> server =
        dialogs::QuickHistory(*dm->Tquick).Find(ui::FromQt(ComboBox1->currentText()));
    if (!server)
        return;
    Edit1->setText(ui::ToQt(server->user));
    Edit3->setText(ui::ToQt(server->pass));
    Edit2->SetValue(server->port);
    CheckBox1->setChecked(server->pasv);
}

void TForm15::Button3Click() {
    const dialogs::QuickServer server = Values();
    // The page opens before the history is saved. An error from the host therefore ends the
    // handler with the history unchanged and the window still open.
    host_.OpenQuickConnectPage(server.ftp, server.port, server.user, server.pass, server.pasv);
    try {
        SaveQuickHistory();
    } catch (const shared::ETableNotWritten&) {
        // The connect goes ahead; the damaged history that is not written again gets no
        // entry, and the window's handler tells why.
        SetModalResult(ui::mrOk);
        throw;
    }
    // Reached only when the page opened and the save succeeded.
    SetModalResult(ui::mrOk);
}

void TForm15::SaveQuickHistory() {
    dialogs::QuickHistory(*dm->Tquick).Save(Values());
}

void TForm15::Button1Click() {
    dialogs::QuickHistory(*dm->Tquick).Clear();
    // clear() removes the items and the edit text, so the typed text is taken first and put back
    // afterwards. The signal blocker keeps both changes from reaching ComboBox1Change.
    const QString text = ComboBox1->currentText();
    const QSignalBlocker quiet(ComboBox1);
    ComboBox1->clear();
    ComboBox1->setEditText(text);
}

void TForm15::SpeedButton1Click() {
    const dialogs::QuickServer server = Values();
    // With no server text, the button does nothing.
    if (server.ftp.empty())
        return;
    TForm4 site(host_, this);
    site.Edit1->setText(ui::ToQt(server.ftp));
    site.Edit2->SetValue(server.port);
    site.Edit3->setText(ui::ToQt(server.user));
    site.Edit4->setText(ui::ToQt(server.pass));
    site.CheckBox2->setChecked(server.pasv);
    // The site dialog runs modally over this one, and this window stays open whatever the site
    // dialog returns.
    site.exec();
}
