#pragma once
// Moving one row within the chain of an index order. The steps are written so that after each
// write the order is one chain that holds the row once at its old place, not at all, or once at
// its new place: while the header marks the row as moving (format::kHdrMovingEntry), a write
// cut short leaves one of the states the load recognises (TInterruptedMove in table_io.h).
//
// Errors: the file's errors pass on (the writes go through op, undone with it); the damage
// error when an entry lies beyond the index's chunks.
#include <cstdint>
#include <vector>

#include "engine/file_format.h"
#include "engine/table_io.h"
#include "engine/table_write_op.h"

namespace vesk {

// The definition of index indexNo in a table header copy.
inline std::uint8_t* IndexSlot(std::vector<std::uint8_t>& header, std::int32_t indexNo) {
    return header.data() + format::kHdrIndexes + indexNo * format::kIndexDefSize;
}

// Moves the row at position at of list (index indexNo's list as it is to become, or as it
// is, holding the row) in the file's chain: from its place there, from (counted among the
// other rows; -1: the chain does not hold it), to its place to (counted the same way). A head
// that changes is written with the header at once. header is the operation's header copy.
void RelinkEntry(TTableWriteOp& op, std::vector<std::uint8_t>& header, std::int32_t indexNo,
                 const TRecordList& list, std::int32_t at, std::int32_t from, std::int32_t to);

// Makes the file's orders agree with the table's lists after a move that a modify left cut
// short (the table's InterruptedMove), then clears the mark and writes the header. Nothing
// when there is none. The caller clears the table's InterruptedMove once its write succeeded.
void RepairInterruptedMove(TTableWriteOp& op, std::vector<std::uint8_t>& header);

}  // namespace vesk
