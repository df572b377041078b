/*
 * Tests how the main window starts and stops: creation, first show, the application error handler
 * and Exit. Each test seeds tables or files in `folder_` through the MainFormTest fixture, builds
 * the window with CreateForm or ShowForm, and then checks the site list items, the status line and
 * LastErrorText. Failure cases run in loops over case tables. After each case the window is
 * closed, pending events are processed so FormClose runs, and `form_` is reset, so the next case
 * starts with a fresh window. ScriptedUi with GtestFailure fails the test on any message box,
 * which proves that errors reach only the status line.
 */
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "engine/file_builder.h"
#include "engine/login_prompt.h"
#include "engine/password_digest.h"
#include "mainwindow/banner_bar.h"
#include "mainwindow/main_form_test_support.h"
#include "platform/ftp/id_exceptions.h"
#include "platform/ui/testing/gtest_failure.h"
#include "platform/ui/testing/scripted_ui.h"
#include "shared/list_file.h"

namespace mainwindow::testing {
namespace {

class StartUp : public MainFormTest {
  protected:
    // A saved layout other than the defaults; returns the file's bytes.
    std::string WriteSavedLayout() {
        const std::string ini = folder_ + "forminfo.ini";
        // P2 set to 1 is what a later check sees as PageControl2's current index 1. The returned
        // bytes let a test prove that closing the window did not rewrite the file.
        os::WritePrivateProfileString("MAIN", "P2", "1", ini);
        os::WritePrivateProfileString("MAIN", "LOCALPATH", folder_, ini);
        os::WritePrivateProfileString("MAIN", "PWIDTH", "555", ini);
        os::WritePrivateProfileString("MAIN", "FTPSITEVIEW", "1", ini);
        return ReadBytes(ini);
    }
};

TEST_F(StartUp, CreationReadsBookmarksAndTouchesNoTable) {
    ASSERT_TRUE(shared::WriteListFile(folder_ + "bookmark.dat", {"/srv", "/home"}));
    AddSite("alpha");
    // The database is disconnected before creation, so the last checks show that creation neither
    // connects it nor lists the stored "alpha".
    dm->VeskDatabase1->SetConnected(false);
    TForm1& form = CreateForm();
    EXPECT_EQ(form.LocalBookmarks(), (std::vector<std::string>{"/srv", "/home"}));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Zantrope FREE Edition"));
    EXPECT_EQ(form.FLocalViewStep, 4);
    EXPECT_EQ(form.FSiteViewStep, 4);
    EXPECT_FALSE(dm->VeskDatabase1->Connected());
    EXPECT_EQ(SiteItems(), (std::vector<std::string>{"NewFTPSite"}));
}

TEST_F(StartUp, FirstShowConnectsAllDatFillsSitesAndPointsBookmarksAtTheirFile) {
    AddSite("alpha");
    SiteValues beta;
    beta.name = "beta";
    beta.address = "ftp.beta.test";
    AddSite(beta);
    TForm1& form = ShowForm();
    EXPECT_EQ(dm->VeskDatabase1->FileName(), folder_ + "all.dat");
    // Only the first show points the bookmark table at its file. A start stopped at the database
    // leaves its table name empty.
    EXPECT_EQ(dm->Tftpb->DatabaseName(), folder_ + "FTPBookmark.dat");
    EXPECT_EQ(dm->Tftpb->TableName(), "bookmark");
    EXPECT_EQ(SiteItems(), (std::vector<std::string>{"NewFTPSite", "alpha", "beta"}));
    EXPECT_EQ(form.PageControl2->count(), 3);
    EXPECT_EQ(form.PageControl2->tabText(0), QStringLiteral("&Local File"));
    EXPECT_EQ(form.PageControl2->tabText(1), QStringLiteral("&History"));
    EXPECT_EQ(form.PageControl2->tabText(2), QStringLiteral("&Tasks"));
    EXPECT_EQ(form.PageControl1->tabText(0), QStringLiteral("FTP Site"));
    // Upload starts disabled while the site list is the shown page.
    EXPECT_FALSE(form.ToolButton35->isEnabled());
    EXPECT_EQ(form.LastErrorText(), "");
}

// A missing or damaged "all.dat": the window opens with only "NewFTPSite", the error reaches
// the status line without a message box (the scripted services fail any box), and the file is
// left as it was. The layout was never read, so Exit leaves the saved one as it was.
TEST_F(StartUp, UnusableDatabaseOpensTheWindowWithOnlyTheNewSiteItem) {
    // errorPart is empty for the damaged files: find("") matches at 0, so those cases only require
    // some non-empty error text.
    struct Case {
        const char* name;
        bool present;
        std::string bytes;
        const char* errorPart;
    };
    const Case cases[] = {
        {"missing", false, "", "Cannot open file"},
        {"garbage", true, std::string(300, '\x5A'), ""},
        {"truncated", true, std::string("\x01\x02", 2), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Disconnecting before each case makes ShowForm connect again, this time to the file just
        // written or removed.
        dm->VeskDatabase1->SetConnected(false);
        const std::string path = folder_ + "all.dat";
        std::filesystem::remove(path);
        if (c.present) {
            std::ofstream(path, std::ios::binary) << c.bytes;
        }
        // The layout is written before the show, so that after close its bytes can be compared and
        // the saved layout shown to be untouched.
        const std::string layout = WriteSavedLayout();
        ui::ScriptedUi noBoxes(ui::GtestFailure());
        TForm1& form = ShowForm();
        EXPECT_EQ(SiteItems(), (std::vector<std::string>{"NewFTPSite"}));
        EXPECT_NE(form.LastErrorText(), "");
        EXPECT_NE(form.LastErrorText().find(c.errorPart), std::string::npos)
            << form.LastErrorText();
        EXPECT_EQ(form.statusBar()->currentMessage().toStdString(), form.LastErrorText());
        EXPECT_TRUE(dm->Tftpb->TableName().empty());
        // Closing and then processing events lets the close event run FormClose before the file
        // checks.
        form.close();
        QApplication::processEvents();
        EXPECT_EQ(std::filesystem::exists(path), c.present);
        if (c.present) {
            EXPECT_EQ(ReadBytes(path), c.bytes);
        }
        EXPECT_EQ(ReadBytes(folder_ + "forminfo.ini"), layout);
        form_.reset();
    }
}

// The first show fills the site list, the task tree and the layout each on its own: a list
// whose table cannot be read is reported in the status line, and the others still show.
TEST_F(StartUp, AListThatCannotBeReadLeavesTheOthersAndTheLayoutToShow) {
    AddSite("alpha");
    {
        // The task row gives the task tree one top-level item whenever its table can be read.
        OpenTable task(*dm->Ttask);
        task->Append();
        task->FieldByName("name").SetAsString("daily");
        task->Post();
    }
    dm->VeskDatabase1->SetConnected(false);
    struct Case {
        const char* name;
        vesk::TVeskTable* unreadable;
        std::vector<std::string> sites;
        int categories;
    };
    // Each case breaks one table. The other list still fills: the task tree case keeps "alpha",
    // and the site list case keeps the task item.
    const Case cases[] = {
        {"task tree", dm->Ttask.get(), {"NewFTPSite", "alpha"}, 0},
        {"site list", dm->Tftpsite.get(), {"NewFTPSite"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSavedLayout();
        const std::string stored = c.unreadable->TableName();
        // The table name is restored at the end of the loop, so the next case again has exactly
        // one unreadable table.
        c.unreadable->SetTableName("lost");  // as a table that no longer reads at all
        TForm1& form = ShowForm();
        // The status line must name the table that failed.
        EXPECT_NE(form.LastErrorText().find("lost"), std::string::npos) << form.LastErrorText();
        EXPECT_EQ(SiteItems(), c.sites);
        EXPECT_EQ(form.TreeView2->topLevelItemCount(), c.categories);
        EXPECT_EQ(form.PageControl2->currentIndex(), 1);  // the saved layout is applied
        form.close();
        QApplication::processEvents();
        form_.reset();
        // The database is disconnected again, so the next ShowForm reconnects with the renamed
        // table in place.
        dm->VeskDatabase1->SetConnected(false);
        c.unreadable->SetTableName(stored);
    }
}

// An enciphered "all.dat" whose password prompt is cancelled or answered wrongly stops the
// first show before the layout is read: Exit writes no [MAIN], the saved layout stays.
TEST_F(StartUp, AStartStoppedAtThePasswordKeepsTheSavedLayout) {
    dm->VeskDatabase1->SetConnected(false);
    const std::string path = folder_ + "all.dat";
    std::filesystem::remove(path);
    vesk::DatabaseSchema schema;
    schema.options.encryption = true;
    schema.options.cipherName = "Blowfish";
    // The stored digest is of "right", while the prompt below always answers "wrong".
    schema.options.passwordDigest = vesk::PasswordDigestText("right");
    schema.tables.push_back({"t", {{"v", vesk::ftInteger, 0, 0}}, {}});
    vesk::CreateDatabaseFile(path, schema);
    struct Case {
        const char* name;
        bool confirm;
    };
    // "cancelled" returns false from the prompt, and "wrong" confirms a bad password. Both must
    // stop the start before the layout is read.
    for (const Case& c : {Case{"cancelled", false}, Case{"wrong", true}}) {
        SCOPED_TRACE(c.name);
        const std::string layout = WriteSavedLayout();
        // The previous prompt is kept and put back right after the show, so later tests do not
        // meet this prompt.
        const vesk::TLoginPrompt previous =
            vesk::SetLoginPrompt([&c](const std::string&, std::string& password) {
                password = "wrong";
                return c.confirm;
            });
        ui::ScriptedUi noBoxes(ui::GtestFailure());
        TForm1& form = ShowForm();
        vesk::SetLoginPrompt(previous);
        EXPECT_EQ(SiteItems(), (std::vector<std::string>{"NewFTPSite"}));
        // The saved PWIDTH of 555 was not applied, because the layout was never read.
        EXPECT_EQ(form.PageControl2->width(), 307);
        form.close();
        QApplication::processEvents();
        EXPECT_EQ(ReadBytes(folder_ + "forminfo.ini"), layout);
        form_.reset();
    }
}

TEST_F(StartUp, ErrorHandlerTellsTheServerClosingFromOtherErrors) {
    TForm1& form = ShowForm();
    struct Case {
        std::exception_ptr error;
        std::string shown;
    };
    const Case cases[] = {
        {std::make_exception_ptr(ftp::EIdConnClosedGracefully()),
         "The server closed the connection."},
        {std::make_exception_ptr(std::runtime_error("Tftpsite: Table is busy")),
         "Tftpsite: Table is busy"},
    };
    for (const Case& c : cases) {
        // This goes through the application-wide handler that the shown window installed, the same
        // path any uncaught error takes.
        ui::ReportApplicationError(c.error);
        EXPECT_EQ(form.LastErrorText(), c.shown);
        EXPECT_EQ(form.statusBar()->currentMessage().toStdString(), c.shown);
    }
}

TEST_F(StartUp, ExitButtonClosesTheWindowAndSavesTheLayout) {
    TForm1& form = ShowForm();
    // The Exit button is found by its object name among the banner's children.
    form.ZezovozPanel1->findChild<QToolButton*>(QStringLiteral("SpeedButton2"))->click();
    QApplication::processEvents();
    EXPECT_FALSE(form.isVisible());
    // These are values written by FormClose's layout save, so their presence proves the save ran
    // on Exit.
    EXPECT_EQ(LayoutValue("MAIN", "WELCOMEH"), "0");
    EXPECT_EQ(LayoutValue("FTP", "INFO"), "<none>");
}

}  // namespace
}  // namespace mainwindow::testing
