#include "engine/write_undo.h"

#include <algorithm>

namespace vesk {

TWriteUndoLog::TWriteUndoLog(TVeskDBFileIO& file) : file_(file), originalSize_(file.FileSize()) {}

void TWriteUndoLog::Save(std::int64_t position, std::int64_t count, bool keptWhileGrown) {
    const std::int64_t keptEnd = std::min(position + count, originalSize_);
    if (keptEnd > position) {
        Saved saved{position, std::vector<std::uint8_t>(static_cast<size_t>(keptEnd - position)),
                    keptWhileGrown};
        file_.ReadExact(saved.bytes.data(), position, keptEnd - position, "bytes to overwrite");
        saved_.push_back(std::move(saved));
    }
}

void TWriteUndoLog::Overwrite(std::int64_t position, const void* data, std::int64_t count) {
    Save(position, count, false);
    file_.WriteBuffer(data, position, count);
}

void TWriteUndoLog::OverwriteKeptWhileGrown(std::int64_t position, const void* data,
                                            std::int64_t count) {
    Save(position, count, true);
    file_.WriteBuffer(data, position, count);
}

void TWriteUndoLog::Restore(bool keptWhileGrown) noexcept {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->keptWhileGrown != keptWhileGrown)
            continue;
        try {
            file_.WriteBuffer(it->bytes.data(), it->position,
                              static_cast<std::int64_t>(it->bytes.size()));
        } catch (...) {
            // Keep going: every range restored is one structure less left changed.
        }
    }
}

void TWriteUndoLog::Rollback() noexcept {
    // The pointers first, while everything they may point at is still there.
    Restore(false);
    bool cutBack = false;
    try {
        if (file_.FileSize() > originalSize_)
            file_.SetFileSize(originalSize_);
        cutBack = file_.FileSize() <= originalSize_;
    } catch (...) {
        // The appended bytes stay as dead space: nothing in the file points at them.
    }
    // Bytes kept while the file is grown stay as written while it still reaches past its end.
    if (cutBack)
        Restore(true);
    saved_.clear();
}

}  // namespace vesk
