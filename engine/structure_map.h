#pragma once
// Where the structures of a database file lie: for every table its header, record-tab and
// index-tab chunks (each with its full size), records and blob areas, as read from the file.
// In a sound file no two of them share a byte, since every writer places a new structure past
// all others. A file whose structures overlap was damaged or made so: reading one of them
// returns another's bytes, and writing one destroys the other. The loader, the writers and
// the file checker judge a file by this one map, so they agree.
//
// Every structure counts with its whole declared extent, also where it reaches past the end
// of the file: a file that lost its end (a cut copy, a full disk, a power cut) still declares
// what lay there, new structures go around it, and what would lie on it is found. The parts a
// file is known to have lost (lost_end.h) are in the map as well, as structures of no table.
//
// What a table needs of the bytes is less than its structures' extents: its header, the used
// part of each chunk, its live records and the stored bytes of its live rows' blob values (its
// contents). A table whose contents lie past the end of the file or on a part it lost is
// damaged; what lies past its contents (unused entries, padding, deleted rows and their
// areas, the area of an empty value) may be cut away without harm.
//
// A table's structures are kept sorted by offset, so checking a table against the file costs
// one pass over each table's list, not a comparison of every pair.
//
// Nothing here reads a file; the callers fill the map. Never throws but std::bad_alloc.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/file_ranges.h"
#include "engine/structure_edges.h"

namespace vesk {

// The edges of a map's structures, found the first time they are asked for (structure_map.cpp).
class TLazyEdges;

// LostEnd sorts first: at one offset, a structure lies on the part the file lost.
enum class TStructureKind : std::uint8_t {
    LostEnd,
    Header,
    RecordChunk,
    IndexChunk,
    Record,
    BlobArea
};

// One structure, or for records a run of them: records of consecutive entries that lie one
// after the other are kept as one extent, so that a table of many rows costs a few runs (one
// between two chunks, as appends place them) instead of an item per row.
struct TStructure {
    std::int64_t at = 0;
    std::int64_t end = 0;     // one past the last byte
    std::int32_t number = 0;  // the chunk's place in its chain; the (first) entry of a record
                              // (run) or the entry of a blob area
    std::int32_t count = 1;   // the records of a run; 1 for every other kind
    std::int16_t part = 0;    // the index of an index-tab chunk; the field of a blob area
    TStructureKind kind = TStructureKind::Header;
    // The bytes from at whose contents the structure gives, where they differ from its extent:
    // a last chunk's used part, a blob area's stored bytes (the rest is zero by definition, and
    // need not be in the file; more than the extent where the descriptor's sizes disagree),
    // 0 for a deleted record (run), the area of a deleted row or of an empty value; -1 for all
    // of them.
    std::int32_t contentBytes = -1;
    // The area of a live row's empty value (a stored size of 0): it needs none of its bytes,
    // but it lies where a writer put it, in the file or on the end the file lost.
    bool emptyValue = false;
};

// Record k of a run of records (count of them, one after the other): its extent.
inline std::pair<std::int64_t, std::int64_t> RunRecord(const TStructure& run, std::int32_t k) {
    const std::int64_t size = (run.end - run.at) / std::max(run.count, 1);
    return {run.at + k * size, run.at + (k + 1) * size};
}

// One past the bytes whose contents the structure gives (see contentBytes).
inline std::int64_t DataEnd(const TStructure& structure) {
    return structure.contentBytes < 0 ? structure.end : structure.at + structure.contentBytes;
}

// Whether a live row needs some of the structure's bytes.
inline bool HoldsContents(const TStructure& structure) {
    return structure.contentBytes != 0;
}

// The structures of one table. The rules of what counts are here, so that every caller counts
// alike: a record or blob area in the file's fixed part is left out (it is damage of its own,
// reported where it is read), and so is a record of no bytes; one that reaches past the end
// of the file counts with its whole extent.
class TTableStructures {
  public:
    TTableStructures() = default;
    TTableStructures(std::int32_t tableNo, std::string name)
        : tableNo_(tableNo), name_(std::move(name)) {}

    // Names for messages: index i's name is indexNames[i], field f's fieldNames[f].
    void SetPartNames(std::vector<std::string> indexNames, std::vector<std::string> fieldNames);
    // Room for that many more structures.
    void Reserve(size_t more);
    void AddHeader(std::int64_t at);
    // The chunks of the record tab, or of index indexNo's tab, of a table of entryCount
    // entries (each chunk holds its share of them, in chain order).
    void AddRecordChunks(const std::vector<std::int32_t>& chunks, std::int32_t entryCount);
    void AddIndexChunks(std::int32_t indexNo, const std::vector<std::int32_t>& chunks,
                        std::int32_t entryCount);
    // A part the file lost, [from, to) (for the map's structures of no table); heldPart tells
    // a part held for a left-out row (lost_end.h) from one lost at an end.
    void AddLostEnd(std::int64_t from, std::int64_t to, bool heldPart = false);
    // Records come in entry order; one that starts where the record of the entry before it
    // ends, and is live or deleted as that one, extends that record's run.
    void AddRecord(std::int32_t entryNo, std::int64_t offset, std::int64_t size, bool live = true);
    // A blob descriptor's area: the bytes a read takes (stored) and a write may fill
    // (allocated), whichever reach further. An allocated size follows from the stored size
    // (file_format.h): where the two disagree, one of them was damaged, and the area counts
    // only as far as both would have it (a size the file lost, given as 0, as far as the other
    // one has it), so that one wild size does not claim the bytes of the file and beyond; its
    // stored bytes past that are contents past the extent (LostContentOf names them). An
    // all-zero descriptor has none. The area of a deleted row holds no contents.
    void AddBlobArea(std::int32_t entryNo, std::int32_t fieldNo, std::int64_t offset,
                     std::int64_t stored, std::int64_t allocated, bool live = true);
    // The extent AddBlobArea would keep; false when it keeps none.
    static bool BlobAreaExtent(std::int64_t offset, std::int64_t stored, std::int64_t allocated,
                               std::int64_t& end);

    // The table header the structures were read for: a table whose header has not changed
    // since holds the same structures.
    std::vector<std::uint8_t> header;

    std::int32_t TableNo() const { return tableNo_; }
    const std::string& Name() const { return name_; }
    // Sorted by offset (sorting first when something was added).
    const std::vector<TStructure>& Structures() const;
    std::int64_t MaxEnd() const { return maxEnd_; }
    // "table 'proxy'" (by number when the name is not known), and field f's name quoted (its
    // number when not known), for messages.
    std::string TableText() const;
    std::string FieldName(std::int32_t fieldNo) const;
    // "the record of entry 3 of table 'proxy' at 9000" and the like; of a run, the record
    // that holds the byte at point (the first one when point lies before the run).
    std::string Describe(const TStructure& structure, std::int64_t point) const;

  private:
    void Add(const TStructure& structure);

    std::int32_t tableNo_ = -1;
    std::string name_;
    std::vector<std::string> indexNames_;
    std::vector<std::string> fieldNames_;
    std::int64_t recordSize_ = 0;
    mutable std::vector<TStructure> structures_;
    mutable bool sorted_ = true;
    std::int64_t maxEnd_ = 0;
};

// The structures of every table of one file, by table number; the parts the file lost under
// kLostEndTable.
class TStructureMap {
  public:
    static constexpr std::int32_t kLostEndTable = -1;
    // No table: for the arguments that name a table a write replaces.
    static constexpr std::int32_t kNoTable = -2;

    void Clear() {
        tables_.clear();
        lostOrHeld_.clear();
        lostEnd_.clear();
        held_.clear();
        Changed(kLostEndTable);
    }
    // Replaces the parts the file is known to have lost at its end (the note of the lost end),
    // or the parts held for rows a rewrite left out (the note of held parts, lost_end.h)
    // ([from, to) each, sorted, apart).
    void SetLostEndParts(const TFileRanges& parts);
    void SetHeldParts(const TFileRanges& parts);
    // Each note's own parts.
    const TFileRanges& LostEndParts() const { return lostEnd_; }
    const TFileRanges& HeldParts() const { return held_; }
    // Both together, joined: the bytes no reader takes for a structure's.
    const TFileRanges& LostOrHeldParts() const { return lostOrHeld_; }
    // The parts to hold when table tableNo is written again from its kept rows: the bytes its
    // left-out rows' contents (its live records and blob areas that are not kept, given as
    // [from, to) each, but those on a header or chunk: FixedExtents) share with another table's
    // record or blob area that lies on none itself; the bytes of its old chunks that another
    // table's record or blob area lies on, where that lies on no header or chunk that stays
    // (once the chunk is gone, nothing would tell that record misplaced); and the held parts
    // another table's structure still lies on, or meets where that edge tells (EdgesToKeep).
    // Sorted and joined.
    // Costs a bisection per structure of the other tables.
    // One that lies across its neighbours' edges on a structure that meets more of them
    // (ToldMisplaced; fileSize is the file's size now) holds nothing either.
    TFileRanges PartsToHold(std::int32_t tableNo, const TFileRanges& leftOut,
                            std::int64_t fileSize = std::numeric_limits<std::int64_t>::max()) const;
    // The part the file lost that [at, end) shares a byte with, described ("the part the file
    // lost at its end (9000 to 9100)"); empty when none. Cheap when the file lost nothing.
    std::string LostPartOn(std::int64_t at, std::int64_t end) const;
    // The table's structures, nullptr when they are not known.
    const TTableStructures* Find(std::int32_t tableNo) const;
    // Replaces what is known of the table.
    void Set(TTableStructures structures);
    void Forget(std::int32_t tableNo) {
        if (tables_.erase(tableNo) != 0)
            Changed(tableNo);
    }
    // A count that grows with every change of what is known (Set, Forget, SetLostEndParts,
    // SetHeldParts, Clear), and whether a table other than `except` changed after the count was
    // `generation`: a reader that keeps its own copy of the other tables' structures (a table's
    // record placement) learns when it is behind, for example after another table was emptied and
    // its dead chunks no longer hold their bytes.
    std::uint64_t Generation() const { return generation_; }
    bool OthersChangedSince(std::uint64_t generation, std::int32_t except) const;

    // The end of the structure reaching furthest.
    std::int64_t MaxEnd() const;
    // Where the end the file lost ends (LostTailEnd, file_ranges.h), from the extents of every
    // table's structures: fileSize when nothing reaches past it, or only what a damaged offset,
    // link or size put there apart from it.
    std::int64_t TailEnd(std::int64_t fileSize) const;
    // Whether s is the area of a live row's empty value that lies past fileSize apart from the
    // end the file lost (tailEnd, TailEnd): no writer puts one there, a damaged offset did.
    static bool EmptyValueApart(const TStructure& s, std::int64_t fileSize, std::int64_t tailEnd) {
        return s.emptyValue && PastTheEndApart(s.at, fileSize, tailEnd);
    }
    // Where no new structure may go past fileSize: the whole extent of every structure that
    // reaches past it, and of every noted part as far as those structures reach, sorted and
    // joined. Cheap when nothing reaches past it.
    // The structures of replacedTable, which a rewrite is replacing (table_rewrite.h), are left
    // out: the new ones may take their bytes, but for the padding past the end of a blob area
    // whose stored bytes are in the file (a kept row stays where it is); so is one told
    // misplaced (ToldMisplaced), and an empty value's area a damaged offset put there
    // (EmptyValueApart).
    TFileRanges ReservedPast(std::int64_t fileSize, std::int32_t replacedTable = kNoTable) const;
    // The structure whose extent holds the byte at, described; empty when none does.
    std::string StructureAt(std::int64_t at) const;
    // The parts the note should hold before the file grows past fileSize (lost_end.h). A table
    // is damaged when some of its contents lie past fileSize or on a noted part; every
    // structure a damaged table declares past fileSize is noted, with the whole of its extent
    // from fileSize on (and only below the format's 32-bit reach, which the file never grows
    // past), so that no other table's structure ever takes its bytes and no read takes what
    // the file later holds there for that table's. A noted part stays while any structure lies
    // on it; one no structure lies on any more is left out. Parts that meet are joined; past
    // the note's capacity (kMaxLostParts), neighbours are joined across the smallest gaps that
    // hold no byte of any structure but the noted ones, then, where that is not enough, across
    // those that hold only what no table reads or writes again (a sound table's deleted
    // records, a deleted row's areas, padding, the area of an empty value; never a chunk, nor
    // the file's part of a damaged table's structures), so that the result may still be more
    // than the note holds.
    // The structures of replacedTable (a table a rewrite is replacing, table_rewrite.h) are
    // noted by one byte alone: the first of its contents that lies past fileSize or on a noted
    // part. That keeps the old table refused, and every byte from there on no row of it, should
    // the rewrite be cut short before its header is written; the new structures may take the
    // rest of its old extents, and once the new header is written nothing lies on that byte.
    // Where replacedTable's old header holds a rewrite mark (move_mark.h, replacedMarked), that
    // mark keeps its rows off the new bytes, and no byte is noted for it.
    TFileRanges PartsToNote(std::int64_t fileSize, std::int32_t replacedTable = kNoTable,
                            bool replacedMarked = false) const;
    // The first byte of table tableNo's contents that lies past fileSize or on a noted part of
    // the lost end (fileSize where it reaches past it from inside), or -1 when none does.
    std::int64_t FirstLostContent(std::int32_t tableNo, std::int64_t fileSize) const;
    // The first structure of table tableNo whose contents lie past fileSize or on a noted part,
    // or reach past its own extent (a blob area whose sizes disagree), or the area of an empty
    // value a damaged offset put past the end (EmptyValueApart): "<structure> lies beyond the
    // end of the file", "<structure> lies on <part>" or "<structure> gives more stored bytes
    // than its area holds"; empty when there is none.
    std::string LostContentOf(std::int32_t tableNo, std::int64_t fileSize) const;
    // Every header and chunk of the file, sorted and joined: what the file's own links
    // declare. A record or blob area that shares a byte with one of them was placed there by a
    // damaged offset or size: it is its own table's damage, and takes no other structure's
    // place (the overlaps below, PartsToHold).
    TFileRanges FixedExtents() const;
    // The first overlap of a structure of table tableNo with a structure of any table of the
    // file that is damage of tableNo: "<one> lies on <other>", or an empty text when there is
    // none. Another table's record or blob area on a header or chunk is that table's damage
    // (FixedExtents), and so is one that meets fewer of its neighbours' edges than the record or
    // blob area of tableNo it lies on (Edges; fileSize is the file's size now). The noted parts
    // count only where contents lie on them (LostContentOf).
    std::string OverlapOf(std::int32_t tableNo,
                          std::int64_t fileSize = std::numeric_limits<std::int64_t>::max()) const;
    // The bytes of [at, end) that a structure of the file lies on, but the record-tab chunk of
    // table tableNo that starts at `chunk`, and the noted parts: sorted and joined. Costs a
    // bisection per table.
    TFileRanges ClaimedWithin(std::int64_t at, std::int64_t end, std::int32_t tableNo,
                              std::int64_t chunk) const;
    // Where every structure of the file begins and ends, with the file's size (structure_edges.h).
    // The held parts count as structures: some keep the edges of structures a rewrite took away
    // (EdgesToKeep), and the others begin and end where a structure of the file did.
    TStructureEdges Edges(std::int64_t fileSize) const;
    // The bytes to hold so that a rewrite of table tableNo, which replaces its old structures
    // (not its header) by `kept` (the extents of its records and blob areas that stay, [from, to)
    // each) and new chunks past the end, takes no edge that tells two claims apart: for each edge
    // of an old structure that another table's record or blob area meets, where that one shares
    // bytes with a record or blob area of a third table or its own (EdgeTells) and nothing else
    // will make the edge, the one byte of the old structure beside it. Held, those keep the edges
    // by which the file tells which claim a damaged offset moved (ToldMisplaced), so that the
    // rewrite changes neither claim's verdict. Sorted and joined. Costs a bisection per table and
    // old structure, and a sort of the file's structures where an edge is needed.
    TFileRanges EdgesToKeep(std::int32_t tableNo, const TFileRanges& kept,
                            std::int64_t fileSize) const;
    // Whether structure s (of any table; never a header or a noted part) shares bytes with a
    // structure of the file that meets more of its neighbours' edges than s does: a damaged link,
    // offset or size put s there (structure_edges.h). Costs a bisection per table; the edges are
    // found only where s shares bytes. Of structures that reach far back over s, only the nearest
    // before it is asked: what it misses leaves s standing.
    bool ToldMisplaced(const TStructure& s, std::int64_t fileSize) const;
    // Every overlap of the file, once per structure that lies on one before it, and for each
    // table the first of its contents that lies past fileSize or on a noted part
    // (LostContentOf); each with the numbers of the tables whose damage it is (both, but where
    // a record or blob area lies on a header or chunk, FixedExtents, or meets fewer edges than
    // the one it lies on, Edges).
    void ForEachOverlap(
        const std::function<void(const std::string&, const std::vector<std::int32_t>&)>& report,
        std::int64_t fileSize = std::numeric_limits<std::int64_t>::max()) const;
    // Whether [at, end) lies on a structure other than the blob area of that table, entry and
    // field itself (as it may be known from an earlier read); what it lies on, or empty.
    std::string BlobAreaLiesOn(std::int32_t tableNo, std::int32_t entryNo, std::int32_t fieldNo,
                               std::int64_t at, std::int64_t end) const;

  private:
    void Changed(std::int32_t tableNo) { changedAt_[tableNo] = ++generation_; }
    // ToldMisplaced with the edges found once for many questions.
    bool ToldMisplacedBy(const TStructure& s, const TLazyEdges& edges) const;
    // Adds to met every structure of the file that shares bytes with s (s aside), but those of
    // table exceptTable; of structures that reach far back over s, only the nearest before it.
    void SharersOf(const TStructure& s, std::int32_t exceptTable,
                   std::vector<const TStructure*>& met) const;
    // Whether s is a record or blob area whose bytes another one, not of table exceptTable,
    // shares: the edges s meets decide which of the two a damaged offset put there.
    bool EdgeTells(const TStructure& s, std::int32_t exceptTable) const;
    // Sets lainOn for each held part whose edge s meets, where that edge tells (EdgeTells).
    void MarkEdgeKept(const TStructure& s, std::int32_t exceptTable,
                      std::vector<bool>& lainOn) const;

    std::map<std::int32_t, TTableStructures> tables_;
    void LostChanged();

    TFileRanges lostOrHeld_;  // lostEnd_ and held_, joined
    TFileRanges lostEnd_;     // lost at an end
    TFileRanges held_;        // held for left-out rows
    std::uint64_t generation_ = 0;
    std::map<std::int32_t, std::uint64_t> changedAt_;  // the generation of each table's change
};

}  // namespace vesk
