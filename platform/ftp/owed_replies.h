#pragma once
// The replies a server still owes on the control connection that no command awaits: the
// closing reply of a transfer given up before it came, the answer to each ABOR, and the 225 or
// 226 that many servers send after a transfer's 426 or 450. A server answers in order, so these
// come ahead of the reply of any command sent after them: each final reply read is offered here
// first. One that settles an owed reply is passed over; any other is the awaiting command's own
// and shows the server has gone on, so nothing is owed any more.
//
// What settles what, tried in this order:
//   the closing reply:  225, 226, 426, 450 or 451; after a 426, 450 or 451 a 225 or 226 may
//                       follow (below), unless an ABOR's answer is owed, which stands for it.
//   an ABOR's answer:   any reply RFC 959 allows it (225, 226, 421, 500, 501, 502), or 426: the
//                       transfer it ended, reported as the answer; a 225 or 226 may follow it.
//   a follow-up:        225 or 226; it may never come.
// A reply outside these (a 257 to PWD, a 450 to DELE) is never taken for an owed one, so an
// answer that never comes is awaited only until the next reply of another code.
// 1xx replies only announce a final reply, with one exception: while an ABOR's answer and a
// closing reply are owed, a 1xx may be that closing reply (some servers report the end of a
// transfer cut short that way), so from then on the closing reply counts as a follow-up.
//
// Plain state, no I/O; never throws.
namespace ftp {

class OwedReplies {
  public:
    // ABOR went out: its answer is owed.
    void AbortSent() { ++abortAnswers_; }
    // A transfer ended before its closing reply was read.
    void ClosingReplyOwed() { closingReply_ = true; }
    // A transfer's closing reply said it failed (426, 450): a 225 or 226 may follow.
    void FollowUpMayCome();
    // A 1xx reply came that no command awaits.
    void Preliminary();

    // A final reply with `code` came. True: it settles an owed reply and must be passed over.
    // False: it answers the awaiting command; nothing is owed from then on.
    bool Settle(int code);

    // Nothing owed (a new or closed connection).
    void Clear();

  private:
    bool closingReply_ = false;
    int abortAnswers_ = 0;
    bool followUp_ = false;
};

}  // namespace ftp
