/*
 * Collects, in two sorted lists, the points where structures of the file start and end, and
 * answers by binary search whether a point is one of them. The constructor must finish sorting
 * before any query runs.
 */
#include "engine/structure_edges.h"

#include <algorithm>

#include "engine/file_format.h"

namespace vesk {

TStructureEdges::TStructureEdges(
    const std::vector<std::pair<std::int64_t, std::int64_t>>& extents, std::int64_t fileSize,
    const std::vector<std::pair<std::int64_t, std::int64_t>>& lostParts) {
    starts_.reserve(extents.size() + 1);
    ends_.reserve(extents.size() + 1);
    // With lostParts sorted and apart, lower_bound finds the first part ending at or past `at`;
    // only an exact end counts. Example: parts {(100,200)}, at 200 gives true, so that start is
    // dropped.
    const auto afterLostPart = [&](std::int64_t at) {
        const auto part = std::lower_bound(lostParts.begin(), lostParts.end(), at,
                                           [](const std::pair<std::int64_t, std::int64_t>& p,
                                              std::int64_t x) { return p.second < x; });
        return part != lostParts.end() && part->second == at;
    };
    for (const auto& [at, end] : extents) {
        if (!afterLostPart(at))
            starts_.push_back(at);
        ends_.push_back(end);
    }
    // The first structure follows the fixed part; the last one ends the file, or ended it where
    // the file lost its end.
    ends_.push_back(format::kFirstFreeAt);
    starts_.push_back(fileSize);
    for (const auto& [from, to] : lostParts)
        starts_.push_back(from);
    // Both sorts are required by the binary searches in EndsAt and StartsAt; duplicate points do
    // no harm.
    std::sort(starts_.begin(), starts_.end());
    std::sort(ends_.begin(), ends_.end());
}

int TStructureEdges::Met(std::int64_t at, std::int64_t end) const {
    // Our start meeting someone's end, and our end meeting someone's start, each count once.
    return (EndsAt(at) ? 1 : 0) + (StartsAt(end) ? 1 : 0);
}

bool TStructureEdges::EndsAt(std::int64_t point) const {
    return std::binary_search(ends_.begin(), ends_.end(), point);
}

bool TStructureEdges::StartsAt(std::int64_t point) const {
    return std::binary_search(starts_.begin(), starts_.end(), point);
}

}  // namespace vesk
