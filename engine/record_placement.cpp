/*
 * Judges where a record may lie by keeping the file's own structures as named [at, end) spans.
 * Structures may be added in any order. The first query after an addition sorts them by start and
 * builds a running maximum of their ends, so each later query costs one binary search.
 * EntryProblem relaxes the file-size test for deleted entries and, for live ones, adds the lost
 * parts a TStructureMap reports.
 */
#include "engine/record_placement.h"

#include <algorithm>
#include <limits>

#include "engine/file_format.h"
#include "engine/structure_map.h"

namespace vesk {

void TRecordPlacement::AddStructure(std::int64_t at, std::int64_t size, std::string name) {
    // An empty or negative extent holds no byte a record could meet, so it is not kept; this also
    // keeps every stored end above its start.
    if (size <= 0)
        return;
    structures_.push_back({at, at + size, std::move(name)});
    // A new structure may belong anywhere in the start order, so the next query must sort and
    // rebuild the running maximum again.
    sealed_ = false;
}

void TRecordPlacement::AddChunks(const std::vector<std::int64_t>& chunks, std::int64_t chunkSize,
                                 const std::string& chain) {
    for (size_t c = 0; c < chunks.size(); ++c)
        AddStructure(chunks[c], chunkSize, chain + " chunk " + std::to_string(c));
}

void TRecordPlacement::Clear() {
    structures_.clear();
    reachIndex_.clear();
    sealed_ = true;
}

void TRecordPlacement::Seal() const {
    if (sealed_)
        return;
    std::sort(structures_.begin(), structures_.end(),
              [](const Structure& a, const Structure& b) { return a.at < b.at; });
    reachIndex_.resize(structures_.size());
    for (size_t i = 0; i < structures_.size(); ++i)
        reachIndex_[i] = i > 0 && structures_[reachIndex_[i - 1]].end >= structures_[i].end
                             ? reachIndex_[i - 1]
                             : i;
    sealed_ = true;
}

std::string TRecordPlacement::Problem(std::int64_t offset, std::int64_t recordSize,
                                      std::int64_t fileSize) const {
    if (offset < format::kFirstFreeAt)
        return "lies in the file's fixed part";
    // A record of no bytes still needs a place of its own.
    const std::int64_t size = std::max<std::int64_t>(recordSize, 1);
    // Written as a subtraction so that offset + size cannot overflow: once this test passes,
    // offset + size is at most fileSize, and the search below computes it safely.
    if (offset > fileSize - size)
        return kBeyondTheEnd;
    Seal();
    // The last structure starting before the record ends; of it and those before it, the
    // one reaching furthest overlaps the record when it reaches past the record's start.
    const auto after =
        std::lower_bound(structures_.begin(), structures_.end(), offset + size,
                         [](const Structure& s, std::int64_t end) { return s.at < end; });
    if (after == structures_.begin())
        return {};
    // Example: with [100, 200) and [150, 160), a 10-byte record at 170 searches for starts below
    // 180. Both qualify, the running maximum names [100, 200), and 200 > 170, so the record lies
    // on it.
    const Structure& reach =
        structures_[reachIndex_[static_cast<size_t>(after - structures_.begin()) - 1]];
    if (reach.end > offset)
        return "lies on " + reach.name;
    return {};
}

std::string TRecordPlacement::EntryProblem(std::int64_t offset, std::int64_t recordSize,
                                           std::int64_t fileSize, bool live,
                                           const TStructureMap& map) const {
    // A deleted entry is judged against the largest possible file size, so only the fixed part and
    // the structures can refuse it.
    if (!live)
        return Problem(offset, recordSize, std::numeric_limits<std::int64_t>::max());
    std::string problem = Problem(offset, recordSize, fileSize);
    if (problem.empty())
        if (const std::string lost =
                map.LostPartOn(offset, offset + std::max<std::int64_t>(recordSize, 1));
            !lost.empty())
            problem = "lies on " + lost;
    return problem;
}

}  // namespace vesk
