#pragma once
// The note of the parts a database file lost at its end. A file that lost its end (a cut copy,
// a full disk, a power cut) still declares the structures that lay there; they are damaged and
// their tables refused. The first write that grows the file past them would give those bytes
// new contents (zeros, or what it writes past them), and their tables would read as sound with
// contents that were never theirs. So that write notes the part they lay in first, and no
// reader takes bytes of a noted part for a structure's.
//
// The note lies in bytes of the file's fixed part that the format leaves unread (a writer of a
// fresh file writes zeros there). A damaged note would let a reader take new bytes for a lost
// structure's, or cost every table its rows, so it is kept twice: each copy a tag, a count, up
// to kMaxLostParts [from, to) pairs of 32-bit offsets, sorted and apart, and a CRC-32 of the
// copy's bytes before it. Every structure a damaged table declares past the end is noted
// (TStructureMap::PartsToNote), parts joined across the gaps no other structure lies in when
// they would not fit. Bytes of zeros note nothing. A note of one copy without a CRC, as an
// earlier writer made it (a tag of its own, up to a part per table slot), reads as it was
// written.
//
// Beside it lies the note of the parts held for rows left out: where a table written again from
// its readable rows (table_rewrite.h) left out a row whose bytes lie on another table's
// structure, those shared bytes are held, so that the other table's row on them still counts as
// lying on a lost part and is never read as sound from bytes that were not its own. A held part
// may also be one byte of a structure the rewrite dropped, beside an edge another table's record
// needs to tell its claim from a damaged one (structure_map.h, EdgesToKeep). Readers take both
// notes alike; only the lost end cuts short the bytes a damaged table may call its own
// (table_salvage.h), and only a rewrite changes the held parts.
//
// A damaged note of held parts would let a reader take another table's old bytes for a row, so
// it is kept twice the same way, with up to kMaxHeldParts pairs in each copy.
//
// Of either note, a copy of zeros notes nothing; a copy that fails its tag, its rules or its
// CRC is damaged, and the other copy is read. Where both are read, the parts of both count
// (more noted bytes cost rows, fewer could make one up); where both are damaged the note is.
#include <cstdint>
#include <string>

#include "engine/file_format.h"
#include "engine/file_ranges.h"

namespace vesk {

constexpr std::int64_t kLostEndAt = 16;
constexpr std::int32_t kMaxLostParts = 126;
constexpr std::int32_t kLostCopySize = 8 + 4 + kMaxLostParts * 8 + 4;
constexpr std::int32_t kLostEndSize = 2060;  // both copies, then bytes left zero
static_assert(2 * kLostCopySize <= kLostEndSize, "both copies fit");
constexpr std::int64_t kHeldPartsAt = kLostEndAt + kLostEndSize;
constexpr std::int32_t kMaxHeldParts = 12;
constexpr std::int32_t kHeldCopySize = 8 + 4 + kMaxHeldParts * 8 + 4;
constexpr std::int32_t kHeldPartsSize = 236;  // both copies, then bytes left zero
static_assert(2 * kHeldCopySize <= kHeldPartsSize, "both copies fit");
static_assert(kHeldPartsAt + kHeldPartsSize <= format::kOptionsAt,
              "both notes lie before the options");

// Reads the note from its kLostEndSize bytes into parts ([from, to) each, sorted, apart);
// returns what is wrong with it ("is damaged in both of its copies", or for an earlier
// writer's note "counts 300 parts" and the like), or an empty text. Never throws but
// std::bad_alloc.
std::string ReadLostEnd(const std::uint8_t* note, TFileRanges& parts);

// Writes parts (sorted, apart, at most kMaxLostParts, offsets within 32 bits) as the note.
void PutLostEnd(std::uint8_t* note, const TFileRanges& parts);

// The same for the note of held parts, of kHeldPartsSize bytes and at most kMaxHeldParts parts
// (both copies, see above): a problem only where both copies are damaged.
std::string ReadHeldParts(const std::uint8_t* note, TFileRanges& parts);
void PutHeldParts(std::uint8_t* note, const TFileRanges& parts);

}  // namespace vesk
