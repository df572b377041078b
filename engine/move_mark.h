#pragma once
// The mark of the row a modify is moving in its table's index orders, in reserved bytes of the
// table header that only this engine reads: the entry plus one (format::kHdrMovingEntry), and
// beside it a check value made from it (format::kHdrMovingCheck). The format leaves those
// bytes unread, so another writer may leave anything there (zeros, 0xff, its own data): only a
// mark with its check value is one this engine wrote, and anything else reads as no mark.
//
// header is a whole table header (format::kTableHeaderSize bytes). Never throws.
#include <cstdint>
#include <optional>

namespace vesk {

// The entry a mark names (wide: a damaged mark may name one outside every table, even
// INT32_MIN - 1); nullopt when the header holds no mark of this engine.
std::optional<std::int64_t> ReadMoveMark(const std::uint8_t* header);
// Marks entryNo as moving: entryNo + 1 as an i32, with its check value. The writers give an
// entry of the table; a damaged mark may hold any i32 (entryNo from INT32_MIN - 1 on).
void PutMoveMark(std::uint8_t* header, std::int64_t entryNo);
// Takes the mark away: no row is moving.
void ClearMoveMark(std::uint8_t* header);

// The same bytes mark a table being written again from its readable rows (table_rewrite.h)
// while the file grows past where it ended: a mark of no entry, below every one, naming `from`,
// the file's size when that write began. A rewrite cut short leaves its new chunks from there
// on, where the old header's damaged offsets may point, so nothing from `from` on is a row of
// the header that holds the mark. The new header carries no mark.
// The offset a rewrite mark names (from the file's fixed part on), or nullopt.
std::optional<std::int64_t> ReadRewriteMark(const std::uint8_t* header);
// Marks the table as being written again from a file of `from` bytes (kFirstFreeAt to INT32_MAX).
void PutRewriteMark(std::uint8_t* header, std::int64_t from);

}  // namespace vesk
