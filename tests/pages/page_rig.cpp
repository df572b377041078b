/*
 * Builds the shared fixture of the page tests. Rows go into the site, option, anti-idle, proxy and
 * SOCKS tables through OpenTable. Then a page is opened on the main form, and its protocol log
 * rows, tab image and progress are read back. ProgramWithSite disconnects the rig's database
 * before it copies the program, so rows a run needs must be added first. WaitUntil pumps UI
 * messages while it polls, so that page activity can move on between checks. The scripted server
 * rules and the expected proxy logins live here too, and proxy tests match the recorded commands
 * against them.
 */
#include "tests/pages/page_rig.h"

#include <QElapsedTimer>
#include <QThread>

#include <ostream>

#include "connection/protocol_log.h"
#include "platform/ui/message_pump.h"
#include "tests/ftp_servers/scripted_login.h"
#include "tests/pages/site_on_screen.h"

namespace pagetest {

// The raw string starts with a comma so that it joins kRootFolderRules; LIST answers 150, sends
// one listing line over the data connection, then 226.
const std::string kServeRootRules =
    std::string(ftptest::kLoginRules) + "," + ftptest::kRootFolderRules + R"(,
    {"expect": "LIST", "reply": ["150 Listing", {"data_send": "-rw-r--r-- 1 u g 5 Jan 02 2026 a.txt\r\n"}, "226 Done"]},
    {"expect": "NOOP", "reply": "200 NOOP ok"})";

// Each list is the command prefix the proxy sees up to SYST; "UserPass" packs both logins into one
// USER and one PASS joined by '@', and "Transparent" sends no host at all.
const std::vector<ProxyLoginCase> kProxyLoginCases = {
    {"UserSite", {"USER puser", "PASS ppass", "USER alice@127.0.0.9", "PASS secret", "SYST"}},
    {"Site", {"USER puser", "PASS ppass", "SITE 127.0.0.9", "USER alice", "PASS secret", "SYST"}},
    {"Open", {"USER puser", "PASS ppass", "OPEN 127.0.0.9", "USER alice", "PASS secret", "SYST"}},
    {"UserPass", {"USER alice@puser@127.0.0.9", "PASS secret@ppass", "SYST"}},
    {"Transparent", {"USER puser", "PASS ppass", "USER alice", "PASS secret", "SYST"}},
};

void ExpectProxyLoginAndList(const std::vector<std::string>& recorded,
                             const std::vector<std::string>& login) {
    // Asserted first, because the slice below reads login.size() elements from recorded.
    ASSERT_GE(recorded.size(), login.size());
    EXPECT_EQ(std::vector<std::string>(recorded.begin(), recorded.begin() + login.size()), login);
    // Only the prefix and the last command are checked; anything the page sends between the login
    // and LIST is not compared.
    EXPECT_EQ(recorded.back(), "LIST");
}

std::string ProxyScript() {
    // The SITE/OPEN rule opens the rule array, and kServeRootRules follows after the comma; "]}"
    // closes the JSON object.
    return std::string(R"({"rules": [{"expect": "(SITE|OPEN) .*", "reply": "220 Connected"},)") +
           kServeRootRules + "]}";
}

rupdown DownloadEntry(const std::string& name, const std::string& folder, std::int64_t size) {
    rupdown entry;
    entry.direction = 1;
    // lopath is a plain concatenation, so `folder` must end with "/".
    entry.lopath = folder + name;
    entry.ftppath = "0";
    entry.size = size;
    entry.name = name;
    entry.rdate = "2026-01-02 03:04:00";
    return entry;
}

void PrintTo(const LogRow& row, std::ostream* out) {
    *out << "{\"" << row.text << "\", " << row.icon << "}";
}

void PageRig::TearDown() {
    // The pages go before the servers the test's locals hold: closing the window shuts them
    // down (no QUIT), and the frames are freed here.
    if (form_) {
        // Runs only when a form was shown; the base TearDown below runs in either case.
        form_->close();
        mainwindow::testing::FlushDeferredDeletes();
    }
    MainFormTest::TearDown();
}

std::string PageRig::ProgramWithSite(int port) {
    AddServerSite({.name = "local pyftpdlib", .port = port, .user = "alice", .password = "secret"});
    SetOptions(30, {});
    dm->VeskDatabase1->SetConnected(false);  // the program uses the files now
    // The copy lands at folder_ + "zantrope"; the database files the rows went into already sit in
    // folder_.
    return CopyProgramInto(folder_, ZANTROPE_APP_DIR);
}

std::int32_t PageRig::AddServerSite(const ServerSite& site) {
    OpenTable table(*dm->Tftpsite);
    table->Append();
    table->FieldByName("name").SetAsString(site.name);
    table->FieldByName("address").SetAsString(site.address);
    table->FieldByName("port").SetAsInteger(site.port);
    table->FieldByName("username").SetAsString(site.user);
    table->FieldByName("password").SetAsString(site.password);
    table->FieldByName("defaultpath").SetAsString(site.defaultpath);
    table->FieldByName("timeout").SetAsInteger(site.timeout);
    table->FieldByName("nor").SetAsInteger(site.nor);
    table->FieldByName("rd").SetAsInteger(site.rd);
    table->FieldByName("pasv").SetAsBoolean(site.pasv);
    table->FieldByName("proxy").SetAsString(site.proxy);
    table->FieldByName("socks").SetAsString(site.socks);
    table->FieldByName("cdate").SetAsString("2026-01-02 03:04:05");
    table->FieldByName("zdate").SetAsString("2026-01-02 03:04:05");
    table->Post();
    // The id is read from the posted row, so callers get the key of the site just added.
    return table->FieldByName("id").AsInteger();
}

void PageRig::SetOptions(int interval, const std::vector<std::pair<std::string, bool>>& commands,
                         bool antiIdle) {
    {
        OpenTable table(*dm->Toption);
        table->Edit();  // on the empty table: the one row is inserted
        table->FieldByName("eanti").SetAsBoolean(antiIdle);
        table->FieldByName("interval").SetAsInteger(interval);
        table->FieldByName("transfermode").SetAsString("auto");
        table->Post();
    }
    OpenTable table(*dm->Tantiidle);
    // One row per pair; an empty `commands` leaves the anti-idle table untouched.
    for (const auto& [command, inUse] : commands) {
        table->Append();
        table->FieldByName("command").SetAsString(command);
        table->FieldByName("tf").SetAsBoolean(inUse);
        table->Post();
    }
}

void PageRig::AddProxy(const std::string& name, const std::string& typeName, int port,
                       const std::string& user, const std::string& password) {
    OpenTable table(*dm->Tproxy);
    table->Append();
    table->FieldByName("name").SetAsString(name);
    table->FieldByName("typename").SetAsString(typeName);
    table->FieldByName("server").SetAsString("127.0.0.1");
    table->FieldByName("port").SetAsInteger(port);
    // The login switch is on only when a user is given; the password column is written either way.
    table->FieldByName("login").SetAsBoolean(!user.empty());
    table->FieldByName("username").SetAsString(user);
    table->FieldByName("password").SetAsString(password);
    table->Post();
}

void PageRig::AddSocks(const std::string& name, const std::string& svName, int port,
                       const std::string& user, const std::string& password) {
    OpenTable table(*dm->Tsocks);
    table->Append();
    table->FieldByName("name").SetAsString(name);
    table->FieldByName("svname").SetAsString(svName);
    table->FieldByName("host").SetAsString("127.0.0.1");
    table->FieldByName("port").SetAsInteger(port);
    table->FieldByName("login").SetAsBoolean(!user.empty());
    table->FieldByName("user").SetAsString(user);
    table->FieldByName("pass").SetAsString(password);
    table->Post();
}

std::string PageRig::SiteColumn(const std::string& site, const char* field) {
    OpenTable table(*dm->Tftpsite);
    if (!table->Locate("name", site))
        return "<no site>";
    return table->FieldByName(field).AsString();
}

Tfb& PageRig::OpenSite(const std::string& name) {
    // Reuses the form once shown, so a second OpenSite in one test opens another page on the same
    // window.
    TForm1& form = form_ ? *form_ : ShowForm();
    form.OpenSitePage(name, false);
    TTabSheet* sheet = form.FindSitePage(name);
    // Fails loudly when OpenSitePage made no tab sheet for the name.
    if (sheet == nullptr)
        throw std::runtime_error("no page for " + name);
    // The sheet's Tag is the key FindFrame looks the frame up by.
    return *form.FindFrame(sheet->Tag());
}

int PageRig::TabImage(Tfb& frame) {
    auto* sheet = qobject_cast<TTabSheet*>(frame.parentWidget());
    // -2 stands for a frame whose parent widget is not a TTabSheet.
    return sheet == nullptr ? -2 : sheet->ImageIndex();
}

std::vector<LogRow> PageRig::LogOf(Tfb& frame) {
    std::vector<LogRow> rows;
    const TProtocolLog& log = frame.Log();
    for (int row = 0; row < log.RowCount(); ++row)
        rows.push_back({log.Caption(row), log.Icon(row)});
    return rows;
}

bool PageRig::HasRow(Tfb& frame, const LogRow& row) {
    for (const LogRow& logged : LogOf(frame)) {
        // Uses the defaulted ==, so both text and icon must match; CountRows below matches the
        // text alone.
        if (logged == row)
            return true;
    }
    return false;
}

int PageRig::CountRows(Tfb& frame, const std::string& text) {
    int count = 0;
    for (const LogRow& logged : LogOf(frame))
        count += logged.text == text ? 1 : 0;
    return count;
}

bool PageRig::WaitUntil(const std::function<bool()>& done, int seconds) {
    QElapsedTimer clock;
    clock.start();
    // `done` is checked before the deadline, so a condition met on the last pass still counts.
    // With the default of 20 s, the limit is 20000 ms; each pass pumps messages and sleeps 10 ms,
    // which gives roughly 2000 polls at most.
    while (!done()) {
        if (clock.elapsed() > seconds * 1000LL)
            return false;
        ui::ProcessMessages();
        QThread::msleep(10);
    }
    return true;
}

}  // namespace pagetest
