/*
 * Holds the small checks the row rule is built from: a deleted flag, the bytes past a record tab's
 * count, the link of a tab's last chunk, a blob descriptor, and whether a chunk a link reaches
 * looks like the tab's own. Each is a function of the values passed alone, so every caller gets
 * the same verdict for the same input. SharedBytes turns the extents of all structures into the
 * sorted ranges claimed twice, which TByteRanges then answers by bisection.
 */
#include "engine/row_rule.h"

#include <algorithm>
#include <limits>

#include "engine/file_format.h"
#include "engine/file_ranges.h"

namespace vesk {

std::string DeletedFlagProblem(std::uint8_t flag) {
    if (flag <= 1)
        return {};
    return "deleted flag " + std::to_string(flag) + " is not 0 or 1";
}

TPastCount EntriesPastCount(const std::uint8_t* rest, std::int64_t size) {
    std::int64_t written = -1;  // the last byte that is not zero
    for (std::int64_t i = 0; i < size; ++i)
        if (rest[i] != 0)
            written = i;
    if (written < 0)
        return TPastCount::Zero;
    // Only a last non-zero byte inside the first entry, with byte 4 equal to 1, reads as a
    // cut-short append. A non-zero byte further on, or a first entry without that byte, is
    // Written, and a size of 4 or less never passes.
    if (written < format::kRecordTabEntrySize && size > 4 && rest[4] == 1)
        return TPastCount::CutShortAppend;
    return TPastCount::Written;
}

TLastLink LastLink(std::int64_t count, std::int64_t link, bool chunkInFile) {
    if (link == 0)
        return TLastLink::None;
    // Only a count that fills its chunks exactly, 0 included, with a link past the fixed part to a
    // chunk the file holds whole, passes as an append cut short; any other non-zero link runs on.
    if (count % format::kEntriesPerChunk == 0 && link >= format::kFirstFreeAt && chunkInFile)
        return TLastLink::CutShortAppend;
    return TLastLink::RunsOn;
}

std::string ChainRunsOnText(std::int64_t link, std::int64_t chunks, std::int64_t count) {
    return "the chunk chain runs on to offset " + std::to_string(link) + " after the " +
           std::to_string(chunks) + " chunks that " + std::to_string(count) + " entries take";
}

std::string BlobDescriptorProblem(const TBlobExtent& blob) {
    if (blob.Empty())
        return {};
    // Wide: a damaged stored size near the 32-bit limit has no allocated size that fits.
    const std::int64_t rounded =
        blob.stored + format::kBlobAreaGranule - blob.stored % format::kBlobAreaGranule;
    if (blob.stored < 0 || blob.allocated != rounded)
        return "has the stored size " + std::to_string(blob.stored) + " and the allocated size " +
               std::to_string(blob.allocated) + ", which do not match";
    if (blob.offset < format::kFirstFreeAt)
        return "has its area at offset " + std::to_string(blob.offset) +
               ", in the file's fixed part";
    return {};
}

bool IndexChunkIsTheTabs(std::int64_t chunk, std::int64_t count,
                         const std::function<std::optional<std::int32_t>(std::int64_t)>& own) {
    const std::int64_t first = chunk * format::kEntriesPerChunk;
    // Only the chunk's first two entries are asked, and only those below count; a chunk with none
    // below count is taken as the tab's.
    for (const std::int64_t e : {first, first + 1}) {
        if (e >= count)
            break;
        const std::optional<std::int32_t> number = own(e);
        if (number && *number != e)
            return false;
    }
    return true;
}

bool RecordChunkIsTheTabs(const std::vector<std::uint8_t>& flags,
                          const std::vector<std::int64_t>& offsets) {
    size_t sane = 0;
    for (size_t e = 0; e < flags.size() && e < offsets.size(); ++e)
        sane += flags[e] <= 1 && offsets[e] >= format::kFirstFreeAt ? 1 : 0;
    // Half or more is enough, ties included, and an empty chunk passes; the share is taken of
    // flags.size() even where offsets is shorter.
    return 2 * sane >= flags.size();
}

TByteRanges::TByteRanges(std::vector<std::pair<std::int64_t, std::int64_t>> ranges)
    : ranges_(std::move(ranges)) {}

bool TByteRanges::Meets(std::int64_t at, std::int64_t end) const {
    return FirstMet(ranges_, at, end) != nullptr;
}

TByteRanges SharedBytes(std::vector<std::pair<std::int64_t, std::int64_t>> extents) {
    std::sort(extents.begin(), extents.end());
    std::vector<std::pair<std::int64_t, std::int64_t>> shared;
    std::int64_t reach = std::numeric_limits<std::int64_t>::min();
    // Example: [0, 10), [5, 15), [12, 20) give [5, 10) and [12, 15). An overlap starting at or
    // before the last range's end widens that range instead of adding one, so the result stays
    // sorted and apart.
    for (const auto& [at, end] : extents) {
        if (end <= at)
            continue;
        if (at < reach) {
            const std::int64_t to = std::min(end, reach);
            if (!shared.empty() && at <= shared.back().second)
                shared.back().second = std::max(shared.back().second, to);
            else
                shared.emplace_back(at, to);
        }
        reach = std::max(reach, end);
    }
    return TByteRanges(std::move(shared));
}

}  // namespace vesk
