#include "engine/structure_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/file_format.h"
#include "engine/lost_end.h"

namespace vesk {
namespace {

constexpr std::int64_t kFileSize = 1 << 20;
constexpr std::int64_t kRecordSize = 100;
constexpr std::int64_t kFirst = format::kFirstFreeAt + 1000;

// Table "a": ten records back to back from kFirst, entries 0 to 9, then entry 10 behind a gap.
TTableStructures TableA() {
    TTableStructures a(0, "a");
    for (std::int32_t e = 0; e < 10; ++e)
        a.AddRecord(e, kFirst + e * kRecordSize, kRecordSize);
    a.AddRecord(10, kFirst + 20 * kRecordSize, kRecordSize);
    return a;
}

std::vector<std::string> AllOverlaps(const TStructureMap& map) {
    std::vector<std::string> found;
    map.ForEachOverlap([&](const std::string& overlap, const std::vector<std::int32_t>&) {
        found.push_back(overlap);
    });
    return found;
}

TEST(StructureMap, RecordsBackToBackFormOneRunWhoseRecordsAreNamedWhereTheyAreHit) {
    TStructureMap map;
    map.Set(TableA());
    EXPECT_EQ(map.Find(0)->Structures().size(), 2u);  // entries 0 to 9, and entry 10
    EXPECT_EQ(map.OverlapOf(0), "");
    EXPECT_EQ(map.MaxEnd(), kFirst + 21 * kRecordSize);

    // Table "b"'s blob area starts inside entry 3 of the run.
    TTableStructures b(1, "b");
    b.SetPartNames({}, {"memo"});
    b.AddBlobArea(7, 0, kFirst + 3 * kRecordSize + 10, 5, 64);
    map.Set(std::move(b));
    const std::string expected = "the blob area of field 'memo' of entry 7 of table 'b' at " +
                                 std::to_string(kFirst + 3 * kRecordSize + 10) +
                                 " lies on the record of entry 3 of table 'a' at " +
                                 std::to_string(kFirst + 3 * kRecordSize);
    EXPECT_EQ(map.OverlapOf(0), expected);
    EXPECT_EQ(map.OverlapOf(1), expected);
    EXPECT_EQ(AllOverlaps(map), std::vector<std::string>{expected});
    EXPECT_EQ(
        map.BlobAreaLiesOn(1, 7, 0, kFirst + 3 * kRecordSize + 10, kFirst + 3 * kRecordSize + 74),
        "the record of entry 3 of table 'a' at " + std::to_string(kFirst + 3 * kRecordSize));
    // An area is checked apart from what the map knows of that same area.
    TTableStructures c(2, "c");
    c.SetPartNames({}, {"memo"});
    const std::int64_t free = kFirst + 15 * kRecordSize;  // between entries 9 and 10 of "a"
    c.AddBlobArea(4, 0, free, 5, 64);
    map.Set(std::move(c));
    EXPECT_EQ(map.BlobAreaLiesOn(2, 4, 0, free, free + 64), "");
    EXPECT_EQ(map.BlobAreaLiesOn(2, 5, 0, free + 60, free + 124),
              "the blob area of field 'memo' of entry 4 of table 'c' at " + std::to_string(free));
}

TEST(StructureMap, ARecordThatStartsInsideARunOfItsOwnTableIsNamedWithTheRecordItHits) {
    TTableStructures a(0, "a");
    for (std::int32_t e = 0; e < 5; ++e)
        a.AddRecord(e, kFirst + e * kRecordSize, kRecordSize);
    a.AddRecord(5, kFirst + 2 * kRecordSize + 50, kRecordSize);
    // Left out, as damage of its own: in the file's fixed part, of no bytes.
    a.AddRecord(7, 0, kRecordSize);
    a.AddRecord(8, kFirst, 0);
    TStructureMap map;
    map.Set(std::move(a));
    EXPECT_EQ(map.OverlapOf(0), "the record of entry 5 of table 'a' at " +
                                    std::to_string(kFirst + 2 * kRecordSize + 50) +
                                    " lies on the record of entry 2 of table 'a' at " +
                                    std::to_string(kFirst + 2 * kRecordSize));
    EXPECT_EQ(AllOverlaps(map).size(), 1u);
}

TEST(StructureMap, AChunkReachesItsFullSizeAndAddsInAnyOrderAreCheckedAlike) {
    // A last chunk laid at the end of a file that holds only its used part still owns its
    // whole size: new structures go past it.
    TTableStructures a(0, "a");
    a.AddRecord(0, kFirst, kRecordSize);
    a.AddRecordChunks({static_cast<std::int32_t>(kFileSize - 8)}, 1);
    a.AddHeader(kFirst + 100 * kRecordSize);
    TStructureMap map;
    map.Set(std::move(a));
    EXPECT_EQ(map.MaxEnd(), kFileSize - 8 + format::kRecordTabChunkSize);
    EXPECT_EQ(map.OverlapOf(0), "");

    TTableStructures b(1, "b");
    b.AddIndexChunks(0, {static_cast<std::int32_t>(kFileSize - 8 + 40)}, 1);
    b.SetPartNames({"pk"}, {});
    map.Set(std::move(b));
    EXPECT_EQ(map.OverlapOf(1), "chunk 0 of the index tab of index 'pk' of table 'b' at " +
                                    std::to_string(kFileSize - 8 + 40) +
                                    " lies on chunk 0 of the record tab of table 'a' at " +
                                    std::to_string(kFileSize - 8));
    map.Forget(1);
    EXPECT_EQ(AllOverlaps(map).size(), 0u);
}

// A file that lost its end: what it declares past the end stays in the map with its whole
// extent (no new structure may go there), and only contents past the end are lost: a last
// chunk whose unused entries merely lie past the end lost nothing.
TEST(StructureMap, StructuresPastTheEndKeepTheirPlaceAndTellWhatTheFileLost) {
    const std::int64_t end = kFileSize;
    TStructureMap map;
    EXPECT_TRUE(map.ReservedPast(end).empty());
    EXPECT_TRUE(map.PartsToNote(end).empty());
    // "a": a last chunk of one entry, its used part inside the file.
    TTableStructures a(0, "a");
    a.AddRecordChunks({static_cast<std::int32_t>(end - 20)}, 1);
    map.Set(std::move(a));
    const std::int64_t chunkEnd = end - 20 + format::kRecordTabChunkSize;
    EXPECT_EQ(map.ReservedPast(end), (TFileRanges{{end - 20, chunkEnd}}));
    EXPECT_TRUE(map.PartsToNote(end).empty()) << "nothing lost";
    EXPECT_EQ(map.LostContentOf(0, end), "");
    // "b": a record past that chunk, wholly beyond the end.
    const std::int64_t record = chunkEnd + 100;
    TTableStructures b(1, "b");
    b.AddRecord(0, record, kRecordSize);
    map.Set(std::move(b));
    EXPECT_EQ(map.ReservedPast(end),
              (TFileRanges{{end - 20, chunkEnd}, {record, record + kRecordSize}}));
    EXPECT_EQ(map.StructureAt(record + 5),
              "the record of entry 0 of table 'b' at " + std::to_string(record));
    EXPECT_EQ(map.LostContentOf(1, end), "the record of entry 0 of table 'b' at " +
                                             std::to_string(record) +
                                             " lies beyond the end of the file");
    const TFileRanges parts = map.PartsToNote(end);
    EXPECT_EQ(parts, (TFileRanges{{record, record + kRecordSize}}));
    EXPECT_EQ(map.OverlapOf(1), "");
    // Noted as lost, the part holds b's contents: b stays damaged once the file grows past it.
    map.SetLostEndParts(parts);
    const std::string lost = "the part the file lost at its end (" + std::to_string(record) +
                             " to " + std::to_string(record + kRecordSize) + ")";
    EXPECT_EQ(map.LostPartOn(record + 99, record + 101), lost);
    EXPECT_EQ(map.LostPartOn(record - 10, record), "");
    EXPECT_EQ(
        map.LostContentOf(1, record + kRecordSize),
        "the record of entry 0 of table 'b' at " + std::to_string(record) + " lies on " + lost);
    EXPECT_EQ(map.OverlapOf(1), "") << "a part is no structure of its own";
    EXPECT_EQ(map.OverlapOf(0), "");
    EXPECT_EQ(map.PartsToNote(end), parts) << "noted once";
    // A record cut by the end: the part lost starts at the end.
    TTableStructures c(2, "c");
    c.AddRecord(0, end - 10, kRecordSize);
    TStructureMap cut;
    cut.Set(std::move(c));
    EXPECT_EQ(cut.PartsToNote(end), (TFileRanges{{end, end - 10 + kRecordSize}}));
}

// Only what a live row needs is lost with the end of the file: a deleted record, a deleted
// row's blob area, the area of an empty value and the padding of a value are not.
TEST(StructureMap, WhatNoLiveRowNeedsIsNotLost) {
    const std::int64_t end = kFileSize;
    TTableStructures a(0, "a");
    a.AddRecord(0, end - 400, kRecordSize);
    a.AddBlobArea(0, 1, end + 44, 0, 64);  // an empty value past the end, right after the next
    a.AddRecord(1, end + 150, kRecordSize, false);    // deleted, past the end
    a.AddBlobArea(1, 1, end + 500, 100, 128, false);  // a deleted row's value
    a.AddBlobArea(2, 1, end - 20, 10, 64);            // stored bytes inside, padding past the end
    a.SetPartNames({}, {"k", "m", "n"});
    TStructureMap map;
    map.Set(std::move(a));
    EXPECT_EQ(map.LostContentOf(0, end), "");
    EXPECT_TRUE(map.PartsToNote(end).empty());
    // Yet none of them may be given to a new structure.
    const TFileRanges reserved = {
        {end - 20, end + 108}, {end + 150, end + 250}, {end + 500, end + 628}};
    EXPECT_EQ(map.ReservedPast(end), reserved);
    // An empty value's area past the end apart from what the file lost: no writer put it
    // there, its offset is damaged. It is no reason to grow the file either.
    TTableStructures c(2, "c");
    c.AddBlobArea(0, 0, end + 1000, 0, 64);
    c.SetPartNames({}, {"m"});
    map.Set(std::move(c));
    EXPECT_EQ(map.LostContentOf(2, end), "the blob area of field 'm' of entry 0 of table 'c' at " +
                                             std::to_string(end + 1000) +
                                             " lies beyond the end of the file");
    EXPECT_EQ(map.ReservedPast(end), reserved);
    EXPECT_TRUE(map.PartsToNote(end).empty());
    map.Forget(2);
    // Stored bytes past the end are lost.
    TTableStructures b(1, "b");
    b.AddBlobArea(0, 0, end - 5, 10, 64);
    b.SetPartNames({}, {"m"});
    map.Set(std::move(b));
    EXPECT_EQ(map.LostContentOf(1, end), "the blob area of field 'm' of entry 0 of table 'b' at " +
                                             std::to_string(end - 5) +
                                             " lies beyond the end of the file");
    // Of the damaged table, the whole area past the end is noted, padding and all; of the
    // sound one, nothing.
    EXPECT_EQ(map.PartsToNote(end), (TFileRanges{{end, end - 5 + 64}}));
}

// The note keeps the parts a structure lies on: a part no structure lies on any more (that of
// a table emptied since) is left out, so that the note does not fill up however often the file
// lost its end.
TEST(StructureMap, TheNoteKeepsOnlyThePartsAStructureLiesOn) {
    const std::int64_t end = kFileSize;
    TStructureMap map;
    // "a" lies on two old parts, "b" on the second, nothing on the third.
    TTableStructures a(0, "a");
    a.AddRecord(0, kFirst, kRecordSize);
    a.AddRecord(1, kFirst + 1000, kRecordSize);
    map.Set(std::move(a));
    TTableStructures b(1, "b");
    b.AddRecord(0, kFirst + 1100, kRecordSize);
    map.Set(std::move(b));
    map.SetLostEndParts(
        {{kFirst, kFirst + 10}, {kFirst + 1000, kFirst + 1200}, {kFirst + 5000, kFirst + 5010}});
    EXPECT_EQ(map.PartsToNote(end),
              (TFileRanges{{kFirst, kFirst + 10}, {kFirst + 1000, kFirst + 1200}}));
    // As many separate parts as tables, each lain on: all are kept, and a new damaged table
    // adds one.
    TStructureMap many;
    TFileRanges noted;
    for (std::int32_t t = 0; t < 40; ++t) {
        TTableStructures table(t, "t" + std::to_string(t));
        table.AddRecord(0, kFirst + t * 1000, kRecordSize);
        many.Set(std::move(table));
        noted.emplace_back(kFirst + t * 1000, kFirst + t * 1000 + 10);
    }
    many.SetLostEndParts(noted);
    TTableStructures cut(40, "cut");
    cut.AddRecord(0, end - 10, kRecordSize);
    many.Set(std::move(cut));
    const TFileRanges parts = many.PartsToNote(end);
    ASSERT_EQ(parts.size(), 41u);
    EXPECT_EQ(parts.back(), (std::pair<std::int64_t, std::int64_t>{end, end - 10 + kRecordSize}));
}

// A damaged table declares more past the end than the first of its lost contents: a record-tab
// chunk the cut took after its first entry, the record that entry points at further on, an
// index chunk and a deleted record's area. Every one of them is noted, so that once the file
// grows past them no read takes what it then holds there for the table's; the sound table's
// structures past the end are not, nor is the part of a damaged structure the file still holds.
TEST(StructureMap, EveryStructureADamagedTableDeclaresPastTheEndIsNoted) {
    const std::int64_t end = kFileSize;
    TStructureMap map;
    TTableStructures damaged(0, "socks");
    damaged.AddRecordChunks({static_cast<std::int32_t>(end - 9)}, 2);
    damaged.AddRecord(0, end + 5116, kRecordSize);
    damaged.AddIndexChunks(0, {static_cast<std::int32_t>(end + 20000)}, 2);
    damaged.AddRecord(1, end + 40000, kRecordSize, false);
    map.Set(std::move(damaged));
    // The sound table's last chunk has its used part inside the file, the rest past it.
    TTableStructures sound(1, "antiidle");
    sound.AddRecordChunks({static_cast<std::int32_t>(end - 100)}, 3);
    map.Set(std::move(sound));
    const std::int64_t chunkEnd = end - 9 + format::kRecordTabChunkSize;
    EXPECT_EQ(map.PartsToNote(end),
              (TFileRanges{{end, chunkEnd},
                           {end + 5116, end + 5116 + kRecordSize},
                           {end + 20000, end + 20000 + format::kIndexTabChunkSize},
                           {end + 40000, end + 40000 + kRecordSize}}));
    // Noted, they keep the table damaged however far the file grows: its record too.
    map.SetLostEndParts(map.PartsToNote(end));
    EXPECT_NE(map.LostPartOn(end + 5116, end + 5117), "");
    const std::int64_t grown = end + 50000;
    EXPECT_NE(map.LostContentOf(0, grown), "");
    EXPECT_EQ(map.LostContentOf(1, grown), "");
    EXPECT_EQ(map.PartsToNote(grown), map.LostOrHeldParts()) << "noted once";
}

// More parts than the note holds are joined across the smallest gaps that no other structure
// lies in; a gap that holds a byte of a sound table's structure is never joined.
TEST(StructureMap, PartsPastTheNotesCapacityAreJoinedAroundOtherStructures) {
    const std::int64_t end = kFileSize;
    const std::int32_t records = kMaxLostParts + 10;
    TStructureMap map;
    TTableStructures damaged(0, "d");
    damaged.AddRecord(0, end - 1, kRecordSize);  // cut: the table is damaged
    // Past a sound table's chunk, records kRecordSize apart, the gap after record 5 the widest.
    const std::int64_t first = end + 6000;
    for (std::int32_t e = 1; e < records; ++e)
        damaged.AddRecord(e, first + e * 2 * kRecordSize + (e > 5 ? 50 : 0), kRecordSize);
    map.Set(std::move(damaged));
    // A deleted record of the sound table lies in the gap after the first record.
    TTableStructures sound(1, "s");
    sound.AddRecord(0, end + 1000, kRecordSize, false);
    map.Set(std::move(sound));
    const TFileRanges parts = map.PartsToNote(end);
    EXPECT_EQ(parts.size(), static_cast<size_t>(kMaxLostParts));
    for (size_t p = 1; p < parts.size(); ++p)
        EXPECT_LT(parts[p - 1].second, parts[p].first);
    // Every record past the end lies on a part, and no part takes the sound record's bytes,
    // nor the widest gap.
    TStructureMap noted;
    noted.SetLostEndParts(parts);
    for (const TStructure& s : map.Find(0)->Structures())
        EXPECT_NE(noted.LostPartOn(std::max(s.at, end), s.end), "") << s.at;
    EXPECT_EQ(noted.LostPartOn(end + 1000, end + 1000 + kRecordSize), "");
    EXPECT_EQ(noted.LostPartOn(first + 5 * 2 * kRecordSize + kRecordSize,
                               first + 6 * 2 * kRecordSize + 50),
              "");
}

// Where the gaps free of other structures are too few, parts are joined across a sound table's
// deleted records, never across its chunks or its live records.
TEST(StructureMap, PartsPastTheNotesCapacityAreJoinedOverDeadBytesAlone) {
    const std::int64_t end = kFileSize;
    const std::int32_t records = kMaxLostParts + 10;
    TStructureMap map;
    TTableStructures damaged(0, "d");
    TTableStructures sound(1, "s");
    // The damaged table's first record lies on a part noted before; the sound table's chunk
    // holds its used part inside the file, and each gap between the damaged table's records
    // past the end holds a deleted record of the sound table.
    damaged.AddRecord(0, kFirst, kRecordSize);
    map.SetLostEndParts({{kFirst, kFirst + 10}});
    sound.AddRecordChunks({static_cast<std::int32_t>(end - 4)}, 0);
    std::int64_t at = end - 4 + format::kRecordTabChunkSize;
    for (std::int32_t e = 1; e < records; ++e) {
        damaged.AddRecord(e, at, kRecordSize);
        sound.AddRecord(e, at + kRecordSize, kRecordSize, false);
        at += 2 * kRecordSize;
    }
    map.Set(std::move(damaged));
    map.Set(std::move(sound));
    const TFileRanges parts = map.PartsToNote(end);
    EXPECT_EQ(parts.size(), static_cast<size_t>(kMaxLostParts));
    TStructureMap noted;
    noted.SetLostEndParts(parts);
    for (const TStructure& s : map.Find(0)->Structures())
        if (s.end > end) {
            EXPECT_NE(noted.LostPartOn(std::max(s.at, end), s.end), "") << s.at;
        }
    EXPECT_EQ(noted.LostPartOn(kFirst, kFirst + 10), "the part the file lost at its end (" +
                                                         std::to_string(kFirst) + " to " +
                                                         std::to_string(kFirst + 10) + ")");
    // The sound table's chunk stays apart: its next entry goes there.
    EXPECT_EQ(noted.LostPartOn(end, end - 4 + format::kRecordTabChunkSize), "");
}

// Table "a" (number 0): ten records back to back from first.
TTableStructures TenRecords(std::int64_t first) {
    TTableStructures a(0, "a");
    for (std::int32_t e = 0; e < 10; ++e)
        a.AddRecord(e, first + e * kRecordSize, kRecordSize);
    return a;
}

// Of two structures on the same bytes, the one that lies across its neighbours' edges is its
// own table's damage alone; where both meet as many edges, both are. Table a's ten records
// lie back to back from the fixed part to the end of the file; b's record is put on them as a
// damaged offset puts it.
TEST(StructureMap, OfTwoOnTheSameBytesTheOneAcrossItsNeighboursEdgesIsTheDamagedOne) {
    const std::int64_t first = format::kFirstFreeAt;
    const std::int64_t end = first + 10 * kRecordSize;
    struct Case {
        const char* name;
        std::int64_t at, size;
        bool aDamaged;
    };
    const Case cases[] = {
        {"one byte into a's record 3", first + 3 * kRecordSize + 1, kRecordSize, false},
        {"on a's record 3, reaching into record 4", first + 3 * kRecordSize, 150, false},
        {"on a's records 3 and 4 exactly", first + 3 * kRecordSize, 2 * kRecordSize, false},
        {"ending with the file", end - 150, 150, false},
        {"on all of a's records exactly", first, 10 * kRecordSize, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStructureMap map;
        map.Set(TenRecords(first));
        TTableStructures b(1, "b");
        b.AddRecord(0, c.at, c.size);
        map.Set(std::move(b));
        EXPECT_NE(map.OverlapOf(1, end), "");
        EXPECT_EQ(map.OverlapOf(0, end).empty(), !c.aDamaged);
        EXPECT_EQ(map.ToldMisplaced(map.Find(1)->Structures().front(), end), !c.aDamaged);
    }
}

// A structure told misplaced reserves nothing past the end of the file, and a noted part
// reaches no further than the structures on it: neither makes the file grow.
TEST(StructureMap, NeitherAMisplacedStructureNorADamagedNoteReservesBytesPastTheEnd) {
    const std::int64_t end = kFirst + 10 * kRecordSize;
    TStructureMap map;
    map.Set(TenRecords(kFirst));
    TTableStructures b(1, "b");
    b.AddBlobArea(0, 0, end - kRecordSize + 1, 5, 64 * 1024);
    map.Set(std::move(b));
    EXPECT_EQ(map.ReservedPast(end), TFileRanges{});

    TStructureMap cut;
    TTableStructures c(0, "c");
    c.AddRecord(0, kFirst, kRecordSize);
    c.AddRecord(1, kFirst + 5 * kRecordSize, kRecordSize);
    cut.Set(std::move(c));
    cut.SetLostEndParts({{kFirst + kRecordSize, std::int64_t{1} << 28}});
    EXPECT_EQ(cut.ReservedPast(kFirst + kRecordSize),
              (TFileRanges{{kFirst + kRecordSize, kFirst + 6 * kRecordSize}}));
    EXPECT_EQ(cut.PartsToNote(kFirst + kRecordSize),
              (TFileRanges{{kFirst + kRecordSize, kFirst + 6 * kRecordSize}}));
}

}  // namespace
}  // namespace vesk
