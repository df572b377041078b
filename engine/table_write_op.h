#pragma once
// One write operation on a table's file: every write goes through the undo log, the end of
// the file is tracked as areas are allocated there, and the table header is written with its
// write counter advanced.
//
// Errors: the file's errors pass on; Allocate throws "Database file '<name>' is full" when a
// structure would end beyond the 32-bit offsets the format stores, or the damage error naming
// the structure past the end of the file that leaves no room after it.
//
// A file that lost its end: structures it declares reach past it. New ones go around them (and
// around the parts noted as lost), not past the furthest: a wild offset in a damaged table does
// not make the file grow by more than the new structures need. Before the first of this
// operation's allocations grows the file, every structure that a table whose contents reach
// past its end declares there is noted as lost (lost_end.h, TStructureMap::PartsToNote),
// through the undo log like every write, so that the table stays refused whatever is later
// written around it and no read takes those bytes for the table's; a rollback that cannot cut
// the file back keeps the note. An operation that replaces its table's structures (a rewrite,
// table_rewrite.h) goes around none of that table's old ones: the file grows by what it writes
// and what other tables declare there, never by its own old extents.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/db_file_io.h"
#include "engine/table_io.h"
#include "engine/write_undo.h"

namespace vesk {

struct TTableWriteOp {
    TVeskTableIO& table;
    TVeskDBFileIO& file;
    TWriteUndoLog undo;
    // Where the next new structure may go: past the end of the file as written so far, and
    // then past the structures that reach beyond the file's end (see above).
    std::int64_t end;

    TTableWriteOp(TVeskTableIO& t, TVeskDBFileIO& f)
        : table(t), file(f), undo(f), end(undo.OriginalSize()) {}

    // Set before the first Allocate by an operation that replaces every structure of its table
    // (see above).
    bool replacesTable = false;
    // The replaced table's old header holds a rewrite mark (move_mark.h): no byte is noted for
    // its old contents past the end.
    bool replacedMarked = false;

    // Room for size bytes at the end of the file; returns where they start.
    std::int64_t Allocate(std::int64_t size);
    void Write(std::int64_t position, const void* data, std::int64_t count);
    void WriteI32(std::int64_t position, std::int32_t value);
    std::int32_t ReadI32(std::int64_t position, const char* what);
    // Advances the header's write counter and writes the header at the table's offset.
    void WriteHeader(std::vector<std::uint8_t>& header);

  private:
    // Notes the parts the file lost past its end and learns where new structures may not go
    // (once per operation); see above.
    void NoteLostEnd();
    bool lostEndNoted_ = false;
    TFileRanges reserved_;  // past the original end, sorted, apart
    size_t nextReserved_ = 0;
};

}  // namespace vesk
