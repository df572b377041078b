// Damaged files as the program meets them: records that are not there, and errors that say
// what is damaged and where. Every fixture is laid out byte by byte and then damaged.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/codec/standard_algorithms.h"
#include "engine/database.h"
#include "engine/dataset/vesk_blob_stream.h"
#include "engine/dataset/vesk_table.h"
#include "engine/db_error.h"
#include "engine/lost_end.h"
#include "engine/memory_medium.h"
#include "engine/move_mark.h"
#include "engine/session_list.h"
#include "engine/table_io.h"
#include "engine/table_io_owner.h"
#include "engine/table_structures.h"
#include "engine/testing/overlap_cases.h"
#include "engine/testing/scoped_algorithms.h"
#include "engine/testing/test_bytes.h"
#include "engine/testing/test_db_image.h"

namespace vesk {
namespace {

using testing::OverlapCase;
using testing::OverlapCases;
using testing::OverlapFixture;
using testing::TestImage;
using testing::TestRecord;
using testing::TestTable;
using testing::TestTableAt;

// proxy: id integer (offset 0), host string[10] (offset 4), memo blob (offset 15); 20+15 = 35.
constexpr std::int32_t kRecordSize = 35;
constexpr std::int32_t kMemoAt = 15;

TestTable ProxyTable() {
    TestTable table{"proxy",
                    {{"id", ftInteger}, {"host", ftString, 10}, {"memo", ftMemo}},
                    {{"ByHost", tiCaseInsensitive, {1}, {1, 2, 0}}},
                    {},
                    {}};
    const char* hosts[] = {"gamma", "alpha", "beta"};
    for (std::int32_t e = 0; e < 3; ++e)
        table.Records.push_back(TestRecord(kRecordSize).I32(0, e + 1).Text(4, hosts[e]).bytes);
    return table;
}

// The fixture: the proxy table and a second, empty table after it.
struct Fixture {
    TestImage image;
    TestTableAt proxy;
    TestTableAt other;
    Fixture() {
        proxy = image.AddTable(ProxyTable());
        other = image.AddTable({"other", {{"n", ftInteger}}, {}, {}, {}});
    }
    std::int64_t Field(std::int32_t fieldNo) const {
        return proxy.Header + format::kHdrFields +
               static_cast<std::int64_t>(fieldNo) * format::kFieldDefSize;
    }
    std::int64_t Entry(std::int32_t e) const { return TestImage::RecordTabEntryAt(proxy, e); }
    std::uint8_t* Header() { return image.bytes.data() + proxy.Header; }
};

// Notes [from, to) in the image as a part the file lost at its end.
void NoteLostPart(TestImage& image, std::int64_t from, std::int64_t to) {
    PutLostEnd(image.bytes.data() + kLostEndAt, {{from, to}});
}

// The error text of call; "" when it raises nothing. Only database errors are expected.
std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const EDatabaseError& e) {
        return e.what();
    }
    return {};
}

bool HoldsControlByte(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    return false;
}

// The image in memory, its file open and a table owner on it.
struct InMemory {
    explicit InMemory(const TestImage& image) { image.CopyTo(stream); }
    TMemoryStream stream;
    TMemoryImageRegistration registration{stream};
    TVeskDBFileIO file;
    std::unique_ptr<TFileTableIOOwner> owner;
    void Open() {
        file.Open(registration.Name(), mtMemory, false);
        owner = std::make_unique<TFileTableIOOwner>(file);
    }
};

// A database connected to the file at path, and the tables opened through it.
struct Connected {
    explicit Connected(const std::string& path) {
        database.SetDatabaseName("damaged");
        database.SetFileName(path);
        database.Open();
    }
    // Opens table `name` in the order of `index` ("" the physical order).
    TVeskTable& Table(const std::string& name, const std::string& index = "") {
        tables.push_back(std::make_unique<TVeskTable>("T" + name));
        TVeskTable& table = *tables.back();
        table.SetDatabaseName("damaged");
        table.SetTableName(name);
        table.SetIndexName(index);
        table.Open();
        return table;
    }
    // Appends a row whose first field, an integer, holds value.
    void Append(const std::string& name, std::int32_t value) {
        TVeskTable& table = Table(name);
        table.Append();
        table.Fields().FieldByNumber(1)->SetAsInteger(value);
        table.Post();
    }
    // Empties table `name` through a closed component, which reads none of its rows.
    void Empty(const std::string& name) {
        TVeskTable table("T" + name);
        table.SetDatabaseName("damaged");
        table.SetTableName(name);
        table.EmptyTable();
    }
    std::vector<std::int32_t> FirstColumn(const std::string& name) {
        TVeskTable& table = Table(name);
        std::vector<std::int32_t> values;
        for (table.First(); !table.Eof(); table.Next())
            values.push_back(table.Fields().FieldByNumber(1)->AsInteger());
        return values;
    }
    TVeskDatabase database{nullptr, "DamagedDatabase"};
    std::vector<std::unique_ptr<TVeskTable>> tables;
};

// The same image as a disk file read by the program's own components.
class OnDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        VeskDB_Initialization();
        RegisterStandardAlgorithms();
        path_ = (std::filesystem::temp_directory_path() /
                 ("vesk_damaged_" + std::to_string(::getpid()) + ".dat"))
                    .string();
    }
    void TearDown() override {
        VeskDB_Finalization();
        std::filesystem::remove(path_);
    }
    // Connects a database to the image and opens its proxy table in the given order, reading
    // every row; returns the ids read, or throws what the engine raised.
    std::vector<std::int32_t> ReadAll(const TestImage& image, const std::string& index) {
        image.WriteTo(path_);
        Connected connected(path_);
        TVeskTable& table = connected.Table("proxy", index);
        std::vector<std::int32_t> ids;
        for (table.First(); !table.Eof(); table.Next())
            ids.push_back(table.FieldByName("id").AsInteger());
        return ids;
    }
    std::string path_;
};

TEST_F(OnDisk, RowsThatAreNotThereAreRefusedInPhysicalOrderAndByIndexAlike) {
    {
        const Fixture sound;
        EXPECT_EQ(ReadAll(sound.image, ""), (std::vector<std::int32_t>{1, 2, 3}));
        EXPECT_EQ(ReadAll(sound.image, "ByHost"), (std::vector<std::int32_t>{2, 3, 1}));
    }
    using Damage = std::function<void(Fixture&)>;
    struct Case {
        const char* name;
        Damage damage;
        std::string part;
    } cases[] = {
        // The entries after the last one are zero: a raised count reads offset 0.
        {"raised entry count",
         [](Fixture& f) { f.image.PutI32(f.proxy.Header + format::kHdrEntryCount, 5); },
         "entry 3 of table 'proxy': record offset 0 lies in the file's fixed part"},
        // The records would be read with a shorter layout than they were written with.
        {"lowered field count",
         [](Fixture& f) { f.image.PutI32(f.proxy.Header + format::kHdrFieldCount, 2); },
         "table 'proxy' counts 2 fields, but slot 2 holds a field definition"},
        {"offset 0", [](Fixture& f) { f.image.PutI32(f.Entry(1), 0); },
         "entry 1 of table 'proxy': record offset 0 lies in the file's fixed part"},
        {"offset -1", [](Fixture& f) { f.image.PutI32(f.Entry(1), -1); },
         "entry 1 of table 'proxy': record offset -1 lies in the file's fixed part"},
        {"offset in the options block",
         [](Fixture& f) { f.image.PutI32(f.Entry(1), format::kOptionsAt); },
         "entry 1 of table 'proxy': record offset 2317 lies in the file's fixed part"},
        {"offset at the file's size", [](Fixture& f) { f.image.PutI32(f.Entry(2), f.image.End()); },
         "entry 2 of table 'proxy': record offset " + std::to_string(Fixture().image.End()) +
             " lies beyond the end of the file"},
        {"offset into its own header",
         [](Fixture& f) { f.image.PutI32(f.Entry(0), f.proxy.Header + 100); },
         "entry 0 of table 'proxy': record offset " + std::to_string(Fixture().proxy.Header + 100) +
             " lies on the header of table 'proxy'"},
        {"offset into another table's header",
         [](Fixture& f) { f.image.PutI32(f.Entry(0), f.other.Header); },
         "entry 0 of table 'proxy': record offset " + std::to_string(Fixture().other.Header) +
             " lies on the header of table 'other'"},
        {"offset into its record tab",
         [](Fixture& f) { f.image.PutI32(f.Entry(0), f.proxy.RecordChunks[0] + 8); },
         "entry 0 of table 'proxy': record offset " +
             std::to_string(Fixture().proxy.RecordChunks[0] + 8) +
             " lies on the record tab of table 'proxy' chunk 0"},
        {"offset into an index tab",
         [](Fixture& f) { f.image.PutI32(f.Entry(0), f.proxy.IndexChunks[0][0] + 40); },
         "entry 0 of table 'proxy': record offset " +
             std::to_string(Fixture().proxy.IndexChunks[0][0] + 40) +
             " lies on the index tab of index 'ByHost' chunk 0"},
        // The order by host is 1, 2, 0: cut after 2, it no longer holds entry 0.
        {"an index order that skips a live entry",
         [](Fixture& f) { f.image.PutI32(TestImage::IndexTabEntryAt(f.proxy, 0, 2) + 4, -1); },
         "the order of index 'ByHost' of table 'proxy' holds 2 of the 3 live entries"},
        // A modify cut short may leave its own row out of an order, but no other one.
        {"an order that skips a live entry other than the moving one",
         [](Fixture& f) {
             f.image.PutI32(TestImage::IndexTabEntryAt(f.proxy, 0, 2) + 4, -1);
             PutMoveMark(f.Header(), 1);
         },
         "the order of index 'ByHost' of table 'proxy' holds 2 of the 3 live entries"},
        {"a moving row outside the record tab", [](Fixture& f) { PutMoveMark(f.Header(), 3); },
         "table 'proxy' marks entry 3 as moving in its orders, outside its 3 entries"},
        {"a moving row mark of INT32_MIN",
         [](Fixture& f) {
             PutMoveMark(f.Header(), std::int64_t{std::numeric_limits<std::int32_t>::min()} - 1);
         },
         "table 'proxy' marks entry -2147483649 as moving in its orders, outside its 3 entries"},
        {"a deleted entry at offset 0",
         [](Fixture& f) {
             f.image.PutI32(f.Entry(1), 0);
             f.image.bytes[f.Entry(1) + 4] = 1;
         },
         "entry 1 of table 'proxy': record offset 0 lies in the file's fixed part"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fixture;
        c.damage(fixture);
        for (const char* index : {"", "ByHost"}) {
            SCOPED_TRACE(index);
            const std::string error = ErrorOf([&] { ReadAll(fixture.image, index); });
            EXPECT_EQ(error, "Database file '" + path_ + "' is damaged: " + c.part);
        }
    }
}

TEST_F(OnDisk, StructuresThatShareBytesRefuseTheirTablesBeforeAnyWrite) {
    {
        const OverlapFixture sound;
        sound.image.WriteTo(path_);
        Connected connected(path_);
        EXPECT_EQ(connected.FirstColumn("proxy"), (std::vector<std::int32_t>{1, 2, 3}));
        EXPECT_EQ(connected.FirstColumn("ext"), (std::vector<std::int32_t>{10, 20}));
    }
    for (const OverlapCase& c : OverlapCases()) {
        SCOPED_TRACE(c.name);
        OverlapFixture fixture;
        c.damage(fixture);
        const std::string part = c.part(fixture);
        for (const std::string table : {"proxy", "ext"}) {
            SCOPED_TRACE(table);
            fixture.image.WriteTo(path_);
            const std::string error = ErrorOf([&] { Connected(path_).Append(table, 77); });
            if (std::find(c.refused.begin(), c.refused.end(), table) == c.refused.end()) {
                EXPECT_EQ(error, "");
                continue;
            }
            EXPECT_EQ(error.rfind("Database file '" + path_ + "' is damaged: ", 0), 0u) << error;
            EXPECT_NE(error.find(part), std::string::npos) << error << "\n" << part;
            EXPECT_TRUE(testing_bytes::FileBytes(path_) == fixture.image.bytes)
                << "the file was written";
        }
        // One verdict before and after writes: every table not refused takes an append and
        // reads with it, every refused one stays refused, and the file grows only by what the
        // new rows need, whatever offsets the damage holds.
        fixture.image.WriteTo(path_);
        const auto refused = [&](const std::string& table) {
            return std::find(c.refused.begin(), c.refused.end(), table) != c.refused.end();
        };
        for (const std::string table : {"proxy", "ext"}) {
            if (!refused(table)) {
                EXPECT_EQ(ErrorOf([&] { Connected(path_).Append(table, 78); }), "") << table;
            }
        }
        Connected after(path_);
        for (const std::string table : {"proxy", "ext"}) {
            SCOPED_TRACE(table + " after the writes");
            std::vector<std::int32_t> read;
            const std::string error = ErrorOf([&] { read = after.FirstColumn(table); });
            if (refused(table)) {
                EXPECT_EQ(error.rfind("Database file '" + path_ + "' is damaged: ", 0), 0u)
                    << error;
            } else {
                EXPECT_EQ(error, "");
                EXPECT_EQ(std::count(read.begin(), read.end(), 78), 1);
            }
        }
        EXPECT_LT(testing_bytes::FileBytes(path_).size(), fixture.image.bytes.size() + 65536);
    }
}

// A last chunk may reach past the file's end (only its used entries need be there): a new
// record or chunk goes past the chunk's end, not into its unused entries.
TEST_F(OnDisk, NewStructuresGoPastALastChunkThatReachesBeyondTheFile) {
    OverlapFixture fixture;
    const std::int32_t chunk = fixture.LayExtRecordTabAtTheEnd();
    fixture.image.WriteTo(path_);
    {
        Connected connected(path_);
        connected.Append("proxy", 4);
        connected.Append("ext", 30);
        connected.Append("proxy", 5);
        connected.Append("ext", 40);
    }
    Connected connected(path_);
    EXPECT_EQ(connected.FirstColumn("proxy"), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(connected.FirstColumn("ext"), (std::vector<std::int32_t>{10, 20, 30, 40}));
    // The first new record lies past the whole chunk.
    const std::vector<std::uint8_t> bytes = testing_bytes::FileBytes(path_);
    EXPECT_GE(format::GetI32(bytes.data() + TestImage::RecordTabEntryAt(fixture.proxy, 3)),
              chunk + format::kRecordTabChunkSize);
}

// A changed blob always goes to an area of its own: even a descriptor rewritten behind the
// handle's back to name another structure never makes a modify write there.
TEST_F(OnDisk, AModifyNeverWritesIntoTheAreaTheStoredDescriptorNames) {
    OverlapFixture fixture;
    const std::int32_t area = fixture.image.AppendZeros(format::kBlobAreaGranule);
    fixture.SetMemo(1, area, 5, format::kBlobAreaGranule);
    fixture.image.WriteTo(path_);
    Connected connected(path_);
    TVeskTable& proxy = connected.Table("proxy");
    proxy.Next();
    // Behind the handle's back, entry 1's memo now names ext's header, the header unchanged.
    {
        std::fstream file(path_, std::ios::in | std::ios::out | std::ios::binary);
        std::uint8_t offset[4];
        format::PutI32(offset, fixture.ext.Header);
        file.seekp(fixture.proxy.Records[1] + OverlapFixture::kMemoAt + format::kBlobOffset);
        file.write(reinterpret_cast<const char*>(offset), 4);
    }
    const std::vector<std::uint8_t> before = testing_bytes::FileBytes(path_);
    proxy.Edit();
    {
        auto memo = proxy.CreateBlobStream(proxy.FieldByName("memo"), TBlobStreamMode::bmWrite);
        memo->Write("renamed", 7);
    }
    proxy.Post();
    const std::vector<std::uint8_t> after = testing_bytes::FileBytes(path_);
    ASSERT_GT(after.size(), before.size());
    EXPECT_TRUE(std::equal(after.begin() + fixture.ext.Header,
                           after.begin() + fixture.ext.Header + format::kTableHeaderSize,
                           before.begin() + fixture.ext.Header))
        << "the header of table 'ext' was written over";
    EXPECT_EQ(connected.FirstColumn("ext"), (std::vector<std::int32_t>{10, 20}));
    TVeskTable& reread = connected.Table("proxy");
    reread.Next();
    auto memo = reread.CreateBlobStream(reread.FieldByName("memo"), TBlobStreamMode::bmRead);
    std::string value(static_cast<size_t>(memo->Size()), '\0');
    memo->ReadBuffer(value.data(), memo->Size());
    EXPECT_EQ(value, "renamed");
}

// The record of proxy's last entry moved to the end of the file, which then loses its last 10
// bytes; returns the file's new size.
std::int32_t CutInsideAMovedProxyRecord(OverlapFixture& f) {
    const std::int32_t record = f.image.AppendBytes(std::vector<std::uint8_t>(
        f.image.bytes.begin() + f.proxy.Records[2],
        f.image.bytes.begin() + f.proxy.Records[2] + OverlapFixture::kProxyRecordSize));
    f.image.PutI32(TestImage::RecordTabEntryAt(f.proxy, 2), record);
    f.image.bytes.resize(f.image.bytes.size() - 10);
    return f.image.End();
}

// A table whose rows are refused as damaged, but whose header is sound, is emptied through a
// closed component, which needs none of its rows: it opens empty and takes rows, and a table
// that was refused only because its structures met the dead ones loads again. The other table
// keeps its rows and takes writes.
TEST_F(OnDisk, ATableRefusedForItsRowsIsEmptiedByItsHeaderAlone) {
    using F = OverlapFixture;
    struct Case {
        std::string name;
        std::function<void(F&)> damage;
        std::vector<std::string> refused;
    };
    const std::vector<std::string> proxyOnly = {"proxy"};
    std::vector<Case> cases = {
        {"an entry count above the tab",
         [](F& f) { f.image.PutI32(f.proxy.Header + format::kHdrEntryCount, 5); }, proxyOnly},
        {"an entry beyond the end of the file",
         [](F& f) { f.image.PutI32(TestImage::RecordTabEntryAt(f.proxy, 1), f.image.End()); },
         proxyOnly},
        {"an index order that skips a live entry",
         [](F& f) { f.image.PutI32(TestImage::IndexTabEntryAt(f.proxy, 0, 2) + 4, -1); },
         proxyOnly},
        {"a moving row outside the record tab",
         [](F& f) { PutMoveMark(f.image.bytes.data() + f.proxy.Header, 3); }, proxyOnly},
        {"the file lost the end of a record", [](F& f) { CutInsideAMovedProxyRecord(f); },
         proxyOnly},
    };
    for (const OverlapCase& c : OverlapCases())
        cases.push_back({c.name, c.damage, c.refused});
    const std::vector<std::string> tables = {"proxy", "ext"};
    const auto isRefused = [](const Case& c, const std::string& table) {
        return std::find(c.refused.begin(), c.refused.end(), table) != c.refused.end();
    };
    for (const Case& c : cases) {
        if (c.refused.empty())
            continue;  // nothing to empty: what no live row needs is missing
        SCOPED_TRACE(c.name);
        OverlapFixture fixture;
        c.damage(fixture);
        fixture.image.WriteTo(path_);
        std::map<std::string, std::vector<std::int32_t>> expected;
        {
            Connected connected(path_);
            for (const std::string& table : tables) {
                if (!isRefused(c, table)) {
                    expected[table] = connected.FirstColumn(table);
                    continue;
                }
                try {
                    connected.FirstColumn(table);
                    ADD_FAILURE() << table << " was read";
                } catch (const EDatabaseDamaged& e) {
                    EXPECT_EQ(std::string(e.what()).rfind(
                                  "Database file '" + path_ + "' is damaged: ", 0),
                              0u);
                }
            }
            for (const std::string& table : c.refused) {
                connected.Empty(table);
                EXPECT_EQ(connected.FirstColumn(table), std::vector<std::int32_t>{}) << table;
            }
            for (const std::string& table : tables) {
                connected.Append(table, 77);
                expected[table].push_back(77);
            }
        }
        Connected again(path_);
        for (const std::string& table : tables)
            EXPECT_EQ(again.FirstColumn(table), expected[table]) << table;
    }
}

// The dead structures of an emptied table stop counting at once, also for a table loaded before
// the empty: a new record goes at the end of the file, not past a dead record that reached
// beyond it, and no part is noted as lost.
TEST_F(OnDisk, AnEmptiedTablesDeadStructuresNoLongerDecideWhereNewOnesGo) {
    OverlapFixture fixture;
    const std::int32_t end = CutInsideAMovedProxyRecord(fixture);
    fixture.image.WriteTo(path_);
    Connected connected(path_);
    TVeskTable& ext = connected.Table("ext");
    connected.Empty("proxy");
    ext.Append();
    ext.FieldByName("n").SetAsInteger(30);
    ext.Post();
    const std::vector<std::uint8_t> bytes = testing_bytes::FileBytes(path_);
    EXPECT_EQ(format::GetI32(bytes.data() + TestImage::RecordTabEntryAt(fixture.ext, 2)), end);
    EXPECT_TRUE(std::all_of(bytes.begin() + kLostEndAt, bytes.begin() + kLostEndAt + kLostEndSize,
                            [](std::uint8_t b) { return b == 0; }))
        << "a lost part was noted";
}

// An empty needs the header: a damaged one refuses it, and the file is not written.
TEST_F(OnDisk, AnEmptyOfATableWhoseHeaderIsDamagedIsRefused) {
    Fixture fixture;
    fixture.image.bytes[fixture.Field(1) + format::kFldType] = 200;
    fixture.image.WriteTo(path_);
    Connected connected(path_);
    EXPECT_EQ(ErrorOf([&] { connected.Empty("proxy"); }),
              "Database file '" + path_ +
                  "' is damaged: field 'host' of table 'proxy' has the unknown type byte 200");
    EXPECT_TRUE(testing_bytes::FileBytes(path_) == fixture.image.bytes) << "the file was written";
}

TEST(DamagedFile, AReadAtAnEntryRewrittenSinceTheLoadIsCheckedAsTheLoadChecks) {
    Fixture fixture;
    InMemory memory(fixture.image);
    memory.Open();
    TVeskTableIO table(*memory.owner, "proxy");
    table.Open();
    TMemoryStream value;
    table.ReadFieldValue(value, 1, 0);
    EXPECT_EQ(format::GetI32(value.Memory()), 2);
    // Another writer's damage after the load: the entry now points at the file header.
    std::uint8_t zero[4] = {};
    memory.file.WriteBuffer(zero, fixture.Entry(1), 4);
    const std::string error = ErrorOf([&] { table.ReadFieldValue(value, 1, 0); });
    EXPECT_NE(error.find("is damaged: entry 1 of table 'proxy': record offset 0 lies in the "
                         "file's fixed part"),
              std::string::npos)
        << error;
}

// What the engine said before, for the record: "General error", "Invalid field size", "Table
// 'proxy' not found", "Encryption algorithm module 'Blowf?sh' not found", "Cannot
// Uncompress.", "Stream read error".
TEST(DamagedFile, ErrorsNameWhatIsDamagedAndWhere) {
    const engine_testing::ScopedStandardAlgorithms algorithms;
    using Damage = std::function<void(Fixture&)>;
    struct Case {
        const char* name;
        Damage damage;
        std::string part;  // follows "Database file '<name>' is damaged: "
    } cases[] = {
        {"unknown field type",
         [](Fixture& f) { f.image.bytes[f.Field(1) + format::kFldType] = 200; },
         "field 'host' of table 'proxy' has the unknown type byte 200"},
        {"type without a record slot",
         [](Fixture& f) { f.image.bytes[f.Field(0) + format::kFldType] = ftUnknown; },
         "field 'id' of table 'proxy' has the type Unknown, which no table can hold"},
        {"negative text size",
         [](Fixture& f) { f.image.PutI32(f.Field(1) + format::kFldDataSize, -5); },
         "field 'host' of table 'proxy' has the text size -5, outside 1 to 1048576"},
        {"field name with a control byte", [](Fixture& f) { f.image.bytes[f.Field(1) + 2] = 0x01; },
         "the name 'ho\\x01t' of field 1 of table 'proxy' holds the byte \\x01"},
        {"empty field name", [](Fixture& f) { f.image.bytes[f.Field(0)] = 0; },
         "the name '' of field 0 of table 'proxy' is empty"},
        {"index name with a control byte",
         [](Fixture& f) { f.image.bytes[TestImage::IndexDefAt(f.proxy, 0) + 1] = 0x1B; },
         "the name 'B\\x1BHost' of index 0 of table 'proxy' holds the byte \\x1B"},
        {"a blob as a key",
         [](Fixture& f) {
             f.image.PutI32(TestImage::IndexDefAt(f.proxy, 0) + format::kIdxFields, 2);
         },
         "index 'ByHost' of table 'proxy' names the blob field 'memo' as a key"},
        {"an index without a key field",
         [](Fixture& f) {
             f.image.PutI32(TestImage::IndexDefAt(f.proxy, 0) + format::kIdxFields, -1);
         },
         "index 'ByHost' of table 'proxy' has no key field"},
        {"table name with a control byte",
         [](Fixture& f) { f.image.bytes[f.proxy.Header + 3] = 0x7F; },
         "the name 'pro\\x7Fy' of table 0 holds the byte \\x7F"},
        {"a header that reaches onto a part the file lost",
         [](Fixture& f) { NoteLostPart(f.image, f.proxy.Header + 100, f.proxy.Header + 200); },
         "the header of table 'proxy' lies on the part the file lost at its end (" +
             std::to_string(Fixture().proxy.Header + 100) + " to " +
             std::to_string(Fixture().proxy.Header + 200) + ")"},
        {"cipher name with a byte of no character",
         [](Fixture& f) {
             f.image.SetOption(format::kOptEncryptOn, 1);
             f.image.SetOptionText(format::kOptCipherName, "Blowf\xE9sh");
         },
         "the name 'Blowf\\xE9sh' of the cipher holds the byte \\xE9"},
        {"compression on without a name",
         [](Fixture& f) { f.image.SetOption(format::kOptCompressOn, 1); },
         "the name '' of the compression algorithm is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fixture;
        c.damage(fixture);
        InMemory memory(fixture.image);
        const std::string error = ErrorOf([&] {
            memory.Open();
            TVeskTableIO table(*memory.owner, "proxy");
            table.Open();
        });
        EXPECT_EQ(error,
                  "Database file '" + memory.registration.Name() + "' is damaged: " + c.part);
        EXPECT_FALSE(HoldsControlByte(error)) << error;
    }
}

// A header the end of the file cuts, wholly or in part, is the damage of its table alone: the
// database connects, the other table reads and takes writes, and the table is refused, named by
// the name its header holds where that lies in the file, else by its number (a table asked for
// by a name no table carries may be that one), before and after the file grew past the header.
TEST_F(OnDisk, AHeaderTheFileLostRefusesItsTableAlone) {
    const struct {
        const char* name;
        std::int64_t keep;  // bytes of other's header left in the file
        const char* named;
    } cases[] = {
        {"cut after its name", 50, "table 'other'"},
        {"cut in its name", 10, "table 1"},
        {"cut at its start", 0, "table 1"},
        {"cut before its last byte", format::kTableHeaderSize - 1, "table 'other'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fixture;
        fixture.image.bytes.resize(static_cast<size_t>(fixture.other.Header + c.keep));
        fixture.image.WriteTo(path_);
        const std::string damaged =
            "Database file '" + path_ + "' is damaged: the header of " + c.named + " lies ";
        const bool nameLeft = std::string(c.named) == "table 'other'";
        for (const bool grown : {false, true}) {
            SCOPED_TRACE(grown ? "after the file grew past the header" : "as cut");
            Connected connected(path_);
            const auto refusal = [&](const std::string& asked) {
                return ErrorOf([&] { connected.FirstColumn(asked); });
            };
            EXPECT_EQ(connected.database.GetTableNames(),
                      (std::vector<std::string>{"proxy", nameLeft ? "other" : ""}));
            EXPECT_EQ(refusal("other").rfind(damaged, 0), 0u) << refusal("other");
            // Without the name, any table not found may be the lost one.
            EXPECT_EQ(refusal("absent").rfind(nameLeft ? "" : damaged, 0), 0u) << refusal("absent");
            EXPECT_EQ(ErrorOf([&] { connected.Empty("other"); }).rfind(damaged, 0), 0u);
            EXPECT_EQ(connected.FirstColumn("proxy").size(), grown ? 33u : 3u);
            if (!grown)
                for (std::int32_t n = 0; n < 30; ++n)
                    connected.Append("proxy", 100 + n);
        }
        // The header's bytes past the cut were never written: the grown file keeps them apart.
        const std::vector<std::uint8_t> now = testing_bytes::FileBytes(path_);
        ASSERT_GT(now.size(), static_cast<size_t>(fixture.other.Header + format::kTableHeaderSize));
        EXPECT_TRUE(std::all_of(now.begin() + fixture.other.Header + c.keep,
                                now.begin() + fixture.other.Header + format::kTableHeaderSize,
                                [](std::uint8_t b) { return b == 0; }));
    }
}

// A table name that breaks the naming rule is the damage of that table alone: the database
// connects, the other table reads and takes writes, and the table is refused, naming the byte.
TEST_F(OnDisk, ADamagedTableNameRefusesItsTableAlone) {
    Fixture fixture;
    fixture.image.bytes[static_cast<size_t>(fixture.other.Header + 2)] = 0x0B;
    fixture.image.WriteTo(path_);
    Connected connected(path_);
    EXPECT_EQ(connected.database.GetTableNames(), (std::vector<std::string>{"proxy", ""}));
    const std::string refused = ErrorOf([&] { connected.FirstColumn("other"); });
    EXPECT_EQ(refused, "Database file '" + path_ +
                           "' is damaged: the name 'ot\\x0Ber' of table 1 holds the byte \\x0B")
        << refused;
    EXPECT_EQ(connected.FirstColumn("proxy").size(), 3u);
    connected.Append("proxy", 77);
    EXPECT_EQ(connected.FirstColumn("proxy").size(), 4u);
}

// A cut inside a record keeps what the file still holds of it: an entry whose record offset
// survived without its deleted flag, and a blob descriptor whose offset and stored size
// survived without its allocated size, still declare their record and the stored bytes of
// their value, which stay reserved and are noted as lost with the rest of what the table
// declares past the end.
TEST(DamagedFile, WhatACutLeavesOfAnEntryOrADescriptorStillDeclaresItsStructure) {
    const struct {
        const char* name;
        std::int64_t keep;  // bytes of the last structure left in the file
        bool descriptor;    // the cut goes through proxy's last record, else through ext's entry
    } cases[] = {
        {"an entry without its deleted flag", 4, false},
        {"a descriptor without its allocated size", OverlapFixture::kMemoAt + 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OverlapFixture f;
        // Past the end: proxy's record of entry 2 with its memo's area 1000 bytes beyond it, or
        // ext's record tab, its second entry pointing 3000 bytes past its end.
        std::int64_t cutAt = 0, declared = 0, size = 0;
        if (c.descriptor) {
            const std::int32_t record = f.image.AppendBytes(std::vector<std::uint8_t>(
                f.image.bytes.begin() + f.proxy.Records[2],
                f.image.bytes.begin() + f.proxy.Records[2] + OverlapFixture::kProxyRecordSize));
            f.image.PutI32(TestImage::RecordTabEntryAt(f.proxy, 2), record);
            declared = record + OverlapFixture::kProxyRecordSize + 1000;
            size = 50;
            const std::int64_t descriptor = record + OverlapFixture::kMemoAt;
            f.image.PutI32(descriptor + format::kBlobOffset, static_cast<std::int32_t>(declared));
            f.image.PutI32(descriptor + format::kBlobStoredSize, static_cast<std::int32_t>(size));
            f.image.PutI32(descriptor + format::kBlobAllocatedSize, 64);
            cutAt = record;
        } else {
            const std::int32_t chunk = f.LayExtRecordTabAtTheEnd();
            declared = chunk + format::kRecordTabChunkSize + 3000;
            size = 4;
            f.image.PutI32(chunk + 4 + format::kRecordTabEntrySize,
                           static_cast<std::int32_t>(declared));
            cutAt = chunk + 4 + format::kRecordTabEntrySize;
        }
        f.image.bytes.resize(static_cast<size_t>(cutAt + c.keep));
        InMemory memory(f.image);
        memory.Open();
        TFileLockGuard lock(memory.file);
        memory.file.RefreshLostEnd();
        RefreshStructureMap(memory.file, -1);
        const TStructureMap& map = memory.file.Structures();
        EXPECT_EQ(map.StructureAt(declared).empty(), false) << "nothing declared there";
        const TFileRanges reserved = map.ReservedPast(cutAt + c.keep);
        EXPECT_TRUE(std::any_of(reserved.begin(), reserved.end(), [&](const auto& range) {
            return range.first <= declared && declared + size <= range.second;
        }));
        const TFileRanges parts = map.PartsToNote(cutAt + c.keep);
        EXPECT_TRUE(std::any_of(parts.begin(), parts.end(), [&](const auto& part) {
            return part.first <= declared && declared + size <= part.second;
        }));
    }
}

// A name field holds at most its 33 bytes: one that fills it has no terminating zero byte and
// is read as it stands.
TEST(DamagedFile, NamesThatFillTheirFieldAreRead) {
    Fixture fixture;
    const std::string table(format::kNameSize, 'P'), field(format::kNameSize, 'm'),
        index(format::kNameSize, 'i');
    std::memcpy(fixture.image.bytes.data() + fixture.proxy.Header, table.data(), table.size());
    std::memcpy(fixture.image.bytes.data() + fixture.Field(2), field.data(), field.size());
    std::memcpy(fixture.image.bytes.data() + TestImage::IndexDefAt(fixture.proxy, 0), index.data(),
                index.size());
    InMemory memory(fixture.image);
    memory.Open();
    std::vector<std::string> names;
    memory.file.GetTableNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{table, "other"}));
    TVeskTableIO proxy(*memory.owner, table);
    proxy.Open();
    EXPECT_EQ(proxy.FieldDefs().Items(2).Name, field);
    EXPECT_EQ(proxy.IndexDefs().Items(0).Name, index);
    EXPECT_EQ(proxy.GetRecordList(1).size(), 3u);
    TMemoryStream value;
    proxy.ReadFieldValue(value, 2, 0);
    EXPECT_EQ(format::GetI32(value.Memory()), 3);
}

TEST(DamagedFile, TheTextsTheFormatGivesStay) {
    const engine_testing::ScopedStandardAlgorithms algorithms;
    struct Case {
        const char* name;
        std::function<void(Fixture&)> damage;
        std::string error;
    } cases[] = {
        // A sound name of no registered algorithm is a missing module, not damage.
        {"unknown cipher",
         [](Fixture& f) {
             f.image.SetOption(format::kOptEncryptOn, 1);
             f.image.SetOptionText(format::kOptCipherName, "Serpent");
         },
         "Encryption algorithm module 'Serpent' not found"},
        {"version above", [](Fixture& f) { f.image.PutText(format::kVersionAt, 5, "2.1"); },
         "Version of database file is too High"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fixture;
        c.damage(fixture);
        InMemory memory(fixture.image);
        EXPECT_EQ(ErrorOf([&] { memory.Open(); }), c.error);
    }
}

// A compressed blob value whose stored form does not decode names its field, entry and table,
// through a single-value read and through the table component's blob stream alike.
class DamagedValues : public OnDisk {
  protected:
    // The proxy table with compression on; entry 1's memo holds the stored bytes given.
    TestImage WithStoredMemo(const std::vector<std::uint8_t>& stored) {
        Fixture fixture;
        fixture.image.SetOption(format::kOptCompressOn, 1);
        fixture.image.SetOptionText(format::kOptCompressName, "ZIP");
        const std::int32_t area = fixture.image.AppendBytes(stored);
        fixture.image.AppendZeros(format::kBlobAreaGranule);
        const std::int64_t descriptor = fixture.proxy.Records[1] + kMemoAt;
        fixture.image.PutI32(descriptor + format::kBlobOffset, area);
        fixture.image.PutI32(descriptor + format::kBlobStoredSize,
                             static_cast<std::int32_t>(stored.size()));
        fixture.image.PutI32(descriptor + format::kBlobAllocatedSize,
                             format::BlobAllocatedSize(static_cast<std::int32_t>(stored.size())));
        return fixture.image;
    }
};

TEST_F(DamagedValues, AValueThatDoesNotDecodeIsDamageOfItsPlace) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> stored;
        const char* cause;
    } cases[] = {
        {"a chunk that does not inflate", {5, 0, 0, 0, 1, 2, 3, 4, 5}, "(Cannot Uncompress.)"},
        {"a length word cut short", {5, 0}, "(Stream read error)"},
        {"a chunk longer than a piece", {0x01, 0x00, 0x02, 0x00, 9}, "(Cannot Uncompress.)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TestImage image = WithStoredMemo(c.stored);
        // The storage layer names field, entry and table.
        InMemory memory(image);
        memory.Open();
        TVeskTableIO table(*memory.owner, "proxy");
        table.Open();
        TMemoryStream value;
        EXPECT_EQ(ErrorOf([&] { table.ReadFieldValue(value, 1, 2); }),
                  "Database file '" + memory.registration.Name() +
                      "' is damaged: the value of field 'memo' of entry 1 of table 'proxy' "
                      "cannot be decoded " +
                      c.cause);
        // The table component's lazily loaded blob names the table and the value's place.
        image.WriteTo(path_);
        Connected connected(path_);
        TVeskTable& proxy = connected.Table("proxy");
        proxy.Next();
        const std::string error = ErrorOf([&] {
            const auto stream =
                proxy.CreateBlobStream(proxy.FieldByName("memo"), TBlobStreamMode::bmRead);
            char byte = 0;
            stream->Read(&byte, 1);
        });
        EXPECT_NE(error.find("Database file '" + path_ + "' is damaged: a blob value at offset "),
                  std::string::npos)
            << error;
        EXPECT_NE(error.find(std::string(" of table 'proxy' cannot be decoded ") + c.cause),
                  std::string::npos)
            << error;
    }
}

}  // namespace
}  // namespace vesk
