// A file that lost its end (a cut copy, a full disk, a power cut), by any number of bytes:
// every table the cut does not damage still takes appends, modifies and deletes that a fresh
// handle reads back, and every table it damages stays refused, by the engine, by vesk dump and
// by vesk check, also once the file has grown past the bytes it lost.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/database.h"
#include "engine/database_schema.h"
#include "engine/dataset/vesk_blob_stream.h"
#include "engine/dataset/vesk_table.h"
#include "engine/db_error.h"
#include "engine/file_builder.h"
#include "engine/file_format.h"
#include "engine/session_list.h"
#include "engine/testing/test_bytes.h"
#include "tools/database_fixture_test_support.h"
#include "tools/file_check.h"
#include "tools/vesk_commands.h"

namespace vesk {
namespace {

using vesktool::testing::ScratchFolder;

// Every table has the key k (a unique index) and the text t; those named in kWithMemo a memo m
// as well; "hist" has an index on t, so that a modify moves its row in an order.
const std::vector<std::string> kTables = {"early", "hist", "notes", "opts", "late"};
const std::set<std::string> kWithMemo = {"hist", "notes"};

DatabaseSchema Schema() {
    DatabaseSchema schema;
    for (const std::string& name : kTables) {
        SchemaTable table{name, {{"k", ftInteger, 0, 0}, {"t", ftString, 24, 0}}, {}};
        if (kWithMemo.count(name) != 0)
            table.fields.push_back({"m", ftMemo, 0, 0});
        table.indexes.push_back({"pk", format::kIdxPrimary | format::kIdxUnique, {0}});
        if (name == "hist")
            table.indexes.push_back({"byt", 0, {1}});
        schema.tables.push_back(table);
    }
    return schema;
}

struct Row {
    std::int32_t k = 0;
    std::string t;
    std::string m;
    bool operator==(const Row&) const = default;
};
using Rows = std::vector<Row>;  // in physical order

// A database connected to the file, for one step of a test.
class Connected {
  public:
    explicit Connected(const std::string& path) {
        database_.SetDatabaseName("cut");
        database_.SetFileName(path);
        database_.Open();
    }
    TVeskTable& Table(const std::string& name) {
        tables_.push_back(std::make_unique<TVeskTable>("T" + name));
        TVeskTable& table = *tables_.back();
        table.SetDatabaseName("cut");
        table.SetTableName(name);
        table.Open();
        return table;
    }
    // Every row with every value, the memos read in full; throws what the engine raises.
    Rows Read(const std::string& name) {
        TVeskTable& table = Table(name);
        Rows rows;
        for (table.First(); !table.Eof(); table.Next()) {
            Row row{table.FieldByName("k").AsInteger(), table.FieldByName("t").AsString(), {}};
            if (kWithMemo.count(name) != 0) {
                const auto memo =
                    table.CreateBlobStream(table.FieldByName("m"), TBlobStreamMode::bmRead);
                char bytes[4096];
                for (std::int64_t got; (got = memo->Read(bytes, sizeof bytes)) > 0;)
                    row.m.append(bytes, static_cast<size_t>(got));
            }
            rows.push_back(row);
        }
        return rows;
    }
    static void Put(TVeskTable& table, const std::string& name, const Row& row) {
        table.FieldByName("k").SetAsInteger(row.k);
        table.FieldByName("t").SetAsString(row.t);
        if (kWithMemo.count(name) != 0) {
            const auto memo =
                table.CreateBlobStream(table.FieldByName("m"), TBlobStreamMode::bmWrite);
            memo->Write(row.m.data(), static_cast<std::int64_t>(row.m.size()));
        }
    }
    void Append(const std::string& name, const Row& row) {
        TVeskTable& table = Table(name);
        table.Append();
        Put(table, name, row);
        table.Post();
    }
    void ModifyFirst(const std::string& name, const Row& row) {
        TVeskTable& table = Table(name);
        table.First();
        table.Edit();
        Put(table, name, row);
        table.Post();
    }
    void DeleteLast(const std::string& name) {
        TVeskTable& table = Table(name);
        table.Last();
        table.Delete();
    }

  private:
    TVeskDatabase database_{nullptr, "CutDatabase"};
    std::vector<std::unique_ptr<TVeskTable>> tables_;
};

Row RowOf(const std::string& table, std::int32_t k, std::int32_t memoBytes) {
    return {k, table + std::to_string(k),
            kWithMemo.count(table) != 0
                ? std::string(static_cast<size_t>(memoBytes), static_cast<char>('a' + k % 26))
                : std::string()};
}

class CutFile : public ::testing::Test {
  protected:
    void SetUp() override { VeskDB_Initialization(); }
    void TearDown() override { VeskDB_Finalization(); }

    // The file as the writers lay it: a row of "early", then rounds whose rows interleave
    // (hist, notes, opts), so that the end of the file is opts' last record; with
    // lateLast, "late" gets its first row last, and its index chunk ends the file (only its
    // used part, the first bytes, holds anything).
    std::vector<std::uint8_t> Build(bool lateLast) {
        const std::string path = folder_ / (lateLast ? "late_last.dat" : "opts_last.dat");
        CreateDatabaseFile(path, Schema());
        {
            Connected connected(path);
            connected.Append("early", RowOf("early", 1, 0));
            for (std::int32_t round = 1; round <= 3; ++round) {
                connected.Append("hist", RowOf("hist", round, 280 + round));
                connected.Append("notes", RowOf("notes", round, 100));
                connected.Append("opts", RowOf("opts", round, 0));
            }
            if (lateLast)
                connected.Append("late", RowOf("late", 1, 0));
        }
        return testing_bytes::FileBytes(path);
    }

    // Cuts cut bytes off the file, then writes to every table the cut leaves readable and
    // checks what a fresh handle, vesk dump and vesk check make of the file.
    void CutAndWrite(const std::vector<std::uint8_t>& built, std::int64_t cut) {
        const std::string path = folder_ / "cut.dat";
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(built.data()),
                      static_cast<std::streamsize>(built.size()) - cut);
        }
        std::map<std::string, Rows> sound;
        std::map<std::string, std::string> damaged;  // the table's error before the writes
        {
            Connected connected(path);
            for (const std::string& name : kTables) {
                try {
                    sound[name] = connected.Read(name);
                } catch (const EDatabaseError& e) {
                    damaged[name] = e.what();
                }
            }
        }
        ASSERT_FALSE(sound.empty());
        for (auto& [name, rows] : sound) {
            SCOPED_TRACE("writes to " + name);
            const Row appended = RowOf(name, 40, 500), second = RowOf(name, 41, 70);
            const Row modified = {rows.empty() ? 40 : rows.front().k, "aa modified",
                                  kWithMemo.count(name) != 0 ? std::string(900, 'z') : ""};
            Connected(path).Append(name, appended);
            Connected(path).Append(name, second);
            Connected(path).ModifyFirst(name, modified);
            Connected(path).DeleteLast(name);
            rows.push_back(appended);
            rows.front() = modified;
        }
        Connected connected(path);
        for (const auto& [name, rows] : sound)
            EXPECT_EQ(connected.Read(name), rows) << name;
        for (const auto& [name, before] : damaged) {
            SCOPED_TRACE(name + ", damaged: " + before);
            EXPECT_EQ(before.rfind("Database file '" + path + "' is damaged: ", 0), 0u);
            std::string after;
            try {
                connected.Read(name);
            } catch (const EDatabaseError& e) {
                after = e.what();
            }
            EXPECT_EQ(after.rfind("Database file '" + path + "' is damaged: ", 0), 0u) << after;
            EXPECT_NE(after.find("table '" + name + "'"), std::string::npos) << after;
            std::ostringstream out, err;
            EXPECT_EQ(vesktool::RunVesk({"dump", path, name}, out, err), vesktool::kExitFailed);
            EXPECT_EQ(err.str().rfind("vesk dump: Database file '" + path + "' is damaged: ", 0),
                      0u)
                << err.str();
        }
        // vesk check names the damaged tables and nothing else.
        const vesktool::CheckReport report = vesktool::CheckFile(path);
        EXPECT_TRUE(report.interrupted.empty());
        std::set<std::string> named;
        for (const std::string& problem : report.problems) {
            bool ofDamaged = false;
            for (const auto& [name, error] : damaged)
                if (problem.find("table '" + name + "'") != std::string::npos) {
                    named.insert(name);
                    ofDamaged = true;
                }
            EXPECT_TRUE(ofDamaged) << problem;
        }
        EXPECT_EQ(named.size(), damaged.size());
    }

    ScratchFolder folder_;
};

std::vector<std::int64_t> Cuts() {
    std::vector<std::int64_t> cuts;
    for (std::int64_t cut = 1; cut <= 40; ++cut)
        cuts.push_back(cut);
    cuts.push_back(100);
    cuts.push_back(1000);
    return cuts;
}

// The file ends in a record of "opts" (cuts damage it, and from 100 bytes on the tables before
// it; a cut into the padding of a blob area before it damages nothing), or in the unused
// entries of the last index chunk of "late" (no cut here damages anything).
TEST_F(CutFile, EveryTableACutDoesNotDamageTakesWritesAndTheDamagedStayRefused) {
    for (const bool lateLast : {false, true}) {
        const std::vector<std::uint8_t> built = Build(lateLast);
        for (const std::int64_t cut : Cuts()) {
            SCOPED_TRACE((lateLast ? "late last, cut by " : "opts last, cut by ") +
                         std::to_string(cut));
            CutAndWrite(built, cut);
        }
    }
}

// A wild record offset in one table, far past the end of the file or near the end of what the
// format's 32-bit offsets reach: that table is refused, before and after writes, and every
// other table takes writes that grow the file by no more than they need; vesk check names that
// table alone.
TEST_F(CutFile, AWildOffsetInOneTableNeitherStopsNorBloatsWritesToTheOthers) {
    const std::vector<std::uint8_t> built = Build(false);
    for (const std::int32_t wild : {2000000000, std::numeric_limits<std::int32_t>::max() - 10}) {
        SCOPED_TRACE("offset " + std::to_string(wild));
        std::vector<std::uint8_t> bytes = built;
        const std::int64_t header =
            format::GetI32(bytes.data() + format::kTableTabAt + format::kTabOffsets + 4 * 3);
        const std::int64_t entry =
            format::GetI32(bytes.data() + header + format::kHdrFirstChunk) + 4 + 2 * 5;
        format::PutI32(bytes.data() + entry, wild);
        const std::string path = folder_ / "wild.dat";
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        }
        const std::string refused = "Database file '" + path +
                                    "' is damaged: entry 2 of table 'opts': record offset " +
                                    std::to_string(wild) + " lies beyond the end of the file";
        const auto optsError = [&] {
            try {
                Connected(path).Read("opts");
            } catch (const EDatabaseError& e) {
                return std::string(e.what());
            }
            return std::string("read");
        };
        EXPECT_EQ(optsError(), refused);
        Connected(path).Append("early", RowOf("early", 9, 0));
        Connected(path).Append("notes", RowOf("notes", 9, 3000));
        Connected(path).DeleteLast("hist");
        EXPECT_LT(testing_bytes::FileBytes(path).size(), bytes.size() + 16384);
        {
            Connected connected(path);
            EXPECT_EQ(connected.Read("early").size(), 2u);
            EXPECT_EQ(connected.Read("notes").back(), RowOf("notes", 9, 3000));
            EXPECT_EQ(connected.Read("hist").size(), 2u);
        }
        EXPECT_EQ(optsError(), refused);
        const vesktool::CheckReport report = vesktool::CheckFile(path);
        ASSERT_FALSE(report.problems.empty());
        for (const std::string& problem : report.problems)
            EXPECT_NE(problem.find("table 'opts'"), std::string::npos) << problem;
    }
}

}  // namespace
}  // namespace vesk
