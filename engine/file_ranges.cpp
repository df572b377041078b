/*
 * Keeps sets of half-open byte ranges sorted and apart, and answers span questions on them by
 * bisection. Joined builds such a set from any list, and AddRange keeps one that way as it grows.
 * FirstMet is the lookup that Within and AddSharedBytes build on. Without subtracts one set from
 * another in a single pass over both, and LostTailEnd follows extents chained past a file's end.
 */
#include "engine/file_ranges.h"

#include <algorithm>

namespace vesk {

TFileRanges Joined(TFileRanges ranges) {
    std::sort(ranges.begin(), ranges.end());
    TFileRanges joined;
    joined.reserve(ranges.size());
    for (const auto& range : ranges) {
        if (range.second <= range.first)
            continue;
        // A range that starts at or before the last joined end touches or overlaps it and is
        // merged, so {10,20} then {20,30} become {10,30}.
        if (!joined.empty() && range.first <= joined.back().second)
            joined.back().second = std::max(joined.back().second, range.second);
        else
            joined.push_back(range);
    }
    return joined;
}

void AddRange(TFileRanges& ranges, std::int64_t from, std::int64_t to) {
    if (to <= from)
        return;
    // The ranges that end before from stay, and so do those that start after to.
    const auto first = std::lower_bound(ranges.begin(), ranges.end(), from,
                                        [](const std::pair<std::int64_t, std::int64_t>& range,
                                           std::int64_t point) { return range.second < point; });
    auto last = first;
    // Each range from first on that starts no later than to meets or touches the new span and is
    // swallowed into it; adding [5100,9050) to {5000,5100},{9000,9100} leaves {5000,9100}.
    while (last != ranges.end() && last->first <= to) {
        from = std::min(from, last->first);
        to = std::max(to, last->second);
        ++last;
    }
    const auto at = ranges.erase(first, last);
    ranges.insert(at, {from, to});
}

const std::pair<std::int64_t, std::int64_t>* FirstMet(const TFileRanges& ranges, std::int64_t at,
                                                      std::int64_t end) {
    if (end <= at)
        return nullptr;
    // The first range ending past at is the only one that can hold at or lie beyond it; it meets
    // the span only if it starts before end.
    const auto after = std::upper_bound(
        ranges.begin(), ranges.end(), at,
        [](std::int64_t point, const std::pair<std::int64_t, std::int64_t>& range) {
            return point < range.second;
        });
    return after != ranges.end() && after->first < end ? &*after : nullptr;
}

bool Within(const TFileRanges& ranges, std::int64_t at, std::int64_t end) {
    // An empty span is widened to one byte, so [15,15) counts as within {10,20} when at lies
    // inside a range.
    const auto* met = FirstMet(ranges, at, std::max(end, at + 1));
    return met != nullptr && met->first <= at && end <= met->second;
}

TFileRanges Without(const TFileRanges& ranges, const TFileRanges& minus) {
    TFileRanges left;
    size_t m = 0;
    for (auto [from, to] : ranges) {
        // m only moves forward because both lists are sorted: a range of minus that ends by from
        // cannot meet this range or any later one.
        while (m < minus.size() && minus[m].second <= from)
            ++m;
        // The ranges of minus from m on start before to one after another: cut each out.
        for (size_t k = m; k < minus.size() && minus[k].first < to; ++k) {
            if (minus[k].first > from)
                left.emplace_back(from, minus[k].first);
            from = std::max(from, minus[k].second);
        }
        if (from < to)
            left.emplace_back(from, to);
    }
    return left;
}

void AddSharedBytes(const TFileRanges& ranges, std::int64_t at, std::int64_t end,
                    TFileRanges& out) {
    // Clips each range met, while it starts before end; [15,35) over {10,20},{30,40} adds {15,20}
    // and {30,35}.
    for (const auto* met = FirstMet(ranges, at, end);
         met != nullptr && met != ranges.data() + ranges.size() && met->first < end; ++met)
        out.emplace_back(std::max(at, met->first), std::min(end, met->second));
}

std::int64_t LostTailEnd(TFileRanges extents, std::int64_t fileSize) {
    std::sort(extents.begin(), extents.end());
    std::int64_t reach = fileSize;
    for (const auto& [at, end] : extents) {
        // Extents come sorted by start, so one that starts past reach leaves a gap, and it and
        // every later one stay out of the chain.
        if (at > reach)
            break;
        reach = std::max(reach, end);
    }
    return reach;
}

}  // namespace vesk
