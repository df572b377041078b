// The real program under Xvfb, driven through its accessibility tree, against pyftpdlib, with
// one table of "all.dat" or "FTPBookmark.dat" damaged alone (a cut of the file's last bytes,
// through the newest row of that table, written last). For each table:
// - the program starts and names the damage in the window's words in its status line where
//   it first reads the table;
// - the stored site opens, lists, and moves one file each way, byte for byte (with the options
//   damaged, after the Options dialog's OK);
// - where the window shows the damaged list, it shows the row that could still be read;
// - after the first write to the table, `vesk check` names nothing, the rows that could be
//   read are there with their ids, and a copy of the damaged file sits beside it.
// Screenshots of the task, ascext and ftpsite cases are kept in the build folder
// (zantrope-damaged-<table>.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "mainwindow/testing/x_session.h"
#include "shared/table_words.h"
#include "tests/ftp_servers/file_bytes.h"
#include "tests/ftp_servers/server_fixture.h"
#include "tests/pages/page_rig.h"
#include "tests/pages/site_on_screen.h"
#include "tests/pages/table_rows.h"

namespace pagetest {
namespace {

using mainwindow::testing::Control;
using mainwindow::testing::ProgramOnXvfb;
using mainwindow::testing::WaitFor;
using std::chrono::seconds;

constexpr const char* kSite = "local pyftpdlib";

// `text` as a pattern that matches it alone.
std::string Escaped(const std::string& text) {
    std::string pattern;
    for (const char c : text) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

// The control of the status line's text; `text` a pattern.
Control Status(const std::string& text) {
    return Control::Of("status bar", text);
}

// One table: its rows (the last one is lost), the window's words for it, and the steps that
// show the damaged list and make the first write to it.
struct ScreenCase {
    const char* table;
    std::function<vesk::TVeskTable&()> component;
    std::function<void(const std::string& siteId)> addRows;
    const char* words;  // the status line's start, a pattern
    // Shows the list (checks the readable row) and writes; after the site was opened and the
    // files moved, except where `beforeSite` says otherwise.
    std::function<void(const ProgramOnXvfb&)> showAndWrite;
    bool beforeSite = false;
};

void ClickOk(const ProgramOnXvfb& x, const std::string& window) {
    ASSERT_FALSE(x.FindWindow("^" + window + "$", kAppear).empty()) << "no " << window;
    ASSERT_TRUE(x.Click(Control::Of("push button", "OK").In("^" + window + "$"), kAppear))
        << x.Dump();
    ASSERT_TRUE(
        WaitFor([&] { return x.FindWindow("^" + window + "$", seconds(1)).empty(); }, kAppear))
        << window << " stayed open";
}

// Options, the sheet `sheet` (empty: the first), the row `kept` shown and `lost` not.
void ShowOptionsSheet(const ProgramOnXvfb& x, const std::string& sheet, const std::string& role,
                      const std::string& kept, const std::string& lost) {
    ASSERT_TRUE(x.Click(Control::Of("push button", "Options"))) << x.Dump();
    ASSERT_FALSE(x.FindWindow("^Options$", kAppear).empty()) << "no Options dialog";
    if (!sheet.empty()) {
        ASSERT_TRUE(x.Click(Control::Of("page tab", sheet).In("^Options$"))) << x.Dump();
    }
    EXPECT_TRUE(x.Locate(Control::Of(role, kept).In("^Options$"), kAppear)) << x.Dump();
    EXPECT_EQ(x.Count(Control::Of(role, lost).In("^Options$")), 0);
    // The dialog read the list: the main window's status line names its damage.
    EXPECT_TRUE(x.Locate(Status(".*: damaged\\. 1 .* could still be read and is shown; 1 could "
                                "not\\. .*"),
                         kAppear))
        << x.Dump();
}

std::vector<ScreenCase> Cases(int port) {
    const auto task = [](const char* name) {
        return std::vector<std::pair<const char*, std::string>>{
            {"taskid", "1"}, {"name", name}, {"ftp", kSite}, {"type", "Download"}};
    };
    // The Tasks page with the tree expanded.
    const auto tasksPage = [](const ProgramOnXvfb& x) {
        ASSERT_TRUE(x.Click(Control::Of("page tab", "Tasks"))) << x.Dump();
        ASSERT_TRUE(x.Click(Control::Of("push button", "Expand"))) << x.Dump();
    };
    const auto editTask = [tasksPage](const ProgramOnXvfb& x, const char* name) {
        tasksPage(x);
        ASSERT_TRUE(x.Click(Control::Of("table cell", name), kAppear)) << x.Dump();
        ASSERT_TRUE(x.Click(Control::Of("push button", "Edit"))) << x.Dump();
        ASSERT_FALSE(x.FindWindow("^Edit task$", kAppear).empty()) << "no task dialog";
    };
    return {
        {"task", []() -> vesk::TVeskTable& { return *dm->Ttask; },
         [](const std::string&) {
             AddRow(*dm->Ttask, {{"name", "kept"}});
             AddRow(*dm->Ttask, {{"name", "lost"}});
         },
         "The task categories \\(Tasks page\\): damaged\\..*",
         [tasksPage](const ProgramOnXvfb& x) {
             tasksPage(x);
             EXPECT_TRUE(x.Locate(Control::Of("table cell", "kept"), kAppear)) << x.Dump();
             EXPECT_EQ(x.Count(Control::Of("table cell", "lost")), 0);
             ASSERT_TRUE(x.Click(Control::Of("push button", "New category"))) << x.Dump();
             ASSERT_FALSE(x.FindWindow("^New category$", kAppear).empty()) << "no dialog";
             ASSERT_TRUE(x.Run("type --delay 20 'added'"));
             ClickOk(x, "New category");
         }},
        {"taskd", []() -> vesk::TVeskTable& { return *dm->Ttaskd; },
         [task](const std::string&) {
             AddRow(*dm->Ttask, {{"name", "daily"}});
             AddRow(*dm->Ttaskd, task("kept"));
             AddRow(*dm->Ttaskd, task("lost"));
         },
         "The tasks \\(Tasks page\\): damaged\\..*",
         [editTask](const ProgramOnXvfb& x) {
             editTask(x, "kept");
             EXPECT_EQ(x.Count(Control::Of("table cell", "lost")), 0);
             ClickOk(x, "Edit task");
         }},
        {"taskd2", []() -> vesk::TVeskTable& { return *dm->Ttaskd2; },
         [task](const std::string&) {
             AddRow(*dm->Ttask, {{"name", "daily"}});
             AddRow(*dm->Ttaskd, task("get"));
             AddRow(*dm->Ttaskd2, {{"id", "1"}, {"files", "kept.bin"}, {"local", "/tmp/"}});
             AddRow(*dm->Ttaskd2, {{"id", "1"}, {"files", "lost.bin"}, {"local", "/tmp/"}});
         },
         "The files and folders of the tasks \\(Tasks page\\): damaged\\..*",
         [editTask](const ProgramOnXvfb& x) {
             editTask(x, "get");
             EXPECT_TRUE(
                 x.Locate(Control::Of("table cell", "kept\\.bin").In("^Edit task$"), kAppear))
                 << x.Dump();
             EXPECT_EQ(x.Count(Control::Of("table cell", "lost\\.bin")), 0);
             EXPECT_TRUE(x.Locate(Status("The files and folders of the tasks \\(Tasks page\\): "
                                         "damaged\\..*"),
                                  kAppear))
                 << x.Dump();
             ClickOk(x, "Edit task");
         }},
        {"ascext", []() -> vesk::TVeskTable& { return *dm->Tascext; },
         [](const std::string&) {
             AddRow(*dm->Tascext, {{"ext", "KEPT"}, {"tf", "True"}});
             AddRow(*dm->Tascext, {{"ext", "LOST"}, {"tf", "True"}});
         },
         "The extensions in ASCII mode \\(Options, Transfer\\): damaged\\..*",
         [](const ProgramOnXvfb& x) {
             ShowOptionsSheet(x, "Transfer", "list item", "KEPT", "LOST");
             ClickOk(x, "Options");
         }},
        {"antiidle", []() -> vesk::TVeskTable& { return *dm->Tantiidle; },
         [](const std::string&) {
             AddRow(*dm->Tantiidle, {{"command", "NOOP"}, {"tf", "False"}});
             AddRow(*dm->Tantiidle, {{"command", "STAT"}, {"tf", "False"}});
         },
         "The anti-idle commands \\(Options, Anti-Idle\\): damaged\\..*",
         [](const ProgramOnXvfb& x) {
             ShowOptionsSheet(x, "", "list item", "NOOP", "STAT");
             ClickOk(x, "Options");
         }},
        {"proxy", []() -> vesk::TVeskTable& { return *dm->Tproxy; },
         [](const std::string&) {
             AddRow(*dm->Tproxy, {{"name", "kept"}, {"server", "k.test"}, {"typename", "None"}});
             AddRow(*dm->Tproxy, {{"name", "lost"}, {"server", "l.test"}, {"typename", "None"}});
         },
         "The proxies \\(Options, Proxy\\): damaged\\..*",
         [](const ProgramOnXvfb& x) {
             ShowOptionsSheet(x, "Proxy", "table cell", "kept", "lost");
             ASSERT_TRUE(x.Click(Control::Of("table cell", "kept").In("^Options$"))) << x.Dump();
             ASSERT_TRUE(x.Click(Control::Of("push button", "Edit\\.\\.\\.").In("^Options$")))
                 << x.Dump();
             ClickOk(x, "Edit Proxy");
             ClickOk(x, "Options");
         }},
        {"socks", []() -> vesk::TVeskTable& { return *dm->Tsocks; },
         [](const std::string&) {
             AddRow(*dm->Tsocks, {{"name", "kept"}, {"host", "k.test"}, {"svname", "NoSocks"}});
             AddRow(*dm->Tsocks, {{"name", "lost"}, {"host", "l.test"}, {"svname", "NoSocks"}});
         },
         "The Socks servers \\(Options, Socks\\): damaged\\..*",
         [](const ProgramOnXvfb& x) {
             ShowOptionsSheet(x, "Socks", "table cell", "kept", "lost");
             ASSERT_TRUE(x.Click(Control::Of("table cell", "kept").In("^Options$"))) << x.Dump();
             ASSERT_TRUE(x.Click(Control::Of("push button", "Edit\\.\\.\\.").In("^Options$")))
                 << x.Dump();
             ClickOk(x, "Edit Socks");
             ClickOk(x, "Options");
         }},
        {"ftpsite", []() -> vesk::TVeskTable& { return *dm->Tftpsite; },
         [](const std::string&) {
             AddRow(*dm->Tftpsite, {{"name", "kept"}, {"address", "k.test"}});
             AddRow(*dm->Tftpsite, {{"name", "lost"}, {"address", "l.test"}});
         },
         "The FTP site list: damaged\\..*",
         [](const ProgramOnXvfb& x) {
             EXPECT_TRUE(x.Locate(Control::Of("list item", "kept"), kAppear)) << x.Dump();
             EXPECT_EQ(x.Count(Control::Of("list item", "lost")), 0);
         },
         true},
        {"quickftp", []() -> vesk::TVeskTable& { return *dm->Tquick; },
         [](const std::string&) {
             AddRow(*dm->Tquick, {{"ftp", "kept.test"}, {"port", "21"}});
             AddRow(*dm->Tquick, {{"ftp", "lost.test"}, {"port", "21"}});
         },
         "The Quick connect history: damaged\\..*",
         [port](const ProgramOnXvfb& x) {
             ASSERT_TRUE(x.Click(Control::Of("page tab", "FTP Site"))) << x.Dump();
             ASSERT_TRUE(x.Click(Control::Of("push button", "Quick connect"))) << x.Dump();
             ASSERT_FALSE(x.FindWindow("^Quick connect$", kAppear).empty()) << "no dialog";
             EXPECT_TRUE(x.Locate(Status("The Quick connect history: damaged\\..*"), kAppear))
                 << x.Dump();
             // The server typed over the history's first entry: connecting saves it.
             ASSERT_TRUE(x.Run("key ctrl+a"));
             ASSERT_TRUE(x.Run("type --delay 20 '127.0.0.1'"));
             for (const auto& [field, text] :
                  std::vector<std::pair<const char*, std::string>>{{"Port", std::to_string(port)},
                                                                   {"Username", "alice"},
                                                                   {"Password", "secret"}}) {
                 ASSERT_TRUE(x.Click(Control::Of("text", field).In("^Quick connect$"))) << x.Dump();
                 ASSERT_TRUE(x.Run("key ctrl+a"));
                 ASSERT_TRUE(x.Run("type --delay 20 '" + text + "'"));
             }
             ASSERT_TRUE(x.Click(Control::Of("push button", "Connect").In("^Quick connect$")))
                 << x.Dump();
         }},
        {"bookmark", []() -> vesk::TVeskTable& { return *dm->Tftpb; },
         [](const std::string& siteId) {
             AddRow(*dm->Tftpb, {{"ftpid", siteId}, {"path", "/kept"}});
             AddRow(*dm->Tftpb, {{"ftpid", siteId}, {"path", "/lost"}});
         },
         "The bookmarks: damaged\\..*",
         [](const ProgramOnXvfb& x) {
             ASSERT_TRUE(x.Click(Control::Of("push button", "Add Bookmark"))) << x.Dump();
         }},
        {"hmaster", []() -> vesk::TVeskTable& { return *dm->Thm; },
         [](const std::string& siteId) {
             AddRow(*dm->Thm, {{"id", siteId}, {"date", "kept day"}, {"type", "Upload"}});
             AddRow(*dm->Thm, {{"id", siteId}, {"date", "lost day"}, {"type", "Download"}});
         },
         "The history \\(History page\\): written again.*",
         [](const ProgramOnXvfb& x) {
             ASSERT_TRUE(x.Click(Control::Of("page tab", "History")));
             ASSERT_TRUE(x.Click(Control::Of("push button", "Show/Refresh hostorys")));
             ASSERT_TRUE(x.Click(Control::Of("push button", "Expand")));
             EXPECT_TRUE(x.Locate(Control::Of("table cell", "kept day"), kAppear)) << x.Dump();
             EXPECT_EQ(x.Count(Control::Of("table cell", "lost day")), 0);
         }},
        {"hdital", []() -> vesk::TVeskTable& { return *dm->Thd; },
         [](const std::string& siteId) {
             AddRow(*dm->Thm, {{"id", siteId}, {"date", "a day"}, {"type", "Download"}});
             AddRow(*dm->Thd, {{"id", "1"}, {"lofile", "kept.bin"}, {"type", "Download"}});
             AddRow(*dm->Thd, {{"id", "1"}, {"lofile", "lost.bin"}, {"type", "Download"}});
         },
         "The history \\(History page\\): written again.*",
         [](const ProgramOnXvfb& x) {
             ASSERT_TRUE(x.Click(Control::Of("page tab", "History")));
             ASSERT_TRUE(x.Click(Control::Of("push button", "Show/Refresh hostorys")));
             ASSERT_TRUE(x.Click(Control::Of("push button", "Expand")));
             EXPECT_TRUE(x.Locate(Control::Of("table cell", "kept\\.bin"), kAppear)) << x.Dump();
             EXPECT_EQ(x.Count(Control::Of("table cell", "lost\\.bin")), 0);
         }},
        {"options", []() -> vesk::TVeskTable& { return *dm->Toption; },
         [](const std::string&) {
             AddRow(*dm->Toption, {{"interval", "30"}, {"transfermode", "auto"}});
         },
         "The options \\(Options dialog\\): damaged and cannot be read\\..*",
         [](const ProgramOnXvfb& x) {
             ASSERT_TRUE(DoubleClickListedSite(x, kSite));
             ASSERT_TRUE(x.Locate(Control::Of("page tab", kSite), kAppear)) << x.Dump();
             EXPECT_TRUE(x.Locate(Status("The options \\(Options dialog\\): damaged.*"), kAppear))
                 << x.Dump();
             ASSERT_TRUE(x.Click(Control::Of("push button", "Options"))) << x.Dump();
             ClickOk(x, "Options");
             // The page's connect button now connects.
             ASSERT_TRUE(x.Click(Control::Of("push button", "Disconnect"))) << x.Dump();
         },
         true},
    };
}

class DamagedTableOnScreen : public PageRig, public ::testing::WithParamInterface<const char*> {
  protected:
    std::string Build() const { return std::string(ZANTROPE_BIN_DIR) + "/../"; }
};

TEST_P(DamagedTableOnScreen, TheProgramWorksOnAndTheFirstWriteWritesTheTableAgain) {
    const std::string table = GetParam();
    ftptest::PyftpdlibServer server("alice", "secret");
    const std::vector<ScreenCase> cases = Cases(server.account().port);
    const ScreenCase& c = *std::find_if(
        cases.begin(), cases.end(), [&](const ScreenCase& each) { return each.table == table; });
    const std::string served = server.account().local_folder;
    ftptest::WriteFileBytes(served + "down.bin", ftptest::RandomBytes(40000, 7));
    const std::string home = folder_ + "home/";
    std::filesystem::create_directories(home);
    ftptest::WriteFileBytes(home + "up.bin", ftptest::RandomBytes(30000, 9));

    // The site and the options, then the table's rows last; the file loses its last bytes.
    const std::string program = ProgramWithSite(server.account().port);
    if (table == "options") {
        // The options table holds its one row; it is the one written last.
        dm->VeskDatabase1->SetConnected(true);
        {
            OpenTable options(*dm->Toption);
            options->Edit();
            options->FieldByName("interval").SetAsInteger(31);
            options->Post();
        }
        dm->VeskDatabase1->SetConnected(false);
    } else {
        dm->VeskDatabase1->SetConnected(true);
        dm->Tftpb->SetDatabaseName(folder_ + "FTPBookmark.dat");
        dm->Tftpb->SetTableName("bookmark");
        c.addRows(SiteColumn(kSite, "id"));
        dm->VeskDatabase1->SetConnected(false);
    }
    const std::string file = folder_ + (table == "bookmark" ? "FTPBookmark.dat" : "all.dat");
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - 4);
    ASSERT_NE(VeskCheck(file).find("table '" + table + "'"), std::string::npos) << VeskCheck(file);
    dm->VeskDatabase1->SetConnected(true);
    const std::vector<std::string> readable =
        table == "options" ? std::vector<std::string>() : ReadableRows(c.component(), "zdate");
    dm->VeskDatabase1->SetConnected(false);

    ProgramOnXvfb x(program, {"HOME=" + home});
    ASSERT_TRUE(x.Started());
    ASSERT_FALSE(
        x.FindWindow("Zantrope FREE Edition", mainwindow::testing::kProgramStartLimit).empty());
    if (table == "ftpsite" || table == "task" || table == "taskd") {
        // Read by the first show, which goes on with the site list, the tasks and the layout,
        // and names the list in the box of damaged lists; the user closes it.
        EXPECT_TRUE(x.Locate(Status(c.words), kAppear)) << x.Dump();
        EXPECT_TRUE(x.Locate(Control::Of("text", c.words).In("^Damaged lists$"), kAppear))
            << x.Dump();
        ASSERT_TRUE(x.Click(Control::Of("push button", "Close").In("^Damaged lists$"), kAppear))
            << x.Dump();
    }
    if (c.beforeSite)
        c.showAndWrite(x);
    if (table != "options") {
        ASSERT_TRUE(OpenListedSite(x, server, kSite, "alice"));
    } else {
        ASSERT_TRUE(WaitForLogin(server, "alice"));
    }
    ASSERT_TRUE(x.Locate(Row("down\\.bin"), kAppear)) << x.Dump();
    if (table == "bookmark") {
        // The page reads its site's bookmarks as it opens.
        EXPECT_TRUE(x.Locate(Status(c.words), kAppear)) << x.Dump();
    }

    // One file each way, byte for byte; "auto" mode looks up the ASCII extensions.
    ASSERT_TRUE(x.Click(Row("down\\.bin"), kAppear)) << x.Dump();
    ASSERT_TRUE(x.Click(Control::Of("push button", "Download\\.\\.\\."))) << x.Dump();
    ASSERT_FALSE(x.FindWindow("^Download$", seconds(15)).empty()) << "no Download dialog";
    ASSERT_TRUE(x.Run("type --delay 20 '" + home + "arrived'"));
    ASSERT_TRUE(x.Click(Control::Of("push button", "OK").In("^Download$"))) << x.Dump();
    EXPECT_TRUE(WaitFor(
        [&] { return ftptest::SameFileBytes(home + "arrived/down.bin", served + "down.bin"); },
        seconds(60)))
        << x.Dump();
    if (table == "ascext" || table == "hmaster" || table == "hdital") {
        EXPECT_TRUE(x.Locate(Status(c.words), kAppear)) << x.Dump();
    }
    ASSERT_TRUE(x.Click(Control::Of("table cell", "up\\.bin"), kAppear)) << x.Dump();
    ASSERT_TRUE(x.Click(Control::Of("push button", "Upload"))) << x.Dump();
    EXPECT_TRUE(WaitFor([&] { return ftptest::SameFileBytes(served + "up.bin", home + "up.bin"); },
                        seconds(60)))
        << x.Dump();

    if (!c.beforeSite)
        c.showAndWrite(x);
    // The first write is told, in place of the damage.
    EXPECT_TRUE(
        x.Locate(Status(Escaped(shared::WordsFor(table).list) + ": written again.*"), kAppear))
        << x.Dump();
    if (table == "task" || table == "ascext" || table == "ftpsite") {
        EXPECT_GT(x.Screenshot(Build() + "zantrope-damaged-" + table + ".png"), 50);
    }
    ASSERT_TRUE(x.Click(Control::Of("push button", "Exit")));
    ASSERT_TRUE(WaitFor([&] { return !x.Running(); }, seconds(15)));

    EXPECT_EQ(VeskCheck(folder_ + "all.dat"), "");
    EXPECT_EQ(VeskCheck(folder_ + "FTPBookmark.dat"), "");
    EXPECT_TRUE(std::filesystem::exists(file + ".damaged"));
    dm->VeskDatabase1->SetConnected(true);
    const std::vector<std::string> after = ReadableRows(c.component(), "zdate");
    for (const std::string& row : readable)
        EXPECT_NE(std::find(after.begin(), after.end(), row), after.end())
            << row << "\nnot in\n"
            << ::testing::PrintToString(after);
}

INSTANTIATE_TEST_SUITE_P(EachTable, DamagedTableOnScreen,
                         ::testing::Values("task", "taskd", "ascext", "proxy", "socks", "ftpsite",
                                           "quickftp", "taskd2", "antiidle", "bookmark", "hmaster",
                                           "hdital", "options"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
}  // namespace pagetest
