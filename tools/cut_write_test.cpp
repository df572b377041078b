// Every table write, cut short after each of its writes in turn the way a killed writer leaves
// the file (nothing more reaches it, no rollback), loses at most the row an append was writing
// and keeps every other row as it was or as it became: a fresh handle reads the rows with
// indexes that agree with them, the other table is untouched, the checker finds no damage, and
// further appends, modifies and deletes work.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/db_error.h"
#include "engine/table_io_owner.h"
#include "engine/table_rewrite.h"
#include "engine/table_test_support.h"
#include "engine/table_writer.h"
#include "engine/testing/test_bytes.h"
#include "engine/write_fault_test_support.h"
#include "tools/database_fixture_test_support.h"
#include "tools/file_check.h"
#include "tools/items_table_test_base.h"
#include "tools/vesk_commands.h"

namespace vesk {
namespace {

using write_testing::ItemRecord;
using write_testing::OpenTable;

// What a handle shows of the items table: every ordered list and the values of each live row.
struct TableImage {
    std::vector<std::vector<std::int32_t>> orders;
    std::map<std::int32_t, std::string> rows;
    bool operator==(const TableImage&) const = default;
};

TableImage ImageOf(OpenTable& table) {
    TableImage image;
    for (std::int32_t list = 0; list < table.Table().RecordListCount(); ++list)
        image.orders.push_back(table.Order(list));
    for (std::int32_t entry : table.Order(0))
        image.rows[entry] = std::to_string(table.IntValue(entry, 0)) + "|" +
                            std::to_string(table.IntValue(entry, 1)) + "|" +
                            table.TextValue(entry, 2) + "|" + table.BlobValue(entry, 3);
    return image;
}

std::string Shown(const TableImage& image) {
    std::string text;
    for (const auto& order : image.orders) {
        for (std::int32_t entry : order)
            text += std::to_string(entry) + " ";
        text += "/ ";
    }
    for (const auto& [entry, row] : image.rows)
        text += "\n  " + std::to_string(entry) + ": " + row.substr(0, 40);
    return text;
}

class CutWriteTest : public write_testing::ItemsTableTestBase<::testing::Test> {
  protected:
    void SetUp() override {
        CreateItemsFile(write_testing::ItemsSchema());
        Append(0, 30, "Charlie", std::string(100, 'c'));
        Append(0, 10, "alpha", "a");
        Append(0, 20, "Bravo", std::string(200, 'b'));
        OpenTable other(path_, "other");
        std::uint8_t x[4];
        format::PutI32(x, kOtherValue);
        TFieldBuffers buffers;
        buffers.Add(x, ftInteger, 4);
        TVeskTableWriter(other.Table()).AppendRecordData(buffers, false);
    }

    // The one row of the other table, which no write of the items table may touch.
    static constexpr std::int32_t kOtherValue = 4711;
    void ExpectTheOtherTableUntouched() {
        OpenTable other(path_, "other");
        ASSERT_EQ(other.Order(0), (std::vector<std::int32_t>{0}));
        EXPECT_EQ(other.IntValue(0, 0), kOtherValue);
    }

    // The stored row at physical position physPos, read as a table component reads it for an
    // edit, changed by change and written back.
    void ModifyLoaded(TVeskTableWriter& writer, std::int32_t physPos,
                      const std::function<void(ItemRecord&)>& change) {
        ItemRecord record;
        record.Load(table_->Table(), physPos);
        change(record);
        writer.ModifyRecordData(record.buffers, physPos, false);
    }

    // Appends two rows, moves the first of them in every index and deletes the second, on a
    // fresh handle; the file must stay sound and read back the same in another handle.
    void ExpectFurtherWritesWork() {
        OpenTable writer(path_, "items");
        const size_t live = writer.Order(0).size();
        ItemRecord first(0, 77, "later", std::string(90, 'l'));
        ItemRecord second(0, 78, "later too", "m");
        TVeskTableWriter(writer.Table()).AppendRecordData(first.buffers, false);
        TVeskTableWriter(writer.Table()).AppendRecordData(second.buffers, false);
        ItemRecord moved(0, -5, "aardvark", std::string(300, 'x'));
        TVeskTableWriter(writer.Table())
            .ModifyRecordData(moved.buffers, static_cast<std::int32_t>(live), false);
        TVeskTableWriter(writer.Table()).DeleteRecord(static_cast<std::int32_t>(live + 1), false);
        EXPECT_EQ(writer.Order(0).size(), live + 1);
        EXPECT_EQ(Joined(vesktool::CheckDatabaseFile(path_)), "");
        OpenTable reader(path_, "items");
        EXPECT_EQ(ImageOf(reader), ImageOf(writer));
    }

    // Runs write cut off after its n-th file write, for n = 0, 1, ... until it completes. After
    // every cut a fresh handle must show the table as before or as after the write; so must the
    // cut handle, which reads the table again after its failed write. A handle opened before
    // the cut must see the change when it writes next.
    // The checker must name some cut as a write cut short with expectedMark, or none when it
    // is empty.
    void ExpectEveryCutLosesAtMostTheRow(const std::string& what, const std::string& expectedMark,
                                         const std::function<void(TVeskTableWriter&)>& write) {
        if (::testing::Test::HasFailure())
            return;  // the cases build on each other: the first failure says what is wrong
        const std::vector<std::uint8_t> before = write_testing::FileBytes(path_);
        const TableImage beforeImage = ImageOf(*table_);
        ASSERT_EQ(Joined(vesktool::CheckDatabaseFile(path_)), "") << what;
        {
            TVeskTableWriter writer(table_->Table());
            write(writer);
        }
        const TableImage afterImage = ImageOf(*table_);
        ASSERT_NE(afterImage, beforeImage) << what << ": the write changed nothing";
        std::string marks;  // what the checker names as cut short, over every cut
        std::int64_t n = 0;
        for (;; ++n) {
            ASSERT_LT(n, 100) << what << ": the write never completed";
            SCOPED_TRACE(what + ", cut after write " + std::to_string(n));
            PutFileBytes(before);
            // A handle that read the table before the cut and writes after it.
            OpenTable bystander(path_, "items");
            owner_.plan.CutAfter(n);
            std::string error;
            try {
                TVeskTableWriter writer(table_->Table());
                write(writer);
            } catch (const std::exception& e) {
                error = e.what();
            }
            const bool fired = owner_.plan.fired;
            owner_.plan.Disarm();
            if (!fired) {
                EXPECT_EQ(error, "");
                EXPECT_EQ(ImageOf(*table_), afterImage);
                break;
            }
            EXPECT_NE(error, "");
            const vesktool::CheckReport report = vesktool::CheckFile(path_);
            EXPECT_EQ(Joined(report.problems), "");
            TableImage cut;
            try {
                OpenTable fresh(path_, "items");
                cut = ImageOf(fresh);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "a fresh handle cannot read the table: " << e.what();
                return;
            }
            const bool known = cut == beforeImage || cut == afterImage;
            EXPECT_TRUE(known) << "the table reads as" << Shown(cut)
                               << "\nbefore:" << Shown(beforeImage)
                               << "\nafter:" << Shown(afterImage);
            ExpectTheOtherTableUntouched();
            ASSERT_TRUE(table_->Table().Loaded()) << "the cut handle could not read the table";
            EXPECT_EQ(ImageOf(*table_), cut) << "the cut handle";
            table_.reset();
            marks += Joined(report.interrupted);

            ItemRecord late(0, 50, "bystander", "late");
            TVeskTableWriter(bystander.Table()).AppendRecordData(late.buffers, false);
            EXPECT_EQ(Joined(vesktool::CheckDatabaseFile(path_)), "") << "after the bystander";
            OpenTable reader(path_, "items");
            EXPECT_EQ(ImageOf(bystander), ImageOf(reader)) << "the bystander";
            EXPECT_EQ(ImageOf(reader).rows.size(), cut.rows.size() + 1);
            ExpectFurtherWritesWork();
            if (::testing::Test::HasFailure())
                return;
        }
        EXPECT_GT(n, 0) << what << ": no write was cut";
        if (expectedMark.empty())
            EXPECT_EQ(marks, "") << what;
        else
            EXPECT_NE(marks.find(expectedMark), std::string::npos)
                << what << ": the checker named\n"
                << marks;
    }
};

TEST_F(CutWriteTest, EveryCutOfEveryWriteLosesAtMostItsRow) {
    ExpectEveryCutLosesAtMostTheRow(
        "append",
        "table 'items': an append was cut short: entry 3 is written but not counted; the table "
        "reads without it\n",
        [](TVeskTableWriter& writer) {
            ItemRecord record(0, 15, "delta", std::string(70, 'd'));
            writer.AppendRecordData(record.buffers, false);
        });
    ExpectEveryCutLosesAtMostTheRow(
        "append without its blob",
        "table 'items': an append was cut short: entry 4 is written but not counted",
        [](TVeskTableWriter& writer) {
            ItemRecord record(0, 16, "echo");
            record.buffers.Items(3).Active = false;
            writer.AppendRecordData(record.buffers, false);
        });
    ExpectEveryCutLosesAtMostTheRow("delete", "",
                                    [](TVeskTableWriter& writer) { writer.DeleteRecord(1, true); });
    ExpectEveryCutLosesAtMostTheRow("empty", "",
                                    [](TVeskTableWriter& writer) { writer.EmptyTable(); });
}

// The rows are 0 (id 1, num 30, "Charlie"), 1 (2, 10, "alpha") and 2 (3, 20, "Bravo"), each with
// a memo; a modify cut short anywhere keeps its row, as it was or as it became.
TEST_F(CutWriteTest, EveryCutOfAModifyKeepsItsRow) {
    const std::string moving =
        "table 'items': a modify was cut short: entry 0 was moving in the index orders";
    ExpectEveryCutLosesAtMostTheRow("a key moved in its order", moving, [&](auto& writer) {
        ModifyLoaded(writer, 0, [](ItemRecord& row) { format::PutI32(row.id, 99); });
    });
    ExpectEveryCutLosesAtMostTheRow("a name moved in its index", moving, [&](auto& writer) {
        ModifyLoaded(writer, 0, [](ItemRecord& row) { row.SetName("aardvark"); });
    });
    ExpectEveryCutLosesAtMostTheRow("a memo grown", "", [&](auto& writer) {
        ModifyLoaded(writer, 1, [](ItemRecord& row) {
            row.memo.Clear();
            row.memo.Write(std::string(900, 'g').data(), 900);
        });
    });
    ExpectEveryCutLosesAtMostTheRow("a memo that fits its old area", "", [&](auto& writer) {
        ModifyLoaded(writer, 2, [](ItemRecord& row) {
            row.memo.Clear();
            row.memo.Write("short", 5);
        });
    });
    ExpectEveryCutLosesAtMostTheRow(
        "a text changed beside a memo left as it was", "", [&](auto& writer) {
            ModifyLoaded(writer, 0, [](ItemRecord& row) { row.SetName("aardwolf"); });
        });
    ExpectEveryCutLosesAtMostTheRow("new keys in two orders and a new memo", moving,
                                    [](TVeskTableWriter& writer) {
                                        ItemRecord record(0, 5, "aaa", std::string(300, 'z'));
                                        writer.ModifyRecordData(record.buffers, 0, false);
                                    });
}

TEST_F(CutWriteTest, EveryCutOfAnAppendOpeningNewChunksLosesAtMostItsRow) {
    // Entry 1024 opens a record-tab chunk and a chunk in every index.
    for (std::int32_t e = 3; e < format::kEntriesPerChunk; ++e)
        Append(0, e % 7, "row", e % 5 == 0 ? "memo" : "");
    ExpectEveryCutLosesAtMostTheRow(
        "append of entry 1024",
        "table 'items': an append was cut short: index 'byname': the chunk at offset ",
        [](auto& writer) {
            ItemRecord record(0, 3, "first of a chunk", "blob");
            writer.AppendRecordData(record.buffers, true);
        });
}

TEST_F(CutWriteTest, CheckNamesWhatACutAppendLeavesAndPassesTheFile) {
    const std::vector<std::uint8_t> before = write_testing::FileBytes(path_);
    for (std::int64_t n = 0;; ++n) {
        ASSERT_LT(n, 20) << "no cut left the entry written and not counted";
        PutFileBytes(before);
        owner_.plan.CutAfter(n);
        ItemRecord record(0, 15, "delta", "cut");
        EXPECT_THROW(TVeskTableWriter(table_->Table()).AppendRecordData(record.buffers, false),
                     EStreamError);
        owner_.plan.Disarm();
        if (!vesktool::CheckFile(path_).interrupted.empty())
            break;
    }
    table_.reset();
    std::ostringstream out, err;
    EXPECT_EQ(vesktool::RunVesk({"check", path_}, out, err), vesktool::kExitOk);
    EXPECT_EQ(out.str(), path_ +
                             ": table 'items': an append was cut short: entry 3 is written but "
                             "not counted; the table reads without it\n");
    EXPECT_EQ(err.str(), "");

    // Entries after the last one that no append leaves that way are damage.
    OpenTable table(path_, "items");
    const std::int64_t entry = table.Table().RecordTabEntryPos(2) + format::kRecordTabEntrySize;
    const std::uint8_t live = 0;
    table.File().WriteBuffer(&live, entry + 4, 1);
    const vesktool::CheckReport report = vesktool::CheckFile(path_);
    EXPECT_EQ(Joined(report.problems),
              "table 'items': record tab: the entries after the last one are not zero\n");
    EXPECT_TRUE(report.interrupted.empty());
}

// A damaged offset puts the record of "alpha" past the end of the file, apart from it: the
// rewrite writes its new chunks over where that offset points. It grows the file by those
// chunks alone (not by the gap), and cut short after any of its writes it leaves the table
// refused with the same readable rows, or written again: never with a row made of the bytes it
// wrote, and the other table untouched.
TEST_F(CutWriteTest, EveryCutOfARewriteOverARecordPastTheEndKeepsTheReadableRows) {
    table_.reset();
    std::vector<std::uint8_t> damaged = testing_bytes::FileBytes(path_);
    std::int64_t header = 0;
    for (std::int32_t t = 0; t < format::GetI32(damaged.data() + format::kTableTabAt); ++t) {
        const std::int64_t at =
            format::GetI32(damaged.data() + format::kTableTabAt + format::kTabOffsets + 4 * t);
        if (std::string(reinterpret_cast<const char*>(damaged.data() + at)) == "items")
            header = at;
    }
    ASSERT_GT(header, 0);
    const std::int64_t entry1 =
        std::int64_t{format::GetI32(damaged.data() + header + format::kHdrFirstChunk)} + 4 +
        format::kRecordTabEntrySize;
    format::PutI32(damaged.data() + entry1, static_cast<std::int32_t>(damaged.size()) + 3000);
    const auto write = [&] {
        std::ofstream(path_, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(damaged.data()),
                   static_cast<std::streamsize>(damaged.size()));
    };
    write();
    using vesktool::testing::Vesk;
    const vesktool::testing::ToolRun salvaged = Vesk({"dump", path_, "items", "--salvage"});
    ASSERT_EQ(salvaged.code, 0) << salvaged.err;
    ASSERT_NE(salvaged.err.find("2 rows read whole, 1 rows left out"), std::string::npos)
        << salvaged.err;
    const std::vector<std::string> other = {Vesk({"dump", path_, "other"}).out};
    const std::int64_t chunks =
        format::kRecordTabChunkSize +
        std::int64_t{format::GetI32(damaged.data() + header + format::kHdrIndexCount)} *
            format::kIndexTabChunkSize;
    for (std::int64_t n = 0;; ++n) {
        ASSERT_LT(n, 64) << "the rewrite never completed";
        SCOPED_TRACE("rewrite cut off after write " + std::to_string(n));
        write();
        bool completed = false;
        {
            write_testing::FaultyStreamOwner faulty;
            TVeskDBFileIO io(&faulty);
            io.Open(path_, mtDisk, false);
            TFileTableIOOwner owner(io);
            TVeskTableIO items(owner, "items");
            faulty.plan.CutAfter(n);
            try {
                RewriteDamagedTable(items);
            } catch (const std::exception&) {
                ASSERT_TRUE(faulty.plan.fired);
            }
            completed = !faulty.plan.fired;
        }
        const vesktool::testing::ToolRun plain = Vesk({"dump", path_, "items"});
        if (plain.code == 0) {
            EXPECT_EQ(plain.out, salvaged.out);
        } else {
            const vesktool::testing::ToolRun again = Vesk({"dump", path_, "items", "--salvage"});
            EXPECT_EQ(again.code, 0) << again.err;
            EXPECT_EQ(again.out, salvaged.out);
        }
        EXPECT_EQ(std::vector<std::string>{Vesk({"dump", path_, "other"}).out}, other);
        if (completed) {
            EXPECT_EQ(plain.code, 0) << plain.err;
            EXPECT_EQ(static_cast<std::int64_t>(testing_bytes::FileBytes(path_).size()) -
                          std::ssize(damaged),
                      chunks);
            break;
        }
    }
}

}  // namespace
}  // namespace vesk
