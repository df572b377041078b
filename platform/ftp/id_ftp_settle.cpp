// Putting the replies of the control connection back in step after an abort or a failed
// transfer.
//
// What a server sends after ABOR differs from server to server and from moment to moment: the
// ended transfer's closing reply (a success, a 426, a 451, a 550, or a 1xx line), the answer to
// ABOR (225, 226, a refusal, or nothing at all), follow-ups, in either order, some of them late.
// Matching them by their codes cannot tell a late one from the next command's own reply, whose
// code may be the same. A command whose answer none of them can be marks where they end: PWD,
// answered 257, which is neither an answer to ABOR nor a closing reply. Everything before that
// 257 belongs to what ended; the reply after it is the next command's.
//
// Some servers read the control connection during a transfer only to look for ABOR, and drop
// whatever else that read brought: a PWD sent right behind the ABOR would never be answered.
// So after an ABOR the sync waits until the server has said anything final (it has then read
// the ABOR, or left its transfer) or has kept quiet for a moment (it had no transfer to leave).
#include "platform/ftp/command_line.h"
#include "platform/ftp/id_exceptions.h"
#include "platform/ftp/id_ftp_impl.h"
#include "platform/ftp/id_log_event.h"

namespace ftp {

namespace {
constexpr const char* kSyncCommand = "PWD";
constexpr int kSyncAnswer = 257;
}  // namespace

void TIdFTP::Impl::SendSync(const std::shared_ptr<SocketChannel>& control) {
    // Back in step once this is answered, unless an Abort comes meanwhile: its ABOR goes out
    // after this line, so its answers come after the sync's answer.
    inStep_ = true;
    WriteCommandLine(control, BuildCommandLine(kSyncCommand));
    ++syncsUnanswered_;
}

void TIdFTP::Impl::Settle(const std::shared_ptr<SocketChannel>& control) {
    if (inStep_ && syncsUnanswered_ == 0)
        return;
    // One bound for the whole wait, counted without progress: with no read time-out a server
    // that never answers the sync would otherwise hold the caller forever.
    const int limitMs = owner_.ReadTimeout > 0 ? owner_.ReadTimeout : kSettleLimitMs;
    ProgressWait wait(limitMs, [this, control, limitMs] {
        if (control_ == control) {
            Status(TIdStatus::hsStatusText,
                   "No answer to " + std::string(kSyncCommand) + " within " +
                       std::to_string(limitMs) +
                       " ms after an abort or a failed transfer: the replies cannot be told "
                       "apart any more, the connection is closed.");
            CloseControlWithEvents();
        }
        throw EIdReadTimeout();
    });
    const auto wanted = ReplyWanted(control);
    struct QuietOver {};
    ProgressWait quiet(kAbortQuietMs, [] { throw QuietOver(); });
    while (!inStep_ || syncsUnanswered_ > 0) {
        TIdRFCReply reply;
        if (!inStep_ && abortUnreplied_) {
            try {
                reply = ReceiveReply(control, quiet, wanted);
            } catch (const QuietOver&) {
                abortUnreplied_ = false;
                continue;
            }
        } else {
            if (!inStep_)
                SendSync(control);
            reply = ReceiveReply(control, wait, wanted);
        }
        // Replies come in order, so an earlier sync (one whose wait an Abort ended) is
        // answered before the later one. A 257 before any sync went out answers something else.
        if (reply.NumericCode == kSyncAnswer && syncsUnanswered_ > 0) {
            --syncsUnanswered_;
            continue;
        }
        Status(TIdStatus::hsStatusText, "Reply to an ended transfer or to ABOR passed over: " +
                                            reply.Code + " " + JoinText(reply));
    }
}

}  // namespace ftp
