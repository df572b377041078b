/*
 * Tests TVeskTableIO against database images built in memory or written to temporary files. The
 * tests cover loading of field and index definitions and record orders, key searches and insert
 * positions, unique checks, and position conversions between orders. They also cover record list
 * editing, record and value reads, value comparison, refusal of damaged images, chunked tabs,
 * waiting for the file lock, blob mapping and enciphered fields. Most tests share the Items table
 * of the TableIOItems fixture, whose rows are listed in the comment over kRecordSize. Each test
 * builds a TestImage, loads it through Loaded, and opens a TVeskTableIO by table name.
 */
#include "engine/table_io.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "engine/codec/hash.h"
#include "engine/codec/sha_hash.h"
#include "engine/codec/standard_algorithms.h"
#include "engine/db_error.h"
#include "engine/memory_medium.h"
#include "engine/table_io_owner.h"
#include "engine/testing/scoped_algorithms.h"
#include "engine/testing/test_db_image.h"
#include "platform/os/collation.h"

namespace vesk {
namespace {

using testing::TestImage;
using testing::TestIndex;
using testing::TestRecord;
using testing::TestTable;
using testing::TestTableAt;

// Table "Items": num ftInteger (at 0), name ftString[10] (at 4), memo ftMemo (at 15); 35 bytes.
// Entries: 0 (20,"b") 1 (10,"A") 2 (30,"c") 3 (20,"e") 4 (20,"D") 5 (20,"zz", deleted).
constexpr std::int32_t kRecordSize = 35;
// Entry e of Items holds kNums[e] and kNames[e]; entry 5 is the deleted one.
const std::vector<std::int32_t> kNums = {20, 10, 30, 20, 20, 20};
const std::vector<std::string> kNames = {"b", "A", "c", "e", "D", "zz"};

TestTable ItemsTable() {
    // The record bytes put num at offset 0 and name at offset 4; the memo bytes from 15 to 35 stay
    // zero.
    TestTable table{
        "Items", {{"num", ftInteger}, {"name", ftString, 10}, {"memo", ftMemo}}, {}, {}, {5}};
    for (size_t e = 0; e < kNums.size(); ++e)
        table.Records.push_back(TestRecord(kRecordSize).I32(0, kNums[e]).Text(4, kNames[e]).bytes);
    // Each order lists entry numbers as stored, deleted entry 5 included; the load leaves entry 5
    // out, so ByNum loads as 1 0 3 4 2. Pair is the primary key and compares case, while ByName
    // ignores case.
    table.Indexes = {
        {"ByNum", 0, {0}, {1, 0, 3, 5, 4, 2}},
        {"ByName", tiCaseInsensitive, {1}, {1, 0, 2, 4, 3, 5}},
        {"ByNumDesc", tiDescending, {0}, {2, 0, 5, 3, 4, 1}},
        {"Pair", tiPrimary, {0, 1}, {1, 0, 4, 3, 5, 2}},
    };
    return table;
}

// A key buffer over the three fields of Items.
struct ItemsKey {
    // Buffer items are added in field-number order, which is how CompareKey looks them up. name
    // takes 11 bytes, the span from offset 4 to 15. The memo is added as a blob so the buffers
    // cover all three fields.
    explicit ItemsKey(std::int32_t num = 0, const std::string& name = {}) {
        format::PutI32(numBytes, num);
        format::PutText(nameBytes, sizeof nameBytes, name);
        buffers.Add(numBytes, ftInteger, 4);
        buffers.Add(nameBytes, ftString, 11);
        buffers.AddBlob(&memo, ftMemo);
    }
    std::uint8_t numBytes[4] = {};
    std::uint8_t nameBytes[11] = {};
    TBlobBufferStream memo;
    TFieldBuffers buffers;
};

// An image in memory, opened, with a table owner over it.
struct Loaded {
    // The image is copied into stream before the file is opened on the memory medium by its
    // registered name. The owner then serves the tables of that file.
    explicit Loaded(const TestImage& image) {
        image.CopyTo(stream);
        file.Open(registration.Name(), mtMemory, false);
        owner = std::make_unique<TFileTableIOOwner>(file);
    }
    TMemoryStream stream;
    // Built from stream, which is declared above it and so is constructed first.
    TMemoryImageRegistration registration{stream};
    TVeskDBFileIO file;
    std::unique_ptr<TFileTableIOOwner> owner;
};

// Entry numbers of a list in its order, so orders can be compared as plain vectors.
std::vector<std::int32_t> Entries(const TRecordList& list) {
    std::vector<std::int32_t> entries;
    for (const TRecordItem& item : list)
        entries.push_back(item.EntryNo);
    return entries;
}

// The fixture adds Items and a second table, Empty, which has one unique index and no rows. It
// opens Items as "ITEMS", so the table name lookup ignores case.
class TableIOItems : public ::testing::Test {
  protected:
    void SetUp() override {
        where = image.AddTable(ItemsTable());
        image.AddTable({"Empty", {{"n", ftInteger}}, {{"ByN", tiUnique, {0}, {}}}, {}, {}});
        loaded = std::make_unique<Loaded>(image);
        table = std::make_unique<TVeskTableIO>(*loaded->owner, "ITEMS");
        table->Open();
    }
    TestImage image;
    TestTableAt where;
    std::unique_ptr<Loaded> loaded;
    std::unique_ptr<TVeskTableIO> table;
};

TEST_F(TableIOItems, LoadsDefinitionsLayoutAndOrders) {
    EXPECT_EQ(table->TableNo(), 0);
    ASSERT_EQ(table->FieldDefs().Count(), 3);
    EXPECT_EQ(table->FieldDefs().Items(1).Name, "name");
    EXPECT_EQ(table->FieldDefs().Items(1).DataSize, 10);
    EXPECT_EQ(table->RecordSize(), kRecordSize);
    EXPECT_EQ(table->FieldOffsets(), (std::vector<std::int32_t>{0, 4, 15}));
    EXPECT_EQ(table->AutoIncField(), -1);
    ASSERT_EQ(table->IndexDefs().Count(), 4);
    EXPECT_EQ(table->IndexDefs().Items(3).FieldNumbers, (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(table->GetPrimaryIndex(), 3);
    // One list for the physical order plus one per index: 1 + 4.
    ASSERT_EQ(table->RecordListCount(), 5);
    EXPECT_EQ(Entries(table->GetRecordList(0)), (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Entries(table->GetRecordList(1)), (std::vector<std::int32_t>{1, 0, 3, 4, 2}))
        << "deleted 5 skipped";
    // ByName ignores case, so A b c D e gives entries 1 0 2 4 3.
    EXPECT_EQ(Entries(table->GetRecordList(2)), (std::vector<std::int32_t>{1, 0, 2, 4, 3}));
    EXPECT_EQ(table->GetRecordList(0)[2].RecordOffset, where.Records[2]);
    // The deleted entry still has its place in the record tab, though no list holds it.
    EXPECT_EQ(table->RecordTabEntryPos(5), TestImage::RecordTabEntryAt(where, 5));
    EXPECT_EQ(table->IndexTabEntryPos(2, 4), TestImage::IndexTabEntryAt(where, 2, 4));
    EXPECT_FALSE(loaded->file.Locked()) << "the load releases the lock";
}

// Closes beyond the open count stop at zero, and the last close unloads the lists. A new open
// loads them again.
TEST_F(TableIOItems, OpenAndCloseCount) {
    table->Open();
    EXPECT_EQ(table->OpenCount(), 2);
    for (int i = 0; i < 4; ++i)
        table->Close();
    EXPECT_EQ(table->OpenCount(), 0);
    EXPECT_FALSE(table->Loaded());
    EXPECT_EQ(table->RecordListCount(), 0);
    table->Open();
    EXPECT_EQ(table->OpenCount(), 1);
    EXPECT_EQ(table->GetRecordList(0).size(), 5u);
}

// Each case gives the plain search's position and indicator, the first and last equal positions
// from the bound search, and the insert position. For these keys the bound search leaves the same
// indicator. Key 25 in ByNum meets 30 at 4 with -1, so it inserts at 4. In ByNumDesc the flipped
// compare puts 25 before the 20 at position 1.
TEST_F(TableIOItems, Searches) {
    struct Case {
        std::int32_t index;
        std::int32_t key;
        std::int32_t pos, indicator, first, last, insert;
    } cases[] = {
        // ByNum holds 10, 20, 20, 20, 30.
        {0, 20, 2, 0, 1, 3, 3},
        {0, 25, 4, -1, 4, 4, 4},
        {0, 5, 0, -1, 0, 0, 0},
        {0, 35, 4, 1, 4, 4, 5},
        {0, 10, 0, 0, 0, 0, 1},
        {0, 30, 4, 0, 4, 4, 5},
        // ByNumDesc holds 30, 20, 20, 20, 10.
        {2, 20, 2, 0, 1, 3, 3},
        {2, 25, 1, -1, 1, 1, 1},
        {2, 5, 4, 1, 4, 4, 5},
        {2, 40, 0, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index) + " key " + std::to_string(c.key));
        ItemsKey key(c.key);
        const TRecordList& list = table->GetRecordList(c.index + 1);
        // 99 is never a valid indicator, so a search that failed to set it would show.
        std::int32_t indicator = 99;
        EXPECT_EQ(table->SearchIndexedField(key.buffers, list, c.index, indicator, 0, false),
                  c.pos);
        EXPECT_EQ(indicator, c.indicator);
        const std::int32_t boundIndicator = c.indicator;
        EXPECT_EQ(
            table->SearchIndexedFieldBound(key.buffers, list, c.index, true, indicator, 0, false),
            c.first);
        EXPECT_EQ(indicator, boundIndicator);
        EXPECT_EQ(
            table->SearchIndexedFieldBound(key.buffers, list, c.index, false, indicator, 0, false),
            c.last);
        EXPECT_EQ(indicator, boundIndicator);
        // Duplicates go after the equal item the bisection met: key 20 meets position 2 and
        // inserts at 3, not after the last 20.
        EXPECT_EQ(table->SearchInsertPos(key.buffers, c.index, indicator), c.insert);
    }
}

// Under ByName, "d" meets D at 3 and "B" meets b at 1. "ca" falls after c and before D, giving -1
// at 3.
TEST_F(TableIOItems, TextKeysAndPartialFields) {
    struct Case {
        std::string name;
        std::int32_t pos, indicator, insert;
    } cases[] = {
        {"d", 3, 0, 4},  // case ignored: A b c D e
        {"B", 1, 0, 2},
        {"ca", 3, -1, 3},
        {"f", 4, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemsKey key(0, c.name);
        std::int32_t indicator = 99;
        EXPECT_EQ(
            table->SearchIndexedField(key.buffers, table->GetRecordList(2), 1, indicator, 0, false),
            c.pos);
        EXPECT_EQ(indicator, c.indicator);
        EXPECT_EQ(table->SearchInsertPos(key.buffers, 1, indicator), c.insert);
    }
    // Pair (num, name) case-sensitive: (10,A) (20,b) (20,D) (20,e) (30,c). One key field only
    // compares num; both place (20,"zzz") before (30,c).
    ItemsKey key(20, "zzz");
    std::int32_t indicator = 99;
    // With fieldCount 1 only num is compared, so the first probe, (20,D) at position 2, is already
    // equal.
    EXPECT_EQ(
        table->SearchIndexedField(key.buffers, table->GetRecordList(4), 3, indicator, 1, false), 2);
    EXPECT_EQ(indicator, 0);
    EXPECT_EQ(
        table->SearchIndexedField(key.buffers, table->GetRecordList(4), 3, indicator, 0, false), 4);
    EXPECT_EQ(indicator, -1);
}

// The Empty table's unique order has no items. Searches give -1 with indicator -2, the insert
// position is 0, and an append finds no duplicate.
TEST_F(TableIOItems, EmptyOrders) {
    TVeskTableIO empty(*loaded->owner, "empty");
    empty.Open();
    ItemsKey unused;
    std::uint8_t n[4] = {};
    TFieldBuffers key;
    key.Add(n, ftInteger, 4);
    std::int32_t indicator = 99;
    EXPECT_EQ(empty.SearchIndexedField(key, empty.GetRecordList(1), 0, indicator, 0, false), -1);
    EXPECT_EQ(indicator, -2);
    EXPECT_EQ(
        empty.SearchIndexedFieldBound(key, empty.GetRecordList(1), 0, true, indicator, 0, false),
        -1);
    EXPECT_EQ(indicator, -2);
    EXPECT_EQ(empty.SearchInsertPos(key, 0, indicator), 0);
    empty.CheckUniqueFieldForAppend(key);
}

// Only Pair is primary or unique here, and it compares case, so (20,"d") passes where (20,"D")
// clashes.
TEST_F(TableIOItems, UniqueChecks) {
    auto expectDuplicate = [](const std::function<void()>& fn, const std::string& text) {
        try {
            fn();
            ADD_FAILURE() << "no duplicate reported";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.what(), "Invalid unique field value '" + text + "'");
        }
    };
    ItemsKey duplicate(20, "D");
    expectDuplicate([&] { table->CheckUniqueFieldForAppend(duplicate.buffers); }, "20,D");
    ItemsKey otherCase(20, "d");
    table->CheckUniqueFieldForAppend(otherCase.buffers);  // the primary key compares case
    ItemsKey deletedKey(20, "zz");
    table->CheckUniqueFieldForAppend(deletedKey.buffers);  // a deleted record is never compared
    // Entry 4 (20,"D") is at physical position 4.
    table->CheckUniqueFieldForModify(duplicate.buffers, 4);
    // Physical position 3 is entry 3, (20,"e"). The clash with entry 4 is therefore not the row
    // itself, so the check throws.
    expectDuplicate([&] { table->CheckUniqueFieldForModify(duplicate.buffers, 3); }, "20,D");
}

// Index -1 stands for list 0. In {0,4,1,2}, ByNum position 4 holds entry 2, which ByName holds at
// 2. In {-1,3,0,2}, physical position 3 is entry 3, at position 2 of ByNum. Positions past the end
// or below zero give -1.
TEST_F(TableIOItems, PositionsBetweenOrders) {
    const TRecordList& byName = table->GetRecordList(2);  // entries 1 0 2 4 3
    struct Case {
        std::int32_t from, pos, to, result;
    } cases[] = {
        {0, 4, -1, 2}, {0, 4, 1, 2},   {0, 4, 0, 4},   {-1, 3, 0, 2},
        {1, 3, 2, 3},  {0, 5, -1, -1}, {0, -1, 1, -1}, {-1, 9, -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table->ConvertRecordPos(c.from, c.pos, c.to), c.result)
            << c.from << " " << c.pos << " " << c.to;
    EXPECT_EQ(table->IndexPosToPhysicalPos(1, 0), 1);
    EXPECT_EQ(table->IndexPosToPhysicalPos(1, 4), 3);
    EXPECT_EQ(table->ListPosToPhysicalPos(byName, 4), 3);
    EXPECT_EQ(table->ListPosToPhysicalPos(byName, 5), -1);
    EXPECT_EQ(table->IndexPosToListPos(0, 4, byName), 2);
    EXPECT_EQ(table->IndexPosToListPos(1, 3, byName), 3) << "its own list: the position itself";
    // An empty list holds nothing to find.
    EXPECT_EQ(table->IndexPosToListPos(0, 0, TRecordList{}), -1);
}

// Items are {offset, entry}. Inserting at the size appends, while inserting one past it throws, as
// does deleting at the size.
TEST_F(TableIOItems, ListOperations) {
    TRecordList list;
    TVeskTableIO::AddRecordItem(list, {100, 0});
    TVeskTableIO::InsertRecordItem(list, 0, {200, 1});
    TVeskTableIO::InsertRecordItem(list, 2, {300, 2});
    EXPECT_EQ(Entries(list), (std::vector<std::int32_t>{1, 0, 2}));
    EXPECT_EQ(TVeskTableIO::GetRecordItem(list, 1), (TRecordItem{100, 0}));
    TVeskTableIO::DeleteRecordItem(list, 0);
    EXPECT_EQ(Entries(list), (std::vector<std::int32_t>{0, 2}));
    EXPECT_THROW(TVeskTableIO::InsertRecordItem(list, 3, {}), std::out_of_range);
    EXPECT_THROW(TVeskTableIO::DeleteRecordItem(list, 2), std::out_of_range);
    TVeskTableIO::ClearRecordList(list);
    EXPECT_TRUE(list.empty());
}

// ByNum position 4 is entry 2. The inactive name buffer keeps its "QQQQ". The memo stream receives
// where the memo descriptor sits: the record offset plus the memo field's offset 15.
TEST_F(TableIOItems, ReadsRecordsAndValues) {
    ItemsKey record(-1, "QQQQ");
    record.buffers.Items(1).Active = false;
    table->ReadRecordData(record.buffers, table->GetRecordList(1), 4);  // entry 2: (30,"c")
    EXPECT_EQ(format::GetI32(record.numBytes), 30);
    EXPECT_EQ(record.buffers.Items(1).GetAsString(), "QQQQ") << "an inactive item is left alone";
    EXPECT_EQ(record.memo.DescriptorPos, where.Records[2] + 15);
    EXPECT_FALSE(record.memo.Decipher);
    record.buffers.Items(1).Active = true;
    table->ReadRecordData(record.buffers, table->GetRecordList(0), 1);
    EXPECT_EQ(record.buffers.Items(1).GetAsString(), "A");
    EXPECT_THROW(table->ReadRecordData(record.buffers, table->GetRecordList(0), 5),
                 std::out_of_range);
    TFieldBuffers tooFew;
    // Buffers for fewer fields than the table has are refused.
    EXPECT_THROW(table->ReadRecordData(tooFew, table->GetRecordList(0), 0), EDatabaseError);

    TMemoryStream value;
    // Reads by entry number and field number: entry 3's name comes back as all 11 bytes of the
    // field, zero-terminated.
    table->ReadFieldValue(value, 3, 1);
    EXPECT_EQ(value.Size(), 11);
    EXPECT_STREQ(reinterpret_cast<const char*>(value.Memory()), "e");
    table->ReadFieldValue(value, 5, 0);  // a deleted record's value is still readable by entry
    EXPECT_EQ(format::GetI32(value.Memory()), 20);
    // An entry number past the record tab throws.
    EXPECT_THROW(table->ReadFieldValue(value, 6000, 0), EDatabaseError);
}

// The only record's offset is moved to two bytes before the end of the image, which leaves too few
// bytes for its 4-byte record.
TEST(TableIO, RecordsBeyondTheFileAreRefused) {
    TestImage image;
    const auto at =
        image.AddTable({"t", {{"n", ftInteger}}, {}, {TestRecord(4).I32(0, 1).bytes}, {}});
    image.PutI32(TestImage::RecordTabEntryAt(at, 0), image.End() - 2);
    Loaded loaded(image);
    TVeskTableIO table(*loaded.owner, "t");
    // Refused at load, before any read could come up short.
    try {
        table.Open();
        ADD_FAILURE() << "loaded";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("is damaged: entry 0 of table 't': record offset " +
                                             std::to_string(image.End() - 2) +
                                             " lies beyond the end of the file"),
                  std::string::npos)
            << e.what();
    }
    // A failed open leaves the table unloaded and the file unlocked.
    EXPECT_FALSE(table.Loaded());
    EXPECT_FALSE(loaded.file.Locked()) << "the lock is released on error";
}

// A string field of size 3 stores 4 bytes. When all four hold text, both the value read and the
// key compare use all four bytes and nothing past them.
TEST(TableIO, TextWithoutTerminatorIsBoundedByItsField) {
    TestImage image;
    // name ftString[3] takes 4 bytes; the stored bytes fill all four.
    image.AddTable({"t",
                    {{"name", ftString, 3}},
                    {{"ByName", 0, {0}, {0}}},
                    {TestRecord(4).Text(0, "ABCD").bytes},
                    {}});
    Loaded loaded(image);
    TVeskTableIO table(*loaded.owner, "t");
    table.Open();
    TMemoryStream value;
    table.ReadFieldValue(value, 0, 0);
    EXPECT_EQ(value.AsString(), "ABCD");
    std::uint8_t key[4] = {'A', 'B', 'C', 'D'};
    TFieldBuffers buffers;
    buffers.Add(key, ftString, 4);
    std::int32_t indicator = 99;
    EXPECT_EQ(table.SearchIndexedField(buffers, table.GetRecordList(1), 0, indicator, 0, false), 0);
    EXPECT_EQ(indicator, 0);
    EXPECT_EQ(buffers.Items(0).GetAsString(), "ABCD");
}

// Compares raw stored bytes by field type. Booleans are 2-byte words in which any non-zero word is
// true. With partial, a key that is a prefix of the stored text counts as equal, but a differing
// character still orders the two. NaN compares as greater than 1.0.
TEST(TableIO, CompareFieldValue) {
    auto i32 = [](std::int32_t v) {
        std::vector<std::uint8_t> b(4);
        format::PutI32(b.data(), v);
        return b;
    };
    auto word = [](std::uint16_t v) {
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>(v),
                                         static_cast<std::uint8_t>(v >> 8)};
    };
    auto f64 = [](double v) {
        std::vector<std::uint8_t> b(8);
        format::PutF64(b.data(), v);
        return b;
    };
    auto text = [](const std::string& s, size_t size) {
        std::vector<std::uint8_t> b(size, 0);
        if (!s.empty())
            std::memcpy(b.data(), s.data(), std::min(s.size(), size));
        return b;
    };
    struct Case {
        const char* name;
        TFieldType type;
        std::vector<std::uint8_t> a, b;
        bool caseInsensitive, partial;
        int expected;
    } cases[] = {
        {"int less", ftInteger, i32(1), i32(2), false, false, -1},
        {"int equal", ftInteger, i32(-2), i32(-2), false, false, 0},
        {"int greater", ftAutoInc, i32(3), i32(-3), false, false, 1},
        {"a before B", ftString, text("a", 4), text("B", 4), false, false, -1},
        {"B and b follow the collation", ftString, text("B", 4), text("b", 4), false, false,
         os::CompareAnsiText("B", "b", false)},
        {"b equals B ignoring case", ftString, text("b", 4), text("B", 4), true, false, 0},
        {"prefix without partial", ftString, text("ab", 4), text("abc", 4), false, false, -1},
        {"prefix with partial", ftString, text("ab", 4), text("abc", 4), false, true, 0},
        {"partial still orders", ftString, text("ac", 4), text("abc", 4), false, true, 1},
        {"any non-zero word is true", ftBoolean, word(0x0100), word(1), false, false, 0},
        {"false before true", ftBoolean, word(0), word(0x0100), false, false, -1},
        {"float", ftFloat, f64(1.5), f64(1.25), false, false, 1},
        {"date", ftDate, i32(700000), i32(700001), false, false, -1},
        {"NaN is neither equal nor less", ftFloat, f64(std::nan("")), f64(1.0), false, false, 1},
        {"texts filling the field", ftString, text("abcd", 4), text("abcc", 4), false, false, 1},
        {"long texts differ late", ftString, text(std::string(300, 'x') + "a", 400),
         text(std::string(300, 'x') + "b", 400), false, false, -1},
        {"long texts equal", ftString, text(std::string(500, 'y'), 600),
         text(std::string(500, 'y'), 600), false, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TVeskTableIO::CompareFieldValue(c.a.data(), static_cast<std::int32_t>(c.a.size()),
                                                  c.b.data(), static_cast<std::int32_t>(c.b.size()),
                                                  c.type, c.caseInsensitive, c.partial),
                  c.expected)
            << c.name;
    }
}

// Each case damages one value in a fresh Items image, opens it, and expects an error text
// containing part. Whatever fails, the table ends with an open count of 0, no lists, and the file
// unlocked.
TEST(TableIO, LoadFailures) {
    using Damage = std::function<void(TestImage&, const TestTableAt&)>;
    struct Case {
        const char* name;
        std::string table;
        Damage damage;
        std::string part;  // the error's text contains it
    } cases[] = {
        {"unknown table", "Nope", [](TestImage&, auto&) {}, "Table 'Nope' not found"},
        {"field count", "Items",
         [](TestImage& i, auto& at) { i.PutI32(at.Header + format::kHdrFieldCount, 97); },
         "97 fields"},
        {"index count", "Items",
         [](TestImage& i, auto& at) { i.PutI32(at.Header + format::kHdrIndexCount, 9); },
         "9 indexes"},
        {"key field", "Items",
         [](TestImage& i, auto& at) {
             // Items has fields 0 to 2, so 3 names none of them.
             i.PutI32(TestImage::IndexDefAt(at, 0) + format::kIdxFields, 3);
         },
         "names key field 3"},
        {"order loops", "Items",
         [](TestImage& i, auto& at) { i.PutI32(TestImage::IndexTabEntryAt(at, 0, 2) + 4, 1); },
         "loops back to entry 1"},
        {"order leaves the tab", "Items",
         [](TestImage& i, auto& at) { i.PutI32(TestImage::IndexTabEntryAt(at, 0, 0) + 4, 99); },
         "links to entry 99"},
        {"bad head", "Items",
         [](TestImage& i, auto& at) {
             // A negative head is refused with the same kind of message as a link out of the tab.
             i.PutI32(TestImage::IndexDefAt(at, 1) + format::kIdxHead, -7);
         },
         "links to entry -7"},
        {"wide string", "Items",
         [](TestImage& i, auto& at) {
             // Overwrites the type byte of the first field, num.
             i.bytes[at.Header + format::kHdrFields + format::kFldType] = ftWideString;
         },
         "is damaged: field 'num' of table 'Items' has the type WideString, which no table can "
         "hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestImage image;
        const TestTableAt at = image.AddTable(ItemsTable());
        c.damage(image, at);
        Loaded loaded(image);
        TVeskTableIO table(*loaded.owner, c.table);
        try {
            table.Open();
            ADD_FAILURE() << "loaded";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(c.part), std::string::npos) << e.what();
        }
        EXPECT_EQ(table.OpenCount(), 0);
        EXPECT_FALSE(table.Loaded());
        EXPECT_EQ(table.RecordListCount(), 0);
        EXPECT_FALSE(loaded.file.Locked());
    }
}

// ftOraBlob in place of ftMemo keeps the record size at 35. Index 1's first chunk is zeroed while
// its head still names entry 3; that order loads empty and ByNum loads all five live entries.
TEST(TableIO, OrdersThatLoad) {
    TestImage image;
    TestTable items = ItemsTable();
    items.Fields[2].Type = ftOraBlob;  // every blob kind loads
    const TestTableAt at = image.AddTable(items);
    // An index without a first chunk has an empty order whatever its head says.
    image.PutI32(TestImage::IndexDefAt(at, 1) + format::kIdxFirstChunk, 0);
    image.PutI32(TestImage::IndexDefAt(at, 1) + format::kIdxHead, 3);
    Loaded loaded(image);
    TVeskTableIO table(*loaded.owner, "items");
    table.Open();
    EXPECT_EQ(table.RecordSize(), kRecordSize);
    EXPECT_TRUE(table.GetRecordList(2).empty());
    EXPECT_TRUE(table.IndexTabChunks()[1].empty());
    EXPECT_EQ(table.GetRecordList(1).size(), 5u);
}

// 2500 entries take three chunks of each tab. The positions show 1024 entries per chunk, 5 bytes
// per record-tab entry and 8 per index-tab entry, after a 4-byte word at each chunk's start. Entry
// 1024 opens the second record chunk and entry 2048 the third index chunk. Entry 3072 would need a
// fourth record chunk, so asking for it throws.
TEST(TableIO, LoadsAnOrderOverThreeChunks) {
    TestImage image;
    TestTable table{"many", {{"n", ftInteger}}, {{"Down", tiDescending, {0}, {}}}, {}, {}};
    for (std::int32_t e = 0; e < 2500; ++e) {
        table.Records.push_back(TestRecord(4).I32(0, e).bytes);
        // The order lists entries 2499 down to 0, so entry e sits at position 2499 - e, which puts
        // entry 1024 at 1475.
        table.Indexes[0].Order.push_back(2499 - e);
    }
    const TestTableAt at = image.AddTable(table);
    Loaded loaded(image);
    TVeskTableIO io(*loaded.owner, "many");
    io.Open();
    EXPECT_EQ(io.RecordTabEntryPos(1023), at.RecordChunks[0] + 4 + 1023 * 5);
    EXPECT_EQ(io.RecordTabEntryPos(1024), at.RecordChunks[1] + 4);
    EXPECT_EQ(io.IndexTabEntryPos(0, 2048), at.IndexChunks[0][2] + 4);
    EXPECT_EQ(io.IndexTabEntryPos(0, 2049), at.IndexChunks[0][2] + 4 + 8);
    EXPECT_THROW(io.RecordTabEntryPos(3072), EDatabaseError);
    ASSERT_EQ(io.GetRecordList(1).size(), 2500u);
    EXPECT_EQ(io.GetRecordList(1).front().EntryNo, 2499);
    EXPECT_EQ(io.GetRecordList(1)[1475].EntryNo, 1024);
    EXPECT_EQ(io.IndexTabChunks()[0].size(), 3u);
    std::uint8_t key[4];
    format::PutI32(key, 1024);
    TFieldBuffers buffers;
    buffers.Add(key, ftInteger, 4);
    std::int32_t indicator = 99;
    // Entry e holds the value e, so the key 1024 is found at entry 1024's position in the
    // descending order.
    EXPECT_EQ(io.SearchIndexedField(buffers, io.GetRecordList(1), 0, indicator, 0, false), 1475);
    EXPECT_EQ(indicator, 0);
}

// A second handle on the same file holds the lock. QuickOwner sets the retry count to 1 and skips
// the sleep, so the blocked open throws quickly and leaves the open count at 0. After the unlock
// the table loads.
TEST(TableIO, LoadWaitsForTheFileLock) {
    const std::string path =
        ::testing::TempDir() + "tableio_lock_" + std::to_string(getpid()) + ".dat";
    TestImage image;
    image.AddTable(ItemsTable());
    image.WriteTo(path);
    struct QuickOwner : TDBFileIOOwner {
        std::int32_t LockRetryCount() const override { return 1; }
        void SleepBetweenLockAttempts(std::int32_t) override {}
    } quick;
    TVeskDBFileIO holder;
    holder.Open(path, mtDisk, false);
    TVeskDBFileIO file(&quick);
    file.Open(path, mtDisk, false);
    TFileTableIOOwner owner(file);
    TVeskTableIO table(owner, "Items");
    holder.Lock();
    EXPECT_THROW(table.Open(), EDatabaseError);
    EXPECT_EQ(table.OpenCount(), 0);
    holder.Unlock();
    table.Open();
    EXPECT_EQ(table.GetRecordList(0).size(), 5u);
    file.Close();
    // An owner over a closed file refuses to hand the file out.
    EXPECT_THROW(TFileTableIOOwner(file).FileIO(), EDatabaseError);
    std::remove(path.c_str());
}

// What this process holds in memory of its mappings of path: the sum of their "Rss" lines in
// /proc/self/smaps, in KiB.
std::int64_t MappedKiB(const std::string& path) {
    std::ifstream smaps("/proc/self/smaps");
    std::int64_t kib = 0;
    bool ofPath = false;
    for (std::string line; std::getline(smaps, line);) {
        const std::string first = line.substr(0, line.find(' '));
        // A mapping header starts with an address range, which holds '-' but no ':'. It ends with
        // the mapped path, so a match sets ofPath for the field lines that follow, up to the next
        // header.
        if (first.find('-') != std::string::npos && first.find(':') == std::string::npos)
            ofPath = line.size() >= path.size() &&
                     line.compare(line.size() - path.size(), path.size(), path) == 0;
        else if (ofPath && first == "Rss:")
            kib += std::stoll(line.substr(first.size()));
    }
    return kib;
}

// Opening a table maps its blob areas for the file's structure map from their descriptors, and
// reads only those: the blob data between the records stays out of memory.
TEST(TableIO, OpeningATableOfLargeBlobsReadsTheDescriptorsAlone) {
    // Each record is 24 bytes: num at 0, then the memo descriptor from 4 to 24, which holds the
    // offset and size words written below.
    constexpr std::int32_t kRows = 400, kStored = 32700, kRecord = 24;  // num, memo
    const std::int32_t allocated = format::BlobAllocatedSize(kStored);
    TestImage image;
    TestTable table{"Memos", {{"num", ftInteger}, {"memo", ftMemo}}, {}, {}, {}};
    table.Records.assign(kRows, TestRecord(kRecord).bytes);
    const TestTableAt at = image.AddTable(table);
    // As appends lay them: each record right after its own memo's area.
    for (std::int32_t e = 0; e < kRows; ++e) {
        // Each memo area is appended first and then its record, and the record-tab entry is
        // pointed at the record's new offset.
        const std::int32_t area = image.AppendZeros(allocated);
        TestRecord record(kRecord);
        record.I32(0, e).I32(4 + format::kBlobOffset, area);
        record.I32(4 + format::kBlobStoredSize, kStored);
        record.I32(4 + format::kBlobAllocatedSize, allocated);
        image.PutI32(TestImage::RecordTabEntryAt(at, e), image.AppendBytes(record.bytes));
    }
    const std::string path =
        ::testing::TempDir() + "tableio_memos_" + std::to_string(getpid()) + ".dat";
    image.WriteTo(path);
    {
        TVeskDBFileIO file;
        file.Open(path, mtDisk, false);
        TFileTableIOOwner owner(file);
        TVeskTableIO memos(owner, "Memos");
        memos.Open();
        // Header, chunk, and each row's record and memo area.
        EXPECT_EQ(file.Structures().Find(0)->Structures().size(), 2u + 2u * kRows);
        // Far less than the file (the system maps a few pages around each one read).
        EXPECT_LT(MappedKiB(path), image.End() / 1024 / 4) << "of " << image.End() / 1024 << " KiB";
    }
    std::remove(path.c_str());
}

// Turns encryption on with a password digest of "pw", then writes field secret enciphered by the
// file's own EncodeBuffer. Processing mode 0 makes secret enciphered, while mode 1 leaves plain
// stored as is.
TEST(TableIO, EncipheredFieldsAreDecodedByTheirProcessingMode) {
    const engine_testing::ScopedStandardAlgorithms algorithms;
    TestImage image;
    image.SetOption(format::kOptEncryptOn, 1);
    image.SetOptionText(format::kOptCipherName, "Blowfish");
    image.PutText(format::kOptionsAt + format::kOptPasswordDigest, format::kOptPasswordDigestSize,
                  CalcHashString(&THash_SHA::New, "pw", nullptr));
    // secret ftInteger (mode 0, enciphered) at 0; plain ftInteger (mode 1) at 4.
    const TestTableAt at =
        image.AddTable({"t",
                        {{"secret", ftInteger, 0, 0}, {"plain", ftInteger, 0, 1}},
                        {{"BySecret", 0, {0}, {0}}},
                        {TestRecord(8).I32(4, 77).bytes},
                        {}});
    Loaded loaded(image);
    ASSERT_TRUE(loaded.file.CheckPassword("pw"));
    std::uint8_t value[4];
    format::PutI32(value, 1234);
    std::uint8_t stored[4];
    // Encoding happens only after CheckPassword has accepted "pw".
    loaded.file.EncodeBuffer(value, stored, 4, true);
    loaded.file.WriteBuffer(stored, at.Records[0], 4);
    TVeskTableIO table(*loaded.owner, "t");
    table.Open();
    EXPECT_TRUE(table.CanEncryptField(0));
    EXPECT_FALSE(table.CanEncryptField(1));
    EXPECT_FALSE(table.CanCompressField(0)) << "only blobs are compressed";
    std::uint8_t secret[4] = {};
    std::uint8_t plain[4] = {};
    TFieldBuffers buffers;
    buffers.Add(secret, ftInteger, 4);
    buffers.Add(plain, ftInteger, 4);
    table.ReadRecordData(buffers, table.GetRecordList(0), 0);
    EXPECT_EQ(format::GetI32(secret), 1234);
    EXPECT_EQ(format::GetI32(plain), 77);
    TMemoryStream single;
    table.ReadFieldValue(single, 0, 0);
    EXPECT_EQ(format::GetI32(single.Memory()), 1234);
    std::int32_t indicator = 99;
    // The key buffer holds the decoded 1234, and the search finds the record equal, so key
    // compares read deciphered stored values.
    EXPECT_EQ(table.SearchIndexedField(buffers, table.GetRecordList(1), 0, indicator, 0, false), 0);
    EXPECT_EQ(indicator, 0) << "keys compare as decoded values";
}

}  // namespace
}  // namespace vesk
