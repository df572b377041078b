// The real program under Xvfb, its window 1024 pixels wide, driven through its accessibility
// tree, against pyftpdlib, with five lists damaged at once: one cut through the last rows of
// the sites, the task categories, the history and the ASCII extensions of "all.dat", and one
// through the last bookmark of "FTPBookmark.dat". Every damaged list is named in a text read
// whole through the accessibility tree:
// - the start names the site list and the categories together in the "Damaged lists" box,
//   with the task of the lost category counted (zantrope-damaged-lists-start.png);
// - the page's bookmarks, the ASCII extensions a download in "auto" mode looks up and the
//   history it records wait in the status line, none replacing another, until its button
//   opens them in the box (zantrope-damaged-lists-later.png).
// The site connects and a file arrives byte for byte. The screenshots are kept in the build
// folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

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
constexpr const char* kBox = "^Damaged lists$";

class DamagedListsOnScreen : public PageRig {
  protected:
    std::string Build() const { return std::string(ZANTROPE_BIN_DIR) + "/../"; }

    // The text of the open "Damaged lists" box, read whole.
    static std::string BoxText(const ProgramOnXvfb& x) {
        const Control text = Control::Of("text", "").In(kBox);
        std::string whole;
        WaitFor(
            [&] {
                whole = x.WholeText(text);
                return !whole.empty();
            },
            kAppear);
        return whole;
    }
    static void CloseBox(const ProgramOnXvfb& x) {
        ASSERT_TRUE(x.Click(Control::Of("push button", "Close").In(kBox), kAppear)) << x.Dump();
        ASSERT_TRUE(WaitFor([&] { return x.FindWindow(kBox, seconds(1)).empty(); }, kAppear))
            << "the box stayed open";
    }
    static std::string List(const char* table) { return shared::WordsFor(table).list; }
};

TEST_F(DamagedListsOnScreen, FiveListsDamagedAtOnceAreEachNamedInATextReadWhole) {
    ftptest::PyftpdlibServer server("alice", "secret");
    const std::string served = server.account().local_folder;
    ftptest::WriteFileBytes(served + "down.txt", ftptest::RandomBytes(40000, 7));
    const std::string home = folder_ + "home/";
    std::filesystem::create_directories(home);

    const std::string program = ProgramWithSite(server.account().port);
    const std::string all = folder_ + "all.dat";
    dm->VeskDatabase1->SetConnected(true);
    dm->Tftpb->SetDatabaseName(folder_ + "FTPBookmark.dat");
    dm->Tftpb->SetTableName("bookmark");
    const std::string site = SiteColumn(kSite, "id");
    AddRow(*dm->Tftpb, {{"ftpid", site}, {"path", "/kept"}});
    AddRow(*dm->Tftpb, {{"ftpid", site}, {"path", "/lost"}});
    dm->Tftpb->Close();
    // Rows that stay readable: a category, a day entry with its transfer, an extension, and the
    // task of the category that will be lost (id 2).
    AddRow(*dm->Ttask, {{"name", "kept category"}});
    AddRow(*dm->Ttaskd, {{"taskid", "2"}, {"name", "hidden task"}, {"type", "Download"}});
    AddRow(*dm->Thm, {{"id", site}, {"date", "kept day"}, {"type", "Upload"}});
    AddRow(*dm->Thd, {{"id", "1"}, {"lofile", "kept.bin"}, {"type", "Upload"}});
    AddRow(*dm->Tascext, {{"ext", "KEPT"}, {"tf", "True"}});
    dm->VeskDatabase1->SetConnected(false);
    const std::uintmax_t whole = std::filesystem::file_size(all);
    dm->VeskDatabase1->SetConnected(true);
    // The rows one cut takes: each list's last.
    AddRow(*dm->Tftpsite, {{"name", "lost site"}, {"address", "l.test"}});
    AddRow(*dm->Ttask, {{"name", "lost category"}});
    AddRow(*dm->Thm, {{"id", site}, {"date", "lost day"}, {"type", "Download"}});
    AddRow(*dm->Tascext, {{"ext", "LOST"}, {"tf", "True"}});
    dm->VeskDatabase1->SetConnected(false);
    std::filesystem::resize_file(all, whole + 16);
    const std::string bookmarks = folder_ + "FTPBookmark.dat";
    std::filesystem::resize_file(bookmarks, std::filesystem::file_size(bookmarks) - 4);
    const std::string problems = VeskCheck(all) + VeskCheck(bookmarks);
    for (const char* table : {"ftpsite", "task", "hmaster", "ascext", "bookmark"})
        ASSERT_NE(problems.find("table '" + std::string(table) + "'"), std::string::npos)
            << table << "\n"
            << problems;

    ProgramOnXvfb x(program, {"HOME=" + home});
    ASSERT_TRUE(x.Started());
    const std::string window =
        x.FindWindow("Zantrope FREE Edition", mainwindow::testing::kProgramStartLimit);
    ASSERT_FALSE(window.empty()) << x.ProgramOutput();
    ASSERT_TRUE(x.Run("windowsize " + window + " 1024 700"));

    // The start: both lists it read, in one box, each notice whole.
    ASSERT_FALSE(x.FindWindow(kBox, kAppear).empty()) << "no box at the start\n" << x.Dump();
    const std::string start = BoxText(x);
    EXPECT_NE(start.find(List("ftpsite") +
                         ": damaged. 1 site could still be read and is shown; "
                         "1 could not. " +
                         shared::WordsFor("ftpsite").remedy + " Details: Database file '" + all +
                         "' is damaged: entry 1 of table 'ftpsite'"),
              std::string::npos)
        << start;
    EXPECT_NE(start.find(List("task") +
                         ": damaged. 1 category could still be read and is "
                         "shown; 1 could not. 1 task cannot be shown either: it "
                         "belongs to the category that could not be read. " +
                         shared::WordsFor("task").remedy + " Details: Database file '" + all +
                         "' is damaged: entry 1 of table 'task'"),
              std::string::npos)
        << start;
    EXPECT_GT(x.Screenshot(Build() + "zantrope-damaged-lists-start.png"), 50);
    CloseBox(x);

    // The site opens (its bookmarks read) and a text file arrives in "auto" mode (the ASCII
    // extensions read, the history written again).
    ASSERT_TRUE(OpenListedSite(x, server, kSite, "alice"));
    ASSERT_TRUE(x.Click(Row("down\\.txt"), kAppear)) << x.Dump();
    ASSERT_TRUE(x.Click(Control::Of("push button", "Download\\.\\.\\."))) << x.Dump();
    ASSERT_FALSE(x.FindWindow("^Download$", seconds(15)).empty()) << "no Download dialog";
    ASSERT_TRUE(x.Run("type --delay 20 '" + home + "arrived'"));
    ASSERT_TRUE(x.Click(Control::Of("push button", "OK").In("^Download$"))) << x.Dump();
    EXPECT_TRUE(WaitFor(
        [&] { return ftptest::SameFileBytes(home + "arrived/down.txt", served + "down.txt"); },
        seconds(60)))
        << x.Dump();

    // The later notices wait on the status line's button; it opens them all.
    const Control waiting =
        Control::Of("push button", "Damaged lists: [0-9]+ notices not yet read");
    ASSERT_TRUE(x.Locate(waiting, kAppear)) << x.Dump();
    EXPECT_TRUE(x.FindWindow(kBox, seconds(1)).empty());
    ASSERT_TRUE(x.Click(waiting)) << x.Dump();
    ASSERT_FALSE(x.FindWindow(kBox, kAppear).empty()) << "no box\n" << x.Dump();
    const std::string later = BoxText(x);
    for (const char* table : {"bookmark", "ascext", "hmaster"}) {
        EXPECT_NE(later.find(List(table) + ": "), std::string::npos) << table << "\n" << later;
    }
    EXPECT_NE(later.find(List("bookmark") +
                         ": damaged. 1 bookmark could still be read and is "
                         "shown; 1 could not. " +
                         shared::WordsFor("bookmark").remedy),
              std::string::npos)
        << later;
    EXPECT_NE(later.find(List("ascext") +
                         ": damaged. 1 extension could still be read and is "
                         "shown; 1 could not. " +
                         shared::WordsFor("ascext").remedy),
              std::string::npos)
        << later;
    EXPECT_EQ(x.Count(waiting), 0);
    EXPECT_GT(x.Screenshot(Build() + "zantrope-damaged-lists-later.png"), 50);
    CloseBox(x);
    ASSERT_TRUE(x.Click(Control::Of("push button", "Exit")));
    ASSERT_TRUE(WaitFor([&] { return !x.Running(); }, seconds(15)));
}

}  // namespace
}  // namespace pagetest
