#pragma once
// The undo log of one write operation. Every byte the operation overwrites inside the file as
// it was when the operation began is kept first; Rollback puts those bytes back, newest
// first, and cuts the file back to its original size, so a write that fails part-way leaves
// the file as it was. Bytes written past the original end need no copy: nothing points at
// them until a pointer inside the original file (which is logged) is changed.
//
// Some bytes may go back only once the file no longer reaches past its original end: the note
// of the parts the file lost (lost_end.h) says that the bytes past the end are no table's,
// and must not go while the file, grown by the operation, still holds bytes there.
// OverwriteKeptWhileGrown writes such bytes; Rollback puts them back only after the file was
// cut back, and leaves them as written when the cut-back fails.
//
// The operation runs under the file lock, so no other handle can have appended meanwhile.
//
// Errors: Overwrite passes on the file's errors (the log keeps what was saved before).
// Rollback never throws: it restores what it can.
#include <cstdint>
#include <vector>

#include "engine/db_file_io.h"

namespace vesk {

class TWriteUndoLog {
  public:
    explicit TWriteUndoLog(TVeskDBFileIO& file);

    // Writes count bytes at position, after keeping the original bytes it replaces.
    void Overwrite(std::int64_t position, const void* data, std::int64_t count);
    // The same for bytes that Rollback puts back only once the file is cut back (see above).
    void OverwriteKeptWhileGrown(std::int64_t position, const void* data, std::int64_t count);
    // Puts back every kept range, newest first, then cuts the file to OriginalSize; then, if
    // the file is no longer than that, the ranges kept while it is grown.
    void Rollback() noexcept;

    std::int64_t OriginalSize() const { return originalSize_; }

  private:
    struct Saved {
        std::int64_t position;
        std::vector<std::uint8_t> bytes;
        bool keptWhileGrown;
    };
    void Save(std::int64_t position, std::int64_t count, bool keptWhileGrown);
    // Writes back the saved ranges of that kind, newest first; never throws.
    void Restore(bool keptWhileGrown) noexcept;

    TVeskDBFileIO& file_;
    std::int64_t originalSize_;
    std::vector<Saved> saved_;
};

}  // namespace vesk
