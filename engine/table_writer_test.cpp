/*
 * Checks the table writer against a real database file. Each test builds a fresh file from a
 * schema, appends, modifies, deletes or empties rows through TVeskTableWriter, then checks both
 * the open handle's in-memory lists and what a reopened handle reads back. Reopen drops the handle
 * and loads the file anew, so a check made after it sees only what reached the disk. Several tests
 * compare the whole file byte by byte around a write that fails or should touch little. Others
 * open two or three handles on one file to exercise the header's write counter and the reload
 * before each write.
 */
#include "engine/table_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/db_error.h"
#include "engine/table_test_support.h"

namespace vesk {
namespace {

using write_testing::ItemRecord;
using write_testing::OpenTable;

// Each test gets its own folder and file. Schema is virtual so a derived fixture (TwoBlobTest) can
// create the file with other fields before the first open.
class TableWriterTest : public ::testing::Test {
  protected:
    // Creates the file, then opens it as the "items" table;
    // DamagedBlobDescriptorIsNeverWrittenThrough calls TearDown and SetUp again to start each case
    // from an empty table.
    void SetUp() override {
        folder_ = write_testing::TempFolder();
        path_ = folder_ + "/items.dat";
        CreateDatabaseFile(path_, Schema());
        Reopen();
    }
    void TearDown() override {
        // The handle is released before the folder is removed, so the file is closed when it goes.
        table_.reset();
        std::filesystem::remove_all(folder_);
    }
    virtual DatabaseSchema Schema() { return write_testing::ItemsSchema(); }
    void Reopen() {
        // The old handle is closed before a new one loads the same path, so whatever the new
        // handle shows comes from the file alone.
        table_.reset();
        table_ = std::make_unique<OpenTable>(path_, "items");
    }
    // The writer only holds a reference to the open table, so each call can build a new one.
    TVeskTableWriter Writer() { return TVeskTableWriter(table_->Table()); }
    // Returns the key the record holds once the append returns, which is the stored auto-increment
    // value (0 having become the counter's next value), not the entry number AppendRecordData
    // returns.
    std::int32_t Append(std::int32_t id, std::int32_t num, const std::string& name,
                        const std::string& memo = {}) {
        ItemRecord record(id, num, name, memo);
        Writer().AppendRecordData(record.buffers, false);
        return record.Id();
    }
    // The blob descriptor of the record at physical position physPos, as stored.
    std::array<std::int32_t, 3> Descriptor(std::int32_t physPos) {
        // Physical list 0 gives the record's file offset; as the tests use the three values, [0]
        // is the blob area's file offset, [1] the stored size and [2] the allocated size.
        const TRecordItem item = table_->Table().GetRecordList(0).at(static_cast<size_t>(physPos));
        std::uint8_t bytes[kBlobDescriptorSize];
        table_->File().ReadExact(bytes, item.RecordOffset + table_->Table().FieldOffsets()[3],
                                 sizeof bytes, "descriptor");
        return {format::GetI32(bytes), format::GetI32(bytes + 4), format::GetI32(bytes + 8)};
    }
    std::int64_t FileSize() { return static_cast<std::int64_t>(std::filesystem::file_size(path_)); }

    std::string folder_;
    std::string path_;
    std::unique_ptr<OpenTable> table_;
};

// The cases run in order on one table, each append seeing the counter the one before left. After
// 100 the counter is 100, so 0 gives 101; then 50 is stored as given and keeps 101, -7 likewise,
// and the next 0 gives 102.
TEST_F(TableWriterTest, AutoIncrementRules) {
    struct Case {
        std::int32_t given;
        std::int32_t stored;
        std::int32_t counterAfter;
    };
    const Case cases[] = {
        {41, 41, 41},  // a larger value raises the counter to it
        {0, 42, 42},   // 0 becomes counter + 1
        {100, 100, 100}, {0, 101, 101},
        {50, 50, 101},  // a smaller non-zero value is stored, the counter stays
        {-7, -7, 101},   {0, 102, 102},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Append(c.given, 1, "n"), c.stored) << "given " << c.given;
        EXPECT_EQ(table_->HeaderI32(format::kHdrAutoInc), c.counterAfter) << "given " << c.given;
    }
    // After a reload the counter comes from the header on disk, and Order(1), the key index, lists
    // every id sorted with the negative one first.
    Reopen();
    EXPECT_EQ(table_->HeaderI32(format::kHdrAutoInc), 102);
    std::vector<std::int32_t> ids;
    for (std::int32_t entry : table_->Order(1))
        ids.push_back(table_->IntValue(entry, 0));
    EXPECT_EQ(ids, (std::vector<std::int32_t>{-7, 41, 42, 50, 100, 101, 102}));
}

TEST_F(TableWriterTest, ModifyKeepsOrRaisesTheAutoIncrementValue) {
    Append(0, 1, "a");
    Append(0, 2, "b");
    ItemRecord keep(0, 5, "a2");
    // Position 0 is the row with key 1; the buffer's key 0 is replaced by the stored key rather
    // than taking a new automatic one.
    Writer().ModifyRecordData(keep.buffers, 0, false);
    EXPECT_EQ(keep.Id(), 1) << "0 keeps the stored key and hands it back";
    ItemRecord raise(70, 5, "a3");
    Writer().ModifyRecordData(raise.buffers, 0, false);
    EXPECT_EQ(table_->HeaderI32(format::kHdrAutoInc), 70);
    // The counter raised to 70 by the modify makes the next automatic key 71.
    EXPECT_EQ(Append(0, 3, "c"), 71);
    Reopen();
    EXPECT_EQ(table_->IntValue(0, 0), 70);
    EXPECT_EQ(table_->TextValue(0, 2), "a3");
}

// Both refusals come before any write: the file bytes, the entry count and the physical list are
// as they were after the two appends.
TEST_F(TableWriterTest, DuplicateKeyIsRefusedAndLeavesTheFileUnchanged) {
    Append(5, 1, "a");
    Append(6, 1, "b");
    const std::vector<std::uint8_t> before = write_testing::FileBytes(path_);
    ItemRecord duplicate(5, 9, "c");
    try {
        Writer().AppendRecordData(duplicate.buffers, false);
        FAIL() << "no error";
    } catch (const EDatabaseError& error) {
        EXPECT_STREQ(error.what(), "Invalid unique field value '5'");
    }
    ItemRecord modified(6, 9, "c");
    // Moving row 0 (key 5) to key 6 clashes with row 1 and is refused the same way.
    EXPECT_THROW(Writer().ModifyRecordData(modified.buffers, 0, false), EDatabaseError);
    EXPECT_EQ(write_testing::FileBytes(path_), before);
    EXPECT_EQ(table_->HeaderI32(format::kHdrEntryCount), 2);
    EXPECT_EQ(table_->Order(0).size(), 2u);
}

// A counter behind the stored keys (damaged, or left so by a foreign writer): the automatic
// key it gives is taken, and the append takes the key after the highest stored one instead of
// failing every add, found through an order led by the key field (either direction) or, where
// the unique index holds the key behind another field, by reading every row. A deleted row's
// key is not taken. The counter follows, so the next append is a plain one.
TEST(TableWriterAutoInc, AKeyTheCounterGivesThatIsTakenGoesPastTheHighestStored) {
    // Each case replaces the indexes of schema table 1 with one unique index: key ascending, key
    // descending, or name then key, where the key is not the leading field and no order can give
    // the highest key.
    const struct {
        const char* order;
        std::vector<SchemaIndex> indexes;
    } cases[] = {
        {"ascending", {{"pk", format::kIdxPrimary | format::kIdxUnique, {0}}}},
        {"descending", {{"pk", format::kIdxUnique | format::kIdxDescending, {0}}}},
        {"behind another field", {{"byname", format::kIdxUnique, {2, 0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        const std::string folder = write_testing::TempFolder();
        const std::string path = folder + "/items.dat";
        DatabaseSchema schema = write_testing::ItemsSchema();
        schema.tables[1].indexes = c.indexes;
        CreateDatabaseFile(path, schema);
        {
            OpenTable table(path, "items");
            // Keys 1, 2 and 3 come from the counter and 9 is given. Deleting physical position 3
            // removes key 9, so the highest live key is 3. The counter is then written back to 1
            // in the header on disk, behind every stored key.
            for (const std::int32_t given : {0, 0, 0, 9}) {
                ItemRecord row(given, 1, "n");
                TVeskTableWriter(table.Table()).AppendRecordData(row.buffers, false);
            }
            TVeskTableWriter(table.Table()).DeleteRecord(3, false);  // key 9
            std::vector<std::uint8_t> header = table.Table().HeaderCopy();
            format::PutI32(header.data() + format::kHdrAutoInc, 1);
            table.File().WriteTableHeader(table.Table().TableNo(), header.data());
        }
        std::vector<std::int32_t> given;
        {
            OpenTable table(path, "items");
            // From counter 1 the automatic key 2 is taken, so the first append gets 4, after the
            // highest live key 3 and not after the deleted 9. The counter follows to 4, and the
            // second append is a plain 4 + 1 = 5.
            for (std::int32_t k = 0; k < 2; ++k) {
                ItemRecord row(0, 1, "n");
                TVeskTableWriter(table.Table()).AppendRecordData(row.buffers, false);
                given.push_back(row.Id());
                EXPECT_EQ(table.HeaderI32(format::kHdrAutoInc), row.Id());
            }
        }
        EXPECT_EQ(given, (std::vector<std::int32_t>{4, 5}));
        OpenTable table(path, "items");
        // The counter read back from the file is the one the second append left.
        EXPECT_EQ(table.HeaderI32(format::kHdrAutoInc), 5);
        std::vector<std::int32_t> stored;
        for (const std::int32_t entry : table.Order(0))
            stored.push_back(table.IntValue(entry, 0));
        // The physical order holds the three old rows and the two new ones, and no key repeats.
        EXPECT_EQ(stored, (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
        std::filesystem::remove_all(folder);
    }
}

// A key the caller gives is the caller's: taken, it is refused as before, and the file is left
// as it was.
TEST_F(TableWriterTest, AGivenKeyThatIsTakenIsRefused) {
    // Same lagging counter as above (three automatic keys 1, 2, 3, then the counter set back to 1
    // on disk), but here the clashing key 2 is given by the caller, so no key is skipped.
    Append(0, 1, "a");
    Append(0, 1, "b");
    Append(0, 1, "c");
    std::vector<std::uint8_t> header = table_->Table().HeaderCopy();
    format::PutI32(header.data() + format::kHdrAutoInc, 1);
    table_->File().WriteTableHeader(table_->Table().TableNo(), header.data());
    Reopen();
    const std::vector<std::uint8_t> before = write_testing::FileBytes(path_);
    ItemRecord clash(2, 1, "d");
    try {
        Writer().AppendRecordData(clash.buffers, false);
        FAIL() << "no error";
    } catch (const EDatabaseError& error) {
        EXPECT_STREQ(error.what(), "Invalid unique field value '2'");
    }
    // The refusal happens before any write, the header's write counter included.
    EXPECT_EQ(write_testing::FileBytes(path_), before);
}

TEST_F(TableWriterTest, DeleteTheLastAndTheOnlyRow) {
    Append(0, 1, "only");
    // The entry count stays 1 after the only row is deleted: a deleted entry is not given out
    // again, so the next appends get entries 1, 2 and 3.
    Writer().DeleteRecord(0, false);
    EXPECT_EQ(table_->HeaderI32(format::kHdrEntryCount), 1);
    for (std::int32_t l = 0; l < 4; ++l)
        EXPECT_TRUE(table_->Order(l).empty()) << l;
    Reopen();
    for (std::int32_t l = 0; l < 4; ++l)
        EXPECT_TRUE(table_->Order(l).empty()) << l;

    Append(0, 3, "a");  // entry 1
    Append(0, 2, "b");  // entry 2
    Append(0, 1, "c");  // entry 3
    // Physical position 2 is entry 3, the last. Afterwards the physical order holds entries 1 and
    // 2, and the descending num index Order(2) lists 1 (num 3) before 2 (num 2).
    Writer().DeleteRecord(2, false);
    EXPECT_EQ(table_->Order(0), (std::vector<std::int32_t>{1, 2}));
    Reopen();
    EXPECT_EQ(table_->Order(0), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(table_->Order(2), (std::vector<std::int32_t>{1, 2}));
    // Only two rows remain, so position 2 no longer names a row and the delete is refused.
    EXPECT_THROW(Writer().DeleteRecord(2, false), EDatabaseError);
}

// EmptyTable writes no data away and reclaims nothing: the file size stays, while the header's
// entry count and first-chunk offset become 0.
TEST_F(TableWriterTest, EmptyTableThenAppendGivesKeyOne) {
    for (int i = 0; i < 5; ++i)
        Append(0, i, "x", "memo");
    const std::int64_t size = FileSize();
    Writer().EmptyTable();
    EXPECT_EQ(FileSize(), size);
    EXPECT_EQ(table_->HeaderI32(format::kHdrEntryCount), 0);
    EXPECT_EQ(table_->HeaderI32(format::kHdrFirstChunk), 0);
    Reopen();
    EXPECT_TRUE(table_->Order(0).empty());
    ItemRecord record(0, 1, "new");
    // The first append after the empty gets entry 0 and key 1.
    EXPECT_EQ(Writer().AppendRecordData(record.buffers, false), 0);
    EXPECT_EQ(record.Id(), 1);
    Reopen();
    EXPECT_EQ(table_->Order(1), (std::vector<std::int32_t>{0}));
    EXPECT_EQ(table_->TextValue(0, 2), "new");
}

// The first append on an empty table puts its record-tab chunk at the old end of file and its
// record right after that chunk. Entries 0 to 1023 fill that chunk, so entry 1024 starts a second
// chunk at the file's end.
TEST_F(TableWriterTest, FirstRecordAndTheChunkBoundary) {
    const std::int64_t end = FileSize();
    Append(0, 1, "first", std::string(10, 'b'));
    const std::int32_t chunk = table_->HeaderI32(format::kHdrFirstChunk);
    EXPECT_EQ(chunk, end);
    EXPECT_EQ(table_->Table().GetRecordList(0)[0].RecordOffset,
              chunk + format::kRecordTabChunkSize);
    for (int i = 1; i < 1024; ++i)
        Append(0, i, "r");
    const std::int64_t before = FileSize();
    Append(0, 7, "second chunk", std::string(100, 'z'));  // entry 1024
    ASSERT_EQ(table_->Table().RecordTabChunks().size(), 2u);
    EXPECT_EQ(table_->Table().RecordTabChunks()[1], before);
    EXPECT_EQ(table_->Table().GetRecordList(0).back().RecordOffset,
              before + format::kRecordTabChunkSize);
    // The index chunks follow the record and its 128-byte blob area.
    const std::int64_t afterRecord =
        before + format::kRecordTabChunkSize + table_->Table().RecordSize() + 128;
    for (std::int32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(table_->Table().IndexTabChunks()[static_cast<size_t>(i)].size(), 2u);
        EXPECT_EQ(table_->Table().IndexTabChunks()[static_cast<size_t>(i)][1],
                  afterRecord + i * format::kIndexTabChunkSize);
    }
    EXPECT_EQ(FileSize(), afterRecord + 3 * format::kIndexTabChunkSize);
    Reopen();
    EXPECT_EQ(table_->Order(0).size(), 1025u);
    EXPECT_EQ(table_->TextValue(1024, 2), "second chunk");
    // Order(2) is the num index, descending: entry 1023 holds num 1023, the largest, since entry 0
    // has 1 and entry 1024 has 7.
    EXPECT_EQ(table_->Order(2).front(), 1023) << "the largest num comes first";
}

TEST_F(TableWriterTest, TextValuesAreCutAndPadded) {
    ItemRecord record;
    record.Set(0, 1, "", "");
    // The append cuts the name to the field's text size and zero-pads it, so afterwards the
    // caller's buffer reads as exactly kNameSize 'q's.
    std::memset(record.name, 'q', sizeof record.name);  // no terminator at all
    Writer().AppendRecordData(record.buffers, false);
    EXPECT_EQ(std::string(record.name), std::string(write_testing::kNameSize, 'q'));
    Reopen();
    EXPECT_EQ(table_->TextValue(0, 2), std::string(write_testing::kNameSize, 'q'));
}

// A changed blob is never written over the area the stored record names: it goes to an area
// of its own past everything, whatever its size, and the old area keeps its bytes. A blob that
// was not written to keeps its area, and the modify writes nothing but the record and header.
TEST_F(TableWriterTest, AChangedBlobGoesToAnAreaOfItsOwnAndAnUnchangedOneStays) {
    Append(0, 1, "a", std::string(100, 'a'));  // 128-byte area
    Append(0, 2, "b", std::string(10, 'b'));
    // Sizes on both sides of the 128-byte area still get a fresh area at the file's end, with the
    // stored and allocated sizes set for the new value. Every round modifies row 0, so each
    // round's old area is the one the previous round made.
    for (const int storedSize : {60, 127, 128, 300}) {
        SCOPED_TRACE(storedSize);
        const std::int64_t end = FileSize();
        const std::array<std::int32_t, 3> old = Descriptor(0);
        const std::vector<std::uint8_t> before = write_testing::FileBytes(path_);
        ItemRecord record(0, 1, "a", std::string(static_cast<size_t>(storedSize), 'c'));
        Writer().ModifyRecordData(record.buffers, 0, false);
        const std::array<std::int32_t, 3> now = Descriptor(0);
        EXPECT_EQ(now[0], end);
        EXPECT_EQ(now[1], storedSize);
        EXPECT_EQ(now[2], format::BlobAllocatedSize(storedSize));
        const std::vector<std::uint8_t> after = write_testing::FileBytes(path_);
        // Compares the old area's allocated span in the file from before and after: none of its
        // bytes may change.
        EXPECT_TRUE(std::equal(before.begin() + old[0], before.begin() + old[0] + old[2],
                               after.begin() + old[0]))
            << "the old area was written over";
        EXPECT_EQ(table_->BlobValue(0, 3), std::string(static_cast<size_t>(storedSize), 'c'));
    }

    // Loads row 0's stored values back into the buffers, so the blob is not written to, and
    // changes only the name. The descriptor must stay, the file must not grow, and each changed
    // byte must lie inside the record or the table header.
    const std::array<std::int32_t, 3> kept = Descriptor(0);
    const std::vector<std::uint8_t> before = write_testing::FileBytes(path_);
    ItemRecord edited;
    edited.Load(table_->Table(), 0);
    edited.SetName("A");
    Writer().ModifyRecordData(edited.buffers, 0, false);
    EXPECT_EQ(Descriptor(0), kept);
    const std::vector<std::uint8_t> after = write_testing::FileBytes(path_);
    ASSERT_EQ(after.size(), before.size());
    const std::int64_t record = table_->Table().GetRecordList(0)[0].RecordOffset;
    const std::int64_t header = table_->File().TableHeaderPos(table_->Table().TableNo());
    for (size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i]) {
            const auto at = static_cast<std::int64_t>(i);
            EXPECT_TRUE((at >= record && at < record + table_->Table().RecordSize()) ||
                        (at >= header && at < header + format::kTableHeaderSize))
                << "byte " << at << " changed";
        }
    Reopen();
    EXPECT_EQ(table_->TextValue(0, 2), "A");
    // The blob still reads as the 300-byte value from the last round of the loop.
    EXPECT_EQ(table_->BlobValue(0, 3), std::string(300, 'c'));
    EXPECT_EQ(table_->BlobValue(1, 3), std::string(10, 'b'));
}

// Allocated sizes go in 64-byte steps: an empty blob still gets 64, and 64 bytes of data get 128.
TEST_F(TableWriterTest, EmptyBlobGetsA64ByteArea) {
    Append(0, 1, "a", "");
    EXPECT_EQ(Descriptor(0)[1], 0);
    EXPECT_EQ(Descriptor(0)[2], 64);
    Append(0, 1, "b", std::string(64, 'x'));
    EXPECT_EQ(Descriptor(1)[2], 128);
}

// Three names equal under the case-insensitive name index, all with num 5. Renaming row 1 to
// another case keeps its key equal in both indexes, so no move is reported, both orders stay, and
// no index-tab chunk byte changes.
TEST_F(TableWriterTest, ModifyWithAnEqualKeyDoesNotMoveTheRecord) {
    Append(0, 5, "same");
    Append(0, 5, "Same");
    Append(0, 5, "SAME");
    const std::vector<std::int32_t> byNum = table_->Order(2);
    const std::vector<std::int32_t> byName = table_->Order(3);
    const std::vector<std::uint8_t> before = write_testing::FileBytes(path_);
    // Same num, the name only differs in case (equal in a case-insensitive index).
    ItemRecord record;
    record.Load(table_->Table(), 1);
    record.SetName("sAmE");
    std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> moves;
    Writer().ModifyRecordData(record.buffers, 1, false,
                              [&](std::int32_t i, std::int32_t from, std::int32_t to) {
                                  moves.emplace_back(i, from, to);
                              });
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(table_->Order(2), byNum);
    EXPECT_EQ(table_->Order(3), byName);
    // Only the record and the header's write counter changed, no index-tab entry.
    const std::vector<std::uint8_t> after = write_testing::FileBytes(path_);
    ASSERT_EQ(after.size(), before.size());
    for (std::int32_t i = 0; i < 3; ++i)
        for (std::int64_t chunk : table_->Table().IndexTabChunks()[static_cast<size_t>(i)])
            EXPECT_TRUE(std::equal(before.begin() + chunk,
                                   before.begin() + chunk + format::kIndexTabChunkSize,
                                   after.begin() + chunk))
                << "index " << i;
    Reopen();
    EXPECT_EQ(table_->Order(2), byNum);
    EXPECT_EQ(table_->TextValue(1, 2), "sAmE");
}

// Rows b/10 and c/30 are entries 0 and 1. Appending a/20 as entry 2 first reports the physical
// order with index -1 and position -1, then each index with its insert position: last (2) in the
// key index, middle (1) in the descending num index, first (0) in the name index.
TEST_F(TableWriterTest, AdjustCallbacksReportTheListChanges) {
    Append(0, 10, "b");
    Append(0, 30, "c");
    std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> appended;
    ItemRecord record(0, 20, "a");
    Writer().AppendRecordData(record.buffers, false,
                              [&](std::int32_t i, std::int32_t pos, const TRecordItem& item) {
                                  appended.emplace_back(i, pos, item.EntryNo);
                              });
    using T = std::tuple<std::int32_t, std::int32_t, std::int32_t>;
    EXPECT_EQ(appended, (std::vector<T>{{-1, -1, 2}, {0, 2, 2}, {1, 1, 2}, {2, 0, 2}}));
    // Move "a"/20 to "z"/5: last in every index but pk.
    std::vector<T> moved;
    ItemRecord change(0, 5, "z");
    Writer().ModifyRecordData(change.buffers, 2, false,
                              [&](std::int32_t i, std::int32_t from, std::int32_t to) {
                                  moved.emplace_back(i, from, to);
                              });
    EXPECT_EQ(moved, (std::vector<T>{{1, 1, 3}, {2, 0, 3}}));
    EXPECT_EQ(table_->Order(2), (std::vector<std::int32_t>{1, 0, 2}));
    EXPECT_EQ(table_->Order(3), (std::vector<std::int32_t>{0, 1, 2}));
    Reopen();
    EXPECT_EQ(table_->Order(2), (std::vector<std::int32_t>{1, 0, 2}));
    EXPECT_EQ(table_->Order(3), (std::vector<std::int32_t>{0, 1, 2}));
}

// A blob value whose reading fails after the first bytes, as a lazily loaded value may.
class FailingBlob : public TBlobBufferStream {
  public:
    // The first read hands back at most one byte, so the value's reading has begun; any later
    // read, with the position past 0, throws, and the error comes in the middle of the value.
    std::int64_t Read(void* buffer, std::int64_t count) override {
        if (Position() > 0)
            throw EStreamError("Stream read error");
        return TBlobBufferStream::Read(buffer, std::min<std::int64_t>(count, 1));
    }
};

// The append fails while its blob value is read. The caller's key goes back to 0, no row appears
// in memory or on disk, and the counter stays 1.
TEST_F(TableWriterTest, FailedAppendLeavesNoPhantomRow) {
    Append(0, 1, "a", "x");
    ItemRecord record(0, 2, "b");
    FailingBlob blob;
    blob.Write("abc", 3);
    record.buffers.Items(3).Buffer = &blob;
    EXPECT_THROW(Writer().AppendRecordData(record.buffers, false), EStreamError);
    EXPECT_EQ(record.Id(), 0);
    EXPECT_EQ(table_->Order(0), (std::vector<std::int32_t>{0}));
    EXPECT_EQ(table_->HeaderI32(format::kHdrEntryCount), 1);
    EXPECT_EQ(table_->HeaderI32(format::kHdrAutoInc), 1);
    Reopen();
    EXPECT_EQ(table_->Order(0), (std::vector<std::int32_t>{0}));
    // The next append gets key 2 and entry 1, so the failed append took neither, and its row goes
    // into the name index with the old one.
    EXPECT_EQ(Append(0, 3, "c"), 2);
    Reopen();
    EXPECT_EQ(table_->Order(3), (std::vector<std::int32_t>{0, 1}));
}

// Two blob fields: the first is stored, the second fails; the file is as it was.
class TwoBlobTest : public TableWriterTest {
  protected:
    // One table of two blob fields and no index, so each record's buffers hold two blob streams.
    DatabaseSchema Schema() override {
        DatabaseSchema schema;
        schema.tables = {SchemaTable{"items", {{"a", ftBlob, 0, 0}, {"b", ftBlob, 0, 0}}, {}}};
        return schema;
    }
};

// The modify stores the new first value before the second one fails. The file may have grown, but
// every byte it held before is the same, and a reload reads both old values.
TEST_F(TwoBlobTest, FailedModifyLeavesTheFileAsItWas) {
    TBlobBufferStream a, b;
    TFieldBuffers buffers;
    buffers.AddBlob(&a, ftBlob);
    buffers.AddBlob(&b, ftBlob);
    a.Write("old value a", 11);
    b.Write("old value b", 11);
    Writer().AppendRecordData(buffers, false);
    const std::vector<std::uint8_t> before = write_testing::FileBytes(path_);

    TBlobBufferStream newA;
    FailingBlob newB;
    newA.Write("new a", 5);
    newB.Write("new b", 5);
    TFieldBuffers failing;
    failing.AddBlob(&newA, ftBlob);
    failing.AddBlob(&newB, ftBlob);
    EXPECT_THROW(Writer().ModifyRecordData(failing, 0, false), EStreamError);
    const std::vector<std::uint8_t> after = write_testing::FileBytes(path_);
    ASSERT_GE(after.size(), before.size());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    Reopen();
    EXPECT_EQ(table_->BlobValue(0, 0), "old value a");
    EXPECT_EQ(table_->BlobValue(0, 1), "old value b");
}

// Each handle keeps its own in-memory state. The second handle reloads before its append because
// the first wrote since, so it takes entry 1 and key 2 instead of a second entry 0.
TEST_F(TableWriterTest, TwoHandlesNeverClaimTheSameEntry) {
    OpenTable second(path_, "items");
    Append(0, 1, "first handle");
    ItemRecord record(0, 2, "second handle");
    EXPECT_EQ(TVeskTableWriter(second.Table()).AppendRecordData(record.buffers, false), 1);
    EXPECT_EQ(record.Id(), 2) << "the second handle saw the first one's key";
    // The first handle reloads, sees entry 1, and deletes position 0, entry 0.
    Writer().DeleteRecord(0, false);  // the first handle catches up before it writes
    EXPECT_EQ(table_->Order(0), (std::vector<std::int32_t>{1}));
    ItemRecord modified(0, 3, "changed");
    // The second handle still shows entry 0, which the first one deleted meanwhile.
    EXPECT_THROW(TVeskTableWriter(second.Table()).ModifyRecordData(modified.buffers, 0, false),
                 EDatabaseError);
    // That attempt brought the second handle up to date: the row is now at position 0.
    ASSERT_EQ(second.Order(0), (std::vector<std::int32_t>{1}));
    // Now current, the second handle's position 0 names entry 1, whose entry and record offset
    // match, so the modify goes through and the name index holds only entry 1.
    TVeskTableWriter(second.Table()).ModifyRecordData(modified.buffers, 0, false);
    Reopen();
    EXPECT_EQ(table_->Order(0), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(table_->TextValue(1, 2), "changed");
    EXPECT_EQ(table_->Order(3), (std::vector<std::int32_t>{1}));
}

// The empty and the two appends give out entries 0 and 1 again, at new record offsets. The two
// handles opened before the empty still hold the old rows at those positions, and the
// entry-and-offset check refuses both of their writes with "Record not found".
TEST_F(TableWriterTest, HandlesBehindAnEmptyFindTheirRowsGoneNotTheNewOnes) {
    Append(0, 1, "old a", "old");
    Append(0, 2, "old b", "old");
    Append(0, 3, "old c", "old");
    OpenTable second(path_, "items");
    OpenTable third(path_, "items");
    // The first handle empties the table and appends rows that get entries 0 and 1 again.
    Writer().EmptyTable();
    Append(0, 10, "new a", "new");
    Append(0, 20, "new b", "new");
    ItemRecord modified(0, 7, "from behind", "overwritten");
    const auto expectNotFound = [](const std::function<void()>& write, const char* what) {
        try {
            write();
            ADD_FAILURE() << what << " went through";
        } catch (const EDatabaseError& e) {
            EXPECT_STREQ(e.what(), "Record not found") << what;
        }
    };
    expectNotFound(
        [&] { TVeskTableWriter(second.Table()).ModifyRecordData(modified.buffers, 1, false); },
        "the modify of the old row 1");
    expectNotFound([&] { TVeskTableWriter(third.Table()).DeleteRecord(0, false); },
                   "the delete of the old row 0");
    // The refused writes left the new rows' names, num and blob as the first handle stored them.
    Reopen();
    EXPECT_EQ(table_->Order(0), (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(table_->TextValue(0, 2), "new a");
    EXPECT_EQ(table_->TextValue(1, 2), "new b");
    EXPECT_EQ(table_->BlobValue(1, 3), "new");
    EXPECT_EQ(table_->IntValue(1, 1), 20);
    // Both are current now and write the new rows where they are.
    TVeskTableWriter(second.Table()).ModifyRecordData(modified.buffers, 1, false);
    TVeskTableWriter(third.Table()).DeleteRecord(0, false);
    Reopen();
    EXPECT_EQ(table_->Order(0), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(table_->TextValue(1, 2), "from behind");
}

}  // namespace
}  // namespace vesk

namespace vesk {
namespace {

// Each case writes a bad descriptor into row 0's blob field on disk. The modify must leave the
// file's bytes before kFirstFreeAt unchanged and give the new value a fresh area at the end of the
// file.
TEST_F(TableWriterTest, DamagedBlobDescriptorIsNeverWrittenThrough) {
    struct Case {
        const char* what;
        std::int32_t offset, stored, allocated;
    };
    const Case cases[] = {
        {"area over the file header", 0, 10, 128},
        {"area past the end of the file", 1 << 30, 10, 128},
        {"allocated size off the 64-byte steps", 4000, 10, 100},
        {"negative allocated size", 4000, 10, -64},
    };
    for (const Case& c : cases) {
        // A new file for each case, so one damaged descriptor cannot reach the next.
        TearDown();
        SetUp();
        Append(0, 1, "a", "old");
        const TRecordItem item = table_->Table().GetRecordList(0)[0];
        std::uint8_t descriptor[kBlobDescriptorSize] = {};
        format::PutI32(descriptor, c.offset);
        format::PutI32(descriptor + 4, c.stored);
        format::PutI32(descriptor + 8, c.allocated);
        table_->File().WriteBuffer(
            descriptor, item.RecordOffset + table_->Table().FieldOffsets()[3], sizeof descriptor);
        const std::vector<std::uint8_t> before = write_testing::FileBytes(path_);
        const std::int64_t end = FileSize();
        ItemRecord record(0, 1, "a", "new value");
        Writer().ModifyRecordData(record.buffers, 0, false);
        const std::vector<std::uint8_t> after = write_testing::FileBytes(path_);
        EXPECT_TRUE(
            std::equal(before.begin(), before.begin() + format::kFirstFreeAt, after.begin()))
            << c.what;
        EXPECT_EQ(Descriptor(0)[0], end) << c.what << ": a new area at the end";
        EXPECT_EQ(table_->BlobValue(0, 3), "new value") << c.what;
    }
}

// The file is made read-only on disk and then reopened, so the handle holds it read-only.
TEST_F(TableWriterTest, WritesToAReadOnlyFileFailAndLeaveTheTableAsItWas) {
    Append(0, 1, "a");
    table_.reset();
    std::filesystem::permissions(path_, std::filesystem::perms::owner_read |
                                            std::filesystem::perms::group_read |
                                            std::filesystem::perms::others_read);
    Reopen();
    ASSERT_TRUE(table_->File().ReadOnlyFile());
    ItemRecord record(0, 2, "b");
    // The append fails with the stream's write error and gives the key back.
    try {
        Writer().AppendRecordData(record.buffers, false);
        ADD_FAILURE() << "appended";
    } catch (const EStreamError& e) {
        EXPECT_STREQ(e.what(), "Stream write error: Bad file descriptor");
    }
    EXPECT_EQ(record.Id(), 0);
    // The delete fails the same way. The lists, the entry count and the counter stay as they were
    // loaded.
    EXPECT_THROW(Writer().DeleteRecord(0, false), EStreamError);
    EXPECT_EQ(table_->Order(0), (std::vector<std::int32_t>{0}));
    EXPECT_EQ(table_->HeaderI32(format::kHdrEntryCount), 1);
    EXPECT_EQ(table_->HeaderI32(format::kHdrAutoInc), 1);
}

}  // namespace
}  // namespace vesk
