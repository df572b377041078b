#pragma once
// Where the structures of a database file begin and end, to tell which of two records or blob
// areas that claim the same bytes was put there by a damaged offset or size.
//
// Every writer places a new structure at the end of the file, so that in a file as its writers
// left it each structure lies edge to edge with the others: one ends where it starts (or the
// file's fixed part does), and one starts where it ends (or the file does). A record or blob area
// that a damaged offset or size moved lies across the edges of what it landed on: it meets fewer
// of them than the structure whose bytes it claims, which still lies where it was written. Bytes
// that no structure declares any more (a rewrite's old chunks, a row it left out) take an edge
// from their neighbours, so that an edge missing tells little, and two claims that meet as many
// edges tell nothing. Never throws but std::bad_alloc.
#include <cstdint>
#include <utility>
#include <vector>

namespace vesk {

class TStructureEdges {
  public:
    TStructureEdges() = default;
    // extents: [at, end) of every structure of the file (a run of records as one); fileSize: the
    // file's size now (an edge too). lostParts: the parts the file is known to have lost (sorted,
    // apart): each starts where the file once ended (an edge), and a write places its first
    // structure past it, so a structure starting where one ends meets the lost part, not
    // whatever reached there, and is no edge.
    TStructureEdges(const std::vector<std::pair<std::int64_t, std::int64_t>>& extents,
                    std::int64_t fileSize,
                    const std::vector<std::pair<std::int64_t, std::int64_t>>& lostParts = {});
    // How many of the edges of [at, end) another structure, the fixed part or the file's end
    // meets: 0, 1 or 2.
    int Met(std::int64_t at, std::int64_t end) const;
    // Whether a structure (or the fixed part) ends at `point`; whether one (or a lost part, or
    // the file's end) starts there.
    bool EndsAt(std::int64_t point) const;
    bool StartsAt(std::int64_t point) const;

  private:
    std::vector<std::int64_t> starts_;  // sorted
    std::vector<std::int64_t> ends_;    // sorted
};

// The one rule: of two structures that share bytes, whether the first (meeting `met` edges, a
// table header when `header`) is told misplaced against the second (meeting `otherMet`): it
// meets fewer. Never a header, which the file's fixed part places.
inline bool ToldMisplaced(int met, bool header, int otherMet) {
    return !header && met < otherMet;
}

}  // namespace vesk
