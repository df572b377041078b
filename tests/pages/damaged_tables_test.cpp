// The two tables every transfer and every connect need, damaged by a file that lost its end,
// through the main window against pyftpdlib: a history whose details are refused is cleared from
// the History page, after which the failed queue row and later downloads run through and show
// there; an options table whose row is refused keeps every site from connecting until the
// Options dialog's OK writes the row again. `vesk check` names nothing afterwards.
#include <gtest/gtest.h>

#include <QToolButton>
#include <QTreeWidget>

#include <filesystem>
#include <string>
#include <vector>

#include "connection/transfer_queue.h"
#include "platform/ui/handler_guard.h"
#include "platform/ui/testing/gtest_failure.h"
#include "platform/ui/testing/modal_driver.h"
#include "tests/ftp_servers/file_bytes.h"
#include "tests/ftp_servers/server_fixture.h"
#include "tests/pages/page_rig.h"
#include "tests/pages/site_on_screen.h"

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

    ui::ModalDriver driver_{ui::GtestFailure()};
};

TEST_F(DamagedTables, AClearedHistoryTakesTheFailedRowAndTheLaterDownloads) {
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

    // The download arrives whole, but its history cannot be written: the row stays failed at
    // the head with the damage in the log.
    Tfb& frame = OpenSite("local");
    ASSERT_TRUE(frame.Connected());
    frame.AddQueueEntry(DownloadEntry("b.bin", target, 30000));
    frame.StartQueueRun(false);
    EXPECT_EQ(ReadFileBytes(target + "b.bin"), ReadFileBytes(served + "b.bin"));
    ASSERT_EQ(frame.FQueue.size(), 1u);
    EXPECT_EQ(frame.Queue().Image(0), 1);
    EXPECT_TRUE(LoggedDamage(frame));

    // The refresh meets the damage and still offers the clear, which empties the history.
    TForm1& form = *form_;
    form.ToolButton1->click();
    EXPECT_EQ(form.LastErrorText().rfind(Damaged(), 0), 0u) << form.LastErrorText();
    ASSERT_TRUE(form.ToolButton7->isEnabled());
    form.ToolButton7->click();
    EXPECT_EQ(form.TreeView1->topLevelItemCount(), 1);  // the refresh after the clear
    EXPECT_TRUE(Column(*dm->Thm, "date").empty());
    EXPECT_TRUE(Column(*dm->Thd, "lofile").empty());

    // The failed row runs again (its file is overwritten on the question) and two more after it,
    // once the page is connected again (the failure's abort closed the connection).
    if (!frame.Connected())
        frame.ConnectSite(false);
    ASSERT_TRUE(frame.Connected());
    frame.AddQueueEntry(DownloadEntry("c.bin", target, 30001));
    frame.AddQueueEntry(DownloadEntry("d.bin", target, 30002));
    driver_.Next([](QDialog& dialog) { ui::ClickButton(dialog, "Button3"); });
    frame.StartQueueRun(false);
    EXPECT_EQ(driver_.DialogsDriven(), 1);
    EXPECT_TRUE(frame.FQueue.empty());
    for (const std::string& name : names)
        EXPECT_EQ(ReadFileBytes(target + name), ReadFileBytes(served + name)) << name;
    EXPECT_EQ(Column(*dm->Thd, "lofile"), names);
    form.ToolButton1->click();
    EXPECT_EQ(DownloadedOnTheHistoryPage(), names);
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
    EXPECT_EQ(form.LastErrorText().rfind(Damaged(), 0), 0u) << form.LastErrorText();
    Tfb& frame = *form.FindFrame(form.FindSitePage("local")->Tag());
    EXPECT_FALSE(frame.Connected());

    // The dialog shows what it can read and its OK writes the options row again.
    driver_.Next([](QDialog& dialog) { ui::ClickButton(dialog, "Button3"); });
    form.SpeedButton1Click();
    EXPECT_EQ(driver_.DialogsDriven(), 1);
    EXPECT_EQ(Column(*dm->Toption, "transfermode"), std::vector<std::string>{"auto"});

    frame.ConnectSite(false);
    EXPECT_TRUE(frame.Connected());
    EXPECT_TRUE(WaitUntil([&] { return frame.FDisplayList.size() == 1; }));
    EXPECT_EQ(VeskCheck(folder_ + "all.dat"), "");
}

}  // namespace
}  // namespace pagetest
