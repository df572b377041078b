// An aborted transfer fails with the abort error whatever the server answers, in whatever
// order, shape and timing: the closing reply of RETR or STOR and the answers to ABOR come as
// single- and multi-line 226, 225, 250, 426, 451, 550 and 552 replies, each way round, split
// across reads or together in one, with 1xx replies among them, as a refusal of ABOR by a server
// that does not know it, as 421 and a closed connection, or not at all, at once or only once the
// client has gone on to its next command, while the abort cuts in before the opening reply,
// during the data, while the closing reply is awaited (for an upload: during its last write) and
// in the middle of it; directly and through SOCKS 5. An abort with no transfer is answered in
// the same ways, or not at all. Every later command then reads its own reply, a refusal too.
//
// The client waits without a read time-out here ("no limit"): a wait for a reply that never
// comes would hang, so a watchdog ends any call that takes longer than these scripts ever need
// and the case fails.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/ftp/id_anti_freeze.h"
#include "platform/ftp/id_exceptions.h"
#include "tests/ftp_client/client_rig.h"
#include "tests/ftp_servers/file_bytes.h"
#include "tests/ftp_servers/scripted_login.h"
#include "tests/ftp_servers/server_fixture.h"
#include "tests/ftp_servers/temp_folder.h"

namespace ftptest {
namespace {

enum class Direction { kDownload, kUpload };

// What the server sends after the data of RETR or STOR (`closing`, its first part `closingHead`
// sent apart from the rest a moment later) and in answer to ABOR (`abortAnswer`; with
// `answerLate` only a moment after ABOR came, when the client already sent its next command;
// with `closeAfterAnswer` the server then closes the connection), as raw text; `opening` is the
// opening reply of the transfer.
struct Replies {
    const char* name;
    std::string closingHead;
    std::string closingRest;
    std::string abortAnswer;
    bool answerLate = false;
    std::string opening = "150 Opening data connection\r\n";
    Direction direction = Direction::kDownload;
    bool closeAfterAnswer = false;
};

// The opening reply of a server that follows an abort with 1xx replies.
const char* const kMultiLineOpening =
    "150-Accepted data connection\r\n150 5120.0 kbytes to download\r\n";
const char* const kDefaultOpening = "150 Opening data connection\r\n";

// Each first part is a reply not yet complete: the abort "inside the closing reply" comes
// before the client could take the transfer for done.
const Replies kReplies[] = {
    {"single 226, then 225", "22", "6 Transfer complete\r\n", "225 ABOR command successful\r\n"},
    {"multi-line 226, then 226", "226-File successfully transferred\r\n",
     "226 0.000 seconds (measured here), 9.54 Mbytes per second\r\n",
     "226 Since you see this ABOR must've succeeded\r\n"},
    {"multi-line 226, then 426 and 226", "226-File successfully transferred\r\n226 0.0",
     "00 seconds (measured here), 9.54 Mbytes per second\r\n",
     "426 Transfer aborted\r\n226-Abort\r\n226 successful\r\n"},
    {"426, then multi-line 226", "426 Connection closed; ",
     "transfer aborted.\r\n226-ABOR command successful\r\n226 end\r\n", ""},
    {"225 for ABOR before the multi-line 226", "225 ABOR comm",
     "and successful\r\n226-File successfully transferred\r\n226 0.000 seconds (measured "
     "here)\r\n",
     ""},
    {"single 225, then multi-line 226", "225 Transfer", " done\r\n",
     "226-ABOR\r\n226 command successful\r\n"},
    // What a server sent when ABOR reached it while it was closing the transfer: the closing
    // reply came with the opening reply's code, the answer to ABOR after the next command.
    {"150 for the closing reply, then a late 226", "150 0.004 seconds (measured here), ",
     "1140.82 Mbytes per second\r\n", "226 Since you see this ABOR must've succeeded\r\n", true,
     kMultiLineOpening},
    {"multi-line 226, then a late 150 and 226", "226-File successfully transferred\r\n",
     "226 0.004 seconds (measured here), 1140.82 Mbytes per second\r\n",
     "150 0.004 seconds (measured here), 1140.82 Mbytes per second\r\n"
     "226 Since you see this ABOR must've succeeded\r\n",
     true, kMultiLineOpening},
    {"426, then a late multi-line 150 and 225", "426 Connection closed; ", "transfer aborted.\r\n",
     "150-Closing\r\n150 data connection\r\n225 ABOR command successful\r\n", true},
    {"226, then 426, 125 and 226", "22", "6 Transfer complete\r\n",
     "426 Transfer aborted\r\n125 Closing data connection\r\n226 Abort successful\r\n"},
    {"150 split across reads, then 226, then a late 226", "150 File status okay; 0.004 sec",
     "onds\r\n226 Transfer complete\r\n", "226 ABOR command successful\r\n", true},
    // A server that does not know ABOR refuses it as it refuses any unknown command.
    {"226, then a late 500", "22", "6 Transfer complete\r\n", "500 Unknown command\r\n", true},
    {"426, then a late 502", "426 Connection closed; ", "transfer aborted.\r\n",
     "502 Command not implemented\r\n", true},
    // An aborted upload: 426, and the failed write reported once more in a multi-line 451
    // that comes a moment later.
    {"upload: 426, then a late multi-line 451", "426 Transfer ", "aborted\r\n",
     "451-Error during write to file\r\n451 Transfer aborted\r\n", true, kDefaultOpening,
     Direction::kUpload},
    {"upload: 225 for ABOR, then the transfer's late 451", "225 ABOR ", "command successful\r\n",
     "451 Transfer aborted\r\n", true, kDefaultOpening, Direction::kUpload},
    {"upload: 426 and 226, then a late 426", "426 Transfer abo",
     "rted\r\n226 ABOR command successful\r\n", "426 Transfer aborted\r\n", true, kDefaultOpening,
     Direction::kUpload},
    {"upload: 426 and 226, then a late 226", "426 Transfer abo",
     "rted\r\n226 ABOR command successful\r\n", "226 Transfer complete\r\n", true, kDefaultOpening,
     Direction::kUpload},
    // Closing replies with the codes of other commands' answers: success (250) and refusals
    // (550, 552), ahead of a late answer to ABOR, or with no answer at all.
    {"250, then a late 226", "250 Transfer ", "complete\r\n", "226 ABOR command successful\r\n",
     true},
    {"550, then a late 226", "550 Transfer ", "failed\r\n", "226 ABOR command successful\r\n",
     true},
    {"upload: 552, then a late 226", "552 Quota ", "exceeded\r\n",
     "226 ABOR command successful\r\n", true, kDefaultOpening, Direction::kUpload},
    {"250 and no answer to ABOR", "250 Transfer ", "complete\r\n", ""},
    // A 1xx status line ahead of the failed transfer's reply.
    {"150, then 451, then a late 226", "150 Closing ",
     "data connection\r\n451 Transfer aborted\r\n", "226 ABOR command successful\r\n", true},
    // The closing reply and the answer to ABOR in one segment.
    {"226 and 225 in one segment", "22", "6 Transfer complete\r\n225 ABOR command successful\r\n",
     ""},
    // An upload that a server reports in one reply in all: the opening reply, then only its
    // answer to ABOR.
    {"upload: 125, then only 225", "", "", "225 ABOR command successful; data channel closed.\r\n",
     false, "125 Data connection already open. Transfer starting.\r\n", Direction::kUpload},
    {"226, then 421 and the connection closed", "22", "6 Transfer complete\r\n",
     "421 Service not available, closing control connection\r\n", false, kDefaultOpening,
     Direction::kDownload, true},
};

enum class When { kBeforeOpening, kDuringData, kAwaitingClosing, kInsideClosing };

const char* NameOf(When when) {
    switch (when) {
        case When::kBeforeOpening:
            return "BeforeTheOpeningReply";
        case When::kDuringData:
            return "DuringTheData";
        case When::kAwaitingClosing:
            return "AwaitingTheClosingReply";
        case When::kInsideClosing:
            return "InsideTheClosingReply";
    }
    return "";
}

// A JSON string of raw text.
std::string Json(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out + "\"";
}

// The commands after an abort and their replies, each `delay` seconds after its command. Their
// codes are those of answers to ABOR (500), of closing replies (250, 550, 450) and neither.
std::string LaterRules(const char* delay) {
    const std::string wait = std::string(R"({"delay": )") + delay + "}, ";
    auto rule = [&wait](const char* command, const char* reply) {
        return std::string(R"({"expect": ")") + command + R"(", "reply": [)" + wait + reply + "]}";
    };
    return rule("SITE HELP", R"("500 Unknown SITE command")") + ", " +
           rule("DELE f.txt", R"("250 File deleted")") + ", " +
           rule("CWD nodir", R"("550 No such folder")") + ", " +
           rule("DELE busy.txt", R"("450 File busy")") + ", " + rule("PWD", R"("257 \"/here\"")") +
           ", " + rule("NOOP", R"("200 Still here")");
}

const char* const kUploadFile = "up.bin";
const std::size_t kUploadSize = 100000;

std::string Script(const Replies& replies, When when) {
    const std::string delay = R"({"delay": 0.5})";
    const bool upload = replies.direction == Direction::kUpload;
    std::string transfer = "[";
    if (when == When::kBeforeOpening)
        transfer += delay + ", ";
    transfer += R"({"send": )" + Json(replies.opening) + "}, ";
    if (upload)
        transfer += R"({"data_recv": "@DIR@/up.bin"}, )";
    else if (when == When::kDuringData)
        transfer += R"({"data_send": "hello", "repeat": 20000}, )";
    else
        transfer += R"({"data_send": "hello"}, )";
    transfer += R"({"data_close": true}, )";
    if (when == When::kAwaitingClosing)
        transfer += delay + ", ";
    transfer += R"({"send": )" + Json(replies.closingHead) + "}, ";
    if (when == When::kInsideClosing)
        transfer += delay + ", ";
    transfer += R"({"send": )" + Json(replies.closingRest) + "}]";
    const std::string abor = std::string("[") + (replies.answerLate ? R"({"delay": 0.3}, )" : "") +
                             R"({"send": )" + Json(replies.abortAnswer) + "}" +
                             (replies.closeAfterAnswer ? R"(, {"close": true})" : "") + "]";
    return std::string(R"({"builtin_data": true, "rules": [)") + kLoginRules + R"(, {"expect": ")" +
           (upload ? "STOR" : "RETR") + R"( f.txt", "reply": )" + transfer +
           R"(}, {"expect": "ABOR", "reply": )" + abor + "}, " + LaterRules("0") + "]}";
}

using Clock = std::chrono::steady_clock;

// The pump of the component's waits: runs the test's own work at each turn and, when a call
// waits longer than `limit`, closes the connection so that the call fails instead of hanging.
class Watchdog {
  public:
    explicit Watchdog(ftp::TIdFTP& ftp, std::chrono::milliseconds limit)
        : ftp_(ftp), limit_(limit) {
        antiFreeze_.OnIdle = [this] {
            if (onIdle)
                onIdle();
            if (!fired_ && Clock::now() - start_ > limit_) {
                fired_ = true;
                ftp_.Disconnect();
            }
        };
    }
    // A call begins: its time starts now.
    void Restart() { start_ = Clock::now(); }
    bool Fired() const { return fired_; }

    std::function<void()> onIdle;

  private:
    ftp::TIdFTP& ftp_;
    std::chrono::milliseconds limit_;
    ftp::TIdAntiFreeze antiFreeze_;
    Clock::time_point start_ = Clock::now();
    bool fired_ = false;
};

// Longer than any exchange of these scripts takes (a reply at most 0.8 s late), shorter than a
// wait for a reply that never comes.
constexpr std::chrono::milliseconds kCallLimit{5000};

std::string LastText(ftp::TIdFTP& ftp) {
    const auto& text = ftp.LastCmdResult().Text;
    return text.empty() ? std::string() : text.front();
}

// `call` must be refused with `code` and `text`: its own refusal, not success.
void ExpectRefused(ftp::TIdFTP& ftp, const std::function<void()>& call, int code,
                   const std::string& text) {
    try {
        call();
        ADD_FAILURE() << "a command refused with " << code << " reported success, reply "
                      << ftp.LastCmdResult().NumericCode << " " << LastText(ftp);
    } catch (const ftp::EIdProtocolReplyError& e) {
        EXPECT_EQ(e.ReplyErrorCode(), code);
        EXPECT_EQ(LastText(ftp), text);
    }
}

// Neither the closing reply nor the answers to ABOR answer a later command: each gets its own
// reply, whose code and text tell them apart. Refusals with codes that answers to ABOR (500)
// and closing replies (550, 450) have too come first, then a success with a closing reply's
// code (250), so that none is passed over in their place and none reports success.
void ExpectOwnReplies(ftp::TIdFTP& ftp, Watchdog& watchdog) {
    watchdog.Restart();
    try {
        EXPECT_EQ(ftp.SendCmd("SITE HELP"), 500);
        EXPECT_EQ(LastText(ftp), "Unknown SITE command");
        ftp.Delete("f.txt");
        EXPECT_EQ(LastText(ftp), "File deleted");
        ExpectRefused(
            ftp, [&] { ftp.ChangeDir("nodir"); }, 550, "No such folder");
        ExpectRefused(
            ftp, [&] { ftp.Delete("busy.txt"); }, 450, "File busy");
        EXPECT_EQ(ftp.RetrieveCurrentDir(), "/here");
        EXPECT_EQ(ftp.SendCmd("NOOP"), 200);
        EXPECT_EQ(LastText(ftp), "Still here");
        EXPECT_EQ(ftp.RetrieveCurrentDir(), "/here");
    } catch (const std::exception& e) {
        ADD_FAILURE() << "a command after the abort failed with \"" << e.what() << "\"";
    }
    EXPECT_FALSE(watchdog.Fired()) << "a command after the abort waited for a reply in vain";
}

// The server closed the connection after its 421: the next command fails with that, and the
// component is closed with its events.
void ExpectClosedByServer(ClientRig& rig, Watchdog& watchdog) {
    watchdog.Restart();
    rig.events.clear();
    EXPECT_THROW(rig.ftp.SendCmd("SITE HELP"), ftp::EIdConnClosedGracefully);
    EXPECT_FALSE(rig.ftp.Connected());
    EXPECT_EQ(rig.events, DisconnectEvents());
    EXPECT_FALSE(watchdog.Fired());
}

// Starts the transfer of f.txt and aborts it at `when`, from the pump or from the work event as
// a page would; the transfer must fail with the abort error at once.
void AbortTransfer(ClientRig& rig, Watchdog& watchdog, const Replies& replies, When when) {
    TempFolder local("abort-replies");
    const bool upload = replies.direction == Direction::kUpload;
    if (upload)
        WriteFileBytes(local.File(kUploadFile), std::string(kUploadSize, 'u'));
    const std::string command = upload ? "STOR f.txt\r\n" : "RETR f.txt\r\n";
    const std::int64_t allData = upload ? kUploadSize : 5;
    bool aborted = false;
    std::int64_t moved = 0;
    auto endsWith = [](const std::string& text, const std::string& tail) {
        return text.size() >= tail.size() &&
               text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    };
    auto due = [&] {
        switch (when) {
            case When::kBeforeOpening:
                return endsWith(rig.sent, command);
            case When::kDuringData:
                return moved > 0;
            case When::kAwaitingClosing:
                return moved == allData;
            case When::kInsideClosing:
                return endsWith(rig.received, replies.closingHead);
        }
        return false;
    };
    auto abortOnce = [&] {
        if (aborted || !due())
            return;
        aborted = true;
        rig.ftp.Abort();
    };
    watchdog.onIdle = abortOnce;
    rig.ftp.OnWork = [&](ftp::TWorkMode, std::int64_t soFar) {
        moved = soFar;
        // An upload's last write ends in this event: the abort then meets no further write.
        if (when == When::kDuringData || (upload && when == When::kAwaitingClosing))
            abortOnce();
    };
    watchdog.Restart();
    try {
        if (upload)
            rig.ftp.Put(local.File(kUploadFile), "f.txt", false);
        else
            rig.ftp.Get("f.txt", local.File("f.txt"), false, false);
        ADD_FAILURE() << "the aborted transfer was taken as done";
    } catch (const ftp::EIdClosedSocket& e) {
        EXPECT_STREQ(e.what(), "Disconnected.");
    } catch (const std::exception& e) {
        ADD_FAILURE() << "failed with \"" << e.what() << "\" instead of the abort error";
    }
    EXPECT_TRUE(aborted);
    EXPECT_FALSE(watchdog.Fired()) << "the aborted transfer waited for a reply in vain";
    watchdog.onIdle = nullptr;
    rig.ftp.OnWork = nullptr;
}

enum class Route { kDirect, kSocks5 };

const char* NameOf(Route route) {
    return route == Route::kDirect ? "Direct" : "ThroughSocks5";
}

void PrintTo(Route route, std::ostream* out) {
    *out << NameOf(route);
}

// A client of `server`, by `route`, logged in, with no read time-out.
std::unique_ptr<ClientRig> LoggedIn(const ScriptedServer& server,
                                    const std::unique_ptr<MicrosocksServer>& socks) {
    auto rig = std::make_unique<ClientRig>(
        FtpAccount{"127.0.0.1", server.port(), "alice", "secret", "/", ""});
    if (socks)
        rig->UseSocks(ftp::TSocksVersion::svSocks5, socks->port(), "sockuser", "sock-pass");
    rig->Login();
    rig->ftp.ReadTimeout = 0;
    return rig;
}

std::unique_ptr<MicrosocksServer> SocksFor(Route route) {
    if (route == Route::kSocks5)
        return std::make_unique<MicrosocksServer>("sockuser", "sock-pass");
    return nullptr;
}

// The table of reply shapes, one test per route and moment of the abort.
class AbortTableTest : public ::testing::TestWithParam<std::tuple<Route, When>> {};

TEST_P(AbortTableTest, AnAbortedTransferFailsWithTheAbortErrorAndLeavesTheSessionInStep) {
    const auto [route, when] = GetParam();
    const auto socks = SocksFor(route);
    for (const Replies& replies : kReplies) {
        SCOPED_TRACE(replies.name);
        ScriptedServer server(ScriptedServer::Mode::kFtp, Script(replies, when));
        const auto rig = LoggedIn(server, socks);
        Watchdog watchdog(rig->ftp, kCallLimit);
        AbortTransfer(*rig, watchdog, replies, when);
        if (replies.closeAfterAnswer)
            ExpectClosedByServer(*rig, watchdog);
        else
            ExpectOwnReplies(rig->ftp, watchdog);
    }
}

INSTANTIATE_TEST_SUITE_P(
    RoutesAndMoments, AbortTableTest,
    ::testing::Combine(::testing::Values(Route::kDirect, Route::kSocks5),
                       ::testing::Values(When::kBeforeOpening, When::kDuringData,
                                         When::kAwaitingClosing, When::kInsideClosing)),
    [](const ::testing::TestParamInfo<std::tuple<Route, When>>& info) {
        return std::string(NameOf(std::get<0>(info.param))) + "_" + NameOf(std::get<1>(info.param));
    });

class AbortRepliesTest : public ::testing::TestWithParam<Route> {
  protected:
    void SetUp() override { socks_ = SocksFor(GetParam()); }

    std::unique_ptr<ClientRig> LoggedIn(const ScriptedServer& server) {
        return ftptest::LoggedIn(server, socks_);
    }

  private:
    std::unique_ptr<MicrosocksServer> socks_;
};

// A server that reports the transfer ended by ABOR in a 1xx reply and then sends only its
// answer to ABOR: that answer is known for what it is, so a command refused with a code an
// answer to ABOR could have, right after the abort, still reads its own refusal.
TEST_P(AbortRepliesTest, AnAbortReportedInAPreliminaryReplyIsAnsweredOnce) {
    const Replies replies = {"150 for the closing reply, then a 226",
                             "150 0.009 seconds (measured here), ", "409.51 Mbytes per second\r\n",
                             "226 Since you see this ABOR must've succeeded\r\n"};
    for (const When when :
         {When::kBeforeOpening, When::kDuringData, When::kAwaitingClosing, When::kInsideClosing}) {
        SCOPED_TRACE(NameOf(when));
        ScriptedServer server(ScriptedServer::Mode::kFtp, Script(replies, when));
        const auto rig = LoggedIn(server);
        Watchdog watchdog(rig->ftp, kCallLimit);
        AbortTransfer(*rig, watchdog, replies, when);
        ExpectOwnReplies(rig->ftp, watchdog);
    }
}

// ABOR with no transfer under way (the page's Abort after a failed command): its answer, early
// or late, whatever its code, answers none of the commands that follow, and neither does a
// missing one. Each reply comes a moment after its command, so a reply passed over in the wrong
// place would leave every later command one behind.
TEST_P(AbortRepliesTest, AnAbortWithNoTransferLeavesEveryCommandItsOwnReply) {
    const struct {
        const char* name;
        const char* answer;  // the reply to ABOR, as JSON
    } answers[] = {
        {"225", R"("225 No transfer to abort")"},
        {"226", R"("226 Abort successful")"},
        {"a late 500", R"([{"delay": 0.3}, "500 Unknown command"])"},
        {"a late 502", R"([{"delay": 0.3}, "502 Command not implemented"])"},
        {"a late 1xx and 226", R"([{"delay": 0.3}, "150 Closing", "226 Abort successful"])"},
        {"no answer at all", "[]"},
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.name);
        ScriptedServer server(ScriptedServer::Mode::kFtp,
                              std::string(R"({"rules": [)") + kLoginRules +
                                  R"(, {"expect": "ABOR", "reply": )" + a.answer + "}, " +
                                  LaterRules("0.03") + "]}");
        const auto rig = LoggedIn(server);
        Watchdog watchdog(rig->ftp, kCallLimit);
        rig->ftp.Abort();
        ExpectOwnReplies(rig->ftp, watchdog);
        EXPECT_EQ(rig->SentCount("ABOR"), 1);
    }
}

// A server that reads the control connection during a transfer only to look for ABOR and drops
// whatever else that read brought (here it looks a moment after the data went out): the
// command that marks where the abort's replies end must not go out before the server has
// answered the ABOR, or it is never answered.
TEST_P(AbortRepliesTest, AServerThatDropsWhatComesWithTheAbortAnswersEveryLaterCommand) {
    const std::string retr = R"json(["150 Opening data connection", {"data_send": "hello"},
        {"delay": 0.1}, {"await_abor": {"seconds": 5, "reply": ["426 ABORT",
            "226-Transfer aborted", "226 0.000 seconds (measured here)"]}},
        {"data_close": true}, "226 Transfer complete"])json";
    ScriptedServer server(ScriptedServer::Mode::kFtp,
                          std::string(R"({"builtin_data": true, "rules": [)") + kLoginRules +
                              R"(, {"expect": "RETR f.txt", "reply": )" + retr + "}, " +
                              LaterRules("0") + "]}");
    const auto rig = LoggedIn(server);
    Watchdog watchdog(rig->ftp, kCallLimit);
    const Replies replies = {"dropping", "", "", ""};
    AbortTransfer(*rig, watchdog, replies, When::kAwaitingClosing);
    ExpectOwnReplies(rig->ftp, watchdog);
}

INSTANTIATE_TEST_SUITE_P(Routes, AbortRepliesTest,
                         ::testing::Values(Route::kDirect, Route::kSocks5),
                         [](const ::testing::TestParamInfo<Route>& info) {
                             return std::string(NameOf(info.param));
                         });

// A server that stops answering after an abort: the command after it cannot know which reply
// would be its own, so the connection is closed once the read time-out has passed without the
// sync's answer, or the settling's own bound when the read time-out sets no limit; the command
// itself is never sent, and a status text says why the connection was closed.
TEST(AbortSettleTest, AServerThatStopsAnsweringAfterAnAbortIsClosedWithTheReadTimeOut) {
    for (const int readTimeout : {1000, 0}) {
        SCOPED_TRACE(readTimeout);
        ScriptedServer server(ScriptedServer::Mode::kFtp,
                              std::string(R"({"rules": [)") + kLoginRules +
                                  R"(, {"expect": "ABOR", "reply": [{"hang": true}]}]})");
        std::unique_ptr<MicrosocksServer> noSocks;
        const auto rig = LoggedIn(server, noSocks);
        rig->ftp.ReadTimeout = readTimeout;
        std::vector<std::string> notes;
        const auto recordEvents = rig->ftp.OnStatus;
        rig->ftp.OnStatus = [&](ftp::TIdStatus status, const std::string& text) {
            recordEvents(status, text);
            if (status == ftp::TIdStatus::hsStatusText)
                notes.push_back(text);
        };
        rig->ftp.Abort();
        rig->events.clear();
        EXPECT_THROW(rig->ftp.SendCmd("NOOP"), ftp::EIdReadTimeout);
        EXPECT_FALSE(rig->ftp.Connected());
        EXPECT_EQ(rig->events, DisconnectEvents());
        ASSERT_FALSE(notes.empty());
        EXPECT_NE(notes.back().find("the connection is closed"), std::string::npos) << notes.back();
        EXPECT_EQ(rig->SentCount("PWD"), 1);
        EXPECT_EQ(rig->SentCount("NOOP"), 0);
    }
}

// Active mode: the abort closes the listener the server was to connect to, so the server
// answers the transfer command that it could not open the data connection. The transfer still
// fails with the abort error, and the refusal answers no later command.
TEST(AbortActiveModeTest, AnAbortBeforeTheOpeningReplyFailsWithTheAbortError) {
    const struct {
        const char* name;
        const char* refusal;  // the reply to RETR, as JSON
        const char* answer;   // the reply to ABOR, as JSON
    } cases[] = {
        {"425, then 226", R"("425 Unable to build data connection")", R"("226 Abort successful")"},
        {"425, then 225", R"("425 Failed to establish connection.")",
         R"("225 No transfer to abort")"},
        {"425, then nothing", R"("425 Can't open data connection.")", "[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(ScriptedServer::Mode::kFtp,
                              std::string(R"({"builtin_data": true, "rules": [)") + kLoginRules +
                                  R"(, {"expect": "RETR f.txt", "reply": [{"delay": 0.3}, )" +
                                  c.refusal + R"(]}, {"expect": "ABOR", "reply": )" + c.answer +
                                  "}, " + LaterRules("0") + "]}");
        std::unique_ptr<MicrosocksServer> noSocks;
        const auto rig = LoggedIn(server, noSocks);
        rig->ftp.Passive = false;
        Watchdog watchdog(rig->ftp, kCallLimit);
        const Replies replies = {c.name, "", "", ""};
        AbortTransfer(*rig, watchdog, replies, When::kBeforeOpening);
        EXPECT_EQ(rig->SentWithPrefix("PORT "), 1);
        ExpectOwnReplies(rig->ftp, watchdog);
    }
}

}  // namespace
}  // namespace ftptest
