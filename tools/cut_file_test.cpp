// A file that lost its end (a cut copy, a full disk, a power cut), by any number of bytes:
// every table the cut does not damage still takes appends, modifies and deletes that a fresh
// handle reads back, and every table it damages stays refused, by the engine, by vesk dump and
// by vesk check, also once the file has grown past the bytes it lost.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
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
#include "engine/db_file_io.h"
#include "engine/file_builder.h"
#include "engine/file_format.h"
#include "engine/lost_end.h"
#include "engine/session_list.h"
#include "engine/table_structures.h"
#include "engine/testing/test_bytes.h"
#include "tools/cut_file_test_support.h"
#include "tools/database_fixture_test_support.h"
#include "tools/file_check.h"
#include "tools/vesk_commands.h"

namespace vesk {
namespace {

using cut_testing::Layout;
using vesktool::testing::ScratchFolder;

// Every table has the key k (a unique index) and the text t; those named in kWithMemo a memo m
// as well, "notes" a binary blob b besides; "hist" has an index on t, so that a modify moves its
// row in an order.
const std::vector<std::string> kTables = {"early", "hist", "notes", "opts", "late"};
const std::set<std::string> kWithMemo = {"hist", "notes"};
const std::string kWithBlob = "notes";

DatabaseSchema Schema() {
    DatabaseSchema schema;
    for (const std::string& name : kTables) {
        SchemaTable table{name, {{"k", ftInteger, 0, 0}, {"t", ftString, 24, 0}}, {}};
        if (kWithMemo.count(name) != 0)
            table.fields.push_back({"m", ftMemo, 0, 0});
        if (name == kWithBlob)
            table.fields.push_back({"b", ftBlob, 0, 0});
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
    std::string b;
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
        const auto blob = [&](const char* field) {
            const auto stream =
                table.CreateBlobStream(table.FieldByName(field), TBlobStreamMode::bmRead);
            std::string value;
            char bytes[4096];
            for (std::int64_t got; (got = stream->Read(bytes, sizeof bytes)) > 0;)
                value.append(bytes, static_cast<size_t>(got));
            return value;
        };
        for (table.First(); !table.Eof(); table.Next()) {
            Row row{table.FieldByName("k").AsInteger(), table.FieldByName("t").AsString(), {}, {}};
            if (kWithMemo.count(name) != 0)
                row.m = blob("m");
            if (name == kWithBlob)
                row.b = blob("b");
            rows.push_back(row);
        }
        return rows;
    }
    static void Put(TVeskTable& table, const std::string& name, const Row& row) {
        table.FieldByName("k").SetAsInteger(row.k);
        table.FieldByName("t").SetAsString(row.t);
        const auto blob = [&](const char* field, const std::string& value) {
            const auto stream =
                table.CreateBlobStream(table.FieldByName(field), TBlobStreamMode::bmWrite);
            stream->Write(value.data(), static_cast<std::int64_t>(value.size()));
        };
        if (kWithMemo.count(name) != 0)
            blob("m", row.m);
        if (name == kWithBlob)
            blob("b", row.b);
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
    void Empty(const std::string& name) { Table(name).EmptyTable(); }

  private:
    TVeskDatabase database_{nullptr, "CutDatabase"};
    std::vector<std::unique_ptr<TVeskTable>> tables_;
};

Row RowOf(const std::string& table, std::int32_t k, std::int32_t memoBytes) {
    return {k, table + std::to_string(k),
            kWithMemo.count(table) != 0
                ? std::string(static_cast<size_t>(memoBytes), static_cast<char>('a' + k % 26))
                : std::string(),
            table == kWithBlob
                ? std::string(static_cast<size_t>(memoBytes / 2 + 1), static_cast<char>(k % 7))
                : std::string()};
}

class CutFile : public ::testing::Test {
  protected:
    void SetUp() override { VeskDB_Initialization(); }
    void TearDown() override { VeskDB_Finalization(); }

    // The file as the writers lay it: a row of "early", then rounds whose rows interleave
    // (hist, notes, opts), so that the end of the file is opts' last record; with
    // lateLast, "late" gets its first row last, and its index chunk ends the file (only its
    // used part, the first bytes, holds anything). In the second round hist's memo is empty
    // and notes' row is deleted, so that areas no live row needs lie among the others.
    std::vector<std::uint8_t> Build(bool lateLast) {
        const std::string path = folder_ / (lateLast ? "late_last.dat" : "opts_last.dat");
        CreateDatabaseFile(path, Schema());
        {
            Connected connected(path);
            connected.Append("early", RowOf("early", 1, 0));
            for (std::int32_t round = 1; round <= 3; ++round) {
                connected.Append("hist", RowOf("hist", round, round == 2 ? 0 : 280 + round));
                connected.Append("notes", RowOf("notes", round, 100));
                if (round == 2)
                    connected.DeleteLast("notes");
                connected.Append("opts", RowOf("opts", round, 0));
            }
            if (lateLast)
                connected.Append("late", RowOf("late", 1, 0));
        }
        return testing_bytes::FileBytes(path);
    }

    // Cuts cut bytes off the file, then writes to every table the cut leaves readable and
    // checks what a fresh handle, vesk dump and vesk check make of the file.
    void CutAndWrite(const std::vector<std::uint8_t>& built, const Layout& layout,
                     std::int64_t cut) {
        const std::string path = folder_ / "cut.dat";
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(built.data()),
                      static_cast<std::streamsize>(built.size()) - cut);
        }
        const Layout declared(path);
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
        // Refused are exactly the tables whose contents the cut took.
        const std::int64_t end = static_cast<std::int64_t>(built.size()) - cut;
        std::set<std::string> refused;
        for (const auto& [name, error] : damaged)
            refused.insert(name);
        EXPECT_EQ(refused, layout.DamagedBy(end));
        ExpectCheckNames(path, refused);
        for (auto& [name, rows] : sound) {
            SCOPED_TRACE("writes to " + name);
            const Row appended = RowOf(name, 40, 500), second = RowOf(name, 41, 70);
            const Row modified = {rows.empty() ? 40 : rows.front().k, "aa modified",
                                  kWithMemo.count(name) != 0 ? std::string(900, 'z') : "",
                                  name == kWithBlob ? std::string(3, '\xff') : ""};
            Connected(path).Append(name, appended);
            Connected(path).Append(name, second);
            Connected(path).ModifyFirst(name, modified);
            Connected(path).DeleteLast(name);
            rows.push_back(appended);
            rows.front() = modified;
        }
        // Emptied, a table starts anew; the others read on. Each cut empties another one.
        if (!sound.empty()) {
            const std::string emptied =
                std::next(sound.begin(), static_cast<std::ptrdiff_t>(cut) %
                                             static_cast<std::ptrdiff_t>(sound.size()))
                    ->first;
            Connected(path).Empty(emptied);
            Connected(path).Append(emptied, RowOf(emptied, 50, 90));
            sound[emptied] = {RowOf(emptied, 50, 90)};
        }
        declared.ExpectUntouched(refused, built, end, testing_bytes::FileBytes(path));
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
        ExpectCheckNames(path, refused);
    }

    // vesk check names the damaged tables and nothing else.
    static void ExpectCheckNames(const std::string& path, const std::set<std::string>& damaged) {
        const vesktool::CheckReport report = vesktool::CheckFile(path);
        EXPECT_TRUE(report.interrupted.empty());
        std::set<std::string> named;
        for (const std::string& problem : report.problems) {
            bool ofDamaged = false;
            for (const std::string& name : damaged)
                if (problem.find("table '" + name + "'") != std::string::npos) {
                    named.insert(name);
                    ofDamaged = true;
                }
            EXPECT_TRUE(ofDamaged) << problem;
        }
        EXPECT_EQ(named, damaged);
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
        const Layout layout(folder_ / (lateLast ? "late_last.dat" : "opts_last.dat"));
        for (const std::int64_t cut : Cuts()) {
            SCOPED_TRACE((lateLast ? "late last, cut by " : "opts last, cut by ") +
                         std::to_string(cut));
            CutAndWrite(built, layout, cut);
        }
    }
}

// The same at every boundary of every structure past the table headers, and a few bytes
// either side.
TEST_F(CutFile, ACutAtAnyStructureBoundaryDamagesOnlyTheTablesWhoseContentsItTook) {
    for (const bool lateLast : {false, true}) {
        const std::vector<std::uint8_t> built = Build(lateLast);
        const Layout layout(folder_ / (lateLast ? "late_last.dat" : "opts_last.dat"));
        for (const std::int64_t cut : layout.BoundaryCuts()) {
            SCOPED_TRACE((lateLast ? "late last, cut by " : "opts last, cut by ") +
                         std::to_string(cut));
            CutAndWrite(built, layout, cut);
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

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A note that holds as many parts as earlier writers noted at most (32, here in the dead space
// an emptied table left behind), and a new cut: writes to the tables the cut spared go on, the
// table it damaged stays refused, and the note keeps only the parts a damaged table needs.
TEST_F(CutFile, ANoteFullOfLostPartsNeverStopsWritesToSoundTables) {
    const std::vector<std::uint8_t> built = Build(false);
    const std::string path = folder_ / "opts_last.dat";
    const std::int64_t notesHeader =
        format::GetI32(built.data() + format::kTableTabAt + format::kTabOffsets + 4 * 2);
    const std::int64_t deadChunk =
        format::GetI32(built.data() + notesHeader + format::kHdrFirstChunk);
    Connected(path).Empty("notes");
    std::vector<std::uint8_t> bytes = testing_bytes::FileBytes(path);
    TLostParts parts;
    for (std::int64_t p = 0; p < 32; ++p)
        parts.emplace_back(deadChunk + 10 + 100 * p, deadChunk + 11 + 100 * p);
    PutLostEnd(bytes.data() + kLostEndAt, parts);
    const auto size = static_cast<std::int64_t>(bytes.size());
    bytes.resize(bytes.size() - 5);  // opts' last record loses its last bytes
    WriteBytes(path, bytes);
    Connected(path).Append("early", RowOf("early", 7, 0));
    Connected(path).Append("notes", RowOf("notes", 7, 700));
    {
        Connected connected(path);
        EXPECT_EQ(connected.Read("early").back(), RowOf("early", 7, 0));
        EXPECT_EQ(connected.Read("notes"), (Rows{RowOf("notes", 7, 700)}));
        EXPECT_THROW(connected.Read("opts"), EDatabaseError);
    }
    ExpectCheckNames(path, {"opts"});
    TLostParts noted;
    EXPECT_EQ(ReadLostEnd(testing_bytes::FileBytes(path).data() + kLostEndAt, noted), "");
    ASSERT_EQ(noted.size(), 1u);
    EXPECT_EQ(noted.front().first, size - 5);
}

// Any table by its field types, for a file whose schema the test does not lay itself.
using AnyRows = std::vector<std::vector<std::string>>;

AnyRows ReadAny(TVeskTable& table) {
    AnyRows rows;
    for (table.First(); !table.Eof(); table.Next()) {
        std::vector<std::string> row;
        for (std::int32_t f = 0; f < table.Fields().Count(); ++f) {
            TField& field = table.Fields().Fields(f);
            if (!field.IsBlob()) {
                row.push_back(field.AsString());
                continue;
            }
            const auto blob = table.CreateBlobStream(field, TBlobStreamMode::bmRead);
            std::string value(static_cast<size_t>(blob->Size()), '\0');
            blob->ReadBuffer(value.data(), blob->Size());
            row.push_back(value);
        }
        rows.push_back(row);
    }
    return rows;
}

// Values of row n in every field the engine does not assign: distinct from any other row's.
void FillAny(TVeskTable& table, std::int32_t n) {
    for (std::int32_t f = 0; f < table.Fields().Count(); ++f) {
        TField& field = table.Fields().Fields(f);
        switch (field.DataType()) {
            case ftString:
                field.SetAsString("w" + std::to_string(n));
                break;
            case ftInteger:
            case ftSmallint:
            case ftWord:
                field.SetAsInteger(n);
                break;
            case ftBoolean:
                field.SetAsBoolean(n % 2 != 0);
                break;
            default:
                break;  // automatic keys and the types the program's files do not hold
        }
    }
}

// The shipped all.dat, cut at every structure boundary past its headers: the tables whose
// contents the cut took are refused, by the loader and by vesk check alike, before and after
// appends, modifies, deletes and empties of every other table, which read on.
TEST_F(CutFile, TheShippedAllDatCutAtAnyStructureBoundaryKeepsItsOtherTables) {
    const std::string shipped = std::string(ZANTROPE_APP_DIR) + "/all.dat";
    const std::vector<std::uint8_t> built = testing_bytes::FileBytes(shipped);
    const Layout layout(shipped);
    const std::string path = folder_ / "all.dat";
    const auto connect = [&](TVeskDatabase& database) {
        database.SetDatabaseName("cut");
        database.SetFileName(path);
        database.Open();
    };
    const auto onTable = [&](const std::string& name, const std::function<void(TVeskTable&)>& use) {
        TVeskDatabase database(nullptr, "CutDatabase");
        connect(database);
        TVeskTable table("T" + name);
        table.SetDatabaseName("cut");
        table.SetTableName(name);
        table.Open();
        use(table);
    };
    std::map<std::string, AnyRows> whole;
    WriteBytes(path, built);
    for (const auto& [name, structures] : layout.tables)
        onTable(name, [&](TVeskTable& table) { whole[name] = ReadAny(table); });
    std::int32_t n = 1;
    const std::vector<std::int64_t> cuts = layout.BoundaryCuts();
    ASSERT_GT(cuts.size(), 30u) << "the shipped file holds rows past its headers";
    for (const std::int64_t cut : cuts) {
        SCOPED_TRACE("cut by " + std::to_string(cut));
        const std::int64_t end = static_cast<std::int64_t>(built.size()) - cut;
        WriteBytes(path, std::vector<std::uint8_t>(built.begin(), built.begin() + end));
        const Layout declared(path);
        const std::set<std::string> damaged = layout.DamagedBy(end);
        const auto readEvery = [&](std::map<std::string, AnyRows>& read) {
            for (const auto& [name, structures] : layout.tables) {
                std::string error;
                try {
                    onTable(name, [&](TVeskTable& table) { read[name] = ReadAny(table); });
                } catch (const EDatabaseError& e) {
                    error = e.what();
                }
                EXPECT_EQ(!error.empty(), damaged.count(name) != 0) << name << ": " << error;
                if (!error.empty()) {
                    EXPECT_NE(error.find("table '" + name + "'"), std::string::npos) << error;
                }
            }
        };
        std::map<std::string, AnyRows> before;
        readEvery(before);
        for (const auto& [name, rows] : before)
            EXPECT_EQ(rows, whole[name]) << name;
        ExpectCheckNames(path, damaged);
        // Every table that reads takes an append, a modify and a delete; one, another at each
        // cut, is emptied and takes a row again. What each read right after its own writes, it
        // reads after all.
        std::map<std::string, AnyRows> written;
        const std::string emptied =
            before.empty()
                ? std::string()
                : std::next(before.begin(), static_cast<std::ptrdiff_t>(cut) %
                                                static_cast<std::ptrdiff_t>(before.size()))
                      ->first;
        for (const auto& [name, rows] : before) {
            onTable(name, [&](TVeskTable& table) {
                table.Append();
                FillAny(table, ++n);
                table.Post();
                table.First();
                table.Edit();
                FillAny(table, ++n);
                table.Post();
                table.Last();
                table.Delete();
                if (name == emptied) {
                    table.EmptyTable();
                    table.Append();
                    FillAny(table, ++n);
                    table.Post();
                }
            });
            onTable(name, [&](TVeskTable& table) { written[name] = ReadAny(table); });
            EXPECT_EQ(written[name].size(), name == emptied ? 1u : rows.size()) << name;
        }
        std::map<std::string, AnyRows> after;
        readEvery(after);
        EXPECT_EQ(after, written);
        ExpectCheckNames(path, damaged);
        declared.ExpectUntouched(damaged, built, end, testing_bytes::FileBytes(path));
    }
}

}  // namespace
}  // namespace vesk
