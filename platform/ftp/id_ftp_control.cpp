#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "platform/ftp/command_line.h"
#include "platform/ftp/id_exceptions.h"
#include "platform/ftp/id_ftp_impl.h"
#include "platform/ftp/id_log_event.h"

namespace ftp {

bool IsOneOf(int code, std::initializer_list<int> accepted) {
    return std::find(accepted.begin(), accepted.end(), code) != accepted.end();
}

std::string JoinText(const TIdRFCReply& reply) {
    std::string text;
    for (std::size_t i = 0; i < reply.Text.size(); ++i) {
        if (i)
            text += "\n";
        text += reply.Text[i];
    }
    return text;
}

std::function<bool()> TIdFTP::Impl::ControlCurrent(const std::shared_ptr<SocketChannel>& control) {
    return [this, control] { return control_ == control && control->IsOpen(); };
}

std::function<bool()> TIdFTP::Impl::DataCurrent(const std::shared_ptr<SocketChannel>& control,
                                                const std::shared_ptr<SocketChannel>& data) {
    return [this, control, data] {
        return control_ == control && control->IsOpen() && data_ == data && data->IsOpen();
    };
}

std::shared_ptr<SocketChannel> TIdFTP::Impl::RequireControl() {
    if (!control_ || !control_->IsOpen())
        throw EIdNotConnected();
    return control_;
}

ProgressWait TIdFTP::Impl::ReadWait() const {
    return ProgressWait(owner_.ReadTimeout, [] { throw EIdReadTimeout(); });
}

void TIdFTP::Impl::CloseData() {
    if (data_)
        data_->Close();
    data_.reset();
    if (listener_)
        listener_->Close();
    listener_.reset();
}

void TIdFTP::Impl::CloseControlWithEvents() {
    const bool wasOpen = control_ && control_->IsOpen();
    if (!wasOpen) {
        CloseData();
        control_.reset();
        reader_.Clear();
        return;
    }
    Status(TIdStatus::hsDisconnecting, "Disconnecting.");
    CloseData();
    control_->Close();
    control_.reset();
    reader_.Clear();
    ResetReplyOrder();
    // The exchange that ran on this connection is over; its call fails when it resumes.
    exchangeBusy_ = false;
    ++generation_;
    if (owner_.OnDisconnected)
        owner_.OnDisconnected();
    Status(TIdStatus::hsDisconnected, "Disconnected.");
}

void TIdFTP::Impl::ServerClosed() {
    CloseControlWithEvents();
    throw EIdConnClosedGracefully();
}

void TIdFTP::Impl::Status(TIdStatus status, const std::string& text) {
    if (owner_.OnStatus)
        owner_.OnStatus(status, text);
}

void TIdFTP::Impl::WriteAll(const std::shared_ptr<SocketChannel>& channel, std::string_view bytes,
                            ProgressWait& wait, const std::function<bool()>& current,
                            bool isControl) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (!current())
            throw EIdClosedSocket();
        const ssize_t n = channel->TrySend(bytes.data() + sent, bytes.size() - sent);
        if (n < 0) {
            if (isControl)
                ServerClosed();
            throw EIdClosedSocket();
        }
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            wait.Progress(current);
            continue;
        }
        wait.Step(channel->Fd(), POLLOUT, current);
    }
}

std::string TIdFTP::Impl::ReadExact(const std::shared_ptr<SocketChannel>& channel, std::size_t n,
                                    ProgressWait& wait, const std::function<bool()>& current) {
    std::string bytes;
    char buffer[512];
    while (bytes.size() < n) {
        if (!current())
            throw EIdClosedSocket();
        const ssize_t got = channel->TryRecv(buffer, std::min(sizeof buffer, n - bytes.size()));
        if (got == 0)
            throw EIdSocksError("The SOCKS server closed the connection.");
        if (got > 0) {
            bytes.append(buffer, static_cast<std::size_t>(got));
            wait.Progress(current);
            continue;
        }
        wait.Step(channel->Fd(), POLLIN, current);
    }
    return bytes;
}

TIdFTP::Impl::Exchange::Exchange(Impl& impl, ExchangeKind kind) : impl_(impl) {
    if (impl_.exchangeBusy_)
        throw EIdCommandInProgress();
    impl_.exchangeBusy_ = true;
    impl_.exchangeKind_ = kind;
    impl_.abortsAtExchangeStart_ = impl_.aborts_;
}

TIdFTP::Impl::Exchange::~Exchange() {
    // Calls nest strictly: when this one ends, every exchange started inside it has ended, and
    // an outer one can only be running on a connection that was closed meanwhile.
    impl_.exchangeBusy_ = false;
    impl_.exchangeKind_ = ExchangeKind::kCommand;
}

void TIdFTP::Impl::ThrowIfAborted() const {
    if (aborts_ != abortsAtExchangeStart_)
        throw EIdClosedSocket();
}

bool TIdFTP::Impl::TransferAborted() const {
    return exchangeBusy_ && exchangeKind_ == ExchangeKind::kTransfer &&
           aborts_ != abortsAtExchangeStart_;
}

void TIdFTP::Impl::PassOverRepliesOutOfTurn(const std::shared_ptr<SocketChannel>& control) {
    for (;;) {
        // Replies are taken after every chunk, so a chatty server never piles up lines.
        while (auto reply = TakeReply()) {
            Status(TIdStatus::hsStatusText,
                   "Reply out of turn passed over: " + reply->Code + " " + JoinText(*reply));
        }
        ssize_t got = 0;
        if (!ReceiveControlChunk(control, got))
            ServerClosed();
        if (got < 0)
            return;
    }
}

void TIdFTP::Impl::SendLine(const std::string& text) {
    const std::string line = BuildCommandLine(text);
    const auto control = RequireControl();
    // An aborted transfer sends nothing more, not even the command it was about to send.
    if (TransferAborted())
        throw EIdClosedSocket();
    Settle(control);
    PassOverRepliesOutOfTurn(control);
    WriteCommandLine(control, line);
}

void TIdFTP::Impl::WriteCommandLine(const std::shared_ptr<SocketChannel>& control,
                                    const std::string& line) {
    ProgressWait wait = ControlWait(control);
    WriteAll(control, line, wait, ControlCurrent(control), true);
    if (owner_.Intercept && owner_.Intercept->OnSent)
        owner_.Intercept->OnSent(line);
}

void TIdFTP::Impl::ResetReplyOrder() {
    inStep_ = true;
    syncsUnanswered_ = 0;
    abortUnreplied_ = false;
    closingReplyPending_ = false;
}

// Moves what the control socket holds into the reply reader. Returns false at end of stream.
bool TIdFTP::Impl::ReceiveControlChunk(const std::shared_ptr<SocketChannel>& control,
                                       ssize_t& got) {
    char buffer[4096];
    try {
        got = control->TryRecv(buffer, sizeof buffer);
    } catch (const EIdSocketError& e) {
        // A reset control connection is a closed one: the caller reports the server gone.
        if (e.ErrorCode() != ECONNRESET)
            throw;
        got = 0;
    }
    if (got == 0)
        return false;
    if (got > 0) {
        const std::string chunk(buffer, static_cast<std::size_t>(got));
        if (owner_.Intercept && owner_.Intercept->OnReceived) {
            owner_.Intercept->OnReceived(chunk);
        }
        FeedReader(chunk);
    }
    return true;
}

void TIdFTP::Impl::FeedReader(const std::string& chunk) {
    try {
        reader_.Feed(chunk);
    } catch (const EIdReplyFormatError&) {
        // The control stream cannot be followed any more: close it before reporting.
        CloseControlWithEvents();
        throw;
    }
}

std::optional<TIdRFCReply> TIdFTP::Impl::TakeReply() {
    try {
        auto reply = reader_.TakeReply();
        // A final reply shows the server has read up to the ABOR or is past its transfer.
        if (reply && reply->NumericCode / 100 != 1)
            abortUnreplied_ = false;
        return reply;
    } catch (const EIdReplyFormatError&) {
        CloseControlWithEvents();
        throw;
    }
}

ProgressWait TIdFTP::Impl::ControlWait(const std::shared_ptr<SocketChannel>& control) {
    return ProgressWait(owner_.ReadTimeout, [this, control] {
        // A reply that comes after the time-out would be taken for the next command's: the
        // connection cannot be trusted to stay in step, so it is closed.
        if (control_ == control)
            CloseControlWithEvents();
        throw EIdReadTimeout();
    });
}

std::function<bool()> TIdFTP::Impl::ReplyWanted(const std::shared_ptr<SocketChannel>& control) {
    return
        [this, control] { return control_ == control && control->IsOpen() && !TransferAborted(); };
}

TIdRFCReply TIdFTP::Impl::ReceiveReply(const std::shared_ptr<SocketChannel>& control,
                                       ProgressWait& wait, const std::function<bool()>& wanted) {
    for (;;) {
        if (!wanted())
            throw EIdClosedSocket();
        if (auto reply = TakeReply())
            return *reply;
        ssize_t got = 0;
        if (!ReceiveControlChunk(control, got))
            ServerClosed();
        if (got > 0) {
            wait.Progress(wanted);
            continue;
        }
        wait.Step(control->Fd(), POLLIN, wanted);
    }
}

TIdRFCReply TIdFTP::Impl::ReadReply(Awaited awaited) {
    const auto control = RequireControl();
    // An Abort ends a transfer at once, whatever reply it awaits: what the server still sends
    // for it is passed over before the next command (Settle), not awaited here.
    const auto wanted = ReplyWanted(control);
    ProgressWait wait = ControlWait(control);
    for (;;) {
        const TIdRFCReply reply = ReceiveReply(control, wait, wanted);
        // A 1xx reply only announces that the final one follows, so it never ends a wait for a
        // final reply. A server may send one where none is expected (a transfer closed with
        // the opening reply's code); taken for the final reply, it would leave every later
        // command one reply behind.
        if (awaited != Awaited::kOpening && reply.NumericCode / 100 == 1)
            continue;
        owner_.lastReply_ = reply;
        return reply;
    }
}

TIdRFCReply TIdFTP::Impl::Expect(const TIdRFCReply& reply, std::initializer_list<int> accepted) {
    if (!IsOneOf(reply.NumericCode, accepted)) {
        throw EIdProtocolReplyError(reply.NumericCode, JoinText(reply));
    }
    return reply;
}

TIdRFCReply TIdFTP::Impl::Command(const std::string& text, std::initializer_list<int> accepted) {
    SendLine(text);
    const bool preliminaryAwaited =
        std::any_of(accepted.begin(), accepted.end(), [](int code) { return code / 100 == 1; });
    return Expect(ReadReply(preliminaryAwaited ? Awaited::kOpening : Awaited::kFinal), accepted);
}

TIdRFCReply TIdFTP::Impl::CommandAnyReply(const std::string& text) {
    SendLine(text);
    return ReadReply();
}

bool TIdFTP::Impl::Connected() {
    if (!control_ || !control_->IsOpen())
        return false;
    const auto control = control_;
    // Take in what the server sent meanwhile; a read of 0 bytes means it closed.
    for (int i = 0; i < 64; ++i) {
        ssize_t got = 0;
        bool open = false;
        try {
            open = ReceiveControlChunk(control, got);
        } catch (const EIdReplyFormatError&) {
            return false;  // the reader's failure already closed the connection
        } catch (const EIdSocketError&) {
            open = false;
        }
        if (control_ != control)
            return control_ && control_->IsOpen();
        if (!open) {
            CloseControlWithEvents();
            return false;
        }
        if (got < 0)
            break;
    }
    return true;
}

}  // namespace ftp
