#include "engine/table_salvage.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/db_file_io.h"
#include "engine/field_type.h"
#include "engine/file_format.h"
#include "engine/structure_map.h"
#include "engine/table_io.h"
#include "engine/table_structures.h"

namespace vesk {

namespace {

using format::GetI32;

// Byte ranges a row's bytes may not meet, sorted and joined once, then asked by bisection: a
// table of many rows costs a lookup per range, not a pass over every structure.
class TForbiddenRanges {
  public:
    void Add(std::int64_t at, std::int64_t end) {
        if (end > at)
            ranges_.emplace_back(at, end);
    }
    void Seal() {
        std::sort(ranges_.begin(), ranges_.end());
        std::vector<std::pair<std::int64_t, std::int64_t>> joined;
        for (const auto& range : ranges_) {
            if (!joined.empty() && range.first <= joined.back().second)
                joined.back().second = std::max(joined.back().second, range.second);
            else
                joined.push_back(range);
        }
        ranges_.swap(joined);
    }
    // Whether [at, end) shares a byte with a range.
    bool Meets(std::int64_t at, std::int64_t end) const {
        auto after = std::upper_bound(
            ranges_.begin(), ranges_.end(), at,
            [](std::int64_t value, const auto& range) { return value < range.first; });
        if (after != ranges_.end() && after->first < end)
            return true;
        return after != ranges_.begin() && std::prev(after)->second > at;
    }

  private:
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges_;
};

// Whether [at, end) can be read as this table's: inside the file past its fixed part, below
// `until`, on no part the file lost and on none of the forbidden ranges.
bool Whole(TVeskDBFileIO& file, const TForbiddenRanges& forbidden, std::int64_t until,
           std::int64_t at, std::int64_t end) {
    return at >= format::kFirstFreeAt && end <= until &&
           file.Structures().LostPartOn(at, end).empty() && !forbidden.Meets(at, end);
}

// Where the table's own bytes end: the end of the file, or the start of the first part the file
// lost that the table's contents lie on. A part is noted from the end of the file that lost it
// (lost_end.h), and a table whose contents lie there is refused from then on and never written
// again, so every byte of it from there on was lost with that end: what the file holds there now
// came later, and is no row of this table, also where the note does not reach.
std::int64_t OwnBytesEnd(TVeskDBFileIO& file, std::int32_t tableNo) {
    std::int64_t until = file.FileSize();
    const TStructureMap& map = file.Structures();
    const TTableStructures* own = map.Find(tableNo);
    // Only the lost end: a part held for another table's left-out row lies where this table's
    // own bytes may go on past it.
    if (own == nullptr || map.LostEndParts().empty())
        return until;
    for (const TStructure& s : own->Structures())
        if (HoldsContents(s))
            for (const auto& [from, to] : map.LostEndParts())
                if (s.at < to && from < DataEnd(s))
                    until = std::min(until, from);
    return until;
}

}  // namespace

void ReadSalvagedRows(TVeskTableIO& table, std::int32_t tableNo, TSalvageResult& result) {
    TVeskDBFileIO& file = table.Owner().FileIO();
    // Every table as the file declares it now, this one too: what another table holds is not
    // this table's, also where this table's damage says otherwise.
    RefreshStructureMap(file, TStructureMap::kLostEndTable);
    const TStructureMap& map = file.Structures();
    TForbiddenRanges others;  // what no byte of this table's rows may meet
    TForbiddenRanges fixed;   // the same, and this table's own header and chunks
    const std::uint8_t* tab = file.TableTabCopy().data();
    for (std::int32_t t = 0; t < file.TableCount(); ++t) {
        // A header the map no longer knows (one that lies past the end) still counts.
        const std::int64_t header = GetI32(tab + format::kTabOffsets + 4 * t);
        fixed.Add(header, header + format::kTableHeaderSize);
        if (t != tableNo)
            others.Add(header, header + format::kTableHeaderSize);
        const TTableStructures* structures = map.Find(t);
        if (structures == nullptr)
            continue;
        for (const TStructure& s : structures->Structures()) {
            if (t != tableNo) {
                others.Add(s.at, s.end);
                fixed.Add(s.at, s.end);
            } else if (s.kind != TStructureKind::Record && s.kind != TStructureKind::BlobArea) {
                fixed.Add(s.at, s.end);
            }
        }
    }
    others.Seal();
    fixed.Seal();

    const std::int64_t until = OwnBytesEnd(file, tableNo);
    const std::uint8_t* h = table.HeaderCopy().data();
    const std::int32_t count = std::max(GetI32(h + format::kHdrEntryCount), 0);
    std::vector<std::int32_t> chunks =
        DeclaredChunks(file, GetI32(h + format::kHdrFirstChunk), count);
    std::vector<TRecordTabItem> entries = DeclaredEntries(file, chunks, count);

    std::vector<std::int32_t> blobOffsets;
    for (std::int32_t f = 0; f < table.FieldDefs().Count(); ++f)
        if (IsBlobKind(table.FieldDefs().Items(f).FieldType))
            blobOffsets.push_back(table.FieldOffsets()[static_cast<size_t>(f)]);
    const std::int64_t recordSize = table.RecordSize();
    std::vector<std::uint8_t> record(static_cast<size_t>(recordSize));
    // The bytes of every row found whole so far: two rows that share one are not both whole.
    struct TSpan {
        std::int64_t at, end;
        std::int32_t entry;
        bool operator<(const TSpan& other) const { return at < other.at; }
    };
    std::vector<TSpan> spans;
    // A row is whole when its entry, its record and its blob values are (see the header).
    const auto wholeRow = [&](std::int32_t e, std::int64_t offset) {
        const std::int64_t entryAt =
            std::int64_t{chunks[static_cast<size_t>(e / format::kEntriesPerChunk)]} + 4 +
            std::int64_t{e % format::kEntriesPerChunk} * format::kRecordTabEntrySize;
        if (!Whole(file, others, until, entryAt, entryAt + format::kRecordTabEntrySize) ||
            !Whole(file, fixed, until, offset, offset + recordSize))
            return false;
        const size_t first = spans.size();
        spans.push_back({offset, offset + recordSize, e});
        if (blobOffsets.empty())
            return true;
        file.ReadExactUncached(record.data(), offset, recordSize, "a record");
        for (const std::int32_t slot : blobOffsets) {
            const std::uint8_t* descriptor = record.data() + slot;
            const std::int64_t stored = GetI32(descriptor + format::kBlobStoredSize);
            const std::int64_t at = GetI32(descriptor + format::kBlobOffset);
            if (stored < 0 || (stored > 0 && !Whole(file, fixed, until, at, at + stored))) {
                spans.resize(first);
                return false;
            }
            if (stored > 0)
                spans.push_back({at, at + stored, e});
        }
        return true;
    };

    // Whether [at, end) reaches past the table's own bytes or onto a part the file lost: a row
    // with such a byte went with that part.
    const auto gone = [&](std::int64_t at, std::int64_t end) {
        return end > until || !map.LostPartOn(at, end).empty();
    };
    const auto rowGone = [&](std::int32_t e, std::int64_t offset) {
        const std::int64_t entryAt =
            std::int64_t{chunks[static_cast<size_t>(e / format::kEntriesPerChunk)]} + 4 +
            std::int64_t{e % format::kEntriesPerChunk} * format::kRecordTabEntrySize;
        if (gone(entryAt, entryAt + format::kRecordTabEntrySize) ||
            gone(offset, offset + recordSize))
            return true;
        if (blobOffsets.empty() || offset < format::kFirstFreeAt)
            return false;
        file.ReadExactUncached(record.data(), offset, recordSize, "a record");
        for (const std::int32_t slot : blobOffsets) {
            const std::uint8_t* descriptor = record.data() + slot;
            const std::int64_t stored = GetI32(descriptor + format::kBlobStoredSize);
            const std::int64_t at = GetI32(descriptor + format::kBlobOffset);
            if (stored > 0 && gone(at, at + stored))
                return true;
        }
        return false;
    };

    std::vector<bool> whole(entries.size(), false);
    for (size_t e = 0; e < entries.size(); ++e)
        whole[e] = !entries[e].Deleted() &&
                   wholeRow(static_cast<std::int32_t>(e), entries[e].RecordOffset);
    // In a sound table no two rows share a byte: where two do, an offset of one of them was
    // damaged, and which one cannot be told; neither is read as it was written.
    std::sort(spans.begin(), spans.end());
    for (size_t i = 0; i < spans.size(); ++i)
        for (size_t j = i + 1; j < spans.size() && spans[j].at < spans[i].end; ++j)
            if (spans[j].entry != spans[i].entry) {
                whole[static_cast<size_t>(spans[i].entry)] = false;
                whole[static_cast<size_t>(spans[j].entry)] = false;
            }

    TRecordList& kept = table.GetRecordList(0);
    kept.clear();
    // Entries the header counts whose bytes the file no longer holds went with the part lost.
    std::int64_t leftOut = std::int64_t{count} - static_cast<std::int64_t>(entries.size());
    std::int64_t leftOutGone = leftOut;
    for (size_t e = 0; e < entries.size(); ++e) {
        if (entries[e].Deleted())
            continue;
        if (whole[e]) {
            kept.push_back({entries[e].RecordOffset, static_cast<std::int32_t>(e)});
        } else {
            if (rowGone(static_cast<std::int32_t>(e), entries[e].RecordOffset))
                ++leftOutGone;
            entries[e].DeleteFlag = 1;  // never read: the row is not whole
            ++leftOut;
        }
    }
    table.RecordTabEntries() = std::move(entries);
    table.RecordTabChunks() = std::move(chunks);
    for (auto& indexChunks : table.IndexTabChunks())
        indexChunks.clear();
    result.Kept = static_cast<std::int32_t>(kept.size());
    result.LeftOut = static_cast<std::int32_t>(std::min<std::int64_t>(leftOut, INT32_MAX));
    result.LeftOutGone = static_cast<std::int32_t>(std::min<std::int64_t>(leftOutGone, INT32_MAX));
}

}  // namespace vesk
