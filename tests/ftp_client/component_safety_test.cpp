// Rules of the FTP component that keep a session sound against odd or hostile servers: a PASV
// address other than the server's, the transfer type after a reconnect, a refused download onto
// a file to overwrite, a server that closes or stops answering, active mode through SOCKS.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/ftp/id_exceptions.h"
#include "tests/ftp_client/client_rig.h"
#include "tests/ftp_servers/file_bytes.h"
#include "tests/ftp_servers/scripted_login.h"
#include "tests/ftp_servers/server_fixture.h"
#include "tests/ftp_servers/temp_folder.h"

namespace ftptest {
namespace {

// The login rules and more; builtin_data lets the server answer PASV and PORT itself.
std::string Script(const std::string& more_rules, bool builtin_data = false) {
    return std::string("{\"builtin_data\": ") + (builtin_data ? "true" : "false") +
           ", \"rules\": [" + kLoginRules + ", " + more_rules + "]}";
}

FtpAccount At(const ScriptedServer& server) {
    return FtpAccount{"127.0.0.1", server.port(), "alice", "secret", "/", ""};
}

// A data listener of the test's own on 127.0.0.1: sends one listing line to the first
// connection it accepts.
class ListingSender {
  public:
    ListingSender() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(fd_, 1) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("cannot listen on loopback");
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0)
                return;
            const std::string line = "-rw-r--r--   1 ftp ftp 5 Jan 01 2020 a.txt\r\n";
            accepted_ =
                ::send(client, line.data(), line.size(), 0) == static_cast<ssize_t>(line.size());
            ::close(client);
        });
    }
    ~ListingSender() {
        ::shutdown(fd_, SHUT_RDWR);  // ends a pending accept
        thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }
    bool accepted() const { return accepted_; }

  private:
    int fd_ = -1;
    int port_ = 0;
    bool accepted_ = false;
    std::thread thread_;
};

TEST(ComponentSafetyTest, PasvAddressOtherThanTheServersIsReplacedByTheServers) {
    ListingSender data;
    const std::string pasv = "227 Entering Passive Mode (10,9,8,7," +
                             std::to_string(data.port() / 256) + "," +
                             std::to_string(data.port() % 256) + ")";
    ScriptedServer server(ScriptedServer::Mode::kFtp,
                          Script(R"({"expect": "PASV", "reply": ")" + pasv + R"("},
        {"expect": "LIST", "reply": ["150 Here it comes", {"delay": 0.3}, "226 Done"]})"));
    ClientRig rig(At(server));
    std::string note;
    rig.ftp.OnStatus = [&](ftp::TIdStatus status, const std::string& text) {
        if (status == ftp::TIdStatus::hsStatusText)
            note += text;
    };
    rig.Login();
    std::vector<std::string> lines;
    rig.ftp.List(lines);
    EXPECT_TRUE(data.accepted());
    ASSERT_EQ(rig.ftp.DirectoryListing().size(), 1u);
    EXPECT_EQ(rig.ftp.DirectoryListing()[0].FileName, "a.txt");
    EXPECT_NE(note.find("10.9.8.7"), std::string::npos) << note;
    EXPECT_NE(note.find("127.0.0.1"), std::string::npos) << note;
}

TEST(ComponentSafetyTest, TypeIsSentOnTheFirstSetAfterEveryConnect) {
    ScriptedServer server(ScriptedServer::Mode::kFtp,
                          Script(R"({"expect": "NOOP", "reply": "200 ok"})"));
    ClientRig rig(At(server));
    for (int connect = 1; connect <= 2; ++connect) {
        SCOPED_TRACE(connect);
        rig.Login();
        // The server starts in its own default type: the component's binary is sent once ...
        rig.ftp.SetTransferType(ftp::TIdFTPTransferType::ftBinary);
        rig.ftp.SetTransferType(ftp::TIdFTPTransferType::ftBinary);
        EXPECT_EQ(rig.SentCount("TYPE I"), 2 * connect - 1);
        // ... and after that only a change is sent.
        rig.ftp.SetTransferType(ftp::TIdFTPTransferType::ftASCII);
        rig.ftp.SetTransferType(ftp::TIdFTPTransferType::ftASCII);
        EXPECT_EQ(rig.SentCount("TYPE A"), connect);
        rig.ftp.SetTransferType(ftp::TIdFTPTransferType::ftBinary);
        EXPECT_EQ(rig.SentCount("TYPE I"), 2 * connect);
        rig.ftp.Disconnect();
    }
    EXPECT_EQ(rig.SentWithPrefix("TYPE"), 6);
}

TEST(ComponentSafetyTest, RefusedDownloadLeavesTheFileToOverwriteUntouched) {
    ScriptedServer server(ScriptedServer::Mode::kFtp,
                          Script(R"({"expect": "RETR .*", "reply": "550 No such file"})", true));
    TempFolder local("overwrite");
    const std::string target = local.File("keep.txt");
    WriteFileBytes(target, "precious");
    ClientRig rig(At(server));
    rig.Login();
    EXPECT_THROW(rig.ftp.Get("gone.txt", target, true, false), ftp::EIdProtocolReplyError);
    EXPECT_EQ(ReadFileBytes(target), "precious");
    EXPECT_EQ(rig.ftp.LastCmdResult().NumericCode, 550);
}

TEST(ComponentSafetyTest, ServerCloseOrSilenceClosesTheComponentOnce) {
    const struct {
        const char* name;
        const char* reply;  // to NOOP
        bool waitForClose;  // the close is found by the connected test, not by the call
    } cases[] = {
        {"closes after a reply", R"(["200 ok", {"close": true}])", true},
        {"stops answering", R"([{"hang": true}])", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(
            ScriptedServer::Mode::kFtp,
            Script(std::string(R"({"expect": "NOOP", "reply": )") + c.reply + "}"));
        ClientRig rig(At(server));
        rig.Login();
        rig.ftp.ReadTimeout = 500;
        rig.events.clear();
        if (c.waitForClose) {
            EXPECT_EQ(rig.ftp.SendCmd("NOOP"), 200);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (rig.ftp.Connected() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } else {
            // A late reply would answer the next command: the connection is closed instead.
            EXPECT_THROW(rig.ftp.SendCmd("NOOP"), ftp::EIdReadTimeout);
        }
        EXPECT_FALSE(rig.ftp.Connected());
        EXPECT_FALSE(rig.ftp.Connected());
        EXPECT_EQ(rig.events, DisconnectEvents());
    }
}

// What is asked after a failed transfer: a DELE refused with a code that the transfer's
// closing replies have too, and PWD.
const char* const kAfterRules = R"({"expect": "DELE busy.txt", "reply": "450 File busy"},
    {"expect": "PWD", "reply": "257 \"/after\""})";

// The refusal is DELE's own, not passed over as the transfer's late reply.
void ExpectRefusedDelete(ClientRig& rig) {
    EXPECT_THROW(rig.ftp.Delete("busy.txt"), ftp::EIdProtocolReplyError);
    EXPECT_EQ(rig.ftp.LastCmdResult().NumericCode, 450);
    EXPECT_EQ(rig.ftp.LastCmdResult().Text, std::vector<std::string>{"File busy"});
}

TEST(ComponentSafetyTest, FailedTransferKeepsTheControlConnectionInStep) {
    const struct {
        const char* name;
        const char* closing;  // what follows the data
    } cases[] = {
        {"426 alone", R"("426 Broken.")"},
        {"426 and a late 226", R"("426 Broken.", {"delay": 0.4}, "226 Closing.")"},
        {"450 and 225 at once", R"({"send": "450 Aborted.\r\n225 Data open.\r\n"})"},
        {"451 and a late 226",
         R"("451 Local error in processing.", {"delay": 0.4}, "226 Closing.")"},
    };
    // Given up by the client (a data read time-out) after the opening reply: the server's
    // closing reply that comes later does not answer the next command.
    const struct {
        const char* name;
        const char* closing;
    } givenUp[] = {
        {"late 226", R"("226 Done")"},
        {"late 426 and 226", R"("426 Broken.", "226 Done")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(ScriptedServer::Mode::kFtp,
                              Script(std::string(R"({"expect": "LIST", "reply": ["150 Opening",
                {"data_send": "-rw-r--r--   1 ftp ftp 5 Jan 01 2020 a.txt\r\n"},
                {"data_close": true}, )") +
                                         c.closing + R"(]}, )" + kAfterRules,
                                     true));
        ClientRig rig(At(server));
        rig.Login();
        rig.ftp.ReadTimeout = 1500;
        std::vector<std::string> lines;
        EXPECT_THROW(rig.ftp.List(lines), ftp::EIdProtocolReplyError);
        const int failure = rig.ftp.LastCmdResult().NumericCode;
        EXPECT_TRUE(failure == 426 || failure == 450 || failure == 451) << failure;
        // No wait for a follow-up that may never come, and none taken for the next reply.
        EXPECT_TRUE(rig.ftp.Connected());
        ExpectRefusedDelete(rig);
        EXPECT_EQ(rig.ftp.RetrieveCurrentDir(), "/after");
        EXPECT_EQ(rig.ftp.RetrieveCurrentDir(), "/after");
    }
    for (const auto& c : givenUp) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(ScriptedServer::Mode::kFtp,
                              Script(std::string(R"({"expect": "RETR .*", "reply": ["150 Opening",
                {"data_send": "abc"}, {"delay": 1.2}, {"data_close": true}, )") +
                                         c.closing + R"(]}, )" + kAfterRules,
                                     true));
        TempFolder local("givenup");
        ClientRig rig(At(server));
        rig.Login();
        rig.ftp.ReadTimeout = 500;
        EXPECT_THROW(rig.ftp.Get("f.bin", local.File("f.bin"), false, false), ftp::EIdReadTimeout);
        rig.ftp.ReadTimeout = 5000;
        ExpectRefusedDelete(rig);
        EXPECT_EQ(rig.ftp.RetrieveCurrentDir(), "/after");
        EXPECT_EQ(rig.ftp.LastCmdResult().NumericCode, 257);
    }
}

TEST(ComponentSafetyTest, ActiveModeThroughSocksIsRefusedBeforePort) {
    ScriptedServer site(ScriptedServer::Mode::kFtp,
                        Script(R"({"expect": "PORT .*", "reply": "200 ok"})"));
    ScriptedServer socks(ScriptedServer::Mode::kSocks4, "{}");
    ClientRig rig(At(site));
    rig.UseSocks(ftp::TSocksVersion::svSocks4, socks.port());
    rig.ftp.Passive = false;
    rig.Login();
    std::vector<std::string> lines;
    EXPECT_THROW(rig.ftp.List(lines), ftp::EIdSocksError);
    EXPECT_EQ(rig.SentWithPrefix("PORT"), 0);
    EXPECT_EQ(rig.SentWithPrefix("LIST"), 0);
}

}  // namespace
}  // namespace ftptest
