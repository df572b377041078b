// The real program under Xvfb, driven through its accessibility tree, on an "all.dat" that lost
// its end, against pyftpdlib:
// - the history's details lost their last record: a download arrives but its row stays failed
//   in the queue; the History page's refresh meets the damage and still offers "Clear
//   historys", which empties the history; the failed row and two more downloads then run
//   through and show on the History page (zantrope-damaged-history.png);
// - the options row was lost: the site does not connect; the Options dialog shows what it can
//   read and its OK writes the options again; the site then connects and lists its folder
//   (zantrope-damaged-options.png).
// Both leave a file that `vesk check` finds sound. The screenshots are kept in the build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "mainwindow/testing/x_session.h"
#include "tests/ftp_servers/file_bytes.h"
#include "tests/ftp_servers/server_fixture.h"
#include "tests/pages/page_rig.h"
#include "tests/pages/site_on_screen.h"

namespace pagetest {
namespace {

using mainwindow::testing::Control;
using mainwindow::testing::ProgramOnXvfb;
using mainwindow::testing::WaitFor;
using std::chrono::seconds;

class DamagedTablesScreenshot : public PageRig {
  protected:
    std::string Build() const { return std::string(ZANTROPE_BIN_DIR) + "/../"; }

    // Downloads the remote file `name` through the page's "Download..." button into `target`
    // and waits for `arrived` to hold.
    static void Download(const ProgramOnXvfb& x, const std::string& name, const std::string& target,
                         const std::function<bool()>& arrived) {
        ASSERT_TRUE(x.Click(Row(name), kAppear)) << x.Dump();
        ASSERT_TRUE(x.Click(Control::Of("push button", "Download\\.\\.\\."))) << x.Dump();
        ASSERT_FALSE(x.FindWindow("^Download$", seconds(15)).empty()) << "no Download dialog";
        ASSERT_TRUE(x.Run("type --delay 20 '" + target + "'"));
        ASSERT_TRUE(x.Click(Control::Of("push button", "OK").In("^Download$"))) << x.Dump();
        ASSERT_TRUE(WaitFor(arrived, seconds(60))) << name << " did not arrive\n" << x.Dump();
    }
};

TEST_F(DamagedTablesScreenshot, AClearedHistoryTakesTheFailedRowAndTwoMoreDownloads) {
    ftptest::PyftpdlibServer server("alice", "secret");
    const std::string served = server.account().local_folder;
    const std::vector<std::string> names = {"b.bin", "c.bin", "d.bin"};
    for (std::size_t i = 0; i < names.size(); ++i)
        ftptest::WriteFileBytes(served + names[i],
                                ftptest::RandomBytes(40000 + i, static_cast<std::uint32_t>(i)));
    const std::string program = ProgramWithSite(server.account().port);
    // A recorded download; the file then loses its detail's index chunk and the end of its
    // record.
    dm->VeskDatabase1->SetConnected(true);
    AddHistoryDetail(AddHistoryHead(std::stoi(SiteColumn("local pyftpdlib", "id")), "Download"),
                     {"a.bin"});
    dm->VeskDatabase1->SetConnected(false);
    LoseTheFileEnd(9000);
    const std::string target = folder_ + "arrived";
    const auto arrived = [&](const std::string& name) {
        return [&, name] { return ftptest::SameFileBytes(target + "/" + name, served + name); };
    };

    ProgramOnXvfb x(program, {"HOME=" + folder_});
    ASSERT_TRUE(x.Started());
    ASSERT_TRUE(OpenListedSite(x, server, "local pyftpdlib", "alice"));
    // The file arrives, its history cannot be written: the log names the damage and the row
    // stays in the queue with its status.
    Download(x, "b\\.bin", target, arrived("b.bin"));
    const Control queued = Control::Of("table cell", "Downloading\\.\\.\\.\\(.*\\)");
    EXPECT_TRUE(x.Locate(Control::Of("table cell", "Database file .* is damaged: .*"), kAppear))
        << x.Dump();
    EXPECT_TRUE(x.Locate(queued, kAppear)) << x.Dump();
    const auto enabled = [&](const Control& control) {
        return WaitFor([&] { return x.States(control).find("enabled") != std::string::npos; },
                       kAppear);
    };
    // The failure's abort leaves the page connected, logs in anew, or leaves it disconnected;
    // disconnected, its connect button logs in again. The pause paces the abort; nothing is timed.
    std::this_thread::sleep_for(seconds(5));
    if (x.Count(Control::Of("table cell", "Disconnected from server\\.")) > 0) {
        ASSERT_TRUE(x.Click(Control::Of("push button", "Disconnect"))) << x.Dump();
        ASSERT_TRUE(
            WaitFor([&] { return x.Count(Control::Of("table cell", "LIST")) >= 2; }, kAppear))
            << x.Dump();
    }

    // The refresh meets the damage and still offers the clear.
    ASSERT_TRUE(x.Click(Control::Of("page tab", "History")));
    ASSERT_TRUE(x.Click(Control::Of("push button", "Show/Refresh hostorys"))) << x.Dump();
    const Control clear = Control::Of("push button", "Clear historys");
    ASSERT_TRUE(enabled(clear)) << x.Dump();
    ASSERT_TRUE(x.Click(clear));
    // The failed row runs again with the next download, then that one, then one more. Its file
    // is removed first: a run asks about a file already there in a window that the
    // accessibility tree does not show (the offscreen test answers that question).
    std::filesystem::remove(target + "/b.bin");
    Download(x, "c\\.bin", target, [] { return true; });
    // A run asked for while the page is still busy after the failure's abort may only queue its
    // entry; the next download's run then takes every entry waiting.
    if (WaitFor(arrived("c.bin"), seconds(20))) {
        ASSERT_TRUE(enabled(Control::Of("push button", "Make new directory"))) << x.Dump();
    }
    Download(x, "d\\.bin", target, arrived("d.bin"));
    for (const std::string& name : names)
        EXPECT_TRUE(WaitFor(arrived(name), seconds(60))) << name << " did not arrive";

    ASSERT_TRUE(x.Click(Control::Of("push button", "Show/Refresh hostorys")));
    ASSERT_TRUE(x.Click(Control::Of("push button", "Expand")));
    // The remote list shows each file too: the tree's row is a second one. The queue is empty.
    for (const char* name : {"b\\.bin", "c\\.bin", "d\\.bin"})
        EXPECT_TRUE(WaitFor([&] { return x.Count(Row(name)) == 2; }, kAppear)) << name << "\n"
                                                                               << x.Dump();
    EXPECT_EQ(x.Count(queued), 0);
    EXPECT_GT(x.Screenshot(Build() + "zantrope-damaged-history.png"), 50);
    ASSERT_TRUE(x.Click(Control::Of("push button", "Exit")));
    ASSERT_TRUE(WaitFor([&] { return !x.Running(); }, seconds(15)));
    EXPECT_EQ(VeskCheck(folder_ + "all.dat"), "");
}

TEST_F(DamagedTablesScreenshot, TheOptionsDialogWritesLostOptionsAgainAndTheSiteConnects) {
    ftptest::PyftpdlibServer server("alice", "secret");
    ftptest::WriteFileBytes(server.account().local_folder + "listed.txt", "listed\n");
    const std::string program = ProgramWithSite(server.account().port);
    LoseTheFileEnd(20);  // the end of the options row, the last one written

    ProgramOnXvfb x(program, {"HOME=" + folder_});
    ASSERT_TRUE(x.Started());
    // The site's page cannot read the options: it does not connect.
    ASSERT_TRUE(DoubleClickListedSite(x, "local pyftpdlib"));
    ASSERT_TRUE(x.Locate(Control::Of("page tab", "local pyftpdlib"), kAppear)) << x.Dump();
    EXPECT_FALSE(WaitForLogin(server, "alice", seconds(5)));

    // The dialog opens with what it can read; its OK writes the options again.
    ASSERT_TRUE(x.Click(Control::Of("push button", "Options"))) << x.Dump();
    ASSERT_FALSE(x.FindWindow("^Options$", kAppear).empty()) << "no Options dialog";
    ASSERT_TRUE(x.Click(Control::Of("push button", "OK").In("^Options$"), kAppear)) << x.Dump();
    ASSERT_TRUE(WaitFor([&] { return x.FindWindow("^Options$", seconds(1)).empty(); }, kAppear))
        << "the Options dialog stayed open";

    // The page's connect button now connects and lists the folder.
    ASSERT_TRUE(x.Click(Control::Of("push button", "Disconnect"))) << x.Dump();
    ASSERT_TRUE(WaitForLogin(server, "alice"));
    EXPECT_TRUE(x.Locate(Row("listed\\.txt"), kAppear)) << x.Dump();
    EXPECT_GT(x.Screenshot(Build() + "zantrope-damaged-options.png"), 50);
    ASSERT_TRUE(x.Click(Control::Of("push button", "Exit")));
    ASSERT_TRUE(WaitFor([&] { return !x.Running(); }, seconds(15)));
    EXPECT_EQ(VeskCheck(folder_ + "all.dat"), "");
}

}  // namespace
}  // namespace pagetest
