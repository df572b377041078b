#pragma once
// What makes a row of a table whole: the one rule by which the loader refuses a table, the
// readable-rows read (table_salvage.h) leaves a row out, and the file checker names a row.
//
// A live row is whole when
// - its record-tab entry's deleted flag is 0 (1 is a deleted row; any other byte is damage of
//   the entry, which tells neither);
// - its entry, its record and the stored bytes of each of its blob values lie in the file past
//   its fixed part, on no part the file lost (a row with such a byte went with that part);
// - each blob descriptor keeps its rule: an offset past the fixed part, a stored size of 0 or
//   more and the allocated size the stored size gives (the next multiple of 64 above it), or
//   all zero (a value never written);
// - its entry, its record and the whole extent of each blob area (its allocated size, padding
//   included, also where that padding lies past the end of the file) share no byte with any
//   other structure of the file: another table's, its own table's header and chunks, another
//   record of its own table (deleted ones too) or another blob area, its own record included.
//   Of two structures that claim the same bytes, one that lies across its neighbours' edges
//   where the other meets more of them was put there by damage (structure_edges.h): it takes
//   no place, and the other's row is read as if it were not there;
// - its blob values that take part in the file's codecs decode.
// A row that fails is left out whole, never read in part.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vesk {

// What is wrong with a record-tab entry's deleted flag ("deleted flag 4 is not 0 or 1"), or an
// empty text.
std::string DeletedFlagProblem(std::uint8_t flag);

// The bytes of a record-tab chunk after the last entry the header counts, as far as the file
// holds them: zeros as every writer leaves them; the entry of an append cut short, which writes
// it marked deleted before the header counts it, then zeros; or written (a count lowered by
// damage hides entries there, or the chunk is not the tab's), which is damage of the tab.
enum class TPastCount : std::uint8_t { Zero, CutShortAppend, Written };
TPastCount EntriesPastCount(const std::uint8_t* rest, std::int64_t size);
constexpr const char* kEntriesPastCountWritten = "the entries after the last one are not zero";

// The link in the last chunk of a tab of count entries: none, as every writer leaves it; a
// whole chunk past the fixed part where the count fills its chunks, as an append that opens a
// chunk leaves it when cut short (it links the chunk before the header counts the entry); or
// any other, which runs the chain on past the entries the header counts (a count lowered by
// damage, a damaged link, a chunk that is not the tab's): damage of the tab.
// chunkInFile: whether the chunk the link names lies whole in the file.
enum class TLastLink : std::uint8_t { None, CutShortAppend, RunsOn };
TLastLink LastLink(std::int64_t count, std::int64_t link, bool chunkInFile);
// "the chunk chain runs on to offset 9000 after the 1 chunks that 14 entries take".
std::string ChainRunsOnText(std::int64_t link, std::int64_t chunks, std::int64_t count);

// A blob descriptor as stored.
struct TBlobExtent {
    std::int64_t offset = 0;
    std::int64_t stored = 0;
    std::int64_t allocated = 0;

    // A value never written: no area at all.
    bool Empty() const { return offset == 0 && stored == 0 && allocated == 0; }
    // The bytes a read takes.
    std::int64_t StoredEnd() const { return offset + stored; }
    // The whole area, padding included.
    std::int64_t End() const { return offset + allocated; }
};

// What is wrong with a blob descriptor by its own rule ("has the stored size 90 and the
// allocated size 64, which do not match", "has its area in the file's fixed part"), or an empty
// text. An empty descriptor keeps the rule.
std::string BlobDescriptorProblem(const TBlobExtent& blob);

// Whether chunk `chunk` of an index tab of count entries is one of that tab's, and not what a
// damaged link leads to: its first two used entries carry their own numbers (entry e the number
// e). own(e) gives the number entry e carries, or nothing where the file does not hold it
// (which tells nothing). Zero bytes carry the number of the first entry of a first chunk; a
// count raised by damage does not make a sound chunk foreign.
bool IndexChunkIsTheTabs(std::int64_t chunk, std::int64_t count,
                         const std::function<std::optional<std::int32_t>(std::int64_t)>& own);

// Whether the entries of a record-tab chunk that the file holds are the tab's, and not what a
// damaged link leads to: at least half of them are sane (a flag of 0 or 1, a record offset
// past the file's fixed part). flags and offsets are the entries' (the same length).
bool RecordChunkIsTheTabs(const std::vector<std::uint8_t>& flags,
                          const std::vector<std::int64_t>& offsets);

// [from, to) ranges, sorted and apart, asked by bisection: a table of many rows costs a lookup
// per range, not a pass over every structure.
class TByteRanges {
  public:
    TByteRanges() = default;
    explicit TByteRanges(std::vector<std::pair<std::int64_t, std::int64_t>> ranges);
    // Whether [at, end) shares a byte with a range.
    bool Meets(std::int64_t at, std::int64_t end) const;
    const std::vector<std::pair<std::int64_t, std::int64_t>>& Ranges() const { return ranges_; }

  private:
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges_;
};

// The bytes that two or more of the given extents share, found in one pass over them sorted:
// each extent that starts before the furthest reach of those before it shares that much.
TByteRanges SharedBytes(std::vector<std::pair<std::int64_t, std::int64_t>> extents);

}  // namespace vesk
