#include "engine/structure_map.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

#include "engine/file_format.h"
#include "engine/lost_end.h"
#include "engine/stored_text.h"
#include "engine/structure_edges.h"

namespace vesk {

// The edges of the file's structures, found the first time a pass asks: a sound file never does.
class TLazyEdges {
  public:
    TLazyEdges(const TStructureMap& map, std::int64_t fileSize) : map_(map), fileSize_(fileSize) {}
    const TStructureEdges& Get() const {
        if (!edges_)
            edges_ = map_.Edges(fileSize_);
        return *edges_;
    }

  private:
    const TStructureMap& map_;
    std::int64_t fileSize_;
    mutable std::optional<TStructureEdges> edges_;
};

namespace {

// The order of the lists: by offset, and at one offset by kind, so that every pass names an
// overlap alike whichever order the structures were added in.
inline bool Before(const TStructure& a, const TStructure& b) {
    if (a.at != b.at)
        return a.at < b.at;
    if (a.kind != b.kind)
        return a.kind < b.kind;
    if (a.part != b.part)
        return a.part < b.part;
    return a.number < b.number;
}

struct ByPlace {
    bool operator()(const TStructure& a, const TStructure& b) const { return Before(a, b); }
};

// Sorts structures that come as a few runs each in file order, the records of a table in one
// long run as a rule: the longest run stays as it is, the rest is sorted (it is small) and
// merged with it, which costs a few passes instead of a sort of the whole.
void SortRuns(std::vector<TStructure>& structures) {
    size_t bestBegin = 0, bestEnd = 0;
    for (size_t begin = 0; begin < structures.size();) {
        size_t end = begin + 1;
        while (end < structures.size() && !Before(structures[end], structures[end - 1]))
            ++end;
        if (end - begin > bestEnd - bestBegin) {
            bestBegin = begin;
            bestEnd = end;
        }
        begin = end;
    }
    if (bestBegin == 0 && bestEnd == structures.size())
        return;
    std::vector<TStructure> rest;
    rest.reserve(structures.size() - (bestEnd - bestBegin));
    rest.insert(rest.end(), structures.begin(),
                structures.begin() + static_cast<std::ptrdiff_t>(bestBegin));
    rest.insert(rest.end(), structures.begin() + static_cast<std::ptrdiff_t>(bestEnd),
                structures.end());
    std::sort(rest.begin(), rest.end(), ByPlace());
    std::vector<TStructure> merged;
    merged.reserve(structures.size());
    std::merge(structures.begin() + static_cast<std::ptrdiff_t>(bestBegin),
               structures.begin() + static_cast<std::ptrdiff_t>(bestEnd), rest.begin(), rest.end(),
               std::back_inserter(merged), ByPlace());
    structures.swap(merged);
}

std::string LostPartText(std::int64_t from, std::int64_t to, bool heldPart = false) {
    return (heldPart ? "the part held for a row a rewrite left out ("
                     : "the part the file lost at its end (") +
           std::to_string(from) + " to " + std::to_string(to) + ")";
}

// One structure of one table, for the passes over several tables.
struct Placed {
    const TTableStructures* table;
    const TStructure* structure;
};

// one starts within other's extent; both are named at one's first byte.
std::string LiesOn(const Placed& one, const Placed& other) {
    const std::int64_t point = one.structure->at;
    return one.table->Describe(*one.structure, point) + " lies on " +
           other.table->Describe(*other.structure, point);
}

// A header or a chunk: a structure the file's own links declare, which decides where a record
// or blob area that shares its bytes is the damaged one.
bool Fixed(const TStructure& s) {
    return s.kind == TStructureKind::Header || s.kind == TStructureKind::RecordChunk ||
           s.kind == TStructureKind::IndexChunk;
}

// Whether [at, end) shares a byte with one of ranges (sorted, apart).
bool MeetsAny(const std::vector<std::pair<std::int64_t, std::int64_t>>& ranges, std::int64_t at,
              std::int64_t end) {
    const auto after = std::upper_bound(
        ranges.begin(), ranges.end(), at,
        [](std::int64_t point, const std::pair<std::int64_t, std::int64_t>& range) {
            return point < range.second;
        });
    return end > at && after != ranges.end() && after->first < end;
}

// Whether the overlap of `own` with `other` (another table's) is damage of other's table alone.
// Of two structures that share bytes, the one that meets fewer of its neighbours' edges was put
// there by a damaged link, offset or size (structure_edges.h), but never a header, which the
// file's fixed part places. Where the edges do not tell, a record or blob area on a header or
// chunk (`fixed`: every header and chunk of the file, sorted and joined) was placed there by a
// damaged offset or size, and takes no other structure's place.
bool OthersDamage(const TStructure& own, const TStructure& other,
                  const std::vector<std::pair<std::int64_t, std::int64_t>>& fixed,
                  const TLazyEdges& edges) {
    const int ownEdges = edges.Get().Met(own.at, own.end);
    const int otherEdges = edges.Get().Met(other.at, other.end);
    if (ToldMisplaced(otherEdges, other.kind == TStructureKind::Header, ownEdges))
        return true;
    if (ToldMisplaced(ownEdges, own.kind == TStructureKind::Header, otherEdges))
        return false;
    return !Fixed(other) && (Fixed(own) || MeetsAny(fixed, other.at, other.end));
}

// The first structure of a (table) that lies on one of b, or of b on one of a, where that is
// damage of a (OthersDamage): both lists are sorted by offset, so one merging pass with the
// furthest reach of each side finds it.
std::string FirstOverlap(const TTableStructures& a, const TTableStructures& b,
                         const std::vector<std::pair<std::int64_t, std::int64_t>>& fixed,
                         const TLazyEdges& edges) {
    const std::vector<TStructure>& left = a.Structures();
    const std::vector<TStructure>& right = b.Structures();
    const TStructure* reachLeft = nullptr;
    const TStructure* reachRight = nullptr;
    size_t l = 0, r = 0;
    while (l < left.size() || r < right.size()) {
        if (r == right.size() || (l < left.size() && !Before(right[r], left[l]))) {
            const TStructure& x = left[l++];
            if (reachRight && reachRight->end > x.at && !OthersDamage(x, *reachRight, fixed, edges))
                return LiesOn({&a, &x}, {&b, reachRight});
            if (!reachLeft || x.end > reachLeft->end)
                reachLeft = &x;
        } else {
            const TStructure& y = right[r++];
            if (reachLeft && reachLeft->end > y.at && !OthersDamage(*reachLeft, y, fixed, edges))
                return LiesOn({&b, &y}, {&a, reachLeft});
            if (!reachRight || y.end > reachRight->end)
                reachRight = &y;
        }
    }
    return {};
}

// The same within one table's list.
std::string FirstOverlapWithin(const TTableStructures& table) {
    const TStructure* reach = nullptr;
    for (const TStructure& x : table.Structures()) {
        if (reach && reach->end > x.at)
            return LiesOn({&table, &x}, {&table, reach});
        if (!reach || x.end > reach->end)
            reach = &x;
    }
    return {};
}

}  // namespace

void TTableStructures::SetPartNames(std::vector<std::string> indexNames,
                                    std::vector<std::string> fieldNames) {
    indexNames_ = std::move(indexNames);
    fieldNames_ = std::move(fieldNames);
}

void TTableStructures::Add(const TStructure& structure) {
    if (!structures_.empty() && Before(structure, structures_.back()))
        sorted_ = false;
    structures_.push_back(structure);
    maxEnd_ = std::max({maxEnd_, structure.end, DataEnd(structure)});
}

void TTableStructures::Reserve(size_t more) {
    structures_.reserve(structures_.size() + more);
}

void TTableStructures::AddHeader(std::int64_t at) {
    Add({at, at + format::kTableHeaderSize, 0, 1, 0, TStructureKind::Header});
}

namespace {

// The bytes chunk c of a chain of entryCount entries holds: its link and its share of them
// (-1 when that is the whole chunk).
std::int32_t HeldOfChunk(size_t c, std::int32_t entryCount, std::int32_t entrySize) {
    const std::int64_t left =
        std::int64_t{entryCount} - static_cast<std::int64_t>(c) * format::kEntriesPerChunk;
    if (left >= format::kEntriesPerChunk)
        return -1;
    return static_cast<std::int32_t>(4 + std::max<std::int64_t>(left, 0) * entrySize);
}

}  // namespace

void TTableStructures::AddRecordChunks(const std::vector<std::int32_t>& chunks,
                                       std::int32_t entryCount) {
    for (size_t c = 0; c < chunks.size(); ++c)
        Add({chunks[c], std::int64_t{chunks[c]} + format::kRecordTabChunkSize,
             static_cast<std::int32_t>(c), 1, 0, TStructureKind::RecordChunk,
             HeldOfChunk(c, entryCount, format::kRecordTabEntrySize)});
}

void TTableStructures::AddIndexChunks(std::int32_t indexNo, const std::vector<std::int32_t>& chunks,
                                      std::int32_t entryCount) {
    for (size_t c = 0; c < chunks.size(); ++c)
        Add({chunks[c], std::int64_t{chunks[c]} + format::kIndexTabChunkSize,
             static_cast<std::int32_t>(c), 1, static_cast<std::int16_t>(indexNo),
             TStructureKind::IndexChunk, HeldOfChunk(c, entryCount, format::kIndexTabEntrySize)});
}

void TTableStructures::AddLostEnd(std::int64_t from, std::int64_t to, bool heldPart) {
    if (to > from)
        Add({from, to, 0, 1, static_cast<std::int16_t>(heldPart ? 1 : 0), TStructureKind::LostEnd});
}

void TTableStructures::AddRecord(std::int32_t entryNo, std::int64_t offset, std::int64_t size,
                                 bool live) {
    if (size <= 0 || offset < format::kFirstFreeAt)
        return;
    recordSize_ = size;
    const std::int32_t contentBytes = live ? -1 : 0;
    if (!structures_.empty()) {
        TStructure& last = structures_.back();
        if (last.kind == TStructureKind::Record && last.end == offset &&
            last.number + last.count == entryNo && last.contentBytes == contentBytes) {
            ++last.count;
            last.end += size;
            maxEnd_ = std::max(maxEnd_, last.end);
            return;
        }
    }
    Add({offset, offset + size, entryNo, 1, 0, TStructureKind::Record, contentBytes});
}

bool TTableStructures::BlobAreaExtent(std::int64_t offset, std::int64_t stored,
                                      std::int64_t allocated, std::int64_t& end) {
    if (offset < format::kFirstFreeAt || stored < 0 || allocated < 0 ||
        (stored == 0 && allocated == 0))
        return false;
    // Wide: a damaged stored size may be near the 32-bit limit.
    const std::int64_t ruled = stored + 64 - stored % 64;
    const std::int64_t bytes =
        allocated == ruled ? allocated : (allocated == 0 ? ruled : std::min(allocated, ruled));
    end = offset + bytes;
    return true;
}

void TTableStructures::AddBlobArea(std::int32_t entryNo, std::int32_t fieldNo, std::int64_t offset,
                                   std::int64_t stored, std::int64_t allocated, bool live) {
    std::int64_t end = 0;
    if (!BlobAreaExtent(offset, stored, allocated, end))
        return;
    const std::int32_t contentBytes =
        !live ? 0 : (offset + stored != end ? static_cast<std::int32_t>(stored) : -1);
    Add({offset, end, entryNo, 1, static_cast<std::int16_t>(fieldNo), TStructureKind::BlobArea,
         contentBytes, live && stored == 0});
}

const std::vector<TStructure>& TTableStructures::Structures() const {
    if (!sorted_) {
        SortRuns(structures_);
        sorted_ = true;
    }
    return structures_;
}

namespace {

std::string Named(const std::vector<std::string>& names, std::int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < names.size()
               ? QuotedStoredText(names[static_cast<size_t>(i)])
               : std::to_string(i);
}

}  // namespace

std::string TTableStructures::TableText() const {
    // A table whose header went with its name is known by its number alone.
    return "table " + (name_.empty() ? std::to_string(tableNo_) : QuotedStoredText(name_));
}

std::string TTableStructures::FieldName(std::int32_t fieldNo) const {
    return Named(fieldNames_, fieldNo);
}

std::string TTableStructures::Describe(const TStructure& s, std::int64_t point) const {
    const std::string table = TableText();
    const auto named = [](const std::vector<std::string>& names, std::int32_t i) {
        return Named(names, i);
    };
    std::string what;
    switch (s.kind) {
        case TStructureKind::LostEnd:
            return LostPartText(s.at, s.end, s.part != 0);
        case TStructureKind::Header:
            what = "the header of " + table;
            break;
        case TStructureKind::RecordChunk:
            what = "chunk " + std::to_string(s.number) + " of the record tab of " + table;
            break;
        case TStructureKind::IndexChunk:
            what = "chunk " + std::to_string(s.number) + " of the index tab of index " +
                   named(indexNames_, s.part) + " of " + table;
            break;
        case TStructureKind::Record: {
            std::int64_t k = 0;
            if (s.count > 1 && recordSize_ > 0 && point > s.at)
                k = std::min<std::int64_t>((point - s.at) / recordSize_, s.count - 1);
            return "the record of entry " + std::to_string(s.number + k) + " of " + table + " at " +
                   std::to_string(s.at + k * recordSize_);
        }
        case TStructureKind::BlobArea:
            what = "the blob area of field " + named(fieldNames_, s.part) + " of entry " +
                   std::to_string(s.number) + " of " + table;
            break;
    }
    return what + " at " + std::to_string(s.at);
}

const TTableStructures* TStructureMap::Find(std::int32_t tableNo) const {
    const auto at = tables_.find(tableNo);
    return at == tables_.end() ? nullptr : &at->second;
}

void TStructureMap::Set(TTableStructures structures) {
    const std::int32_t tableNo = structures.TableNo();
    tables_.insert_or_assign(tableNo, std::move(structures));
    Changed(tableNo);
}

bool TStructureMap::OthersChangedSince(std::uint64_t generation, std::int32_t except) const {
    for (const auto& [tableNo, at] : changedAt_)
        if (tableNo != except && at > generation)
            return true;
    return false;
}

void TStructureMap::SetLostEndParts(const TFileRanges& parts) {
    if (parts == lostEnd_)
        return;  // read anew at every load: the same note changes nothing
    lostEnd_ = parts;
    LostChanged();
}

void TStructureMap::SetHeldParts(const TFileRanges& parts) {
    if (parts == held_)
        return;
    held_ = parts;
    LostChanged();
}

void TStructureMap::LostChanged() {
    TFileRanges all = lostEnd_;
    all.insert(all.end(), held_.begin(), held_.end());
    tables_.erase(kLostEndTable);
    Changed(kLostEndTable);
    lostOrHeld_ = Joined(std::move(all));
    if (lostOrHeld_.empty())
        return;
    TTableStructures lost(kLostEndTable, {});
    for (const auto& [from, to] : lostOrHeld_)
        lost.AddLostEnd(from, to, Within(held_, from, to));
    Set(std::move(lost));
}

namespace {

// Marks in lainOn (one flag per range) every one of ranges (sorted, apart) that [at, end)
// shares a byte with.
void MarkMet(const TFileRanges& ranges, std::int64_t at, std::int64_t end,
             std::vector<bool>& lainOn) {
    for (const auto* met = FirstMet(ranges, at, end);
         met != nullptr && met != ranges.data() + ranges.size() && met->first < end; ++met)
        lainOn[static_cast<size_t>(met - ranges.data())] = true;
}

// For each of ranges (sorted, apart) that [at, end) meets, raises reach to as far into it as
// [at, end) goes.
void MarkReach(const TFileRanges& ranges, std::int64_t at, std::int64_t end,
               std::vector<std::int64_t>& reach) {
    for (const auto* met = FirstMet(ranges, at, end);
         met != nullptr && met != ranges.data() + ranges.size() && met->first < end; ++met) {
        std::int64_t& far = reach[static_cast<size_t>(met - ranges.data())];
        far = std::max(far, std::min(end, met->second));
    }
}

}  // namespace

void TStructureMap::MarkEdgeKept(const TStructure& s, std::int32_t exceptTable,
                                 std::vector<bool>& lainOn) const {
    // The held parts are apart: their ends are sorted as their starts are.
    const auto endsAt = std::lower_bound(held_.begin(), held_.end(), s.at,
                                         [](const std::pair<std::int64_t, std::int64_t>& p,
                                            std::int64_t x) { return p.second < x; });
    const auto startsAt = std::lower_bound(
        held_.begin(), held_.end(), s.end,
        [](const std::pair<std::int64_t, std::int64_t>& p, std::int64_t x) { return p.first < x; });
    const bool meetsEnd = endsAt != held_.end() && endsAt->second == s.at;
    const bool meetsStart = startsAt != held_.end() && startsAt->first == s.end;
    if ((!meetsEnd && !meetsStart) || !EdgeTells(s, exceptTable))
        return;
    if (meetsEnd)
        lainOn[static_cast<size_t>(endsAt - held_.begin())] = true;
    if (meetsStart)
        lainOn[static_cast<size_t>(startsAt - held_.begin())] = true;
}

TFileRanges TStructureMap::PartsToHold(std::int32_t tableNo, const TFileRanges& leftOutDeclared,
                                       std::int64_t fileSize) const {
    // What lies on a header or chunk of any table was put there by a damaged offset or size:
    // the file's own links say whose those bytes are, and nothing of it need be held; nor for
    // what lies across its neighbours' edges on a structure that meets more of them.
    const TFileRanges fixed = FixedExtents();
    const TLazyEdges edges(*this, fileSize);
    TFileRanges leftOut;
    for (const auto& [from, to] : leftOutDeclared) {
        TStructure claim;
        claim.at = from;
        claim.end = to;
        claim.kind = TStructureKind::Record;
        if (FirstMet(fixed, from, to) == nullptr && !ToldMisplacedBy(claim, edges))
            leftOut.emplace_back(from, to);
    }
    // Each other structure is looked up among the left-out ranges, not compared with each.
    const TFileRanges out = Joined(std::move(leftOut));
    // The table's old chunks, which the rewrite drops, and the headers and chunks that stay.
    TFileRanges ownChunks;
    if (const TTableStructures* own = Find(tableNo))
        for (const TStructure& s : own->Structures())
            if (s.kind == TStructureKind::RecordChunk || s.kind == TStructureKind::IndexChunk)
                ownChunks.emplace_back(s.at, s.end);
    ownChunks = Joined(std::move(ownChunks));
    const TFileRanges lasting = ownChunks.empty() ? fixed : Without(fixed, ownChunks);
    TFileRanges parts;
    std::vector<bool> lainOn(held_.size(), false);
    for (const auto& [otherNo, table] : tables_) {
        if (otherNo == tableNo || otherNo == kLostEndTable)
            continue;
        for (const TStructure& s : table.Structures()) {
            // A left-out row on another table's header or chunk was the damaged one: that
            // structure is the other table's, and nothing of it need be held; nor is anything
            // held for another table's record or blob area that lies on one that stays.
            if (Fixed(s) || FirstMet(lasting, s.at, s.end) != nullptr)
                continue;
            // One that lies on an old chunk of this table alone was put there by a damaged
            // offset: once the chunk is gone nothing would tell, and its table would read the
            // dead bytes as a row. The bytes it shares with the chunk stay held.
            AddSharedBytes(ownChunks, s.at, s.end, parts);
            AddSharedBytes(out, s.at, s.end, parts);
            MarkMet(held_, s.at, s.end, lainOn);
            MarkEdgeKept(s, tableNo, lainOn);
        }
    }
    // A held part stays while another table's structure lies on it, or meets its edge where
    // that edge tells it from another claim (EdgesToKeep); once that table was written again
    // without it, its bytes are dead space like any other.
    for (size_t p = 0; p < held_.size(); ++p)
        if (lainOn[p])
            parts.push_back(held_[p]);
    return Joined(std::move(parts));
}

std::int64_t TStructureMap::MaxEnd() const {
    std::int64_t end = 0;
    for (const auto& [tableNo, table] : tables_)
        end = std::max(end, table.MaxEnd());
    return end;
}

std::int64_t TStructureMap::TailEnd(std::int64_t fileSize) const {
    TFileRanges pastEnd;
    for (const auto& [tableNo, table] : tables_)
        if (tableNo != kLostEndTable && table.MaxEnd() > fileSize)
            for (const TStructure& s : table.Structures())
                if (s.end > fileSize)
                    pastEnd.emplace_back(s.at, s.end);
    return LostTailEnd(std::move(pastEnd), fileSize);
}

TFileRanges TStructureMap::ReservedPast(std::int64_t fileSize, std::int32_t replacedTable) const {
    TFileRanges reserved;
    const TLazyEdges edges(*this, fileSize);
    const std::int64_t tailEnd = MaxEnd() > fileSize ? TailEnd(fileSize) : fileSize;
    std::int64_t reach = fileSize;  // of the structures that are reserved
    for (const auto& [tableNo, table] : tables_) {
        if (tableNo == kLostEndTable || table.MaxEnd() <= fileSize)
            continue;
        // One that a damaged link, offset or size put across the edges of what it lies on
        // declares nothing past the end: reserving it would only grow the file, and give the
        // next structure an edge where it ends. The replaced table's, and those, count for the
        // noted parts alone (the note keeps what its writer noted of them).
        for (const TStructure& s : table.Structures()) {
            if (s.end <= fileSize)
                continue;
            reach = std::max(reach, s.end);
            // A blob area of the replaced table whose stored bytes are all in the file may be
            // a kept row's, which stays where it is with its padding past the end (at most 64
            // bytes): no new chunk of that table may take those bytes.
            const bool stays = tableNo == replacedTable && s.kind == TStructureKind::BlobArea &&
                               s.at < fileSize && DataEnd(s) <= fileSize;
            if ((tableNo != replacedTable || stays) && !EmptyValueApart(s, fileSize, tailEnd) &&
                !ToldMisplacedBy(s, edges))
                reserved.emplace_back(s.at, s.end);
        }
    }
    // A noted part as far as those reach: past every structure it holds nothing of any table,
    // and a damaged note must not make the file grow.
    if (const TTableStructures* lost = Find(kLostEndTable))
        for (const TStructure& s : lost->Structures())
            if (std::min(s.end, reach) > std::max(s.at, fileSize))
                reserved.emplace_back(s.at, std::min(s.end, reach));
    return Joined(std::move(reserved));
}

std::string TStructureMap::StructureAt(std::int64_t at) const {
    for (const auto& [tableNo, table] : tables_)
        for (const TStructure& s : table.Structures())
            if (s.at <= at && at < s.end)
                return table.Describe(s, at);
    return {};
}

namespace {

// The offsets the note holds are 32-bit; the file is never grown past them.
constexpr std::int64_t kNoteReach = std::numeric_limits<std::int32_t>::max();

}  // namespace

std::string TStructureMap::LostPartOn(std::int64_t at, std::int64_t end) const {
    if (lostOrHeld_.empty())
        return {};
    const auto* part = FirstMet(lostOrHeld_, at, end);
    return part == nullptr
               ? std::string()
               : LostPartText(part->first, part->second, Within(held_, part->first, part->second));
}

namespace {

// Joins neighbouring parts across the smallest gaps that hold no byte of `blockers` (sorted,
// joined) until at most `most` parts are left, or no gap can be joined.
TFileRanges JoinedDownTo(TFileRanges parts, const TFileRanges& blockers, size_t most) {
    if (parts.size() <= most)
        return parts;
    std::vector<std::pair<std::int64_t, size_t>> gaps;  // size, index of the part before
    for (size_t p = 0; p + 1 < parts.size(); ++p)
        if (FirstMet(blockers, parts[p].second, parts[p + 1].first) == nullptr)
            gaps.emplace_back(parts[p + 1].first - parts[p].second, p);
    std::sort(gaps.begin(), gaps.end());
    std::vector<bool> join(parts.size(), false);
    for (size_t g = 0; g < gaps.size() && g < parts.size() - most; ++g)
        join[gaps[g].second] = true;
    TFileRanges joined;
    for (size_t p = 0; p < parts.size(); ++p) {
        if (p > 0 && join[p - 1])
            joined.back().second = parts[p].second;
        else
            joined.push_back(parts[p]);
    }
    return joined;
}

}  // namespace

std::int64_t TStructureMap::FirstLostContent(std::int32_t tableNo, std::int64_t fileSize) const {
    const TTableStructures* table = Find(tableNo);
    if (table == nullptr)
        return -1;
    std::int64_t first = -1;
    const auto take = [&](std::int64_t at) { first = first < 0 ? at : std::min(first, at); };
    for (const TStructure& s : table->Structures()) {
        if (!HoldsContents(s))
            continue;
        if (DataEnd(s) > fileSize)
            take(std::max(s.at, fileSize));
        if (const auto* part = FirstMet(lostEnd_, s.at, DataEnd(s)); part != nullptr)
            take(std::max(s.at, part->first));
    }
    return first;
}

TFileRanges TStructureMap::PartsToNote(std::int64_t fileSize, std::int32_t replacedTable,
                                       bool replacedMarked) const {
    // Noted parts some structure lies on; the held parts are no part of this note (lost_end.h).
    std::vector<std::int64_t> lainOn(lostEnd_.size(), 0);  // how far structures lie on each
    TFileRanges parts;     // every structure of a damaged table past fileSize, and what is kept
    TFileRanges blockers;  // every other byte a structure declares
    // Of those, what a table still reads or writes: its contents, the file's part of a damaged
    // table's structures, and every chunk (an append writes its next entry there). A sound
    // table's deleted record, a deleted row's area, padding and the area of an empty value are
    // never read nor written again, so a part may take them where the note would not do else.
    TFileRanges needed;
    // One byte that keeps what lies from there on no row of its table (see the header).
    const auto noteOneByte = [&](std::int64_t at) {
        if (at < kNoteReach)
            parts.emplace_back(at, at + 1);
    };
    for (const auto& [tableNo, table] : tables_) {
        if (tableNo == kLostEndTable)
            continue;
        if (tableNo == replacedTable) {
            if (!replacedMarked)
                if (const std::int64_t first = FirstLostContent(tableNo, fileSize); first >= 0)
                    noteOneByte(first);
            continue;
        }
        bool damaged = false;
        for (const TStructure& s : table.Structures()) {
            if (HoldsContents(s) &&
                (DataEnd(s) > fileSize || FirstMet(lostOrHeld_, s.at, DataEnd(s)) != nullptr))
                damaged = true;
            MarkReach(lostEnd_, s.at, s.end, lainOn);
        }
        for (const TStructure& s : table.Structures()) {
            const bool past = damaged && s.end > fileSize && std::max(s.at, fileSize) < kNoteReach;
            if (past)
                parts.emplace_back(std::max(s.at, fileSize), std::min(s.end, kNoteReach));
            // Stored bytes that a damaged size gives past the area's own extent and the end of
            // the file: one byte past both, so that no size makes the file grow.
            if (damaged && DataEnd(s) > std::max(s.end, fileSize))
                noteOneByte(std::max(s.end, fileSize));
            // What the file still holds of a damaged table is kept apart as well: a reader of
            // the rows that survive reads there.
            if (!past || s.at < fileSize)
                blockers.emplace_back(s.at, past ? fileSize : s.end);
            const bool chunk =
                s.kind == TStructureKind::RecordChunk || s.kind == TStructureKind::IndexChunk;
            if (damaged && (!past || s.at < fileSize))
                needed.emplace_back(s.at, past ? fileSize : s.end);
            else if (!damaged && (chunk || HoldsContents(s)))
                needed.emplace_back(s.at, chunk ? s.end : std::min(s.end, DataEnd(s)));
        }
    }
    // A noted part stays while a structure lies on it: its bytes are not what the file held
    // there. One no structure lies on any more (that of a table emptied since, or written
    // again) is left out, and what lies past the structures on one (a damaged note) too.
    for (size_t p = 0; p < lostEnd_.size(); ++p)
        if (lainOn[p] > lostEnd_[p].first)
            parts.emplace_back(lostEnd_[p].first, lainOn[p]);
    const auto most = static_cast<size_t>(kMaxLostParts);
    return JoinedDownTo(JoinedDownTo(Joined(std::move(parts)), Joined(std::move(blockers)), most),
                        Joined(std::move(needed)), most);
}

std::string TStructureMap::LostContentOf(std::int32_t tableNo, std::int64_t fileSize) const {
    const TTableStructures* table = Find(tableNo);
    if (table == nullptr || tableNo == kLostEndTable)
        return {};
    const bool nothingLost = table->MaxEnd() <= fileSize && lostOrHeld_.empty();
    std::optional<std::int64_t> tailEnd;  // found once, where an empty value's area asks
    for (const TStructure& s : table->Structures()) {
        if (s.emptyValue && s.at > fileSize) {
            if (!tailEnd)
                tailEnd = TailEnd(fileSize);
            if (EmptyValueApart(s, fileSize, *tailEnd))
                return table->Describe(s, s.at) + " lies beyond the end of the file";
        }
        if (!HoldsContents(s))
            continue;
        // The first byte past the end, or on the part, is the one named.
        if (!nothingLost)
            if (const auto* part = FirstMet(lostOrHeld_, s.at, DataEnd(s)); part != nullptr)
                return table->Describe(s, std::max(s.at, part->first)) + " lies on " +
                       LostPartText(part->first, part->second,
                                    Within(held_, part->first, part->second));
        if (DataEnd(s) > s.end)
            return table->Describe(s, s.at) + " gives " + std::to_string(s.contentBytes) +
                   " stored bytes, more than its area of " + std::to_string(s.end - s.at) +
                   " holds";
        if (DataEnd(s) > fileSize)
            return table->Describe(s, std::max(s.at, fileSize)) +
                   " lies beyond the end of the file";
    }
    return {};
}

TFileRanges TStructureMap::FixedExtents() const {
    TFileRanges fixed;
    for (const auto& [tableNo, table] : tables_)
        if (tableNo != kLostEndTable)
            for (const TStructure& s : table.Structures())
                if (Fixed(s))
                    fixed.emplace_back(s.at, s.end);
    return Joined(std::move(fixed));
}

TStructureEdges TStructureMap::Edges(std::int64_t fileSize) const {
    std::vector<std::pair<std::int64_t, std::int64_t>> extents;
    for (const auto& [tableNo, table] : tables_)
        if (tableNo != kLostEndTable)
            for (const TStructure& s : table.Structures())
                extents.emplace_back(s.at, s.end);
    extents.insert(extents.end(), held_.begin(), held_.end());
    return TStructureEdges(extents, fileSize, lostEnd_);
}

void TStructureMap::SharersOf(const TStructure& s, std::int32_t exceptTable,
                              std::vector<const TStructure*>& met) const {
    for (const auto& [tableNo, table] : tables_) {
        if (tableNo == kLostEndTable || tableNo == exceptTable)
            continue;
        const std::vector<TStructure>& list = table.Structures();
        auto from =
            std::lower_bound(list.begin(), list.end(), s.end,
                             [](const TStructure& x, std::int64_t point) { return x.at < point; });
        // Those that start within s, and the nearest that starts before it.
        for (auto x = from; x != list.begin();) {
            --x;
            if (&*x != &s && x->end > s.at)
                met.push_back(&*x);
            if (x->at < s.at)
                break;
        }
    }
}

bool TStructureMap::EdgeTells(const TStructure& s, std::int32_t exceptTable) const {
    if (Fixed(s) || s.end <= s.at)
        return false;
    std::vector<const TStructure*> met;
    SharersOf(s, exceptTable, met);
    return std::any_of(met.begin(), met.end(), [](const TStructure* x) { return !Fixed(*x); });
}

TFileRanges TStructureMap::EdgesToKeep(std::int32_t tableNo, const TFileRanges& kept,
                                       std::int64_t fileSize) const {
    const TTableStructures* own = Find(tableNo);
    if (own == nullptr)
        return {};
    // Each edge of the table's old structures that another table's structure meets where an
    // edge tells its claim from another: true for an end at the point (the other structure
    // starts there), false for a start.
    std::vector<std::pair<std::int64_t, bool>> needed;
    for (const TStructure& d : own->Structures()) {
        if (d.kind == TStructureKind::Header)
            continue;  // a rewrite writes its header where it was
        for (const auto& [no, table] : tables_) {
            if (no == tableNo || no == kLostEndTable)
                continue;
            const std::vector<TStructure>& list = table.Structures();
            const auto byAt = [](const TStructure& x, std::int64_t point) { return x.at < point; };
            for (auto x = std::lower_bound(list.begin(), list.end(), d.end, byAt);
                 x != list.end() && x->at == d.end; ++x)
                if (EdgeTells(*x, tableNo))
                    needed.emplace_back(d.end, true);
            if (auto x = std::lower_bound(list.begin(), list.end(), d.at, byAt);
                x != list.begin() && (--x)->end == d.at && EdgeTells(*x, tableNo))
                needed.emplace_back(d.at, false);
        }
    }
    if (needed.empty())
        return {};
    // The edges as they will be: the other tables' structures, the kept ones and the held parts.
    std::vector<std::pair<std::int64_t, std::int64_t>> extents(kept.begin(), kept.end());
    for (const auto& [no, table] : tables_)
        if (no != tableNo && no != kLostEndTable)
            for (const TStructure& s : table.Structures())
                extents.emplace_back(s.at, s.end);
    extents.insert(extents.end(), held_.begin(), held_.end());
    const TStructureEdges after(extents, fileSize, lostEnd_);
    TFileRanges keep;
    for (const auto& [point, end] : needed) {
        if (end && !after.EndsAt(point))
            keep.emplace_back(point - 1, point);
        else if (!end && !after.StartsAt(point))
            keep.emplace_back(point, point + 1);
    }
    return Joined(std::move(keep));
}

bool TStructureMap::ToldMisplaced(const TStructure& s, std::int64_t fileSize) const {
    return ToldMisplacedBy(s, TLazyEdges(*this, fileSize));
}

TFileRanges TStructureMap::ClaimedWithin(std::int64_t at, std::int64_t end, std::int32_t tableNo,
                                         std::int64_t chunk) const {
    TFileRanges claimed = lostOrHeld_;
    for (const auto& [no, table] : tables_) {
        if (no == kLostEndTable)
            continue;
        const std::vector<TStructure>& list = table.Structures();
        const auto from =
            std::lower_bound(list.begin(), list.end(), end,
                             [](const TStructure& x, std::int64_t point) { return x.at < point; });
        // Those that start within the span, and the nearest that starts before it.
        for (auto x = from; x != list.begin();) {
            --x;
            const bool theChunk =
                no == tableNo && x->kind == TStructureKind::RecordChunk && x->at == chunk;
            if (!theChunk && x->end > at)
                claimed.emplace_back(std::max(x->at, at), std::min(x->end, end));
            if (x->at < at)
                break;
        }
    }
    return Joined(std::move(claimed));
}

bool TStructureMap::ToldMisplacedBy(const TStructure& s, const TLazyEdges& edges) const {
    if (s.kind == TStructureKind::Header || s.kind == TStructureKind::LostEnd || s.end <= s.at)
        return false;
    std::vector<const TStructure*> met;
    SharersOf(s, kNoTable, met);
    if (met.empty())
        return false;
    const int own = edges.Get().Met(s.at, s.end);
    for (const TStructure* x : met)
        if (vesk::ToldMisplaced(own, false, edges.Get().Met(x->at, x->end)))
            return true;
    return false;
}

std::string TStructureMap::OverlapOf(std::int32_t tableNo, std::int64_t fileSize) const {
    const TTableStructures* own = Find(tableNo);
    if (own == nullptr)
        return {};
    if (std::string found = FirstOverlapWithin(*own); !found.empty())
        return found;
    const TFileRanges fixed = FixedExtents();
    const TLazyEdges edges(*this, fileSize);
    for (const auto& [otherNo, other] : tables_)
        if (otherNo != tableNo && otherNo != kLostEndTable)
            if (std::string found = FirstOverlap(*own, other, fixed, edges); !found.empty())
                return found;
    return {};
}

void TStructureMap::ForEachOverlap(
    const std::function<void(const std::string&, const std::vector<std::int32_t>&)>& report,
    std::int64_t fileSize) const {
    std::vector<Placed> all;
    for (const auto& [tableNo, table] : tables_)
        if (tableNo != kLostEndTable)
            for (const TStructure& s : table.Structures())
                all.push_back({&table, &s});
    std::sort(all.begin(), all.end(), [](const Placed& a, const Placed& b) {
        if (Before(*a.structure, *b.structure))
            return true;
        return !Before(*b.structure, *a.structure) && a.table->TableNo() < b.table->TableNo();
    });
    const TFileRanges fixed = FixedExtents();
    const TLazyEdges edges(*this, fileSize);
    const Placed* reach = nullptr;
    for (const Placed& x : all) {
        if (reach && reach->structure->end > x.structure->at) {
            // A record or blob area on another table's header or chunk is its own table's
            // damage alone (OthersDamage).
            if (x.table != reach->table &&
                OthersDamage(*x.structure, *reach->structure, fixed, edges))
                // Named from the damaged one, at the first byte they share.
                report(reach->table->Describe(*reach->structure, x.structure->at) + " lies on " +
                           x.table->Describe(*x.structure, x.structure->at),
                       {reach->table->TableNo()});
            else if (x.table != reach->table &&
                     OthersDamage(*reach->structure, *x.structure, fixed, edges))
                report(LiesOn(x, *reach), {x.table->TableNo()});
            else
                report(LiesOn(x, *reach), {x.table->TableNo(), reach->table->TableNo()});
        }
        if (!reach || x.structure->end > reach->structure->end)
            reach = &x;
    }
    for (const auto& [tableNo, table] : tables_)
        if (tableNo != kLostEndTable)
            if (std::string lost = LostContentOf(tableNo, fileSize); !lost.empty())
                report(lost, {tableNo});
}

std::string TStructureMap::BlobAreaLiesOn(std::int32_t tableNo, std::int32_t entryNo,
                                          std::int32_t fieldNo, std::int64_t at,
                                          std::int64_t end) const {
    for (const auto& [otherNo, table] : tables_)
        for (const TStructure& s : table.Structures()) {
            if (s.at >= end)
                break;
            if (s.end <= at)
                continue;
            const bool itself = otherNo == tableNo && s.kind == TStructureKind::BlobArea &&
                                s.number == entryNo && s.part == fieldNo;
            if (!itself)
                return table.Describe(s, std::max(at, s.at));
        }
    return {};
}

}  // namespace vesk
