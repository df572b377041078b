#include "tools/file_check.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <sstream>

#include "engine/db_error.h"
#include "engine/file_builder.h"
#include "engine/file_format.h"
#include "engine/lost_end.h"
#include "engine/memory_medium.h"
#include "engine/move_mark.h"
#include "engine/table_io.h"
#include "engine/table_io_owner.h"
#include "engine/testing/fifo_writer.h"
#include "engine/testing/overlap_cases.h"
#include "tools/database_fixture_test_support.h"
#include "tools/vesk_commands.h"

namespace {

using namespace vesk;
using namespace vesk::format;
using vesktool::CheckDatabaseFile;
using vesktool::CheckDatabaseImage;
using vesktool::testing::MakeFixture;
using vesktool::testing::ScratchFolder;

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

DatabaseSchema SmallSchema() {
    DatabaseSchema schema;
    schema.tables = {{"a", {{"id", ftAutoInc, 0, 0}, {"s", ftString, 10, 0}}, {{"pk", 3, {0}}}},
                     {"b", {{"m", ftMemo, 0, 0}}, {}}};
    return schema;
}

// The bytes of the engine's mark of entryNo as moving, from the mark on.
std::vector<std::uint8_t> MoveMarkBytes(std::int64_t entryNo) {
    std::vector<std::uint8_t> header(kTableHeaderSize);
    PutMoveMark(header.data(), entryNo);
    return {header.begin() + kHdrMovingEntry, header.begin() + kHdrMovingCheck + 4};
}

// What the table loader makes of table `name` of the image: the damage it refuses the table
// for (the text after "is damaged: ", or its whole error), or "" with the lists of the loaded
// table in lists (physical order first).
std::string LoaderVerdict(const vesk::testing::TestImage& image, const std::string& name,
                          std::vector<size_t>* lists = nullptr) {
    TMemoryStream stream;
    image.CopyTo(stream);
    TMemoryImageRegistration registration(stream);
    try {
        TVeskDBFileIO file;
        file.Open(registration.Name(), mtMemory, false);
        TFileTableIOOwner owner(file);
        TVeskTableIO table(owner, name);
        table.Open();
        for (std::int32_t list = 0; lists != nullptr && list < table.RecordListCount(); ++list)
            lists->push_back(table.GetRecordList(list).size());
    } catch (const EDatabaseError& e) {
        const std::string error = e.what();
        const size_t damaged = error.find(" is damaged: ");
        return damaged == std::string::npos ? error : error.substr(damaged + 13);
    }
    return {};
}

TEST(FileCheck, FreshImagesAndTheFixtureAreSound) {
    EXPECT_EQ(Joined(CheckDatabaseImage(BuildDatabaseImage({}))), "");
    EXPECT_EQ(Joined(CheckDatabaseImage(BuildDatabaseImage(SmallSchema()))), "");
    ScratchFolder folder;
    EXPECT_EQ(Joined(CheckDatabaseFile(MakeFixture(folder))), "");
}

TEST(FileCheck, RefusesWhatIsNoRegularFile) {
    ScratchFolder folder;
    const std::string fifo = folder / "fifo.dat";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const vesk::testing::FifoWriterAfterAWhile writer(fifo);
    for (const std::string& path : {fifo, folder / "", std::string("/dev/null")}) {
        try {
            CheckDatabaseFile(path);
            ADD_FAILURE() << path << " was checked";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + path);
        }
    }
}

TEST(FileCheck, ANameMayFillItsWholeField) {
    std::vector<std::uint8_t> image = BuildDatabaseImage(SmallSchema());
    const std::int64_t header = GetI32(image.data() + kTableTabAt + kTabOffsets);
    for (const std::int64_t name :
         {header + kHdrName, header + kHdrFields + kFldName, header + kHdrIndexes + kIdxName})
        std::fill_n(image.begin() + name, kNameSize, 'n');
    EXPECT_EQ(Joined(CheckDatabaseImage(image)), "");
}

TEST(FileCheck, AcceptsEveryVersionUpTo2Point0) {
    // A version text may fill all five bytes without a terminator.
    for (const std::string version : {"2.0", "1.5", "10.0", "", "1.000", "2"}) {
        std::vector<std::uint8_t> image = BuildDatabaseImage(SmallSchema());
        std::fill_n(image.begin() + kVersionAt, kVersionSize, 0);
        std::copy(version.begin(), version.end(), image.begin() + kVersionAt);
        EXPECT_EQ(Joined(CheckDatabaseImage(image)), "") << version;
    }
    for (const char* version : {"2.00", "2.1", "3", "1.00"}) {
        std::vector<std::uint8_t> image = BuildDatabaseImage(SmallSchema());
        PutText(image.data() + kVersionAt, kVersionSize, version);
        EXPECT_NE(Joined(CheckDatabaseImage(image)).find("version"), std::string::npos) << version;
    }
}

TEST(FileCheck, NamesFaultsOfTheFixedPart) {
    const struct {
        const char* label;
        std::int64_t at;
        std::vector<std::uint8_t> bytes;
        const char* problem;
    } cases[] = {
        {"magic", 0, {'v'}, "magic text"},
        {"version 1.00", kVersionAt, {'1', '.', '0', '0', 0}, "version 1.00"},
        {"version 2.1", kVersionAt, {'2', '.', '1', 0, 0}, "version '2.1' is above 2.0"},
        {"cipher without name",
         kOptionsAt + kOptEncryptOn,
         {1},
         "the name '' of the cipher is empty"},
        {"damaged cipher name",
         kOptionsAt + kOptEncryptOn,
         {1, 0, 'B', 'l', 'o', 'w', 'f', 0xE9, 's', 'h', 0},
         "the name 'Blowf\\xE9sh' of the cipher holds the byte \\xE9"},
        {"unregistered cipher",
         kOptionsAt + kOptEncryptOn,
         {1, 0, 'S', 'e', 'r', 'p', 'e', 'n', 't', 0},
         "the cipher 'Serpent' is not registered"},
        {"compression name without its zero byte", kOptionsAt + kOptCompressOn,
         std::vector<std::uint8_t>(2 + kOptNameSize, 'Z'),
         "of the compression algorithm has no terminating zero byte"},
        {"table name", kFirstFreeAt + 1, {0x01}, "the name 'a\\x01' of the table holds the byte"},
        {"field name", kFirstFreeAt + kHdrFields, {0}, "the name '' of field 0 is empty"},
        {"index name",
         kFirstFreeAt + kHdrIndexes + 1,
         {0x7F},
         "the name 'p\\x7F' of index 0 holds the byte \\x7F"},
        {"text size",
         kFirstFreeAt + kHdrFields + kFieldDefSize + kFldDataSize,
         {0, 0, 0, 0},
         "has type String and size 0, which no table can be loaded with"},
        {"table count", kTableTabAt, {1, 1, 0, 0}, "table count 257 is over its 256 slots"},
        {"negative table count", kTableTabAt + 3, {0x80}, "is over its 256 slots"},
        {"header offset", kTableTabAt + kTabOffsets + 4, {0, 0, 0, 0}, "table 1: header offset 0"},
        {"field type", kFirstFreeAt + kHdrFields + kFldType, {ftWideString}, "type WideString"},
        {"key field", kFirstFreeAt + kHdrIndexes + kIdxFields, {2}, "key field number 2"},
        {"first chunk of an empty table", kFirstFreeAt + kHdrFirstChunk, {1}, "no entry, but"},
        {"index head of an empty table",
         kFirstFreeAt + kHdrIndexes + kIdxHead,
         {1},
         "no entry, but a first chunk or head"},
        {"moving row of an empty table", kFirstFreeAt + kHdrMovingEntry, MoveMarkBytes(0),
         "the header marks entry 0 as moving in its orders, outside its 0 entries"},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> image = BuildDatabaseImage(SmallSchema());
        std::copy(c.bytes.begin(), c.bytes.end(), image.begin() + c.at);
        const std::string problems = Joined(CheckDatabaseImage(image));
        EXPECT_NE(problems.find(c.problem), std::string::npos) << c.label << ":\n" << problems;
    }
    std::vector<std::uint8_t> shorter = BuildDatabaseImage({});
    shorter.pop_back();
    EXPECT_NE(Joined(CheckDatabaseImage(shorter)).find("fewer than its fixed part"),
              std::string::npos);
    EXPECT_NE(Joined(CheckDatabaseImage({})).find("0 bytes"), std::string::npos);
}

TEST(FileCheck, NamesEveryDamageOfTheFixture) {
    const struct {
        const char* damage;
        const char* problem;
    } cases[] = {
        {"chunk-link-out", "record tab: chunk 2 at offset"},
        {"chunk-link-loop", "record tab: the chunk chain loops back"},
        {"chunk-chain-short", "the chunk chain ends after 2 of 3 chunks"},
        {"truncated", "is out of the file"},
        {"entry-count-huge", "entry count 2147483647 cannot fit"},
        {"entry-count-negative", "entry count -5 cannot fit"},
        {"field-count-over", "field count 97 is over"},
        {"field-count-lowered", "table 'people': counts 5 fields, but slot 5 holds a field"},
        {"index-count-over", "index count 9 is over"},
        {"table-count-over", "table count 257 is over"},
        {"table-offset-out", "the header of table 1 at "},
        {"index-loop", "index 'pk': the order comes back to entry"},
        {"index-next-out", "index 'byname': entry 10 links to 3077, out of range"},
        {"index-head-out", "index 'pk': head 3000 is out of range"},
        {"index-chunk-out", "index 'byname': chunk 1 at offset"},
        {"record-offset-out", "entry 5: record offset"},
        {"blob-offset-out", "the blob area of field 'note' of entry 1 of table 'people' at "},
        {"blob-size-negative",
         "the stored size -100 and the allocated size 64, which do not match"},
        {"entry-count-raised", "entry 3000: record offset 0 lies in the file's fixed part"},
        {"record-offset-zero", "entry 5: record offset 0 lies in the file's fixed part"},
        {"record-offset-header", " lies on the header of table 'people'"},
        {"field-type-unknown", "field 'name' has type #200 and size 40"},
        {"field-name-control", "the name 'n\\x01me' of field 1 holds the byte \\x01"},
        {"table-name-control", "the name 'pe\\x1Bple' of the table holds the byte \\x1B"},
        {"key-order", "index 'pk': entry 0 is out of key order after entry 1"},
        {"text-key-order",
         "table 'tags': index 'bytag': entry 4 is out of key order after entry 5"},
    };
    ScratchFolder folder;
    for (const auto& c : cases) {
        const std::string problems = Joined(CheckDatabaseFile(MakeFixture(folder, c.damage)));
        EXPECT_NE(problems.find(c.problem), std::string::npos) << c.damage << ":\n" << problems;
    }
}

// The files the table loader refuses for structures that share bytes (overlap_cases.h): the
// check names the same overlap, and the sound file has none.
TEST(FileCheck, NamesStructuresThatShareBytesAsTheLoaderDoes) {
    const vesk::testing::OverlapFixture sound;
    EXPECT_EQ(Joined(CheckDatabaseImage(sound.image.bytes)), "");
    for (const vesk::testing::OverlapCase& c : vesk::testing::OverlapCases()) {
        vesk::testing::OverlapFixture fixture;
        c.damage(fixture);
        const std::string problems = Joined(CheckDatabaseImage(fixture.image.bytes));
        EXPECT_NE(problems.find(c.part(fixture)), std::string::npos) << c.name << ":\n" << problems;
        // The tables named as damaged are the ones the loader refuses: an overlap that is one
        // table's damage alone is told from that table's structure, and names the other only
        // as where it lies.
        const std::vector<std::string> lines = CheckDatabaseImage(fixture.image.bytes);
        for (const std::string table : {"proxy", "ext"}) {
            bool named = false;
            for (const std::string& line : lines)
                named =
                    named || line.substr(0, line.find(" lies on ")).find("table '" + table + "'") !=
                                 std::string::npos;
            EXPECT_EQ(named,
                      std::find(c.refused.begin(), c.refused.end(), table) != c.refused.end())
                << c.name << ", " << table << ":\n"
                << problems;
        }
    }
    // A last chunk whose unused entries lie past the file's end is read as the engine reads it.
    vesk::testing::OverlapFixture fixture;
    fixture.LayExtRecordTabAtTheEnd();
    EXPECT_EQ(Joined(CheckDatabaseImage(fixture.image.bytes)), "");
}

// A chunk pointer damaged onto another table's rows: what lies there carries none of the
// numbers the entries of a chunk must, so it is no chunk of the table. The checker names the
// damaged table, and not the other, whose bytes the damage never touched (as the loader has it).
TEST(FileCheck, AChunkADamagedLinkLeadsToNamesOnlyItsOwnTable) {
    using vesk::testing::TestImage;
    for (const bool index : {true, false}) {
        SCOPED_TRACE(index ? "index tab" : "record tab");
        vesk::testing::OverlapFixture fixture;
        fixture.image.PutI32(index ? TestImage::IndexDefAt(fixture.proxy, 0) + kIdxFirstChunk
                                   : fixture.proxy.Header + kHdrFirstChunk,
                             fixture.ext.Records[0]);
        const std::string problems = Joined(CheckDatabaseImage(fixture.image.bytes));
        EXPECT_NE(problems.find("table 'proxy': "), std::string::npos) << problems;
        EXPECT_EQ(problems.find("table 'ext'"), std::string::npos) << problems;
    }
}

// A field count damaged past the slots: the slots' run of definitions still lays out the
// table's records, as the loader has it, so that another table's record moved onto one of them
// is named.
TEST(FileCheck, ARecordOfATableWhoseFieldCountWasDamagedStillHoldsItsBytes) {
    using vesk::testing::TestImage;
    vesk::testing::OverlapFixture f;
    f.image.PutI32(f.proxy.Header + kHdrFieldCount, 524);
    f.image.PutI32(TestImage::RecordTabEntryAt(f.ext, 1), f.proxy.Records[1] + 4);
    const std::string problems = Joined(CheckDatabaseImage(f.image.bytes));
    EXPECT_NE(problems.find("table 'proxy': field count 524 is over its 96 slots"),
              std::string::npos)
        << problems;
    EXPECT_NE(problems.find("the record of entry 1 of table 'ext' at " +
                            std::to_string(f.proxy.Records[1] + 4) +
                            " lies on the record of entry 1 of table 'proxy' at " +
                            std::to_string(f.proxy.Records[1])),
              std::string::npos)
        << problems;
}

// A record past the end of the file still holds its place, as the engine's map has it: what
// lies on it is named, and the record itself once, as out of the file.
TEST(FileCheck, ARecordPastTheEndOfTheFileHoldsItsPlace) {
    vesk::testing::OverlapFixture fixture;
    const std::int32_t end = fixture.image.End();
    fixture.image.PutI32(vesk::testing::TestImage::RecordTabEntryAt(fixture.proxy, 2), end + 10);
    fixture.SetMemo(0, end + 20, 3, 64);
    const std::vector<std::string> problems = CheckDatabaseImage(fixture.image.bytes);
    const std::string beyond = "table 'proxy': entry 2: record offset " + std::to_string(end + 10) +
                               " lies beyond the end of the file";
    EXPECT_EQ(std::count(problems.begin(), problems.end(), beyond), 1) << Joined(problems);
    EXPECT_NE(std::find(problems.begin(), problems.end(),
                        "the blob area of field 'memo' of entry 0 of table 'proxy' at " +
                            std::to_string(end + 20) +
                            " lies on the record of entry 2 of table 'proxy' at " +
                            std::to_string(end + 10)),
              problems.end())
        << Joined(problems);
}

// The mark of a row a cut modify was moving, as the loader and the checker read it: only a mark
// the engine wrote is one, whatever else lies in the header's reserved bytes; a mark on a
// deleted row changes nothing either reads; one outside the entries is damage to both.
TEST(FileCheck, ReadsTheMoveMarkAsTheLoaderDoes) {
    using vesk::testing::OverlapFixture;
    struct Case {
        std::string name;
        std::function<void(OverlapFixture&)> damage;
        size_t rows;              // of proxy as the loader reads it; 0: refused
        std::string problem;      // what the loader refuses it for and the checker names
        std::string interrupted;  // what the checker names as cut short
    };
    const auto header = [](OverlapFixture& f) { return f.image.bytes.data() + f.proxy.Header; };
    const std::string outside = " as moving in its orders, outside its 3 entries";
    std::vector<Case> cases = {
        {"none", [](OverlapFixture&) {}, 3, "", ""},
        {"a mark without its check value",
         [&](OverlapFixture& f) { PutI32(header(f) + kHdrMovingEntry, 1 + 1); }, 3, "", ""},
        {"the engine's mark on a live row", [&](OverlapFixture& f) { PutMoveMark(header(f), 1); },
         3, "", "table 'proxy': a modify was cut short: entry 1 was moving in the index orders"},
        {"the engine's mark on a deleted row",
         [&](OverlapFixture& f) {
             PutMoveMark(header(f), 1);
             f.image.bytes[vesk::testing::TestImage::RecordTabEntryAt(f.proxy, 1) + 4] = 1;
         },
         2, "", ""},
        {"the engine's mark past the entries",
         [&](OverlapFixture& f) { PutMoveMark(header(f), 3); }, 0, "marks entry 3" + outside, ""},
        {"the engine's mark of INT32_MIN",
         [&](OverlapFixture& f) {
             PutMoveMark(header(f), std::int64_t{std::numeric_limits<std::int32_t>::min()} - 1);
         },
         0, "marks entry -2147483649" + outside, ""},
    };
    // Other writers leave what they like in the reserved bytes: one repeated byte (0xff from
    // a writer that fills with it), or the bytes of a mark with those of another's check.
    for (int byte = 1; byte < 256; ++byte)
        cases.push_back({"every reserved byte " + std::to_string(byte),
                         [&, byte](OverlapFixture& f) {
                             std::memset(header(f) + kHdrWriteCounter, byte,
                                         kTableHeaderSize - kHdrWriteCounter);
                         },
                         3, "", ""});
    cases.push_back({"a mark with the check value of another",
                     [&](OverlapFixture& f) {
                         PutMoveMark(header(f), 0);
                         PutI32(header(f) + kHdrMovingEntry, 1 + 1);
                     },
                     3, "", ""});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OverlapFixture fixture;
        c.damage(fixture);
        std::vector<size_t> lists;
        const std::string error = LoaderVerdict(fixture.image, "proxy", &lists);
        if (c.problem.empty()) {
            EXPECT_EQ(lists, std::vector<size_t>(2, c.rows));
        }
        const vesktool::CheckReport report = vesktool::CheckImage(fixture.image.bytes);
        if (c.problem.empty()) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(Joined(report.problems), "");
        } else {
            EXPECT_EQ(error, "table 'proxy' " + c.problem);
            EXPECT_EQ(Joined(report.problems), "table 'proxy': the header " + c.problem + "\n");
        }
        EXPECT_EQ(Joined(report.interrupted).find(c.interrupted), 0u) << Joined(report.interrupted);
        if (c.interrupted.empty()) {
            EXPECT_EQ(Joined(report.interrupted), "");
        }
    }
}

// A table header that cannot be read whole: the loader and the checker name the table by the
// name the header holds where that lies in the file.
TEST(FileCheck, NamesATableWhoseHeaderCannotBeReadAsTheLoaderDoes) {
    using vesk::testing::OverlapFixture;
    const auto noteLost = [](OverlapFixture& f, std::int64_t from, std::int64_t to) {
        PutLostEnd(f.image.bytes.data() + kLostEndAt, {{from, to}});
    };
    const struct {
        const char* name;
        std::function<void(OverlapFixture&)> damage;
        const char* table;
        const char* loader;   // how the loader's error begins
        const char* checker;  // what a problem the checker names holds
    } cases[] = {
        {"cut after the name",
         [](OverlapFixture& f) { f.image.bytes.resize(static_cast<size_t>(f.ext.Header) + 50); },
         "ext", "the header of table 'ext' lies beyond the end of the file",
         "the header of table 'ext' at "},
        {"a lost part after the name",
         [&](OverlapFixture& f) { noteLost(f, f.proxy.Header + 100, f.proxy.Header + 200); },
         "proxy", "the header of table 'proxy' lies on the part the file lost",
         "the header of table 'proxy' at "},
        // Its name gone, the table is named by its number, also when asked for by its name.
        {"cut in the name",
         [](OverlapFixture& f) { f.image.bytes.resize(static_cast<size_t>(f.ext.Header) + 10); },
         "ext", "the header of table 1 lies beyond the end of the file",
         "the header of table 1 at "},
        {"a lost part on the name",
         [&](OverlapFixture& f) { noteLost(f, f.proxy.Header + 10, f.proxy.Header + 20); }, "proxy",
         "the header of table 0 lies on the part the file lost", "the header of table 0 at "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OverlapFixture fixture;
        c.damage(fixture);
        const std::string error = LoaderVerdict(fixture.image, c.table);
        EXPECT_EQ(error.rfind(c.loader, 0), 0u) << error;
        const std::string problems = Joined(CheckDatabaseImage(fixture.image.bytes));
        EXPECT_NE(problems.find(c.checker), std::string::npos) << problems;
    }
}

TEST(FileCheck, ListsAtMostItsLimitOfProblems) {
    ScratchFolder folder;
    std::string image = vesktool::testing::ReadWholeFile(MakeFixture(folder));
    // Every record-tab entry of the first chunk gets an impossible deleted flag.
    const std::int64_t header =
        GetI32(reinterpret_cast<const std::uint8_t*>(image.data()) + kTableTabAt + kTabOffsets);
    const std::int64_t chunk =
        GetI32(reinterpret_cast<const std::uint8_t*>(image.data()) + header + kHdrFirstChunk);
    for (int e = 0; e < kEntriesPerChunk; ++e)
        image[chunk + 4 + e * 5 + 4] = 7;
    const std::vector<std::string> problems =
        CheckDatabaseImage({reinterpret_cast<const std::uint8_t*>(image.data()), image.size()});
    ASSERT_EQ(problems.size(), vesktool::kMaxListedProblems + 1);
    // A chunk none of whose entries is sane is named as such first: it reads as what a damaged
    // link leads to.
    EXPECT_NE(problems.front().find("record tab: chunk 0 at offset " + std::to_string(chunk) +
                                    " holds no entries of the table"),
              std::string::npos)
        << problems.front();
    EXPECT_NE(problems[1].find("deleted flag 7 is not 0 or 1"), std::string::npos);
    EXPECT_EQ(problems.back().rfind("... and ", 0), 0u) << problems.back();
}

// However many problems the first tables give, every table the loader refuses is named: the
// check lists one problem of each table beyond its limit, before the count of the rest. Here
// "people" gives over a thousand (records in the file's fixed part), "tags" a damaged header,
// and "empty" a header on a part the file lost (named once every table was walked).
TEST(FileCheck, NamesEveryRefusedTableWhateverItsLimit) {
    ScratchFolder folder;
    const std::string path = MakeFixture(folder);
    std::string image = vesktool::testing::ReadWholeFile(path);
    auto* bytes = reinterpret_cast<std::uint8_t*>(image.data());
    const auto headerOf = [&](std::int32_t t) {
        return GetI32(bytes + kTableTabAt + kTabOffsets + 4 * t);
    };
    const std::int64_t chunk = GetI32(bytes + headerOf(0) + kHdrFirstChunk);
    for (int e = 0; e < kEntriesPerChunk; ++e)
        PutI32(bytes + chunk + 4 + e * 5, 100);  // in the fixed part
    PutI32(bytes + headerOf(1) + kHdrFieldCount, 97);
    PutLostEnd(bytes + kLostEndAt, {{headerOf(2) + 100, headerOf(2) + 101}});
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(image.data(), static_cast<std::streamsize>(image.size()));
    }
    const std::vector<std::string> problems = CheckDatabaseFile(path);
    ASSERT_GT(problems.size(), vesktool::kMaxListedProblems);
    for (const char* table : {"people", "tags", "empty"}) {
        std::ostringstream out, err;
        EXPECT_EQ(vesktool::RunVesk({"dump", path, table}, out, err), vesktool::kExitFailed)
            << table;
        EXPECT_TRUE(std::any_of(problems.begin(), problems.end(),
                                [&](const std::string& problem) {
                                    return problem.find("table '" + std::string(table) + "'") !=
                                           std::string::npos;
                                }))
            << table << " is not named";
    }
    ASSERT_EQ(problems.size(), vesktool::kMaxListedProblems + 3);
    EXPECT_EQ(problems[vesktool::kMaxListedProblems],
              "table 'tags': field count 97 is over its 96 slots");
    EXPECT_EQ(problems.back().rfind("... and ", 0), 0u) << problems.back();
}

}  // namespace
