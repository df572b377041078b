// One session against a real FTP server (pyftpdlib, or the server named by FTP_TEST_URL and
// FTP_TEST_ROOT) through many aborts: downloads and uploads aborted right after their command
// went out (before the opening reply), in the middle of the data and at its last byte, in
// passive and in active mode, each followed by PWD, NOOP, LIST, a DELE of a missing file and a
// download of a small file. Every transfer fails with the abort error, every later command reads
// its own reply, and the files hold the right bytes.
//
// FTP_ABORT_ROUNDS sets the rounds of each kind of abort (2 unless set). The slowest time of
// each step is printed at the end (measured, not asserted: timings belong to benchmarks).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ftp/id_exceptions.h"
#include "tests/ftp_client/client_rig.h"
#include "tests/ftp_servers/file_bytes.h"
#include "tests/ftp_servers/server_fixture.h"
#include "tests/ftp_servers/temp_folder.h"

namespace ftptest {
namespace {

constexpr std::size_t kBigSize = 2 * 1024 * 1024;
constexpr std::size_t kSmallSize = 1000;

enum class Moment { kBeforeOpening, kMiddle, kLastByte };

const char* NameOf(Moment moment) {
    switch (moment) {
        case Moment::kBeforeOpening:
            return "before the opening reply";
        case Moment::kMiddle:
            return "in the middle";
        case Moment::kLastByte:
            return "at the last byte";
    }
    return "";
}

int Rounds() {
    const char* text = std::getenv("FTP_ABORT_ROUNDS");
    const int rounds = text ? std::atoi(text) : 0;
    return rounds > 0 ? rounds : 2;
}

// Whether `part` is where `whole` begins (the bytes a cut transfer moved).
::testing::AssertionResult IsPrefix(const std::string& part, const std::string& whole) {
    if (part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << part.size() << " bytes that are not the first bytes of the file";
}

// The slowest run of each step, for the report at the end.
class StepTimes {
  public:
    // Runs `step` and keeps its time under `name`; a failure it throws is the step's.
    void Time(const std::string& name, const std::function<void()>& step) {
        const auto start = std::chrono::steady_clock::now();
        try {
            step();
        } catch (const std::exception& e) {
            ADD_FAILURE() << name << " failed with \"" << e.what() << "\"";
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        double& slowest = slowest_[name];
        slowest = std::max(slowest, ms);
    }
    void Print(const std::string& title) const {
        std::printf("Slowest step times, %s:\n", title.c_str());
        for (const auto& [name, ms] : slowest_)
            std::printf("  %-40s %8.1f ms\n", name.c_str(), ms);
        std::fflush(stdout);
    }

  private:
    std::map<std::string, double> slowest_;
};

class AbortSessionTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        server_ = std::make_unique<FtpTestServer>();
        work_ = server_->NewWorkFolder();
        big_ = RandomBytes(kBigSize, 31);
        small_ = RandomBytes(kSmallSize, 32);
        WriteFileBytes(work_.local_folder + "big.bin", big_);
        WriteFileBytes(work_.local_folder + "small.txt", small_);
        WriteFileBytes(local_.File("up.bin"), big_);
    }

    // The work folder's path as PWD reports it (no trailing "/").
    std::string WorkDir() const {
        return work_.remote_folder.substr(0, work_.remote_folder.size() - 1);
    }

    // Aborts the transfer at `moment`: when its command went out, or from the work event once
    // half or all of the bytes moved.
    void ArmAbort(ClientRig& rig, Moment moment, const std::string& command, bool& aborted) {
        aborted = false;
        auto abortOnce = [&rig, &aborted] {
            if (aborted)
                return;
            aborted = true;
            rig.ftp.Abort();
        };
        rig.onSent = [=](const std::string& text) {
            if (moment == Moment::kBeforeOpening && text == command + "\r\n")
                abortOnce();
        };
        rig.ftp.OnWork = [=](ftp::TWorkMode, std::int64_t soFar) {
            const auto size = static_cast<std::int64_t>(kBigSize);
            if ((moment == Moment::kMiddle && soFar >= size / 2) ||
                (moment == Moment::kLastByte && soFar == size)) {
                abortOnce();
            }
        };
    }

    void Disarm(ClientRig& rig) {
        rig.onSent = nullptr;
        rig.ftp.OnWork = nullptr;
    }

    // The commands after an abort, each with its own reply.
    void ExpectInStep(ClientRig& rig, StepTimes& times) {
        times.Time("PWD", [&] { EXPECT_EQ(rig.ftp.RetrieveCurrentDir(), WorkDir()); });
        times.Time("NOOP", [&] { EXPECT_EQ(rig.ftp.SendCmd("NOOP"), 200); });
        times.Time("LIST", [&] {
            std::vector<std::string> lines;
            rig.ftp.List(lines);
            auto listed = [&lines](const std::string& name) {
                return std::any_of(lines.begin(), lines.end(), [&name](const std::string& line) {
                    return line.size() >= name.size() &&
                           line.compare(line.size() - name.size(), name.size(), name) == 0;
                });
            };
            EXPECT_TRUE(listed("big.bin"));
            EXPECT_TRUE(listed("small.txt"));
        });
        times.Time("DELE of a missing file", [&] {
            try {
                rig.ftp.Delete("missing.txt");
                ADD_FAILURE() << "DELE of a missing file reported success";
            } catch (const ftp::EIdProtocolReplyError& e) {
                EXPECT_EQ(e.ReplyErrorCode(), 550) << e.what();
            }
        });
        times.Time("RETR of a small file", [&] {
            const std::string copy = local_.File("small-copy.txt");
            rig.ftp.Get("small.txt", copy, true, false);
            EXPECT_EQ(ReadFileBytes(copy), small_);
        });
    }

    std::unique_ptr<FtpTestServer> server_;
    FtpAccount work_;
    TempFolder local_{"abort-session"};
    std::string big_;
    std::string small_;
};

TEST_P(AbortSessionTest, EveryCommandAfterAnAbortReadsItsOwnReply) {
    const bool passive = GetParam();
    ClientRig rig(work_);
    rig.ftp.Passive = passive;
    // An outside server may spend seconds on a login (a slow password hash).
    rig.ftp.ReadTimeout = 60000;
    rig.Login();
    rig.ftp.ReadTimeout = 10000;
    rig.ftp.SetTransferType(ftp::TIdFTPTransferType::ftBinary);
    rig.ftp.ChangeDir(work_.remote_folder);
    StepTimes times;
    const int rounds = Rounds();
    for (const bool upload : {false, true}) {
        for (const Moment moment : {Moment::kBeforeOpening, Moment::kMiddle, Moment::kLastByte}) {
            const std::string kind =
                std::string(upload ? "STOR" : "RETR") + " aborted " + NameOf(moment);
            for (int round = 0; round < rounds; ++round) {
                SCOPED_TRACE(kind + ", round " + std::to_string(round + 1));
                bool aborted = false;
                const std::string part = local_.File("part.bin");
                ArmAbort(rig, moment, upload ? "STOR up.bin" : "RETR big.bin", aborted);
                times.Time(kind, [&] {
                    try {
                        if (upload)
                            rig.ftp.Put(local_.File("up.bin"), "up.bin", false);
                        else
                            rig.ftp.Get("big.bin", part, true, false);
                        ADD_FAILURE() << "the aborted transfer was taken as done";
                    } catch (const ftp::EIdClosedSocket&) {
                    } catch (const std::exception& e) {
                        ADD_FAILURE()
                            << "failed with \"" << e.what() << "\" instead of the abort error";
                    }
                });
                Disarm(rig);
                EXPECT_TRUE(aborted);
                ASSERT_TRUE(rig.ftp.Connected());
                ExpectInStep(rig, times);
                // The cut file holds the first bytes of the whole, on whichever side it landed
                // (the server is done with it once the next command was answered).
                const std::string cut = upload ? work_.local_folder + "up.bin" : part;
                if (std::filesystem::exists(cut)) {
                    EXPECT_TRUE(IsPrefix(ReadFileBytes(cut), big_));
                }
                if (HasFailure())
                    return;
            }
        }
    }
    EXPECT_EQ(rig.SentCount("ABOR"), 6 * rounds);
    times.Print(std::string(passive ? "passive" : "active") + " mode, " + std::to_string(rounds) +
                " rounds of each abort");
}

INSTANTIATE_TEST_SUITE_P(Modes, AbortSessionTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Passive") : std::string("Active");
                         });

}  // namespace
}  // namespace ftptest
