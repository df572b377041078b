#include "engine/table_rewrite.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/db_error.h"
#include "engine/file_format.h"
#include "engine/index_relink.h"
#include "engine/lost_end.h"
#include "engine/move_mark.h"
#include "engine/stored_text.h"
#include "engine/stream.h"
#include "engine/structure_map.h"
#include "engine/table_io.h"
#include "engine/table_io_owner.h"
#include "engine/table_structures.h"
#include "engine/table_write_op.h"

namespace vesk {

namespace {

using format::GetI32;
using format::PutI32;

std::int32_t ChunkCount(size_t entries) {
    return static_cast<std::int32_t>((entries + format::kEntriesPerChunk - 1) /
                                     format::kEntriesPerChunk);
}

// The highest auto-increment value among the kept rows (0 without the field or rows).
std::int32_t HighestAutoInc(TVeskTableIO& table) {
    std::int32_t highest = 0;
    if (table.AutoIncField() < 0)
        return highest;
    for (const TRecordItem& row : table.GetRecordList(0)) {
        TMemoryStream value;
        table.ReadFieldValue(value, row, table.AutoIncField());
        if (value.Size() >= 4)
            highest = std::max(highest, GetI32(static_cast<const std::uint8_t*>(value.Memory())));
    }
    return highest;
}

// Allocates the chunks of a chain of `entries` entries, writes them (each linking to the next,
// the last to none) and returns their offsets; fill writes entry e's bytes.
template <class Fill>
std::vector<std::int64_t> WriteChain(TTableWriteOp& op, size_t entries, std::int32_t chunkSize,
                                     std::int32_t entrySize, Fill fill) {
    std::vector<std::int64_t> chunks(static_cast<size_t>(ChunkCount(entries)));
    for (std::int64_t& chunk : chunks)
        chunk = op.Allocate(chunkSize);
    std::vector<std::uint8_t> bytes(static_cast<size_t>(chunkSize));
    for (size_t c = 0; c < chunks.size(); ++c) {
        std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
        PutI32(bytes.data(), c + 1 < chunks.size() ? static_cast<std::int32_t>(chunks[c + 1]) : 0);
        for (size_t e = c * format::kEntriesPerChunk;
             e < std::min(entries, (c + 1) * format::kEntriesPerChunk); ++e)
            fill(static_cast<std::int32_t>(e),
                 bytes.data() + 4 + (e % format::kEntriesPerChunk) * entrySize);
        op.Write(chunks[c], bytes.data(), chunkSize);
    }
    return chunks;
}

// The new tabs, then the header that makes them the table's.
void WriteAgain(TTableWriteOp& op, TVeskTableIO& table) {
    const TRecordList& rows = table.GetRecordList(0);
    std::vector<std::uint8_t> header = table.HeaderCopy();
    PutI32(header.data() + format::kHdrAutoInc,
           std::max(GetI32(header.data() + format::kHdrAutoInc), HighestAutoInc(table)));

    const std::vector<std::int64_t> recordChunks =
        WriteChain(op, rows.size(), format::kRecordTabChunkSize, format::kRecordTabEntrySize,
                   [&](std::int32_t e, std::uint8_t* entry) {
                       PutI32(entry, rows[static_cast<size_t>(e)].RecordOffset);
                       entry[4] = 0;  // live
                   });
    PutI32(header.data() + format::kHdrFirstChunk,
           recordChunks.empty() ? 0 : static_cast<std::int32_t>(recordChunks.front()));
    PutI32(header.data() + format::kHdrEntryCount, static_cast<std::int32_t>(rows.size()));

    // A kept row's new entry number is its place in the physical order.
    std::vector<std::int32_t> newEntry(table.RecordTabEntries().size(), -1);
    for (size_t r = 0; r < rows.size(); ++r)
        newEntry[static_cast<size_t>(rows[r].EntryNo)] = static_cast<std::int32_t>(r);
    for (std::int32_t i = 0; i < table.IndexDefs().Count(); ++i) {
        const TRecordList& order = table.GetRecordList(i + 1);
        std::vector<std::int32_t> next(rows.size(), -1);
        for (size_t k = 0; k + 1 < order.size(); ++k)
            next[static_cast<size_t>(newEntry[static_cast<size_t>(order[k].EntryNo)])] =
                newEntry[static_cast<size_t>(order[k + 1].EntryNo)];
        const std::vector<std::int64_t> chunks =
            WriteChain(op, rows.size(), format::kIndexTabChunkSize, format::kIndexTabEntrySize,
                       [&](std::int32_t e, std::uint8_t* entry) {
                           PutI32(entry, e);
                           PutI32(entry + 4, next[static_cast<size_t>(e)]);
                       });
        std::uint8_t* slot = IndexSlot(header, i);
        PutI32(slot + format::kIdxFirstChunk,
               chunks.empty() ? 0 : static_cast<std::int32_t>(chunks.front()));
        PutI32(slot + format::kIdxHead,
               order.empty() ? 0 : newEntry[static_cast<size_t>(order.front().EntryNo)]);
    }
    // The orders are new: a move a modify left cut short has nothing left to put right.
    ClearMoveMark(header.data());
    // What the header will point at is on the disk before the header.
    op.file.Flush();
    op.WriteHeader(header);
    op.file.Flush();
}

// The bytes of the rows table otherNo reads now, added to read: every row's when it loads
// sound, its kept rows' when it is read on its readable rows (table_salvage.h), none when its
// header cannot be read. A row's bytes are its record-tab entry, its record and the stored bytes
// of its blob values.
void AddBytesReadNow(TVeskTableIO& table, std::int32_t otherNo, TFileRanges& read) {
    TTableIOOwner& owner = table.Owner();
    const std::vector<std::string>& names = owner.TableNames();
    if (otherNo < 0 || static_cast<size_t>(otherNo) >= names.size() ||
        names[static_cast<size_t>(otherNo)].empty())
        return;
    TVeskTableIO other(owner, names[static_cast<size_t>(otherNo)]);
    TSalvageResult found;
    try {
        other.LoadSalvagedLocked(otherNo, found);
    } catch (const EDatabaseDamaged&) {
        return;  // no header to read rows by: it reads none
    }
    const std::vector<std::int32_t>& chunks = other.RecordTabChunks();
    std::vector<bool> kept(other.RecordTabEntries().size(), false);
    for (const TRecordItem& row : other.GetRecordList(0)) {
        const auto e = static_cast<size_t>(row.EntryNo);
        if (e >= kept.size() || e / format::kEntriesPerChunk >= chunks.size())
            continue;
        kept[e] = true;
        const std::int64_t entry =
            std::int64_t{chunks[e / format::kEntriesPerChunk]} + 4 +
            std::int64_t(e % format::kEntriesPerChunk) * format::kRecordTabEntrySize;
        read.emplace_back(entry, entry + format::kRecordTabEntrySize);
        read.emplace_back(row.RecordOffset, std::int64_t{row.RecordOffset} + other.RecordSize());
    }
    if (const TTableStructures* structures = table.Owner().FileIO().Structures().Find(otherNo))
        for (const TStructure& s : structures->Structures())
            if (s.kind == TStructureKind::BlobArea && static_cast<size_t>(s.number) < kept.size() &&
                kept[static_cast<size_t>(s.number)] && HoldsContents(s))
                read.emplace_back(s.at, DataEnd(s));
}

// Which of the table's record-tab entries are kept rows.
std::vector<bool> KeptEntries(TVeskTableIO& table) {
    std::vector<bool> isKept(table.RecordTabEntries().size(), false);
    for (const TRecordItem& row : table.GetRecordList(0))
        if (static_cast<size_t>(row.EntryNo) < isKept.size())
            isKept[static_cast<size_t>(row.EntryNo)] = true;
    return isKept;
}

bool IsKept(const std::vector<bool>& isKept, std::int32_t entry) {
    return entry >= 0 && static_cast<size_t>(entry) < isKept.size() &&
           isKept[static_cast<size_t>(entry)];
}

// The extents of the records and blob areas of the kept rows, which stay where they are.
TFileRanges KeptExtents(TVeskTableIO& table, std::int32_t tableNo) {
    TFileRanges kept;
    for (const TRecordItem& row : table.GetRecordList(0))
        kept.emplace_back(row.RecordOffset, std::int64_t{row.RecordOffset} + table.RecordSize());
    const std::vector<bool> isKept = KeptEntries(table);
    if (const TTableStructures* own = table.Owner().FileIO().Structures().Find(tableNo))
        for (const TStructure& s : own->Structures())
            if (s.kind == TStructureKind::BlobArea && IsKept(isKept, s.number))
                kept.emplace_back(s.at, s.end);
    return kept;
}

// What the table declared but no longer will, past its header, one range per structure: its
// old chunks, and the records and blob areas of the rows left out. A kept row stays where it
// is, with whatever another table's damaged offset put on it: nothing is held for that.
TFileRanges DroppedExtents(TVeskTableIO& table, std::int32_t tableNo) {
    TFileRanges dropped;
    const TTableStructures* old = table.Owner().FileIO().Structures().Find(tableNo);
    if (old == nullptr)
        return dropped;
    const std::vector<bool> isKept = KeptEntries(table);
    for (const TStructure& s : old->Structures()) {
        if (s.kind == TStructureKind::Header ||
            (s.kind == TStructureKind::BlobArea && IsKept(isKept, s.number)))
            continue;
        if (s.kind != TStructureKind::Record) {
            dropped.emplace_back(s.at, s.end);
            continue;
        }
        // A run of records, one after the other: those of the rows left out.
        for (std::int32_t k = 0; k < std::max(s.count, 1); ++k)
            if (!IsKept(isKept, s.number + k))
                dropped.push_back(RunRecord(s, k));
    }
    return dropped;
}

// The parts to hold when table tableNo is written again (see the header): the bytes its old
// structures (declared, one range per structure) share with another table's rows that table
// does not read now (a row the file settles as that table's is read, and stays so), the bytes
// that keep the edges by which the file settles that (EdgesToKeep), and the held parts another
// table's structure still lies on or needs.
TFileRanges PartsToHoldFor(TVeskTableIO& table, std::int32_t tableNo, const TFileRanges& declared) {
    TVeskDBFileIO& file = table.Owner().FileIO();
    const TStructureMap& map = file.Structures();
    // One range per structure: the map tells apart a record or blob area that lies on a header
    // or chunk (its own damage, nothing held for it) only while it is not joined with the
    // table's chunk beside it.
    TFileRanges shared = map.PartsToHold(tableNo, declared, file.FileSize());
    for (const auto& part : map.EdgesToKeep(tableNo, KeptExtents(table, tableNo), file.FileSize()))
        shared.push_back(part);
    shared = Joined(std::move(shared));
    if (shared.empty())
        return shared;
    // Only the tables that meet the old structures are read.
    const TFileRanges oldParts = Joined(declared);
    std::vector<std::int32_t> met;
    for (std::int32_t t = 0; t < file.TableCount(); ++t) {
        const TTableStructures* other = t == tableNo ? nullptr : map.Find(t);
        if (other == nullptr)
            continue;
        for (const TStructure& s : other->Structures())
            if (s.kind != TStructureKind::Header && FirstMet(oldParts, s.at, s.end) != nullptr) {
                met.push_back(t);
                break;
            }
    }
    TFileRanges read;
    for (const std::int32_t t : met)
        AddBytesReadNow(table, t, read);
    return Without(shared, Joined(std::move(read)));
}

}  // namespace

TSalvageResult RewriteDamagedTable(TVeskTableIO& shared) {
    TVeskDBFileIO& file = shared.Owner().FileIO();
    TVeskTableIO table(shared.Owner(), shared.TableName());
    const std::int32_t tableNo = table.TableNoOrThrow();
    TSalvageResult result;
    // One lock from the read to the last write: what is kept is what the file holds.
    TFileLockGuard lock(file);
    table.LoadSalvagedLocked(tableNo, result);
    if (!result.Damaged)
        return result;
    // Where what the table no longer declares lies on another table's structure, that table's
    // row there was not readable (its salvage read leaves it out): the bytes stay held, or the
    // rewrite would make them that table's alone and it would read as sound with a row made of
    // this table's old bytes.
    const TFileRanges held = PartsToHoldFor(table, tableNo, DroppedExtents(table, tableNo));
    // Until the header is written, the parts this table's old structures lie on stay held as
    // well: the new parts go in before it, the parts no longer needed go after it, so that a
    // kill in between leaves the old state or the new one (with held bytes no structure lies
    // on, dropped at the next rewrite).
    const TFileRanges heldBefore = file.Structures().HeldParts();
    TFileRanges during = heldBefore;
    for (const auto& [from, to] : held)
        AddRange(during, from, to);
    if (during.size() > static_cast<size_t>(kMaxHeldParts))
        file.ThrowDamaged(
            "the rows left out lie on more separate parts of other tables than "
            "the note of held parts holds (" +
            std::to_string(kMaxHeldParts) + ")");
    TTableWriteOp op(table, file);
    op.replacesTable = true;
    const auto writeHeld = [&](const TFileRanges& parts) {
        std::uint8_t note[kHeldPartsSize];
        PutHeldParts(note, parts);
        op.Write(kHeldPartsAt, note, sizeof note);
        op.file.Flush();
    };
    // Puts the file back as it was, and what this handle knows of it.
    const auto rollBack = [&] {
        op.undo.Rollback();
        file.Structures().SetHeldParts(heldBefore);
        file.Structures().Forget(tableNo);
        try {
            file.RefreshLostEnd();
        } catch (const EDatabaseError&) {
            // Read again, and refused again, by the next load.
        }
    };
    try {
        if (during != heldBefore)
            writeHeld(during);
        // Old contents that a damaged offset put past the end, apart from it: the new chunks
        // may be written over where they point. Rather than a noted byte there, which the new
        // chunks would have to go around (the file would grow by the gap), the old header is
        // marked first, so that a rewrite cut short leaves no row of it on the new bytes.
        const std::int64_t fileSize = file.FileSize();
        const std::int64_t first = file.Structures().FirstLostContent(tableNo, fileSize);
        if (first > fileSize && file.Structures().LostPartOn(first, first + 1).empty()) {
            std::vector<std::uint8_t> marked = table.HeaderCopy();
            PutRewriteMark(marked.data(), fileSize);
            op.WriteHeader(marked);
            op.file.Flush();
            op.replacedMarked = true;
        }
        WriteAgain(op, table);
        if (held != during)
            writeHeld(held);
    } catch (...) {
        rollBack();
        throw;
    }
    // Read anew by the next load or write: the table's structures are the new ones now.
    file.Structures().SetHeldParts(held);
    file.Structures().Forget(tableNo);
    // The table as written loads sound, or the rewrite did not do what it is for: then the
    // damage that remains is told and the file is put back as it was, before anyone else can
    // see it (the lock is still held).
    std::string remains;
    try {
        TVeskTableIO written(shared.Owner(), shared.TableName());
        TSalvageResult check;
        written.LoadSalvagedLocked(tableNo, check);
        remains = check.Damage;
    } catch (const EDatabaseError& e) {
        remains = e.what();
    } catch (...) {
        rollBack();
        throw;
    }
    if (!remains.empty()) {
        rollBack();
        const std::string prefix = "Database file '" + file.FileName() + "' is damaged: ";
        if (remains.rfind(prefix, 0) == 0)
            remains.erase(0, prefix.size());
        file.ThrowDamaged(
            "table " + QuotedStoredText(shared.TableName()) + ", written again from its " +
            std::to_string(result.Kept) +
            " readable rows, would still be damaged, so it was left as it was: " + remains);
    }
    return result;
}

}  // namespace vesk
