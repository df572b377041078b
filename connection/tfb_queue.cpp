// The page's transfer queue, its run, the progress panel and the history writer: Tfb's
// members of that concern forward to TTransferQueue, TQueueRun, TQueueCommands,
// TTransferProgress and the history writer.
#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>

#include <stdexcept>

#include "connection/history_writer.h"
#include "connection/page_dialogs.h"
#include "connection/queue_commands.h"
#include "connection/queue_run.h"
#include "connection/tfb.h"
#include "connection/transfer_progress.h"
#include "connection/transfer_queue.h"
#include "platform/ftp/id_ftp.h"
#include "platform/os/clock.h"
#include "platform/ui/handler_guard.h"
#include "platform/ui/list_view.h"
#include "platform/ui/locale_text.h"
#include "shared/damaged_tables.h"
#include "shared/tdm.h"

// Creates the queue's collaborators in dependency order: the run and the commands take the queue
// by reference, and the run also takes the progress panel, so both must exist first. The buttons
// and menu items are bound through ui::Guarded, while the component's work events are assigned
// straight to its callbacks.
void Tfb::ConnectQueueHandlers() {
    queue_ = std::make_unique<TTransferQueue>(FQueue, *QueueItems);
    progress_ = std::make_unique<TTransferProgress>(*Panel5, *Gauge1, *Label3);
    run_ = std::make_unique<TQueueRun>(*this, *queue_, *progress_);
    queueCommands_ = std::make_unique<TQueueCommands>(*this, *queue_);

    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Wraps each handler in ui::Guarded, so anything it throws goes to the application error
    // handler instead of out of the signal.
    auto bind = [this](auto* sender, auto signal, auto handler) {
        connect(sender, signal, this, ui::Guarded(std::move(handler)));
    };
    bind(ToolButton5, &QToolButton::clicked, [this] { ToolButton5Click(); });
    bind(Download1, &QAction::triggered, [this] { ToolButton5Click(); });
    bind(Popupdown, &QMenu::aboutToShow, [this] { PopupdownPopup(); });
    bind(ransfer1, &QAction::triggered, [this] { ransfer1Click(); });
    bind(Delete2, &QAction::triggered, [this] { Delete2Click(); });
    bind(Clear2, &QAction::triggered, [this] { Clear2Click(); });
    IdFTP1.OnWorkBegin = [this](ftp::TWorkMode mode, std::int64_t expected) {
        IdFTP1WorkBegin(mode, expected);
    };
    IdFTP1.OnWork = [this](ftp::TWorkMode mode, std::int64_t count) { IdFTP1Work(mode, count); };
    IdFTP1.OnWorkEnd = [this](ftp::TWorkMode mode) { IdFTP1WorkEnd(mode); };
}

bool Tfb::QueueHasEntry(const std::string& name, const std::string& localPath,
                        const std::string& remoteFolder) const {
    return queue_->HasEntry(name, localPath, remoteFolder);
}

void Tfb::AddQueueEntry(rupdown entry) {
    queue_->Add(std::move(entry));
}

void Tfb::StartQueueRun(bool refreshAfter) {
    run_->Start(refreshAfter);
}

void Tfb::RunTransferQueue() {
    run_->Run();
}

void Tfb::ApplyTransferType(const std::string& extension) {
    run_->ApplyTransferType(extension);
}

// Checks its inputs before building the record: a missing data module or an index outside FQueue
// throws (with three queued entries, 0 to 2 pass and 3 throws out_of_range). Only
// shared::ETableNotWritten is caught; other table errors reach the caller.
void Tfb::WriteHistory(int index, const std::string& newName) {
    if (dm == nullptr)
        throw std::runtime_error("No data module for the transfer history.");
    if (index < 0 || static_cast<std::size_t>(index) >= FQueue.size())
        throw std::out_of_range("No queue entry " + std::to_string(index) + ".");
    THistoryTransfer transfer;
    transfer.siteId = FSiteId;
    transfer.entry = &FQueue[static_cast<std::size_t>(index)];
    transfer.newName = newName;
    transfer.currentDir = FCurrentDir;
    transfer.itemStart = FItemStart;
    transfer.itemEnd = FItemEnd;
    transfer.elapsedMs = FElapsedMs;
    // SpeedText first shows any counts still held back, so the history gets the speed of the
    // transfer's last work event.
    transfer.speed = progress_->SpeedText();
    try {
        WriteHistoryRows(*dm, transfer, ui::LongDateText(os::Now()));
    } catch (const shared::ETableNotWritten& skipped) {
        // A damaged history the user keeps as it is records nothing; the run goes on.
        shared::TellNotWritten(skipped);
    }
}

// Does nothing unless a remote row is selected.
void Tfb::ToolButton5Click() {
    if (ListView2->SelectedRows().empty())
        return;
    // The dialog queues the entries on OK; its result does not matter: entries left from an
    // earlier run go too.
    if (dialogs_ != nullptr)
        dialogs_->ShowDownloadTarget(*this);
    // Passing false means the remote list is not refreshed once the run ends.
    if (queue_->Count() > 0)
        StartQueueRun(false);
}

bool Tfb::ListView2DragOver(const ui::ListDrag& drag) {
    return queueCommands_->DragOver(drag);
}

void Tfb::ListView2DragDrop(const ui::ListDrag& drag) {
    queueCommands_->DragDrop(drag);
}

void Tfb::PopupdownPopup() {
    queueCommands_->PopupEnabling();
}

void Tfb::ransfer1Click() {
    queueCommands_->TransferClick();
}

void Tfb::Delete2Click() {
    queueCommands_->DeleteClick();
}

void Tfb::Clear2Click() {
    queueCommands_->ClearClick();
}

// Always notes the work start, but fills the gauge only during a queue run. The size the gauge
// counts against is, in order, the resumed rest, the positive count the component announces, or
// FFileSize. For example, with FResumeOffset 1000 and FResumeRemaining 4000, the total is 4000
// whatever `expected` is.
void Tfb::IdFTP1WorkBegin(ftp::TWorkMode mode, std::int64_t expected) {
    (void)mode;
    FWorkStart = DateTimeValue(os::Now());
    if (!FBusy) {
        progress_->Begin(false, 0);
        return;
    }
    // The anti-idle count starts again at each transfer event of a run.
    FIdleTicks = 0;
    std::int64_t total = FFileSize;
    if (FResumeOffset != 0)
        total = FResumeRemaining;
    else if (expected > 0)
        total = expected;
    progress_->Begin(true, total);
}

// Events outside a run are dropped. During a resume the counter's total is the remaining size;
// otherwise it is the total Begin was given.
void Tfb::IdFTP1Work(ftp::TWorkMode mode, std::int64_t countSoFar) {
    (void)mode;
    if (!FBusy)
        return;
    FIdleTicks = 0;
    const std::int64_t total = FResumeOffset != 0 ? FResumeRemaining : progress_->Total();
    progress_->Work(true, total, countSoFar);
}

// Runs busy or not, so the widgets end on the counts of the last work event.
void Tfb::IdFTP1WorkEnd(ftp::TWorkMode mode) {
    (void)mode;
    progress_->End();
}
