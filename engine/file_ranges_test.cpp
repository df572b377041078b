/*
 * Checks the range helpers against small tables of hand-worked cases: joining unsorted and
 * touching input, span lookups at range edges and across gaps, and subtraction that cuts inside,
 * across and beside ranges.
 */
#include "engine/file_ranges.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(FileRanges, JoinedSortsAndJoinsWhatMeetsOrTouches) {
    EXPECT_EQ(Joined({{50, 60}, {10, 20}, {20, 30}, {55, 70}, {40, 40}}),
              (TFileRanges{{10, 30}, {50, 70}}));
    EXPECT_TRUE(Joined({}).empty());
}

TEST(FileRanges, AskedBySpan) {
    const TFileRanges ranges = {{10, 20}, {30, 40}};
    // Each case gives the range FirstMet should return and Within's answer: [20,30) lies in the
    // gap and meets nothing, while [15,35) meets the first range but lies within none.
    struct Case {
        std::int64_t at, end;
        const std::pair<std::int64_t, std::int64_t>* met;
        bool within;
    } cases[] = {
        {0, 10, nullptr, false},     {0, 11, &ranges[0], false}, {12, 18, &ranges[0], true},
        {10, 20, &ranges[0], true},  {20, 30, nullptr, false},   {15, 35, &ranges[0], false},
        {39, 50, &ranges[1], false}, {40, 50, nullptr, false},   {15, 15, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at) + " to " + std::to_string(c.end));
        EXPECT_EQ(FirstMet(ranges, c.at, c.end), c.met);
        EXPECT_EQ(Within(ranges, c.at, c.end), c.within);
    }
    TFileRanges shared;
    AddSharedBytes(ranges, 15, 35, shared);
    EXPECT_EQ(shared, (TFileRanges{{15, 20}, {30, 35}}));
}

TEST(FileRanges, WithoutCutsOutEveryByteOfTheOther) {
    const TFileRanges ranges = {{10, 20}, {30, 40}, {50, 60}};
    struct Case {
        TFileRanges minus;
        TFileRanges left;
    } cases[] = {
        {{}, ranges},
        {{{0, 100}}, {}},
        {{{12, 14}, {16, 18}}, {{10, 12}, {14, 16}, {18, 20}, {30, 40}, {50, 60}}},
        {{{15, 35}}, {{10, 15}, {35, 40}, {50, 60}}},
        {{{20, 30}, {40, 50}}, ranges},
        {{{55, 70}}, {{10, 20}, {30, 40}, {50, 55}}},
    };
    // {20,30},{40,50} only touch the ranges and so cut nothing, since every span is half-open.
    for (const Case& c : cases)
        EXPECT_EQ(Without(ranges, c.minus), c.left);
}

}  // namespace
}  // namespace vesk
