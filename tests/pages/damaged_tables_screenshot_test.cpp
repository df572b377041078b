// The real program under Xvfb, driven through its accessibility tree, on an "all.dat" that lost
// its end, against pyftpdlib:
// - the history's details lost their last record: a download arrives and its row is recorded,
//   the details being written again first (the status line says so); "Clear historys" then
//   empties the history, and two more downloads show on the History page
//   (zantrope-damaged-history.png);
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

TEST_F(DamagedTablesScreenshot, ADownloadWritesTheHistoryAgainAndAClearTakesTwoMore) {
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
    // The file arrives and its history is recorded: the details are written again first.
    Download(x, "b\\.bin", target, arrived("b.bin"));
    EXPECT_TRUE(x.Locate(Control::Of("status bar",
                                     "The history \\(History page\\): written "
                                     "again from the 0 transfers .*"),
                         kAppear))
        << x.Dump();
    EXPECT_TRUE(std::filesystem::exists(folder_ + "all.dat.damaged"));
    const auto enabled = [&](const Control& control) {
        return WaitFor([&] { return x.States(control).find("enabled") != std::string::npos; },
                       kAppear);
    };

    // The clear empties the history; two more downloads show on the History page.
    ASSERT_TRUE(x.Click(Control::Of("page tab", "History")));
    ASSERT_TRUE(x.Click(Control::Of("push button", "Show/Refresh hostorys"))) << x.Dump();
    const Control clear = Control::Of("push button", "Clear historys");
    ASSERT_TRUE(enabled(clear)) << x.Dump();
    ASSERT_TRUE(x.Click(clear));
    Download(x, "c\\.bin", target, arrived("c.bin"));
    Download(x, "d\\.bin", target, arrived("d.bin"));
    for (const std::string& name : names)
        EXPECT_TRUE(WaitFor(arrived(name), seconds(60))) << name << " did not arrive";

    ASSERT_TRUE(x.Click(Control::Of("push button", "Show/Refresh hostorys")));
    ASSERT_TRUE(x.Click(Control::Of("push button", "Expand")));
    // The remote list shows each file too: the tree's row is a second one; b.bin was cleared.
    for (const char* name : {"c\\.bin", "d\\.bin"})
        EXPECT_TRUE(WaitFor([&] { return x.Count(Row(name)) == 2; }, kAppear)) << name << "\n"
                                                                               << x.Dump();
    EXPECT_EQ(x.Count(Row("b\\.bin")), 1);
    EXPECT_GT(x.Screenshot(Build() + "zantrope-damaged-history.png"), 50);
    ASSERT_TRUE(x.Click(Control::Of("push button", "Exit")));
    ASSERT_TRUE(WaitFor([&] { return !x.Running(); }, seconds(15)));
    EXPECT_EQ(VeskCheck(folder_ + "all.dat"), "");
    EXPECT_FALSE(std::filesystem::exists(folder_ + "all.dat.damaged-2"));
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
