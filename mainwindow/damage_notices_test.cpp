// The window's notices about damaged lists: the lists a start finds damaged are named together
// in one box, each notice whole; later notices wait in the status line until the user opens
// them, none replacing another; and rows a list cannot show because the rows they belong to
// were lost (a category's tasks and their files, a task's files, a day entry's transfers, a
// site's history) are counted in the message of the table that lost them.
#include <QDialog>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "mainwindow/damage_notices.h"
#include "mainwindow/main_form_test_support.h"
#include "platform/ui/handler_guard.h"
#include "platform/ui/testing/gtest_failure.h"
#include "platform/ui/testing/scripted_ui.h"
#include "shared/table_words.h"

namespace mainwindow::testing {
namespace {

class DamageNotices : public MainFormTest {
  protected:
    // A row of `component` from field texts.
    static void AddRow(vesk::TVeskTable& component,
                       const std::vector<std::pair<const char*, std::string>>& values) {
        OpenTable table(component, shared::TableUse::kWrite);
        table->Append();
        for (const auto& [field, value] : values)
            table->FieldByName(field).SetAsString(value);
        table->Post();
    }
    // The file loses its last `bytes`: the rows written last are lost.
    void LoseTheFileEnd(std::uintmax_t bytes) {
        shared::testing::LoseFileEnd(*dm->VeskDatabase1, bytes);
    }
    // The text a damage notice of "all.dat" has from its details on.
    std::string Details() const {
        return " Details: Database file '" + folder_ + "all.dat' is damaged: ";
    }
    // The notice of `table` up to its details: its words, the counts, the hidden rows.
    static std::string Told(const char* table, const std::string& counts) {
        const shared::TableWords words = shared::WordsFor(table);
        return std::string(words.list) + ": damaged. " + counts + " " + words.remedy;
    }
    static std::vector<std::string> Paragraphs(const std::string& text) {
        std::vector<std::string> paragraphs;
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t end = text.find("\n\n", start);
            paragraphs.push_back(text.substr(start, end - start));
            if (end == std::string::npos)
                break;
            start = end + 2;
        }
        return paragraphs;
    }
    TDamageNotices& Notices() { return form_->DamageNotices(); }
    bool BoxShown() { return Notices().Box() != nullptr && Notices().Box()->isVisible(); }
    QStringList TopLevelTexts(QTreeWidget& tree) {
        QStringList texts;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            texts << tree.topLevelItem(i)->text(0);
        return texts;
    }
};

// Two lists lost their last rows in one cut; the categories' lost row held a task, whose two
// files are readable too. The start names both lists in one box, every notice whole, and
// counts the task and its files the tree cannot show.
TEST_F(DamageNotices, AStartNamesEveryDamagedListInOneBox) {
    AddSite("kept site");
    AddRow(*dm->Ttask, {{"name", "kept category"}});
    // The task of the category written last (id 2), and its files.
    AddRow(*dm->Ttaskd, {{"taskid", "2"}, {"name", "hidden task"}, {"type", "Download"}});
    AddRow(*dm->Ttaskd2, {{"id", "1"}, {"files", "a.bin"}, {"local", "/tmp/"}});
    AddRow(*dm->Ttaskd2, {{"id", "1"}, {"files", "b.bin"}, {"local", "/tmp/"}});
    AddSite("lost site");
    AddRow(*dm->Ttask, {{"name", "lost category"}});
    LoseTheFileEnd(500);  // into the site's record, written before the category's
    ui::ScriptedUi noBoxes(ui::GtestFailure());

    TForm1& form = ShowForm();
    QApplication::processEvents();
    EXPECT_EQ(SiteItems(), (std::vector<std::string>{"NewFTPSite", "kept site"}));
    EXPECT_EQ(TopLevelTexts(*form.TreeView2), QStringList{"kept category"});
    ASSERT_TRUE(BoxShown());
    EXPECT_FALSE(Notices().Box()->isModal());
    const std::vector<std::string> told = Paragraphs(Notices().BoxText());
    ASSERT_EQ(told.size(), 2u) << Notices().BoxText();
    EXPECT_EQ(told[0].rfind(Told("ftpsite",
                                 "1 site could still be read and is shown; 1 could "
                                 "not.") +
                                Details(),
                            0),
              0u)
        << told[0];
    EXPECT_EQ(told[1].rfind(Told("task",
                                 "1 category could still be read and is shown; 1 could "
                                 "not. 1 task and 2 files and folders cannot be shown "
                                 "either: they belong to the category that could not "
                                 "be read.") +
                                Details(),
                            0),
              0u)
        << told[1];
    // The box wraps its words: the whole of each notice is there to read at any width.
    auto* text = Notices().Box()->findChild<QPlainTextEdit*>(QStringLiteral("DamageNoticesText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_TRUE(text->isReadOnly());
    // Shown, so nothing waits in the status line.
    EXPECT_TRUE(Notices().Waiting().empty());
    EXPECT_FALSE(Notices().Button()->isVisible());
}

// Notices told after the start wait in the status line, the newest not replacing the older;
// the button's tool tip holds their whole text and its click shows them all in the box. A
// notice told while the box is open is added to it; one told again while it waits is kept once.
TEST_F(DamageNotices, LaterNoticesWaitUntilTheUserOpensThem) {
    const std::int32_t site = AddSite("alpha");
    AddHistoryDetail(AddHistoryHead(site, "Download"), {"x.bin"});
    LoseTheFileEnd(9000);  // the detail's index chunk and the end of its record
    TForm1& form = ShowForm();
    QApplication::processEvents();
    EXPECT_FALSE(BoxShown());  // the start read no damaged list
    EXPECT_FALSE(Notices().Button()->isVisible());

    form.ToolButton1->click();  // the history page's refresh
    const std::string history = form.LastErrorText();
    EXPECT_EQ(history.rfind(Told("hdital",
                                 "0 transfers could still be read and are shown; 1 "
                                 "could not.") +
                                Details(),
                            0),
              0u)
        << history;
    const std::string other = "The bookmarks: damaged and cannot be read. Add a bookmark.";
    ui::ReportApplicationError(std::make_exception_ptr(shared::EDamagedList(other)));
    EXPECT_EQ(form.LastErrorText(), other);
    EXPECT_EQ(Notices().Waiting(), (std::vector<std::string>{history, other}));
    EXPECT_FALSE(BoxShown());
    ASSERT_TRUE(Notices().Button()->isVisible());
    EXPECT_EQ(Notices().Button()->text().toStdString(), "Damaged lists: 2 notices not yet read");
    const QString tip = Notices().Button()->toolTip();
    EXPECT_TRUE(tip.contains(QString::fromStdString(Told("hdital",
                                                         "0 transfers could still be "
                                                         "read and are shown; 1 could "
                                                         "not."))))
        << tip.toStdString();
    EXPECT_TRUE(tip.contains(QString::fromStdString(other)));
    // The same notice again is not a second one.
    ui::ReportApplicationError(std::make_exception_ptr(shared::EDamagedList(other)));
    EXPECT_EQ(Notices().Waiting().size(), 2u);

    Notices().Button()->click();
    ASSERT_TRUE(BoxShown());
    EXPECT_EQ(Paragraphs(Notices().BoxText()), (std::vector<std::string>{history, other}));
    EXPECT_TRUE(Notices().Waiting().empty());
    EXPECT_FALSE(Notices().Button()->isVisible());

    // Told while the box is open: shown in it at once.
    form.TellDamage("A third notice.");
    EXPECT_EQ(Paragraphs(Notices().BoxText()),
              (std::vector<std::string>{history, other, "A third notice."}));
    EXPECT_TRUE(Notices().Waiting().empty());
    EXPECT_FALSE(Notices().Button()->isVisible());

    // Closed, the box shows only what came since, when opened again.
    Notices().Box()->close();
    form.TellDamage("A fourth notice.");
    EXPECT_EQ(Notices().Button()->text().toStdString(), "Damaged lists: 1 notice not yet read");
    Notices().Button()->click();
    EXPECT_EQ(Notices().BoxText(), "A fourth notice.");
}

// Rows whose own bytes are whole but whose parent row was lost, counted in the parent table's
// message: files of a lost task (on the Tasks page's load), transfers of a lost day entry and
// the day entries and transfers of a lost site (on the History page's refresh; the site list
// was named at the start and is named again with what its lost site hides).
TEST_F(DamageNotices, RowsOfALostParentRowAreCountedInItsMessage) {
    struct Case {
        const char* name;
        std::function<void()> addRows;  // the parent row the cut takes is written last
        bool refreshHistory;
        const char* table;
        std::string counts;
    };
    const Case cases[] = {
        {"files of a lost task",
         [this] {
             AddSite("alpha");
             AddRow(*dm->Ttask, {{"name", "daily"}});
             AddRow(*dm->Ttaskd, {{"taskid", "1"}, {"name", "kept"}, {"type", "Download"}});
             AddRow(*dm->Ttaskd2, {{"id", "1"}, {"files", "shown.bin"}, {"local", "/tmp/"}});
             AddRow(*dm->Ttaskd2, {{"id", "2"}, {"files", "hidden.bin"}, {"local", "/tmp/"}});
             AddRow(*dm->Ttaskd, {{"taskid", "1"}, {"name", "lost"}, {"type", "Download"}});
         },
         false, "taskd",
         "1 task could still be read and is shown; 1 could not. 1 file or folder cannot be "
         "shown either: it belongs to the task that could not be read."},
        {"transfers of a lost day entry",
         [this] {
             const std::int32_t site = AddSite("alpha");
             const std::int32_t kept = AddHistoryHead(site, "Upload");
             AddHistoryDetail(kept, {"shown.bin", "Upload"});
             AddHistoryDetail(kept + 1, {"hidden1.bin"});
             AddHistoryDetail(kept + 1, {"hidden2.bin"});
             AddHistoryHead(site, "Download");
         },
         true, "hmaster",
         "1 day entry could still be read and is shown; 1 could not. 2 transfers cannot be "
         "shown either: they belong to the day entry that could not be read."},
        {"history of a lost site",
         [this] {
             const std::int32_t kept = AddSite("alpha");
             AddHistoryDetail(AddHistoryHead(kept, "Upload"), {"shown.bin", "Upload"});
             const std::int32_t head = AddHistoryHead(kept + 1, "Download");
             AddHistoryDetail(head, {"hidden1.bin"});
             AddHistoryDetail(head, {"hidden2.bin"});
             AddSite("beta");
         },
         true, "ftpsite",
         "1 site could still be read and is shown; 1 could not. 1 day entry and 2 transfers "
         "cannot be shown either: they belong to the site that could not be read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form_.reset();
        dm->VeskDatabase1->SetConnected(false);
        std::filesystem::remove(folder_ + "all.dat");
        shared::testing::MakeDatabaseFile(folder_ + "all.dat", "all.schema");
        dm->VeskDatabase1->SetConnected(true);
        c.addRows();
        LoseTheFileEnd(4);
        TForm1& form = ShowForm();
        QApplication::processEvents();
        if (c.refreshHistory) {
            form.ToolButton1->click();
            Notices().ShowWaiting();
        }
        ASSERT_TRUE(BoxShown());
        const std::vector<std::string> told = Paragraphs(Notices().BoxText());
        const std::string expected = Told(c.table, c.counts) + Details();
        EXPECT_EQ(told.back().rfind(expected, 0), 0u) << told.back() << "\n" << expected;
        // Read again, the list is not named again.
        const std::string shown = Notices().BoxText();
        if (c.refreshHistory) {
            form.ToolButton1->click();
        } else {
            form.ToolButton34->click();  // the Tasks page's reload
        }
        EXPECT_EQ(Notices().BoxText(), shown);
        EXPECT_TRUE(Notices().Waiting().empty());
    }
}

}  // namespace
}  // namespace mainwindow::testing
