#pragma once
// Byte ranges of a database file, [from, to) each: the one place where they are sorted,
// joined and asked whether a span meets or lies within one of them. Never throws but
// std::bad_alloc.
#include <cstdint>
#include <utility>
#include <vector>

namespace vesk {

// [from, to) ranges of a file, sorted by offset and apart, as every function here returns
// them and takes them where it says "sorted".
using TFileRanges = std::vector<std::pair<std::int64_t, std::int64_t>>;

// The ranges sorted and joined where they meet or touch; empty ones left out.
TFileRanges Joined(TFileRanges ranges);

// Adds [from, to) to ranges (sorted, apart), joined with any range it meets or touches.
void AddRange(TFileRanges& ranges, std::int64_t from, std::int64_t to);

// The first of ranges (sorted, apart) that [at, end) shares a byte with; null when none (or
// when the span is empty). Costs a bisection.
const std::pair<std::int64_t, std::int64_t>* FirstMet(const TFileRanges& ranges, std::int64_t at,
                                                      std::int64_t end);

// Whether [at, end) lies wholly within one of ranges (sorted, apart).
bool Within(const TFileRanges& ranges, std::int64_t at, std::int64_t end);

// The bytes of ranges that lie in none of minus (both sorted, apart); sorted, apart.
TFileRanges Without(const TFileRanges& ranges, const TFileRanges& minus);

// The bytes that [at, end) shares with ranges (sorted, apart), appended to out.
void AddSharedBytes(const TFileRanges& ranges, std::int64_t at, std::int64_t end, TFileRanges& out);

// The end a file of fileSize bytes lost, where it lost one that no note tells yet, given
// the extents of the structures it declares (in any order): those that reach past its end from
// inside it, and those that follow them without a gap, as appends place them. A structure
// declared past the end apart from those (a damaged offset) lay on no end the file lost: the
// file is whole there, the offset is not. Returns where that tail ends (fileSize when nothing
// reaches past it).
std::int64_t LostTailEnd(TFileRanges extents, std::int64_t fileSize);

// Whether a structure starting at `at` lies past the end of a file of fileSize bytes apart from
// the end it lost (tailEnd, LostTailEnd): a damaged offset put it there, no writer did.
inline bool PastTheEndApart(std::int64_t at, std::int64_t fileSize, std::int64_t tailEnd) {
    return at > fileSize && at >= tailEnd;
}

}  // namespace vesk
