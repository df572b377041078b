// The real program under Xvfb, driven through its accessibility tree, against pyftpdlib, with
// a damaged site list that the connect's date stamp would write again:
// - a site's record offset moved onto the next site's record, so that two rows the file still
//   holds cannot be read whole: the connect asks in a box before it drops them
//   (zantrope-damaged-question.png); the user says no, the site connects and lists, the status
//   line says the list was not written, and the file is byte for byte as it was, no copy made;
// - the list lost its last site with the file's end and no copy of the file can be kept
//   (something that is not a file where the copy is written first): the site connects and
//   lists, the status line names the list, the cause and the remedy
//   (zantrope-damaged-no-copy.png), and the file is byte for byte as it was, no copy left.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "mainwindow/testing/x_session.h"
#include "shared/testing/database_files.h"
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

class DamagedTableQuestionOnScreen : public PageRig {
  protected:
    std::string Build() const { return std::string(ZANTROPE_BIN_DIR) + "/../"; }
    std::string File() const { return folder_ + "all.dat"; }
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
    // Exits the program through its Exit button.
    static void Exit(const ProgramOnXvfb& x) {
        ASSERT_TRUE(x.Click(Control::Of("push button", "Exit")));
        ASSERT_TRUE(WaitFor([&] { return !x.Running(); }, seconds(15)));
    }
};

TEST_F(DamagedTableQuestionOnScreen, ANoToTheQuestionConnectsAndLeavesTheFileAsItWas) {
    ftptest::PyftpdlibServer server("alice", "secret");
    ftptest::WriteFileBytes(server.account().local_folder + "listed.txt", "listed\n");
    const std::string program = ProgramWithSite(server.account().port);
    dm->VeskDatabase1->SetConnected(true);
    AddRow(*dm->Tftpsite, {{"name", "a"}, {"address", "a.test"}});
    AddRow(*dm->Tftpsite, {{"name", "b"}, {"address", "b.test"}});
    shared::testing::PutRecordOnTheNext(*dm->VeskDatabase1, "ftpsite", 1);
    dm->VeskDatabase1->SetConnected(false);
    const std::string damaged = ftptest::ReadFileBytes(File());

    ProgramOnXvfb x(program, {"HOME=" + folder_});
    ASSERT_TRUE(x.Started());
    ASSERT_TRUE(DoubleClickListedSite(x, kSite));
    // The connect's stamp would drop the two rows: it asks first.
    ASSERT_FALSE(x.FindWindow("^Confirm$", kAppear).empty()) << "no question\n" << x.Dump();
    EXPECT_TRUE(x.Locate(Control::Of("label", "The FTP site list is damaged: 1 .*").In("^Confirm$"),
                         kAppear))
        << x.Dump();
    EXPECT_GT(x.Screenshot(Build() + "zantrope-damaged-question.png"), 50);
    ASSERT_TRUE(x.Click(Control::Of("push button", "&?No").In("^Confirm$"))) << x.Dump();
    ASSERT_TRUE(WaitFor([&] { return x.FindWindow("^Confirm$", seconds(1)).empty(); }, kAppear))
        << "the question stayed open";

    // The connect goes ahead without its stamp.
    ASSERT_TRUE(WaitForLogin(server, "alice"));
    EXPECT_TRUE(x.Locate(Row("listed\\.txt"), kAppear)) << x.Dump();
    EXPECT_TRUE(x.Locate(
        Control::Of("status bar", "The FTP site list: not written, as you chose.*"), kAppear))
        << x.Dump();
    Exit(x);
    EXPECT_TRUE(ftptest::ReadFileBytes(File()) == damaged) << "the file changed";
    EXPECT_EQ(Copies(), std::vector<std::string>{});
}

TEST_F(DamagedTableQuestionOnScreen, NoCopyCanBeKeptTheSiteConnectsAndNothingIsLeft) {
    ftptest::PyftpdlibServer server("alice", "secret");
    ftptest::WriteFileBytes(server.account().local_folder + "listed.txt", "listed\n");
    const std::string program = ProgramWithSite(server.account().port);
    dm->VeskDatabase1->SetConnected(true);
    AddRow(*dm->Tftpsite, {{"name", "lost"}, {"address", "l.test"}});
    dm->VeskDatabase1->SetConnected(false);
    std::filesystem::resize_file(File(), std::filesystem::file_size(File()) - 4);
    const std::string damaged = ftptest::ReadFileBytes(File());
    std::filesystem::create_directory(File() + ".damaged.tmp");

    ProgramOnXvfb x(program, {"HOME=" + folder_});
    ASSERT_TRUE(x.Started());
    ASSERT_TRUE(OpenListedSite(x, server, kSite, "alice"));
    EXPECT_TRUE(x.Locate(Row("listed\\.txt"), kAppear)) << x.Dump();
    EXPECT_TRUE(x.Locate(Control::Of("status bar",
                                     "The FTP site list: not written: no copy of the damaged "
                                     "file .* could be kept beside it, because .*Check that "
                                     "folder and its disk\\. The next change to the list tries "
                                     "again\\."),
                         kAppear))
        << x.Dump();
    EXPECT_GT(x.Screenshot(Build() + "zantrope-damaged-no-copy.png"), 50);
    Exit(x);
    EXPECT_TRUE(ftptest::ReadFileBytes(File()) == damaged) << "the file changed";
    EXPECT_EQ(Copies(), std::vector<std::string>{"all.dat.damaged.tmp"});
    EXPECT_TRUE(std::filesystem::is_empty(File() + ".damaged.tmp"));
}

}  // namespace
}  // namespace pagetest
