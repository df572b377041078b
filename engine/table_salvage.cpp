#include "engine/table_salvage.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/db_error.h"
#include "engine/db_file_io.h"
#include "engine/field_type.h"
#include "engine/file_format.h"
#include "engine/file_ranges.h"
#include "engine/move_mark.h"
#include "engine/row_rule.h"
#include "engine/stream.h"
#include "engine/structure_edges.h"
#include "engine/structure_map.h"
#include "engine/table_defs.h"
#include "engine/table_io.h"
#include "engine/table_structures.h"

namespace vesk {

namespace {

using format::GetI32;

using TExtents = std::vector<std::pair<std::int64_t, std::int64_t>>;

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

// A structure of some table as it claims bytes of the file, with how many of its neighbours'
// edges it meets (structure_edges.h): a record of a run has its run's.
struct TClaim {
    std::int64_t at = 0, end = 0;
    std::int32_t table = 0;
    TStructureKind kind = TStructureKind::Header;
    std::int32_t number = 0;             // a record's or area's entry; a chunk's place in its chain
    std::int32_t part = -1;              // an area's blob field (-1 for a record); a chunk's index
    std::int64_t runAt = 0, runEnd = 0;  // a record's run's extent; the structure's otherwise

    bool Fixed() const {
        return kind != TStructureKind::Record && kind != TStructureKind::BlobArea;
    }
};

// What the file's structures declare, of every table (a header the map does not know, one that
// lies past the end, from the table tab): headers, chunks, records (one by one) and blob areas.
std::vector<TClaim> DeclaredClaims(TVeskDBFileIO& file) {
    const TStructureMap& map = file.Structures();
    std::vector<TClaim> claims;
    const std::uint8_t* tab = file.TableTabCopy().data();
    for (std::int32_t t = 0; t < file.TableCount(); ++t) {
        const TTableStructures* structures = map.Find(t);
        if (structures == nullptr) {
            const std::int64_t header = GetI32(tab + format::kTabOffsets + 4 * t);
            const std::int64_t end = header + format::kTableHeaderSize;
            claims.push_back({header, end, t, TStructureKind::Header, 0, -1, header, end});
            continue;
        }
        for (const TStructure& s : structures->Structures()) {
            if (s.kind == TStructureKind::Record) {
                // A run one record at a time: one of them on a chunk takes no other's place.
                for (std::int32_t k = 0; k < s.count; ++k) {
                    const auto [at, end] = RunRecord(s, k);
                    claims.push_back({at, end, t, s.kind, s.number + k, -1, s.at, s.end});
                }
            } else if (s.kind != TStructureKind::LostEnd) {
                claims.push_back({s.at, s.end, t, s.kind, s.number,
                                  s.kind == TStructureKind::Header ? -1 : s.part, s.at, s.end});
            }
        }
    }
    return claims;
}

// Of claims that share bytes, those told misplaced by the rule of structure_edges.h (a claim's
// edges are its run's, not the single record's). Where both meet as many, neither is told. One pass
// over the claims sorted, with those still open at each start: a handful even where damage stacks
// them. The edges are found only where two claims share bytes.
std::vector<bool> MisplacedClaims(const std::vector<TClaim>& claims, const TStructureMap& map,
                                  std::int64_t fileSize) {
    std::optional<TStructureEdges> found;
    const auto met = [&](const TClaim& claim) {
        if (!found)
            found = map.Edges(fileSize);
        return found->Met(claim.runAt, claim.runEnd);
    };
    // The claims come table by table, each table's in file order: merged, not sorted whole.
    std::vector<size_t> byPlace(claims.size());
    std::iota(byPlace.begin(), byPlace.end(), size_t{0});
    const auto before = [&](size_t a, size_t b) { return claims[a].at < claims[b].at; };
    std::vector<size_t> runs = {0};
    for (size_t c = 1; c < claims.size(); ++c)
        if (claims[c].table != claims[c - 1].table || claims[c].at < claims[c - 1].at)
            runs.push_back(c);
    runs.push_back(claims.size());
    for (size_t width = 1; width + 1 < runs.size(); width *= 2)
        for (size_t r = 0; r + width + 1 < runs.size(); r += 2 * width) {
            const size_t last = std::min(r + 2 * width, runs.size() - 1);
            std::inplace_merge(byPlace.begin() + static_cast<std::ptrdiff_t>(runs[r]),
                               byPlace.begin() + static_cast<std::ptrdiff_t>(runs[r + width]),
                               byPlace.begin() + static_cast<std::ptrdiff_t>(runs[last]), before);
        }
    std::vector<bool> misplaced(claims.size(), false);
    std::vector<size_t> open;
    for (const size_t c : byPlace) {
        const TClaim& claim = claims[c];
        std::erase_if(open, [&](size_t o) { return claims[o].end <= claim.at; });
        for (const size_t o : open) {
            const int edges = met(claim), otherEdges = met(claims[o]);
            if (ToldMisplaced(otherEdges, claims[o].kind == TStructureKind::Header, edges))
                misplaced[o] = true;
            else if (ToldMisplaced(edges, claim.kind == TStructureKind::Header, otherEdges))
                misplaced[c] = true;
        }
        if (claim.end > claim.at)
            open.push_back(c);
    }
    return misplaced;
}

// The union of ranges, sorted and joined.
TByteRanges Union(TExtents ranges) {
    return TByteRanges(Joined(std::move(ranges)));
}

// The record-tab entries past the header's count, along the chain as far as it goes, that the
// file still holds as live rows: rows a damaged (lowered) count hides, also a count lowered to 0
// beside the first chunk the header still links. Such an entry is told by an index order that
// still links it, or by the shape every writer leaves: entries are added one after the other
// and the rest of the chunks stays zero, so a run of entries right after the count followed by
// zeros alone was counted once. Bytes that are no chunk of the table (a damaged link) show
// neither.
// Whether the record tab no longer tells how many rows the table held: an entry count that is
// negative or 0 beside a first chunk, a first chunk where no writer puts one (tailEnd: where the
// end the file lost ends), or a last chunk (of those the chain gives, chunks) whose link runs on
// past the counted entries (row_rule.h): the count, the link or the first chunk's pointer was
// damaged, and entries read as deleted or past the count may have been live rows.
bool CountUntold(TVeskDBFileIO& file, const std::uint8_t* header,
                 const std::vector<std::int32_t>& chunks, std::int64_t until,
                 std::int64_t tailEnd) {
    const std::int32_t count = GetI32(header + format::kHdrEntryCount);
    const std::int64_t first = GetI32(header + format::kHdrFirstChunk);
    if (count < 0 || (count == 0 && first != 0))
        return true;
    // A first chunk where no writer puts one (in the fixed part, or past the end apart from
    // what the file lost): the header is damaged right beside its count, and no entry is left
    // to check that count against.
    if (count > 0 &&
        (first < format::kFirstFreeAt || PastTheEndApart(first, file.FileSize(), tailEnd)))
        return true;
    const std::int64_t needed =
        (std::int64_t{count} + format::kEntriesPerChunk - 1) / format::kEntriesPerChunk;
    if (chunks.empty() || std::ssize(chunks) != needed)
        return false;  // the chain breaks off before: its entries count as left out
    const std::int64_t last = chunks.back();
    if (last < format::kFirstFreeAt || last + 4 > std::min(until, file.FileSize()) ||
        !file.Structures().LostPartOn(last, last + 4).empty())
        return false;
    std::uint8_t link[4];
    file.ReadExact(link, last, 4, "a record-tab chunk");
    const std::int64_t next = GetI32(link);
    const std::int64_t whole =
        4 + std::int64_t{format::kEntriesPerChunk} * format::kRecordTabEntrySize;
    return LastLink(count, next, next >= format::kFirstFreeAt && next + whole <= file.FileSize()) ==
           TLastLink::RunsOn;
}

std::int64_t LivePastCount(TVeskDBFileIO& file, const std::uint8_t* header, std::int32_t count) {
    std::int32_t indexCount = GetI32(header + format::kHdrIndexCount);
    const std::int32_t first = GetI32(header + format::kHdrFirstChunk);
    if (first < format::kFirstFreeAt)
        return 0;
    if (indexCount < 0 || indexCount > format::kMaxIndexes)
        indexCount = 0;
    // The record tab as far as its chain goes, past the chunks the count asks for.
    const std::vector<std::int32_t> chunks =
        DeclaredChunks(file, first, std::numeric_limits<std::int32_t>::max());
    const std::int64_t tabEntries =
        static_cast<std::int64_t>(chunks.size()) * format::kEntriesPerChunk;
    if (tabEntries <= count)
        return 0;
    const std::vector<TRecordTabItem> entries =
        DeclaredEntries(file, chunks, static_cast<std::int32_t>(tabEntries));
    const auto live = [](const TRecordTabItem& entry) {
        return entry.DeleteFlag != 1 && entry.RecordOffset >= format::kFirstFreeAt;
    };
    std::vector<bool> counted(entries.size(), false);
    std::int64_t found = 0;
    // The run as written: entries that are not zero from the count on, then zeros alone.
    const auto zero = [](const TRecordTabItem& entry) {
        return entry.RecordOffset == 0 && entry.DeleteFlag == 0;
    };
    const auto runStart = entries.begin() + std::min<std::ptrdiff_t>(count, std::ssize(entries));
    const auto runEnd = std::find_if(runStart, entries.end(), zero);
    if (std::all_of(runEnd, entries.end(), zero))
        for (auto e = runStart; e != runEnd; ++e)
            if (live(*e)) {
                counted[static_cast<size_t>(e - entries.begin())] = true;
                ++found;
            }
    for (std::int32_t i = 0; i < indexCount; ++i) {
        const std::uint8_t* def = header + format::kHdrIndexes + i * format::kIndexDefSize;
        const std::int32_t first = GetI32(def + format::kIdxFirstChunk);
        if (first == 0)
            continue;
        // Each linked entry's own number is checked below: the chain's unused entries carry none.
        const std::vector<std::int32_t> indexChunks =
            DeclaredChunks(file, first, static_cast<std::int32_t>(tabEntries));
        const std::vector<TIndexTabItem> links =
            DeclaredIndexEntries(file, indexChunks,
                                 static_cast<std::int32_t>(std::min<std::int64_t>(
                                     tabEntries, static_cast<std::int64_t>(indexChunks.size()) *
                                                     format::kEntriesPerChunk)));
        std::vector<bool> met(links.size(), false);
        for (std::int64_t e = GetI32(def + format::kIdxHead);
             e >= 0 && static_cast<size_t>(e) < links.size() && !met[static_cast<size_t>(e)];
             e = links[static_cast<size_t>(e)].Next) {
            met[static_cast<size_t>(e)] = true;
            // An entry that does not carry its own number is not one of this order's.
            if (links[static_cast<size_t>(e)].EntryNo != e)
                break;
            if (e < count || static_cast<size_t>(e) >= entries.size() ||
                counted[static_cast<size_t>(e)])
                continue;
            if (live(entries[static_cast<size_t>(e)])) {
                counted[static_cast<size_t>(e)] = true;
                ++found;
            }
        }
    }
    return found;
}

// Of the contested rows (live, whole but for bytes another row claims too), those the table's
// own structures tell are wrong: an automatic key above the header's counter, no place in an
// index order that links the table's rows, or a key out of the order in which an index holds
// it (against the live entries before and after it there). A row whose record or neighbours
// cannot be read is told nothing by them.
std::vector<bool> ToldWrong(TVeskTableIO& table, const std::vector<TRecordTabItem>& entries,
                            const std::vector<std::int64_t>& contested) {
    TVeskDBFileIO& file = table.Owner().FileIO();
    const std::uint8_t* h = table.HeaderCopy().data();
    const std::int32_t count = static_cast<std::int32_t>(entries.size());
    const std::int64_t fileSize = file.FileSize();
    std::vector<bool> wrong(entries.size(), false);
    const auto readable = [&](std::int64_t e) {
        const std::int64_t at = entries[static_cast<size_t>(e)].RecordOffset;
        return at >= format::kFirstFreeAt && at + table.RecordSize() <= fileSize &&
               file.Structures().LostPartOn(at, at + table.RecordSize()).empty();
    };
    const auto value = [&](std::int64_t e, std::int32_t fieldNo) {
        const TVeskFieldDef& field = table.FieldDefs().Items(fieldNo);
        TMemoryStream read;
        file.ReadFieldContent(read,
                              std::int64_t{entries[static_cast<size_t>(e)].RecordOffset} +
                                  table.FieldOffsets()[static_cast<size_t>(fieldNo)],
                              GetFieldDataSize(field.FieldType, field.DataSize), false,
                              table.CanEncryptField(fieldNo), false);
        return read.AsString();
    };
    // An automatic key above the counter was never given.
    for (std::int32_t f = 0; f < table.FieldDefs().Count(); ++f) {
        if (table.FieldDefs().Items(f).FieldType != ftAutoInc)
            continue;
        const std::int32_t counter = GetI32(h + format::kHdrAutoInc);
        for (const std::int64_t e : contested) {
            if (!readable(e))
                continue;
            const std::string key = value(e, f);
            if (key.size() >= 4 &&
                GetI32(reinterpret_cast<const std::uint8_t*>(key.data())) > counter)
                wrong[static_cast<size_t>(e)] = true;
        }
    }
    bool anyOrder = false;
    std::vector<bool> linked(entries.size(), false);
    for (std::int32_t i = 0; i < table.IndexDefs().Count(); ++i) {
        const std::uint8_t* def = h + format::kHdrIndexes + i * format::kIndexDefSize;
        const std::int32_t first = GetI32(def + format::kIdxFirstChunk);
        if (first == 0 || count == 0)
            continue;
        const std::vector<TIndexTabItem> links =
            DeclaredIndexEntries(file, DeclaredIndexChunks(file, first, count), count);
        if (static_cast<std::int32_t>(links.size()) < count)
            continue;  // an order the file does not hold whole tells nothing
        // The live entries in the index's order; an order that leaves the tab or loops tells
        // nothing.
        std::vector<std::int64_t> order;
        std::vector<bool> met(entries.size(), false);
        bool sound = true;
        for (std::int64_t e = GetI32(def + format::kIdxHead); e != -1;
             e = links[static_cast<size_t>(e)].Next) {
            if (e < 0 || e >= count || met[static_cast<size_t>(e)]) {
                sound = false;
                break;
            }
            met[static_cast<size_t>(e)] = true;
            if (entries[static_cast<size_t>(e)].DeleteFlag == 0)
                order.push_back(e);
        }
        if (!sound)
            continue;
        anyOrder = true;
        std::vector<std::int64_t> place(entries.size(), -1);
        for (size_t k = 0; k < order.size(); ++k) {
            place[static_cast<size_t>(order[k])] = static_cast<std::int64_t>(k);
            linked[static_cast<size_t>(order[k])] = true;
        }
        const TVeskIndexDef& index = table.IndexDefs().Items(i);
        const auto compare = [&](std::int64_t a, std::int64_t b) {
            for (const std::int32_t fieldNo : index.FieldNumbers) {
                const std::string x = value(a, fieldNo), y = value(b, fieldNo);
                int compared = TVeskTableIO::CompareFieldValue(
                    x.data(), static_cast<std::int32_t>(x.size()), y.data(),
                    static_cast<std::int32_t>(y.size()), table.FieldDefs().Items(fieldNo).FieldType,
                    index.Has(tiCaseInsensitive), false);
                if (index.Has(tiDescending))
                    compared = -compared;
                if (compared != 0)
                    return compared;
            }
            return 0;
        };
        for (const std::int64_t e : contested) {
            const std::int64_t k = place[static_cast<size_t>(e)];
            if (k < 0 || !readable(e))
                continue;
            const auto before = k > 0 ? order[static_cast<size_t>(k - 1)] : -1;
            const auto after = k + 1 < static_cast<std::int64_t>(order.size())
                                   ? order[static_cast<size_t>(k + 1)]
                                   : -1;
            if ((before >= 0 && readable(before) && compare(before, e) > 0) ||
                (after >= 0 && readable(after) && compare(e, after) > 0))
                wrong[static_cast<size_t>(e)] = true;
        }
    }
    if (anyOrder)
        for (const std::int64_t e : contested)
            if (!linked[static_cast<size_t>(e)])
                wrong[static_cast<size_t>(e)] = true;
    return wrong;
}

}  // namespace

void ReadSalvagedRows(TVeskTableIO& table, std::int32_t tableNo, TSalvageResult& result) {
    TVeskDBFileIO& file = table.Owner().FileIO();
    // Every table as the file declares it now, this one too: what another table holds is not
    // this table's, also where this table's damage says otherwise.
    RefreshStructureMap(file, TStructureMap::kLostEndTable);
    const TStructureMap& map = file.Structures();
    const std::int64_t fileSize = file.FileSize();
    const std::vector<TClaim> claims = DeclaredClaims(file);
    // Only what reaches past the end can carry the lost tail on.
    TExtents pastEnd;
    for (const TClaim& claim : claims)
        if (claim.end > fileSize)
            pastEnd.emplace_back(claim.at, claim.end);
    const std::int64_t tailEnd = LostTailEnd(std::move(pastEnd), fileSize);
    // Of two structures that claim the same bytes, the one that lies across its neighbours'
    // edges was put there by a damaged link, offset or size (structure_edges.h): it takes no
    // other's place.
    std::vector<bool> misplaced = MisplacedClaims(claims, map, fileSize);
    // Then the file's own structures (headers, chunks) decide: a record or blob area on one of
    // them is the damaged one (its offset, or a size), and takes no other row's place; where
    // two chunks or headers share bytes, the entries there are not read as they were written.
    TExtents fixedExtents;
    for (size_t c = 0; c < claims.size(); ++c)
        if (claims[c].Fixed() && !misplaced[c])
            fixedExtents.emplace_back(claims[c].at, claims[c].end);
    const TByteRanges fixed = Union(fixedExtents);
    const TByteRanges fixedShared = SharedBytes(std::move(fixedExtents));
    // Of the records and blob areas on none of them, the bytes two claim where nothing told
    // which is misplaced: which of the two rows was damaged cannot be told, and neither is read.
    const auto standing = [&] {
        TExtents extents;
        for (size_t c = 0; c < claims.size(); ++c)
            if (!claims[c].Fixed() && !misplaced[c] && !fixed.Meets(claims[c].at, claims[c].end))
                extents.emplace_back(claims[c].at, claims[c].end);
        return SharedBytes(std::move(extents));
    };
    TByteRanges shared = standing();
    // This table's records and areas told misplaced, by entry and field (-1 for the record),
    // and the first chunk of its record tab told so: a damaged link led there, and its entries
    // are none of the table's.
    std::set<std::pair<std::int32_t, std::int32_t>> ownMisplaced;
    std::int32_t ownTabEnd = std::numeric_limits<std::int32_t>::max();
    for (size_t c = 0; c < claims.size(); ++c) {
        if (!misplaced[c] || claims[c].table != tableNo)
            continue;
        if (!claims[c].Fixed())
            ownMisplaced.emplace(claims[c].number, claims[c].part);
        else if (claims[c].kind == TStructureKind::RecordChunk)
            ownTabEnd = std::min(ownTabEnd, claims[c].number);
    }

    // A rewrite cut short left its new chunks past where the file ended (move_mark.h): nothing
    // from there on is a row of this header.
    std::int64_t until = OwnBytesEnd(file, tableNo);
    if (const std::optional<std::int64_t> from = ReadRewriteMark(table.HeaderCopy().data()))
        until = std::min(until, *from);
    // Whether a row with a byte in [at, end) went with a part the file lost: past where the
    // table's own bytes end, on a noted part, or on the end the file lost.
    const auto gone = [&](std::int64_t at, std::int64_t end) {
        if (end <= at)
            return false;
        if (end > until && until < fileSize)
            return true;
        if (!map.LostPartOn(at, end).empty())
            return true;
        return end > fileSize && std::max(at, fileSize) < tailEnd;
    };
    // Whether [at, end) can be read as this table's: in the file past its fixed part and on no
    // part it lost (that is gone).
    const auto inFile = [&](std::int64_t at, std::int64_t end) {
        return at >= format::kFirstFreeAt && end <= until && map.LostPartOn(at, end).empty();
    };
    // Whether a record or blob area [at, end) is this row's alone: on no header or chunk, and
    // on no byte another record or area claims.
    bool sharedCounts = true;  // off: whether a row would be whole but for shared bytes
    const auto own = [&](std::int64_t at, std::int64_t end) {
        return !fixed.Meets(at, end) && (!sharedCounts || !shared.Meets(at, end));
    };

    const std::uint8_t* h = table.HeaderCopy().data();
    const std::int32_t count = std::max(GetI32(h + format::kHdrEntryCount), 0);
    std::vector<TRecordTabItem> entries;
    std::vector<std::int32_t> chunks =
        DeclaredRecordTab(file, GetI32(h + format::kHdrFirstChunk), count, entries);
    result.CountUntold = CountUntold(file, h, chunks, until, tailEnd);
    if (static_cast<size_t>(ownTabEnd) < chunks.size()) {
        chunks.resize(static_cast<size_t>(ownTabEnd));
        entries.resize(std::min(entries.size(), chunks.size() * format::kEntriesPerChunk));
    }

    struct TBlobField {
        std::int32_t fieldNo;
        std::int32_t offset;
        bool decrypt, decompress;
    };
    std::vector<TBlobField> blobs;
    for (std::int32_t f = 0; f < table.FieldDefs().Count(); ++f)
        if (IsBlobKind(table.FieldDefs().Items(f).FieldType))
            blobs.push_back({f, table.FieldOffsets()[static_cast<size_t>(f)],
                             table.CanEncryptField(f), table.CanCompressField(f)});
    const std::int64_t recordSize = table.RecordSize();
    std::vector<std::uint8_t> record(static_cast<size_t>(recordSize));
    const auto entryAt = [&](std::int64_t e) {
        return std::int64_t{chunks[static_cast<size_t>(e / format::kEntriesPerChunk)]} + 4 +
               (e % format::kEntriesPerChunk) * format::kRecordTabEntrySize;
    };

    // The run of records (its extent) each of this table's entries' records lies in: its
    // edges are the run's (structure_edges.h).
    std::vector<std::pair<std::int64_t, std::int64_t>> runOf(entries.size(), {0, 0});
    for (const TClaim& claim : claims)
        if (claim.table == tableNo && claim.kind == TStructureKind::Record && claim.number >= 0 &&
            static_cast<size_t>(claim.number) < runOf.size())
            runOf[static_cast<size_t>(claim.number)] = {claim.runAt, claim.runEnd};
    std::optional<TStructureEdges> edges;  // found where an entry asks
    // A stray write that garbled an entry (a deleted flag neither 0 nor 1, a record in the
    // file's fixed part or past its end) may run on into the low bytes of the next entry's
    // offset, which then points a little off its record. Where that record meets none of its
    // neighbours' edges, nothing in the file vouches for the offset, and the row is not read.
    // (Appends place records in entry order: where the file lost the record before, it lost
    // this one too.)
    const auto offGarbled = [&](std::int64_t e) {
        if (e % format::kEntriesPerChunk == 0)
            return false;
        const TRecordTabItem& before = entries[static_cast<size_t>(e - 1)];
        if (DeletedFlagProblem(before.DeleteFlag).empty() &&
            before.RecordOffset >= format::kFirstFreeAt &&
            std::int64_t{before.RecordOffset} + recordSize <= fileSize)
            return false;
        if (!edges)
            edges = map.Edges(fileSize);
        const auto [runAt, runEnd] = runOf[static_cast<size_t>(e)];
        return runEnd > runAt && edges->Met(runAt, runEnd) == 0;
    };

    // Judges a live entry's row by the rule (row_rule.h): whole, gone with a part the file
    // lost, or damaged in the file.
    enum class TVerdict { Whole, Gone, Damaged };
    const auto judge = [&](std::int64_t e, const TRecordTabItem& entry) {
        const std::int64_t at = entryAt(e);
        const std::int64_t offset = entry.RecordOffset;
        const bool placed = offset >= format::kFirstFreeAt;
        if (gone(at, at + format::kRecordTabEntrySize) ||
            (placed && gone(offset, offset + recordSize)))
            return TVerdict::Gone;
        const std::int64_t recordEnd = offset + std::max<std::int64_t>(recordSize, 1);
        bool damaged = !DeletedFlagProblem(entry.DeleteFlag).empty() ||
                       !inFile(at, at + format::kRecordTabEntrySize) ||
                       fixedShared.Meets(at, at + format::kRecordTabEntrySize) ||
                       !inFile(offset, recordEnd) || !own(offset, recordEnd) ||
                       ownMisplaced.contains({static_cast<std::int32_t>(e), -1}) || offGarbled(e);
        if (!placed || blobs.empty() || offset + recordSize > fileSize)
            return damaged ? TVerdict::Damaged : TVerdict::Whole;
        file.ReadExactUncached(record.data(), offset, recordSize, "a record");
        std::vector<TBlobExtent> areas;
        for (const TBlobField& blob : blobs) {
            const std::uint8_t* descriptor = record.data() + blob.offset;
            const TBlobExtent area{GetI32(descriptor + format::kBlobOffset),
                                   GetI32(descriptor + format::kBlobStoredSize),
                                   GetI32(descriptor + format::kBlobAllocatedSize)};
            areas.push_back(area);
            if (area.Empty())
                continue;
            if (!BlobDescriptorProblem(area).empty()) {
                damaged = true;
                continue;
            }
            if (gone(area.offset, area.StoredEnd()))
                return TVerdict::Gone;
            // The stored bytes must be there; the padding is the area's all the same. An empty
            // value needs no byte, but its area lies where a writer put it: in the file or on
            // the end the file lost, never past the end apart from it (a damaged offset).
            const bool emptyPast = area.stored == 0 && area.offset > fileSize && until >= fileSize;
            damaged = damaged ||
                      (emptyPast ? PastTheEndApart(area.offset, fileSize, tailEnd)
                                 : !inFile(area.offset, area.StoredEnd())) ||
                      !own(area.offset, area.End()) ||
                      ownMisplaced.contains({static_cast<std::int32_t>(e), blob.fieldNo});
        }
        if (damaged)
            return TVerdict::Damaged;
        // The values the codecs made must decode: a row is never read in part.
        for (size_t b = 0; b < blobs.size(); ++b) {
            if (areas[b].stored == 0 || (!blobs[b].decrypt && !blobs[b].decompress))
                continue;
            try {
                TMemoryStream value;
                file.ReadFieldContent(value, offset + blobs[b].offset, kBlobDescriptorSize, true,
                                      blobs[b].decrypt, blobs[b].decompress);
            } catch (const EDatabaseDamaged&) {
                return TVerdict::Damaged;
            }
        }
        return TVerdict::Whole;
    };

    // A deleted entry's record is never read, but it lies where the table put it: past the
    // file's fixed part (past the end it may lie: a cut can take with it the chunks that
    // would show what lay between). One in the fixed part tells that the entry is not as
    // written (a chunk read from a shifted place, a damaged flag or offset), as the loader has
    // it: the row it stood for may have been live, and is counted as left out.
    const auto deletedInPlace = [](const TRecordTabItem& entry) {
        return entry.RecordOffset >= format::kFirstFreeAt;
    };

    std::vector<TVerdict> verdicts(entries.size(), TVerdict::Whole);
    std::vector<std::int64_t> contested;  // live rows that are whole but for shared bytes
    for (size_t e = 0; e < entries.size(); ++e) {
        if (entries[e].DeleteFlag == 1) {
            if (!deletedInPlace(entries[e]))
                verdicts[e] = TVerdict::Damaged;
            continue;
        }
        verdicts[e] = judge(static_cast<std::int64_t>(e), entries[e]);
        if (verdicts[e] == TVerdict::Damaged) {
            sharedCounts = false;
            if (judge(static_cast<std::int64_t>(e), entries[e]) == TVerdict::Whole)
                contested.push_back(static_cast<std::int64_t>(e));
            sharedCounts = true;
        }
    }
    // Of two rows of this table that claim the same bytes, the one the table's own structures
    // tell is wrong takes no place: the other is read.
    if (contested.size() > 1) {
        const std::vector<bool> wrong = ToldWrong(table, entries, contested);
        bool told = false;
        for (size_t c = 0; c < claims.size(); ++c)
            if (claims[c].table == tableNo && !claims[c].Fixed() && claims[c].number >= 0 &&
                static_cast<size_t>(claims[c].number) < wrong.size() &&
                wrong[static_cast<size_t>(claims[c].number)]) {
                misplaced[c] = true;
                told = true;
            }
        if (told) {
            shared = standing();
            for (const std::int64_t e : contested)
                if (!wrong[static_cast<size_t>(e)])
                    verdicts[static_cast<size_t>(e)] = judge(e, entries[static_cast<size_t>(e)]);
        }
    }

    TRecordList& kept = table.GetRecordList(0);
    kept.clear();
    std::int64_t leftOut = 0, leftOutGone = 0;
    for (size_t e = 0; e < entries.size(); ++e) {
        const TVerdict verdict = verdicts[e];
        if (entries[e].DeleteFlag == 1) {
            leftOut += verdict == TVerdict::Damaged ? 1 : 0;
            continue;
        }
        if (verdict == TVerdict::Whole) {
            kept.push_back({entries[e].RecordOffset, static_cast<std::int32_t>(e)});
            continue;
        }
        entries[e].DeleteFlag = 1;  // never read: the row is not whole
        ++leftOut;
        leftOutGone += verdict == TVerdict::Gone ? 1 : 0;
    }
    // Entries the header counts that the file does not hold: gone where their bytes went with
    // a part the file lost, else (a chain that breaks off, a count raised) damage in the file.
    for (std::int64_t e = static_cast<std::int64_t>(entries.size()); e < count;) {
        const std::int64_t c = e / format::kEntriesPerChunk;
        const std::int64_t chunkEnd =
            std::min<std::int64_t>((c + 1) * format::kEntriesPerChunk, count);
        bool lost = false;
        if (static_cast<size_t>(c) < chunks.size()) {
            lost = gone(entryAt(e), entryAt(e) + format::kRecordTabEntrySize);
        } else {
            // Past the chunks the chain gives: lost where the last chunk's link went.
            const std::int64_t last = chunks.empty() ? 0 : chunks.back();
            lost = last != 0 && gone(last, last + 4);
            const std::int64_t rest = count - e;
            leftOut += rest;
            leftOutGone += lost ? rest : 0;
            break;
        }
        leftOut += chunkEnd - e;
        leftOutGone += lost ? chunkEnd - e : 0;
        e = chunkEnd;
    }
    // Live rows past a damaged count.
    leftOut += LivePastCount(file, h, count);

    table.RecordTabEntries() = std::move(entries);
    table.RecordTabChunks() = std::move(chunks);
    for (auto& indexChunks : table.IndexTabChunks())
        indexChunks.clear();
    result.Kept = static_cast<std::int32_t>(kept.size());
    result.LeftOut = static_cast<std::int32_t>(std::min<std::int64_t>(leftOut, INT32_MAX));
    result.LeftOutGone = static_cast<std::int32_t>(std::min<std::int64_t>(leftOutGone, INT32_MAX));
}

}  // namespace vesk
