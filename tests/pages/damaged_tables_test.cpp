// Tables of "all.dat" and "FTPBookmark.dat" damaged one at a time, through the main window
// and its lists: a damaged table stops only what reads it; every list shows the rows that can
// still be read and names the damage in the window's words; the first write writes the table
// again from those rows (ids kept), keeps a copy of the damaged file beside it and says so.
// Against pyftpdlib: a download into a damaged history is recorded once the history is
// written again; an options table whose row is lost keeps every site from connecting until the
// Options dialog's OK writes the row again. `vesk check` names nothing afterwards.
#include <gtest/gtest.h>

#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "connection/history_writer.h"
#include "connection/queue_run.h"
#include "connection/remote_bookmarks.h"
#include "connection/transfer_queue.h"
#include "dialogs/bookmark_rows.h"
#include "dialogs/entry_table.h"
#include "dialogs/options_tables.h"
#include "dialogs/quick_history.h"
#include "dialogs/site_table.h"
#include "dialogs/task_tables.h"
#include "mainwindow/history_tables.h"
#include "platform/ui/handler_guard.h"
#include "platform/ui/modal_result.h"
#include "platform/ui/spin_edit.h"
#include "platform/ui/testing/gtest_failure.h"
#include "platform/ui/testing/modal_driver.h"
#include "platform/ui/testing/scripted_ui.h"
#include "shared/damaged_tables.h"
#include "shared/table_words.h"
#include "shared/testing/database_files.h"
#include "tests/ftp_servers/file_bytes.h"
#include "tests/ftp_servers/server_fixture.h"
#include "tests/pages/page_rig.h"
#include "tests/pages/site_on_screen.h"
#include "tests/pages/table_rows.h"

namespace pagetest {
namespace {

using ftptest::ReadFileBytes;
using ftptest::WriteFileBytes;

class DamagedTables : public PageRig {
  protected:
    // The stored site "local" on `port` (alice/secret) and the options row in binary mode,
    // written last.
    std::int32_t StoreSite(int port) {
        const std::int32_t id =
            AddServerSite({.name = "local", .port = port, .user = "alice", .password = "secret"});
        SetOptions(30, {});
        OpenTable table(*dm->Toption);
        table->Edit();
        table->FieldByName("transfermode").SetAsString("binary");
        table->Post();
        return id;
    }
    bool LoggedDamage(Tfb& frame) const {
        for (const LogRow& row : LogOf(frame))
            if (row.icon == 2 && row.text.rfind(Damaged(), 0) == 0)
                return true;
        return false;
    }
    // The texts of the transfer nodes under the first site's "Download" node, day by day.
    std::vector<std::string> DownloadedOnTheHistoryPage() {
        std::vector<std::string> names;
        QTreeWidgetItem* site = form_->TreeView1->topLevelItem(0);
        QTreeWidgetItem* download = site == nullptr ? nullptr : site->child(1);
        for (int day = 0; download != nullptr && day < download->childCount(); ++day)
            for (int node = 0; node < download->child(day)->childCount(); ++node)
                names.push_back(download->child(day)->child(node)->text(0).toStdString());
        return names;
    }

    // Sites "local" (the server, row 0), "a" and "b" stored after it; then "a"'s record
    // offset becomes "b"'s, so that neither reads whole though both are
    // still in the file. Returns the file's bytes after the damage.
    std::string SitesWhoseRowsStayInTheFile(int port) {
        StoreSite(port);
        AddRow(*dm->Tftpsite, {{"name", "a"}, {"address", "a.test"}});
        AddRow(*dm->Tftpsite, {{"name", "b"}, {"address", "b.test"}});
        shared::testing::PutRecordOnTheNext(*dm->VeskDatabase1, "ftpsite", 1);
        return ReadFileBytes(folder_ + "all.dat");
    }
    // The names in the test's folder that begin with "all.dat.damaged".
    std::vector<std::string> Copies() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("all.dat.damaged", 0) == 0)
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // The page of "local" lists the one file the server holds.
    bool Lists(Tfb& frame) {
        return frame.Connected() && WaitUntil([&] { return frame.FDisplayList.size() == 1; });
    }

    ui::ModalDriver driver_{ui::GtestFailure()};
};

// One table damaged alone: its rows (written last, so a cut of the file's last bytes takes
// the newest of them), what the window shows of its list afterwards, and the window's first
// write to it.
struct TableCase {
    const char* table;
    std::function<vesk::TVeskTable&()> component;
    std::function<void()> addRows;
    std::function<std::vector<std::string>()> shown;
    std::vector<std::string> expected;  // the list as shown: the rows that survived
    std::function<void()> write;
};

dialogs::EntryValues NewEntry() {
    dialogs::EntryValues entry;
    entry.name = "new";
    entry.address = "n.test";
    return entry;
}

std::vector<TableCase> TableCases(std::int32_t siteId) {
    using namespace std::string_literals;
    const std::string site = std::to_string(siteId);
    const auto entries = [](dialogs::EntryKind kind) {
        std::vector<std::string> names;
        for (const dialogs::EntryRow& row :
             dialogs::EntryTable(kind == dialogs::EntryKind::kProxy ? *dm->Tproxy : *dm->Tsocks,
                                 dialogs::ColumnsOf(kind))
                 .Rows())
            names.push_back(row.name);
        return names;
    };
    const auto texts = [](const std::vector<dialogs::CheckedText>& list) {
        std::vector<std::string> names;
        for (const dialogs::CheckedText& entry : list)
            names.push_back(entry.text);
        return names;
    };
    const auto tree = [] {
        std::vector<std::string> nodes;
        for (const tasks::CategoryRows& category : tasks::ReadTaskTree()) {
            nodes.push_back(category.name);
            for (const rtask& task : category.tasks)
                nodes.push_back("  " + task.name);
        }
        return nodes;
    };
    const auto task = [](std::int32_t category, const std::string& name) {
        tasks::TaskValues values;
        values.categoryId = category;
        values.name = name;
        values.ftp = "local";
        values.type = "Download";
        values.files = {{false, "new.bin", "/tmp/", "/"}};
        return values;
    };
    const auto history = [site] {
        std::vector<std::string> rows;
        OpenTable heads(*dm->Thm);
        for (const mainwindow::HistoryHead& head : mainwindow::ReadHistoryHeads(*heads))
            rows.push_back(head.type);
        OpenTable records(*dm->Thd);
        for (const auto& [key, details] : mainwindow::ReadHistoryDetailsByHead(*records))
            for (const rhd& detail : details)
                rows.push_back(detail.lofile);
        return rows;
    };
    const auto recordTransfer = [siteId] {
        static const rupdown entry = DownloadEntry("new.bin", "/tmp/", 1);
        THistoryTransfer transfer;
        transfer.siteId = siteId;
        transfer.entry = &entry;
        WriteHistoryRows(*dm, transfer, "Sunday, 13 December 2026");
    };
    return {
        {"task",
         []() -> vesk::TVeskTable& { return *dm->Ttask; },
         [] {
             AddRow(*dm->Ttask, {{"name", "kept"}});
             AddRow(*dm->Ttask, {{"name", "lost"}});
         },
         tree,
         {"kept"},
         [] { tasks::AddCategory("new", ""); }},
        {"taskd",
         []() -> vesk::TVeskTable& { return *dm->Ttaskd; },
         [] {
             AddRow(*dm->Ttask, {{"name", "daily"}});
             AddRow(*dm->Ttaskd, {{"taskid", "1"}, {"name", "kept"}, {"type", "Download"}});
             AddRow(*dm->Ttaskd, {{"taskid", "1"}, {"name", "lost"}, {"type", "Download"}});
         },
         tree,
         {"daily", "  kept"},
         [task] { tasks::AddTask(task(1, "new")); }},
        {"taskd2",
         []() -> vesk::TVeskTable& { return *dm->Ttaskd2; },
         [] {
             AddRow(*dm->Ttask, {{"name", "daily"}});
             AddRow(*dm->Ttaskd, {{"taskid", "1"}, {"name", "get"}, {"type", "Download"}});
             AddRow(*dm->Ttaskd2, {{"id", "1"}, {"files", "kept.bin"}, {"local", "/tmp/"}});
             AddRow(*dm->Ttaskd2, {{"id", "1"}, {"files", "lost.bin"}, {"local", "/tmp/"}});
         },
         [] {
             std::vector<std::string> files;
             for (const rtaskupdown& file : tasks::ReadTaskFiles(1))
                 files.push_back(file.files);
             return files;
         },
         {"kept.bin"},
         [task] { tasks::AddTask(task(1, "new")); }},
        {"ascext",
         []() -> vesk::TVeskTable& { return *dm->Tascext; },
         [] {
             AddRow(*dm->Tascext, {{"ext", "TXT"}, {"tf", "True"}});
             AddRow(*dm->Tascext, {{"ext", "HTM"}, {"tf", "True"}});
         },
         [] {
             // A surviving extension is still ASCII; a lost one moves as binary.
             return std::vector<std::string>{
                 TQueueRun::IsAsciiTransfer("auto", ".txt").value() ? "txt ascii" : "txt binary",
                 TQueueRun::IsAsciiTransfer("auto", ".htm").value() ? "htm ascii" : "htm binary"};
         },
         {"txt ascii", "htm binary"},
         [] {
             dialogs::OptionsTables tables;
             tables.WriteList(*dm->Tascext, dialogs::kExtensionColumn,
                              tables.ReadList(*dm->Tascext, dialogs::kExtensionColumn));
         }},
        {"antiidle",
         []() -> vesk::TVeskTable& { return *dm->Tantiidle; },
         [] {
             AddRow(*dm->Tantiidle, {{"command", "NOOP"}, {"tf", "True"}});
             AddRow(*dm->Tantiidle, {{"command", "PWD"}, {"tf", "True"}});
         },
         [texts] {
             return texts(
                 dialogs::OptionsTables().ReadList(*dm->Tantiidle, dialogs::kCommandColumn));
         },
         {"NOOP"},
         [] {
             dialogs::OptionsTables().WriteList(*dm->Tantiidle, dialogs::kCommandColumn,
                                                {{"NOOP", true}, {"STAT", false}});
         }},
        {"proxy",
         []() -> vesk::TVeskTable& { return *dm->Tproxy; },
         [] {
             AddRow(*dm->Tproxy, {{"name", "kept"}, {"server", "k.test"}});
             AddRow(*dm->Tproxy, {{"name", "lost"}, {"server", "l.test"}});
         },
         [entries] { return entries(dialogs::EntryKind::kProxy); },
         {"kept"},
         [] { dialogs::EntryTable(*dm->Tproxy, dialogs::kProxyColumns).Add(NewEntry()); }},
        {"socks",
         []() -> vesk::TVeskTable& { return *dm->Tsocks; },
         [] {
             AddRow(*dm->Tsocks, {{"name", "kept"}, {"host", "k.test"}});
             AddRow(*dm->Tsocks, {{"name", "lost"}, {"host", "l.test"}});
         },
         [entries] { return entries(dialogs::EntryKind::kSocks); },
         {"kept"},
         [] { dialogs::EntryTable(*dm->Tsocks, dialogs::kSocksColumns).Add(NewEntry()); }},
        {"ftpsite",
         []() -> vesk::TVeskTable& { return *dm->Tftpsite; },
         [] {
             AddRow(*dm->Tftpsite, {{"name", "kept"}, {"address", "k.test"}});
             AddRow(*dm->Tftpsite, {{"name", "lost"}, {"address", "l.test"}});
         },
         [] { return dialogs::ReadNames(*dm->Tftpsite); },
         {"local", "kept"},
         [] {
             dialogs::SiteSettings added;
             added.name = "new";
             added.address = "n.test";
             dialogs::SiteTable(*dm->Tftpsite).Add(added, "2026-12-13 05:00:00");
         }},
        {"quickftp",
         []() -> vesk::TVeskTable& { return *dm->Tquick; },
         [] {
             AddRow(*dm->Tquick, {{"ftp", "kept.test"}, {"port", "21"}});
             AddRow(*dm->Tquick, {{"ftp", "lost.test"}, {"port", "21"}});
         },
         [] { return dialogs::QuickHistory(*dm->Tquick).Servers(); },
         {"kept.test"},
         [] {
             dialogs::QuickServer server;
             server.ftp = "new.test";
             dialogs::QuickHistory(*dm->Tquick).Save(server);
         }},
        {"bookmark",
         []() -> vesk::TVeskTable& { return *dm->Tftpb; },
         [site] {
             AddRow(*dm->Tftpb, {{"ftpid", site}, {"path", "/kept"}});
             AddRow(*dm->Tftpb, {{"ftpid", site}, {"path", "/lost"}});
         },
         [siteId] { return dialogs::ReadSiteBookmarks(*dm->Tftpb, siteId); },
         {"/kept"},
         [siteId] { TRemoteBookmarks::AddRow(*dm->Tftpb, siteId, "/new"); }},
        {"hmaster",
         []() -> vesk::TVeskTable& { return *dm->Thm; },
         [site] {
             AddRow(*dm->Thm, {{"id", site}, {"date", "Monday"}, {"type", "Upload"}});
             AddRow(*dm->Thm, {{"id", site}, {"date", "Monday"}, {"type", "Download"}});
         },
         history,
         {"Upload"},
         recordTransfer},
        {"hdital",
         []() -> vesk::TVeskTable& { return *dm->Thd; },
         [site] {
             AddRow(*dm->Thm, {{"id", site}, {"date", "Monday"}, {"type", "Download"}});
             AddRow(*dm->Thd, {{"id", "1"}, {"lofile", "kept.bin"}, {"type", "Download"}});
             AddRow(*dm->Thd, {{"id", "1"}, {"lofile", "lost.bin"}, {"type", "Download"}});
         },
         history,
         {"Download", "kept.bin"},
         recordTransfer},
        {"options",
         []() -> vesk::TVeskTable& { return *dm->Toption; },
         [] {
             AddRow(*dm->Toption, {{"interval", "30"}, {"transfermode", "binary"}});
         },
         [] {
             // The one row: lost, it is not guessed; the read is refused in the window's words.
             ui::RunGuarded([] { dialogs::OptionsTables().ReadOptions(*dm->Toption); });
             return std::vector<std::string>();
         },
         {},
         [] {
             dialogs::OptionsValues values;
             values.interval = 30;
             values.transfermode = "auto";
             dialogs::OptionsTables().WriteOptions(*dm->Toption, values);
         }},
    };
}

// Each table damaged alone by a cut through its newest row: the window starts and fills its
// other lists; the damaged list shows the rows that survived and is named in the window's
// words in the status line; its first write keeps a copy of the damaged file, writes the table
// again with every readable row and its id, says so in the status line (which no longer shows
// the damage), and `vesk check` names nothing.
TEST_F(DamagedTables, EachTableShowsItsReadableRowsAndItsFirstWriteWritesItAgain) {
    for (const char* table : {"task", "taskd", "taskd2", "ascext", "antiidle", "proxy", "socks",
                              "ftpsite", "quickftp", "bookmark", "hmaster", "hdital", "options"}) {
        SCOPED_TRACE(table);
        form_.reset();
        dm->Tftpb->Close();
        dm->VeskDatabase1->SetConnected(false);
        // Fresh files for each table, and no copy of an earlier case.
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            files.push_back(entry.path());
        for (const std::filesystem::path& path : files) {
            if (path.filename().string().find(".dat") != std::string::npos)
                std::filesystem::remove(path);
        }
        shared::testing::MakeDatabaseFile(folder_ + "all.dat", "all.schema");
        shared::testing::MakeDatabaseFile(folder_ + "FTPBookmark.dat", "FTPBookmark.schema");
        dm->VeskDatabase1->SetConnected(true);
        dm->Tftpb->SetDatabaseName(folder_ + "FTPBookmark.dat");
        dm->Tftpb->SetTableName("bookmark");
        const std::int32_t siteId = AddServerSite({.name = "local", .port = 2121});
        const std::vector<TableCase> cases = TableCases(siteId);
        const TableCase& c = *std::find_if(cases.begin(), cases.end(), [&](const TableCase& each) {
            return std::string(each.table) == table;
        });
        c.addRows();
        const bool bookmarks = std::string(table) == "bookmark";
        const std::string file = folder_ + (bookmarks ? "FTPBookmark.dat" : "all.dat");
        dm->VeskDatabase1->SetConnected(false);
        std::filesystem::resize_file(file, std::filesystem::file_size(file) - 4);
        const std::string problems = shared::testing::CheckedProblems(file);
        ASSERT_NE(problems.find("table '" + std::string(table) + "'"), std::string::npos)
            << problems;
        for (const char* other :
             {"'task'", "'taskd'", "'ascext'", "'proxy'", "'socks'", "'ftpsite'", "'quickftp'",
              "'taskd2'", "'antiidle'", "'bookmark'", "'hmaster'", "'hdital'", "'options'"}) {
            if (other != "'" + std::string(table) + "'") {
                EXPECT_EQ(problems.find(other), std::string::npos) << other << problems;
            }
        }

        TForm1& form = ShowForm();
        // The other lists of the first show fill as before.
        if (std::string(table) != "ftpsite") {
            EXPECT_EQ(SiteItems(), (std::vector<std::string>{"NewFTPSite", "local"}));
        }
        const std::string words = shared::WordsFor(table).list + std::string(": damaged");
        EXPECT_EQ(c.shown(), c.expected);
        EXPECT_EQ(form.LastErrorText().rfind(words, 0), 0u) << form.LastErrorText();
        // The options' one row is not read from a damaged table: nothing of it to keep.
        const std::vector<std::string> readable = std::string(table) == "options"
                                                      ? std::vector<std::string>()
                                                      : ReadableRows(c.component());

        c.write();
        const std::string copy = file + ".damaged";
        EXPECT_EQ(form.LastErrorText().rfind(
                      shared::WordsFor(table).list + std::string(": written again from the "), 0),
                  0u)
            << form.LastErrorText();
        EXPECT_NE(form.LastErrorText().find("kept as '" + copy + "'"), std::string::npos);
        EXPECT_TRUE(std::filesystem::exists(copy));
        EXPECT_EQ(shared::testing::CheckedProblems(file), "");
        const std::vector<std::string> after = ReadableRows(c.component());
        for (const std::string& row : readable)
            EXPECT_NE(std::find(after.begin(), after.end(), row), after.end()) << row;
        // A second write is an ordinary one: no second copy, nothing more to tell.
        const std::string told = form.LastErrorText();
        c.write();
        EXPECT_FALSE(std::filesystem::exists(file + ".damaged-2"));
        EXPECT_EQ(form.LastErrorText(), told);
    }
}

// The history's details lost their index chunk and the end of their record: the download
// arrives and its row is recorded, the details being written again first (the damaged file
// kept beside it); the queue goes on, and the later downloads are recorded too.
TEST_F(DamagedTables, ADownloadWritesTheDamagedHistoryAgainAndIsRecorded) {
    ftptest::PyftpdlibServer server("alice", "secret");
    const std::string served = server.account().local_folder;
    const std::vector<std::string> names = {"b.bin", "c.bin", "d.bin"};
    for (std::size_t i = 0; i < names.size(); ++i)
        WriteFileBytes(served + names[i],
                       ftptest::RandomBytes(30000 + i, static_cast<std::uint32_t>(i)));
    const std::int32_t site = StoreSite(server.account().port);
    // A recorded download; the file then loses its detail's index chunk and the end of its record.
    AddHistoryDetail(AddHistoryHead(site, "Download"), {"a.bin"});
    LoseTheFileEnd(9000);
    const std::string target = folder_ + "arrived/";
    std::filesystem::create_directories(target);

    Tfb& frame = OpenSite("local");
    ASSERT_TRUE(frame.Connected());
    frame.AddQueueEntry(DownloadEntry("b.bin", target, 30000));
    frame.StartQueueRun(false);
    EXPECT_EQ(ReadFileBytes(target + "b.bin"), ReadFileBytes(served + "b.bin"));
    EXPECT_TRUE(frame.FQueue.empty());
    EXPECT_FALSE(LoggedDamage(frame));
    TForm1& form = *form_;
    EXPECT_EQ(form.LastErrorText(),
              "The history (History page): written again from the 0 transfers that could still be "
              "read; 1 could not. The damaged file is kept as '" +
                  folder_ + "all.dat.damaged'.");
    EXPECT_TRUE(std::filesystem::exists(folder_ + "all.dat.damaged"));

    frame.AddQueueEntry(DownloadEntry("c.bin", target, 30001));
    frame.AddQueueEntry(DownloadEntry("d.bin", target, 30002));
    frame.StartQueueRun(false);
    EXPECT_TRUE(frame.FQueue.empty());
    for (const std::string& name : names)
        EXPECT_EQ(ReadFileBytes(target + name), ReadFileBytes(served + name)) << name;
    EXPECT_EQ(Column(*dm->Thd, "lofile"), names);
    form.ToolButton1->click();
    EXPECT_EQ(DownloadedOnTheHistoryPage(), names);
    EXPECT_FALSE(std::filesystem::exists(folder_ + "all.dat.damaged-2"));
    EXPECT_EQ(VeskCheck(folder_ + "all.dat"), "");
}

TEST_F(DamagedTables, SitesConnectOnceTheOptionsDialogWroteTheDamagedOptionsAgain) {
    ftptest::PyftpdlibServer server("alice", "secret");
    WriteFileBytes(server.account().local_folder + "listed.txt", "listed\n");
    StoreSite(server.account().port);
    LoseTheFileEnd(20);  // the end of the options row

    TForm1& form = ShowForm();
    // As the site list's double click runs it: the error goes to the window's handler.
    ui::RunGuarded([&] { form.OpenSitePage("local", false); });
    EXPECT_EQ(form.LastErrorText().rfind(
                  "The options (Options dialog): damaged and cannot be read. Open Options and "
                  "press OK to write them again; until then no site connects. Details: " +
                      Damaged(),
                  0),
              0u)
        << form.LastErrorText();
    Tfb& frame = *form.FindFrame(form.FindSitePage("local")->Tag());
    EXPECT_FALSE(frame.Connected());

    // The dialog shows what it can read and its OK writes the options row again.
    driver_.Next([](QDialog& dialog) { ui::ClickButton(dialog, "Button3"); });
    form.SpeedButton1Click();
    EXPECT_EQ(driver_.DialogsDriven(), 1);
    EXPECT_EQ(Column(*dm->Toption, "transfermode"), std::vector<std::string>{"auto"});
    // The remedy worked: the status line says so instead of naming the damage.
    EXPECT_EQ(form.LastErrorText().rfind("The options (Options dialog): written again from the 0 "
                                         "options that could still be read; 1 could not.",
                                         0),
              0u)
        << form.LastErrorText();

    frame.ConnectSite(false);
    EXPECT_TRUE(frame.Connected());
    EXPECT_TRUE(WaitUntil([&] { return frame.FDisplayList.size() == 1; }));
    EXPECT_EQ(VeskCheck(folder_ + "all.dat"), "");
}

// A site's record offset moved onto the next site's record: both rows are still in the file.
// The connect's stamp asks before it writes the list again without them, in the window's
// box; a no connects and lists without the stamp, keeps the file byte for byte and makes no
// copy, is told once, and is not asked again at the next connect. A yes writes the list
// again with the one readable site, a copy kept, and stamps it.
TEST_F(DamagedTables, AConnectAsksBeforeDroppingSitesTheFileStillHolds) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        ftptest::PyftpdlibServer server("alice", "secret");
        WriteFileBytes(server.account().local_folder + "listed.txt", "listed\n");
        if (yes) {
            // The second case on fresh files.
            form_.reset();
            dm->Tftpb->Close();
            dm->VeskDatabase1->SetConnected(false);
            std::filesystem::remove(folder_ + "all.dat");
            shared::testing::MakeDatabaseFile(folder_ + "all.dat", "all.schema");
            dm->VeskDatabase1->SetConnected(true);
        }
        const std::string damaged = SitesWhoseRowsStayInTheFile(server.account().port);
        const std::string file = folder_ + "all.dat";

        ui::ScriptedUi boxes(ui::GtestFailure());  // no box unless one is scripted
        boxes.AnswerMessage(yes ? ui::mrYes : ui::mrNo);
        Tfb& frame = OpenSite("local");
        EXPECT_TRUE(Lists(frame));
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].kind, ui::MessageKind::kConfirmation);
        EXPECT_EQ(boxes.Calls()[0].buttons, ui::mbYes | ui::mbNo);
        EXPECT_EQ(boxes.Calls()[0].text, shared::QuestionText("ftpsite", 1, 2, file));
        if (!yes) {
            EXPECT_EQ(form_->LastErrorText(), shared::DeclinedText("ftpsite"));
            EXPECT_TRUE(ReadFileBytes(file) == damaged) << "the file changed";
            EXPECT_EQ(Copies(), std::vector<std::string>{});
            // The next connect is not asked again (a second box would fail the script).
            frame.ToolButton17Click();
            EXPECT_TRUE(WaitUntil([&] { return !frame.Connected(); }));
            frame.ToolButton17Click();
            EXPECT_TRUE(Lists(frame));
            EXPECT_EQ(boxes.Calls().size(), 1u);
            EXPECT_TRUE(ReadFileBytes(file) == damaged) << "the file changed";
            EXPECT_EQ(Copies(), std::vector<std::string>{});
        } else {
            EXPECT_EQ(form_->LastErrorText(),
                      shared::WrittenAgainText("ftpsite", 1, 2, file + ".damaged"));
            EXPECT_EQ(Copies(), std::vector<std::string>{"all.dat.damaged"});
            EXPECT_TRUE(ReadFileBytes(file + ".damaged") == damaged)
                << "the copy is not the damaged file";
            EXPECT_EQ(Column(*dm->Tftpsite, "name"), std::vector<std::string>{"local"});
            EXPECT_NE(SiteColumn("local", "zdate"), "");
            EXPECT_EQ(VeskCheck(file), "");
        }
    }
}

// No copy can be kept (something that is not a file where the copy is written first): the
// connect connects and lists, the file is byte for byte as before, no copy is left, and the
// user reads which list, why and what to do. The next connect, the way clear, writes the list
// again with its copy.
TEST_F(DamagedTables, AConnectGoesAheadWhenNoCopyCanBeKept) {
    ftptest::PyftpdlibServer server("alice", "secret");
    WriteFileBytes(server.account().local_folder + "listed.txt", "listed\n");
    StoreSite(server.account().port);
    AddRow(*dm->Tftpsite, {{"name", "lost"}, {"address", "l.test"}});
    LoseTheFileEnd(4);  // through the last site's record: it is gone whatever anyone does
    const std::string file = folder_ + "all.dat";
    const std::string damaged = ReadFileBytes(file);
    std::filesystem::create_directory(file + ".damaged.tmp");

    Tfb& frame = OpenSite("local");
    EXPECT_TRUE(Lists(frame));
    EXPECT_EQ(
        form_->LastErrorText(),
        shared::CopyFailedText("ftpsite", file, std::make_error_code(std::errc::is_a_directory)));
    EXPECT_TRUE(ReadFileBytes(file) == damaged) << "the file changed";
    EXPECT_EQ(Copies(), std::vector<std::string>{"all.dat.damaged.tmp"});
    EXPECT_TRUE(std::filesystem::is_empty(file + ".damaged.tmp"));

    std::filesystem::remove(file + ".damaged.tmp");
    frame.ToolButton17Click();
    EXPECT_TRUE(WaitUntil([&] { return !frame.Connected(); }));
    frame.ToolButton17Click();
    EXPECT_TRUE(Lists(frame));
    EXPECT_EQ(form_->LastErrorText(), shared::WrittenAgainText("ftpsite", 1, 1, file + ".damaged"));
    EXPECT_EQ(Copies(), std::vector<std::string>{"all.dat.damaged"});
    EXPECT_TRUE(ReadFileBytes(file + ".damaged") == damaged) << "the copy is not the damaged file";
    EXPECT_EQ(VeskCheck(file), "");
}

// A rewrite that fails (the component may not write) is told in the window's words and
// writes nothing; the next write keeps no second copy of the same damage, and the write that
// succeeds names the one copy.
TEST_F(DamagedTables, AFailedRewriteIsToldAndItsCopyServesTheNextWrite) {
    StoreSite(2121);
    AddRow(*dm->Tftpsite, {{"name", "lost"}, {"address", "l.test"}});
    LoseTheFileEnd(4);
    const std::string file = folder_ + "all.dat";
    const std::string damaged = ReadFileBytes(file);
    dialogs::SiteSettings added;
    added.name = "new";
    added.address = "n.test";
    dm->Tftpsite->SetReadOnly(true);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            dialogs::SiteTable(*dm->Tftpsite).Add(added, "2026-12-13 05:00:00");
            ADD_FAILURE() << "written";
        } catch (const shared::ETableNotWritten& error) {
            const std::string text = error.what();
            EXPECT_EQ(text.rfind("The FTP site list: could not be written again, so nothing "
                                 "was written to it and it stays as it was. The damaged file is "
                                 "kept as '" +
                                     file + ".damaged'.",
                                 0),
                      0u)
                << text;
        }
        EXPECT_EQ(Copies(), std::vector<std::string>{"all.dat.damaged"}) << attempt;
        EXPECT_TRUE(ReadFileBytes(file) == damaged) << "the file changed";
    }
    dm->Tftpsite->SetReadOnly(false);
    TForm1& form = ShowForm();
    dialogs::SiteTable(*dm->Tftpsite).Add(added, "2026-12-13 05:00:00");
    EXPECT_EQ(form.LastErrorText(), shared::WrittenAgainText("ftpsite", 1, 1, file + ".damaged"));
    EXPECT_EQ(Copies(), std::vector<std::string>{"all.dat.damaged"});
    EXPECT_TRUE(ReadFileBytes(file + ".damaged") == damaged) << "the copy is not the damaged file";
    EXPECT_EQ(Column(*dm->Tftpsite, "name"), (std::vector<std::string>{"local", "new"}));
}

// The history's first detail put on the second's record (neither reads whole, though both are
// still in the file): a queue run's first transfer asks, as the duplicate question does during a
// run; a no moves every file of that run and of the next one byte for byte, asks no more,
// writes nothing to the file (no head either), and is told once.
TEST_F(DamagedTables, AQueueRunAsksOnceAboutADamagedHistoryAndGoesOnWithoutIt) {
    ftptest::PyftpdlibServer server("alice", "secret");
    const std::string served = server.account().local_folder;
    const std::vector<std::string> names = {"b.bin", "c.bin", "d.bin"};
    for (std::size_t i = 0; i < names.size(); ++i)
        WriteFileBytes(served + names[i],
                       ftptest::RandomBytes(30000 + i, static_cast<std::uint32_t>(i)));
    const std::int32_t site = StoreSite(server.account().port);
    const std::int32_t head = AddHistoryHead(site, "Download");
    AddHistoryDetail(head, {"a.bin"});
    AddHistoryDetail(head, {"z.bin"});
    shared::testing::PutRecordOnTheNext(*dm->VeskDatabase1, "hdital", 0);
    const std::string file = folder_ + "all.dat";
    const std::string target = folder_ + "arrived/";
    std::filesystem::create_directories(target);

    Tfb& frame = OpenSite("local");
    ASSERT_TRUE(frame.Connected());
    const std::string damaged = ReadFileBytes(file);
    ui::ScriptedUi boxes(ui::GtestFailure());
    boxes.AnswerMessage(ui::mrNo);
    frame.AddQueueEntry(DownloadEntry("b.bin", target, 30000));
    frame.AddQueueEntry(DownloadEntry("c.bin", target, 30001));
    frame.StartQueueRun(false);
    EXPECT_TRUE(frame.FQueue.empty());
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, shared::QuestionText("hdital", 0, 2, file));
    EXPECT_EQ(form_->LastErrorText(), shared::DeclinedText("hdital"));
    form_->ShowStatusText("");
    frame.AddQueueEntry(DownloadEntry("d.bin", target, 30002));
    frame.StartQueueRun(false);
    EXPECT_TRUE(frame.FQueue.empty());
    EXPECT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(form_->LastErrorText(), "");  // told once
    for (const std::string& name : names)
        EXPECT_EQ(ReadFileBytes(target + name), ReadFileBytes(served + name)) << name;
    EXPECT_FALSE(LoggedDamage(frame));
    EXPECT_TRUE(ReadFileBytes(file) == damaged) << "the file changed";
    EXPECT_EQ(Copies(), std::vector<std::string>{});
}

// The ASCII extensions' first row moved onto the second: the Options dialog's OK asks before
// it drops them; a no saves the dialog's other settings, closes it, tells the user that the
// extensions were not written, and leaves them as they were.
TEST_F(DamagedTables, TheOptionsDialogSavesTheRestWhenTheUserKeepsADamagedList) {
    StoreSite(2121);
    AddRow(*dm->Tascext, {{"ext", "TXT"}, {"tf", "True"}});
    AddRow(*dm->Tascext, {{"ext", "HTM"}, {"tf", "True"}});
    shared::testing::PutRecordOnTheNext(*dm->VeskDatabase1, "ascext", 0);
    const std::string file = folder_ + "all.dat";

    TForm1& form = ShowForm();
    ui::ScriptedUi boxes(ui::GtestFailure());
    boxes.AnswerMessage(ui::mrNo);
    driver_.Next([](QDialog& dialog) {
        ui::Child<ui::SpinEdit>(dialog, "SpinEdit1").SetValue(45);
        ui::ClickButton(dialog, "Button3");
    });
    form.SpeedButton1Click();
    EXPECT_EQ(driver_.DialogsDriven(), 1);
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, shared::QuestionText("ascext", 0, 2, file));
    EXPECT_EQ(form.LastErrorText(), shared::DeclinedText("ascext"));
    EXPECT_EQ(Column(*dm->Toption, "interval"), std::vector<std::string>{"45"});
    const std::string problems = shared::testing::CheckedProblems(file);
    EXPECT_NE(problems.find("table 'ascext'"), std::string::npos) << problems;
    EXPECT_EQ(Copies(), std::vector<std::string>{});
}

// The link after the ASCII extensions' only record-tab chunk damaged: both rows still read
// whole, but the list no longer tells how many it held, so the Options dialog's OK asks before
// it writes the list again, as for rows known to be dropped.
TEST_F(DamagedTables, TheOptionsDialogAsksWhereTheListNoLongerTellsHowManyRowsItHeld) {
    StoreSite(2121);
    AddRow(*dm->Tascext, {{"ext", "TXT"}, {"tf", "True"}});
    AddRow(*dm->Tascext, {{"ext", "HTM"}, {"tf", "True"}});
    shared::testing::LinkPastTheCount(*dm->VeskDatabase1, "ascext");
    const std::string file = folder_ + "all.dat";
    const std::string damaged = ReadFileBytes(file);

    TForm1& form = ShowForm();
    ui::ScriptedUi boxes(ui::GtestFailure());
    boxes.AnswerMessage(ui::mrNo);
    driver_.Next([](QDialog& dialog) { ui::ClickButton(dialog, "Button3"); });
    form.SpeedButton1Click();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, shared::QuestionText("ascext", 2, 0, file, true));
    EXPECT_EQ(form.LastErrorText(), shared::DeclinedText("ascext"));
    EXPECT_EQ(Copies(), std::vector<std::string>{});
    const std::string problems = shared::testing::CheckedProblems(file);
    EXPECT_NE(problems.find("table 'ascext': record tab: the chunk chain runs on"),
              std::string::npos)
        << problems;
}

// A write of the same list while its question is open (another page's queue run, say) is not
// asked a second time: it is not written, and says why.
TEST_F(DamagedTables, AWriteWhileTheQuestionIsOpenIsNotAskedAgain) {
    StoreSite(2121);
    AddRow(*dm->Tftpsite, {{"name", "a"}, {"address", "a.test"}});
    AddRow(*dm->Tftpsite, {{"name", "b"}, {"address", "b.test"}});
    shared::testing::PutRecordOnTheNext(*dm->VeskDatabase1, "ftpsite", 1);
    const std::string damaged = ReadFileBytes(folder_ + "all.dat");
    int asked = 0;
    std::string meanwhile;
    shared::SetTableQuestion([&](const std::string&) {
        ++asked;
        try {
            AddRow(*dm->Tftpsite, {{"name", "c"}, {"address", "c.test"}});
        } catch (const shared::ETableNotWritten& error) {
            meanwhile = error.what();
        }
        return false;
    });
    EXPECT_THROW(AddRow(*dm->Tftpsite, {{"name", "d"}, {"address", "d.test"}}),
                 shared::ETableNotWritten);
    shared::SetTableQuestion(nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(meanwhile, shared::AwaitingAnswerText("ftpsite"));
    EXPECT_TRUE(ReadFileBytes(folder_ + "all.dat") == damaged) << "the file changed";
}

}  // namespace
}  // namespace pagetest
