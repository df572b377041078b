#include "engine/lost_end.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/file_format.h"

namespace vesk {
namespace {

TEST(LostEnd, ANoteReadsBackAndBytesWithoutItsTagNoteNothing) {
    std::vector<std::uint8_t> note(kLostEndSize, 0);
    TFileRanges parts = {{1, 2}};
    EXPECT_EQ(ReadLostEnd(note.data(), parts), "");
    EXPECT_TRUE(parts.empty());
    const TFileRanges written = {{5000, 5100}, {9000, 2147483000}};
    PutLostEnd(note.data(), written);
    EXPECT_EQ(ReadLostEnd(note.data(), parts), "");
    EXPECT_EQ(parts, written);
}

// A note of one copy as an earlier writer made it: its tag, a count and the parts.
std::vector<std::uint8_t> EarlierLostEnd(const TFileRanges& parts) {
    std::vector<std::uint8_t> note(kLostEndSize, 0);
    std::memcpy(note.data(), "VeskLost", 8);
    format::PutI32(note.data() + 8, static_cast<std::int32_t>(parts.size()));
    for (size_t p = 0; p < parts.size(); ++p) {
        format::PutI32(note.data() + 12 + 8 * p, static_cast<std::int32_t>(parts[p].first));
        format::PutI32(note.data() + 16 + 8 * p, static_cast<std::int32_t>(parts[p].second));
    }
    return note;
}

// An earlier writer's note has no copy to fall back on: what is wrong with it is named.
TEST(LostEnd, ADamagedNoteOfAnEarlierWriterIsNamed) {
    struct Case {
        const char* name;
        std::int32_t at;  // where the damage is put, after a note of two parts
        std::int32_t value;
        const char* problem;
    } cases[] = {
        {"count over the slots", 8, 257, "counts 257 parts, not 0 to 256"},
        {"negative count", 8, -1, "counts -1 parts, not 0 to 256"},
        {"in the fixed part", 12, 100,
         "gives part 0 as 100 to 5100, which is not after the one before and longer than 0"},
        {"empty", 16, 5000,
         "gives part 0 as 5000 to 5000, which is not after the one before and longer than 0"},
        {"before the one before", 20, 4000,
         "gives part 1 as 4000 to 9100, which is not after the one before and longer than 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> note = EarlierLostEnd({{5000, 5100}, {9000, 9100}});
        format::PutI32(note.data() + c.at, c.value);
        TFileRanges parts;
        EXPECT_EQ(ReadLostEnd(note.data(), parts), c.problem);
        EXPECT_TRUE(parts.empty());
    }
}

TEST(LostEnd, APartJoinsThePartsItMeets) {
    TFileRanges parts;
    AddRange(parts, 9000, 9100);
    AddRange(parts, 5000, 5100);
    AddRange(parts, 9000, 9100);  // noted again: no second part
    EXPECT_EQ(parts, (TFileRanges{{5000, 5100}, {9000, 9100}}));
    AddRange(parts, 5100, 9050);  // touches one, overlaps the other
    EXPECT_EQ(parts, (TFileRanges{{5000, 9100}}));
}

// A note of kMaxLostParts parts reads back; an earlier writer's, of up to a part per table
// slot, reads as it was written.
TEST(LostEnd, TheNoteHoldsItsPartsAndAnEarlierWritersNoteReadsAsWritten) {
    std::vector<std::uint8_t> note(kLostEndSize, 0);
    TFileRanges full;
    for (std::int64_t p = 0; p < format::kMaxTables; ++p)
        full.emplace_back(10000 * p + 10000, 10000 * p + 10100);
    const TFileRanges most(full.begin(), full.begin() + kMaxLostParts);
    PutLostEnd(note.data(), most);
    TFileRanges parts;
    EXPECT_EQ(ReadLostEnd(note.data(), parts), "");
    EXPECT_EQ(parts, most);
    // Within the bytes the format leaves unread.
    EXPECT_LE(kLostEndAt + kLostEndSize, format::kOptionsAt);
    const std::vector<std::uint8_t> earlier = EarlierLostEnd(full);
    EXPECT_EQ(ReadLostEnd(earlier.data(), parts), "");
    EXPECT_EQ(parts, full);
}

// Any one flipped bit of either note, in its tag, count, parts, check or the bytes after both
// copies, leaves the parts it holds: a reader never takes them for nothing, nor for more. Bytes
// that never held a note, with one bit flipped, note nothing; a note damaged in both copies is
// named.
TEST(LostEnd, EveryFlippedBitOfEitherNoteLeavesItsParts) {
    struct Note {
        const char* name;
        std::int32_t size;
        std::int32_t copySize;
        void (*put)(std::uint8_t*, const TFileRanges&);
        std::string (*read)(const std::uint8_t*, TFileRanges&);
    } notes[] = {
        {"lost end", kLostEndSize, kLostCopySize, PutLostEnd, ReadLostEnd},
        {"held parts", kHeldPartsSize, kHeldCopySize, PutHeldParts, ReadHeldParts},
    };
    const TFileRanges written = {{5000, 5100}, {9000, 9100}, {20000, 20040}};
    for (const Note& n : notes) {
        SCOPED_TRACE(n.name);
        std::vector<std::uint8_t> note(static_cast<size_t>(n.size), 0);
        n.put(note.data(), written);
        TFileRanges parts;
        ASSERT_EQ(n.read(note.data(), parts), "");
        ASSERT_EQ(parts, written);
        for (std::int32_t bit = 0; bit < n.size * 8; ++bit) {
            SCOPED_TRACE("bit " + std::to_string(bit));
            const auto mask = static_cast<std::uint8_t>(1u << (bit % 8));
            std::vector<std::uint8_t> flipped = note;
            flipped[static_cast<size_t>(bit / 8)] ^= mask;
            EXPECT_EQ(n.read(flipped.data(), parts), "");
            EXPECT_EQ(parts, written);
            std::vector<std::uint8_t> none(static_cast<size_t>(n.size), 0);
            none[static_cast<size_t>(bit / 8)] ^= mask;
            EXPECT_EQ(n.read(none.data(), parts), "");
            EXPECT_TRUE(parts.empty());
            if (HasFailure())
                return;
        }
        std::vector<std::uint8_t> both = note;
        both[10] ^= 1;
        both[static_cast<size_t>(n.copySize) + 10] ^= 1;
        EXPECT_EQ(n.read(both.data(), parts), "is damaged in both of its copies");
        EXPECT_TRUE(parts.empty());
    }
    // Within the bytes the format leaves unread, the held parts after the lost end.
    EXPECT_EQ(kHeldPartsAt, kLostEndAt + kLostEndSize);
    EXPECT_LE(kHeldPartsAt + kHeldPartsSize, format::kOptionsAt);
}

// The one-copy note an earlier writer made reads as it was written.
TEST(HeldParts, TheNoteOfAnEarlierWriterReadsAsWritten) {
    std::vector<std::uint8_t> note(kHeldPartsSize, 0);
    std::memcpy(note.data(), "VeskHeld", 8);
    format::PutI32(note.data() + 8, 2);
    for (std::int32_t p = 0; p < 4; ++p)
        format::PutI32(note.data() + 12 + 4 * p, std::int32_t{5000} + 100 * p);
    TFileRanges parts;
    EXPECT_EQ(ReadHeldParts(note.data(), parts), "");
    EXPECT_EQ(parts, (TFileRanges{{5000, 5100}, {5200, 5300}}));
}

}  // namespace
}  // namespace vesk
