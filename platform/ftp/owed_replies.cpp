#include "platform/ftp/owed_replies.h"

#include <algorithm>
#include <initializer_list>

namespace ftp {

namespace {

bool In(int code, std::initializer_list<int> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// A transfer that failed: servers commonly add a 225 or 226 once the data connection is closed.
bool FailedTransfer(int code) {
    return In(code, {426, 450, 451});
}

}  // namespace

void OwedReplies::FollowUpMayCome() {
    // The answer to an ABOR still owed is that follow-up (RFC 959: 426, then 226 for ABOR).
    if (abortAnswers_ == 0)
        followUp_ = true;
}

void OwedReplies::Preliminary() {
    // Some servers report a transfer that ABOR ended with the opening reply's code and then
    // send only their answer to ABOR: counting both as still owed would leave an answer owed
    // that never comes, and a refusal of the next command would be taken for it. A 225 or 226
    // from the transfer may still follow; it is passed over after the ABOR's answer.
    if (closingReply_ && abortAnswers_ > 0) {
        closingReply_ = false;
        followUp_ = true;
    }
}

bool OwedReplies::Settle(int code) {
    // The closing reply goes first: a server finishes or fails the transfer before it reads
    // the ABOR that ended it. Taking a 226 for the ABOR's answer instead would leave a closing
    // reply owed, and a late refusal of ABOR (500) would then answer the next command.
    if (closingReply_ && (In(code, {225, 226}) || FailedTransfer(code))) {
        closingReply_ = false;
        if (FailedTransfer(code))
            FollowUpMayCome();
        return true;
    }
    if (abortAnswers_ > 0 && In(code, {225, 226, 421, 426, 500, 501, 502})) {
        --abortAnswers_;
        // Some servers report the ended transfer once more in answer to ABOR, even after its
        // own closing reply, and then answer ABOR itself.
        if (code == 426)
            followUp_ = true;
        return true;
    }
    if (followUp_ && In(code, {225, 226})) {
        followUp_ = false;
        return true;
    }
    // The server has gone on to the next command: what it has not sent by now it never sends.
    Clear();
    return false;
}

void OwedReplies::Clear() {
    closingReply_ = false;
    abortAnswers_ = 0;
    followUp_ = false;
}

}  // namespace ftp
