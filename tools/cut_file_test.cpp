// A file that lost its end (a cut copy, a full disk, a power cut), by any number of bytes:
// every table the cut does not damage still takes appends, modifies and deletes that a fresh
// handle reads back, and every table it damages stays refused, by the engine, by vesk dump and
// by vesk check, also once the file has grown past the bytes it lost.
#include <gtest/gtest.h>

#include <cctype>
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

// Every byte past `end` that a damaged table declares (in `declared`, or in `records`) and the
// grown file `now` holds lies on a part its note gives as lost: no read takes what the file
// holds there now for that table's.
void ExpectNotedAsLost(const Layout& declared, const std::set<std::string>& damaged,
                       const std::map<std::string, TFileRanges>& records, std::int64_t end,
                       const std::vector<std::uint8_t>& now) {
    TFileRanges noted;
    ASSERT_EQ(ReadLostEnd(now.data() + kLostEndAt, noted), "");
    const auto size = static_cast<std::int64_t>(now.size());
    const auto covered = [&](std::int64_t from, std::int64_t to) {
        for (const auto& [at, until] : noted)
            if (at <= from && from < until)
                from = until;
        return from >= to;
    };
    for (const std::string& name : damaged) {
        TFileRanges ranges;
        for (const TStructure& s : declared.tables.at(name))
            ranges.emplace_back(s.at, s.end);
        if (records.count(name) != 0)
            ranges.insert(ranges.end(), records.at(name).begin(), records.at(name).end());
        for (const auto& [at, until] : ranges)
            if (until > end && std::max(at, end) < size &&
                !covered(std::max(at, end), std::min(until, size))) {
                ADD_FAILURE() << "the bytes " << std::max(at, end) << " to "
                              << std::min(until, size) << " table '" << name
                              << "' declares are not noted as lost";
                return;
            }
    }
}

// The records the record-tab entries of a file cut to its size point at, read by the format
// alone: every entry whose record offset the file still holds, whether or not its deleted
// flag survived, by table name as in `sound` (the file's layout before the cut).
std::map<std::string, TFileRanges> RecordsOfEveryEntry(const std::vector<std::uint8_t>& bytes,
                                                       const Layout& sound) {
    const auto size = static_cast<std::int64_t>(bytes.size());
    const auto i32 = [&](std::int64_t at) { return format::GetI32(bytes.data() + at); };
    const std::map<std::string, std::int64_t> recordSizes = sound.RecordSizes();
    std::map<std::string, TFileRanges> records;
    for (const auto& [name, recordSize] : recordSizes) {
        const std::int64_t header = sound.headers.at(name);
        if (header + format::kTableHeaderSize > size)
            continue;
        std::int64_t left = i32(header + format::kHdrEntryCount);
        for (std::int64_t chunk = i32(header + format::kHdrFirstChunk);
             left > 0 && chunk >= format::kFirstFreeAt && chunk + 4 <= size; chunk = i32(chunk)) {
            for (std::int64_t e = 0; e < std::min<std::int64_t>(left, format::kEntriesPerChunk);
                 ++e) {
                const std::int64_t entry = chunk + 4 + e * format::kRecordTabEntrySize;
                if (entry + 4 <= size)
                    records[name].emplace_back(i32(entry), i32(entry) + recordSize);
            }
            left -= format::kEntriesPerChunk;
        }
    }
    return records;
}

// Whether the text names the table as `named` gives it ("table 'proxy'", or "table 3" where
// its name is gone; "table 3" does not name table 31).
bool Names(const std::string& text, const std::string& named) {
    for (size_t at = text.find(named); at != std::string::npos; at = text.find(named, at + 1)) {
        const size_t after = at + named.size();
        if (after == text.size() || std::isdigit(static_cast<unsigned char>(text[after])) == 0)
            return true;
    }
    return false;
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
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
        const Layout declared(path, &layout);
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
        ExpectCheckNames(path, layout.NamedBy(refused, end));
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
        const std::vector<std::uint8_t> now = testing_bytes::FileBytes(path);
        declared.ExpectUntouched(refused, built, end, now);
        const std::map<std::string, TFileRanges> records = RecordsOfEveryEntry(
            {built.begin(), built.begin() + static_cast<std::ptrdiff_t>(end)}, layout);
        Layout(path, &layout).ExpectNothingSoundOn(declared, refused, records);
        ExpectNotedAsLost(declared, refused, records, end, now);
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
            EXPECT_TRUE(Names(after, layout.Named(name, end))) << after;
            std::ostringstream out, err;
            EXPECT_EQ(vesktool::RunVesk({"dump", path, name}, out, err), vesktool::kExitFailed);
            EXPECT_EQ(err.str().rfind("vesk dump: Database file '" + path + "' is damaged: ", 0),
                      0u)
                << err.str();
        }
        ExpectCheckNames(path, layout.NamedBy(refused, end));
    }

  public:
    // vesk check names the damaged tables (each as `damaged` names it: "table 'opts'", or
    // "table 3" where its name is gone) and nothing else.
    static void ExpectCheckNames(const std::string& path,
                                 const std::map<std::string, std::string>& damaged) {
        const vesktool::CheckReport report = vesktool::CheckFile(path);
        EXPECT_TRUE(report.interrupted.empty());
        std::set<std::string> named, expected;
        for (const std::string& problem : report.problems) {
            if (problem.rfind("... and ", 0) == 0)
                continue;  // the count of the problems left out
            bool ofDamaged = false;
            for (const auto& [name, text] : damaged)
                if (Names(problem, text)) {
                    named.insert(name);
                    ofDamaged = true;
                }
            EXPECT_TRUE(ofDamaged) << problem;
        }
        for (const auto& [name, text] : damaged)
            expected.insert(name);
        EXPECT_EQ(named, expected);
    }

  protected:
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

// A table of many rows whose records run on to near the end of the file, one record-tab chunk
// early in it, and a row each in two tables after them: a cut through those records gives far
// more problems than vesk check lists, the table checked after it ("opts") among those left
// out, yet it names every table the loader refuses, before and after another table is emptied
// and takes a row.
TEST_F(CutFile, ACheckNamesEveryTableACutRefusesWhateverItsLimit) {
    const std::string path = folder_ / "many.dat";
    CreateDatabaseFile(path, Schema());
    {
        Connected connected(path);
        TVeskTable& hist = connected.Table("hist");
        for (std::int32_t k = 1; k <= 400; ++k) {
            hist.Append();
            Connected::Put(hist, "hist", RowOf("hist", k, 20));
            hist.Post();
        }
        connected.Append("opts", RowOf("opts", 1, 0));
        connected.Append("early", RowOf("early", 1, 0));
    }
    const std::vector<std::uint8_t> built = testing_bytes::FileBytes(path);
    const Layout layout(path);
    std::int64_t rowsEnd = 0;  // of hist's records and memos
    for (const TStructure& structure : layout.tables.at("hist"))
        if (structure.kind == TStructureKind::Record || structure.kind == TStructureKind::BlobArea)
            rowsEnd = std::max(rowsEnd, structure.end);
    // Past the end: over 250 of hist's rows, each a problem, then the tables after it.
    const std::int64_t end = rowsEnd - 30000;
    WriteBytes(path, {built.begin(), built.begin() + static_cast<std::ptrdiff_t>(end)});
    const std::set<std::string> damaged = layout.DamagedBy(end);
    ASSERT_EQ(damaged, (std::set<std::string>{"early", "hist", "opts"}));
    const auto refused = [&] {
        std::set<std::string> names;
        Connected connected(path);
        for (const std::string& name : kTables) {
            try {
                connected.Read(name);
            } catch (const EDatabaseError&) {
                names.insert(name);
            }
        }
        return names;
    };
    EXPECT_EQ(refused(), damaged);
    EXPECT_GT(vesktool::CheckFile(path).problems.size(), vesktool::kMaxListedProblems);
    ExpectCheckNames(path, layout.NamedBy(damaged, end));
    Connected(path).Empty("notes");
    Connected(path).Append("notes", RowOf("notes", 5, 40));
    EXPECT_EQ(refused(), damaged);
    ExpectCheckNames(path, layout.NamedBy(damaged, end));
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
    TFileRanges parts;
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
    ExpectCheckNames(path, {{"opts", "table 'opts'"}});
    TFileRanges noted;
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

// A file of the program's tables, read and written by the table component the way the program
// does, whatever its schema.
class AnyFile {
  public:
    explicit AnyFile(std::string path) : path_(std::move(path)) {}
    void OnTable(const std::string& name, const std::function<void(TVeskTable&)>& use) const {
        TVeskDatabase database(nullptr, "CutDatabase");
        database.SetDatabaseName("cut");
        database.SetFileName(path_);
        database.Open();
        TVeskTable table("T" + name);
        table.SetDatabaseName("cut");
        table.SetTableName(name);
        table.Open();
        use(table);
    }
    // Appends a row, modifies the first, deletes the last; with `empty`, then empties the table
    // and appends one row again.
    void Write(const std::string& name, bool empty, std::int32_t& n) const {
        OnTable(name, [&](TVeskTable& table) {
            table.Append();
            FillAny(table, ++n);
            table.Post();
            table.First();
            table.Edit();
            FillAny(table, ++n);
            table.Post();
            table.Last();
            table.Delete();
            if (empty) {
                table.EmptyTable();
                table.Append();
                FillAny(table, ++n);
                table.Post();
            }
        });
    }

  private:
    std::string path_;
};

// A file of the program's tables cut at every structure boundary, its table headers among them:
// the tables whose header or contents the cut took are refused, by the loader and by vesk check
// alike (named by number where the name went with the header), before and after appends,
// modifies, deletes and empties of every other table, which read on; and none of those writes
// puts a sound table's contents on a structure a damaged table declares.
void SweepProgramFile(const std::string& path, const std::vector<std::uint8_t>& built,
                      size_t minimumCuts) {
    WriteBytes(path, built);
    const Layout layout(path);
    const AnyFile file(path);
    std::map<std::string, AnyRows> whole;
    for (const auto& [name, structures] : layout.tables)
        file.OnTable(name, [&](TVeskTable& table) { whole[name] = ReadAny(table); });
    std::int32_t n = 1000;
    const std::vector<std::int64_t> cuts = layout.BoundaryCuts();
    ASSERT_GT(cuts.size(), minimumCuts);
    for (const std::int64_t cut : cuts) {
        SCOPED_TRACE("cut by " + std::to_string(cut));
        const std::int64_t end = static_cast<std::int64_t>(built.size()) - cut;
        const std::vector<std::uint8_t> cutBytes(built.begin(), built.begin() + end);
        WriteBytes(path, cutBytes);
        const Layout declared(path, &layout);
        const std::set<std::string> damaged = layout.DamagedBy(end);
        const auto readEvery = [&](std::map<std::string, AnyRows>& read) {
            for (const auto& [name, structures] : layout.tables) {
                std::string error;
                try {
                    file.OnTable(name, [&](TVeskTable& table) { read[name] = ReadAny(table); });
                } catch (const EDatabaseError& e) {
                    error = e.what();
                }
                EXPECT_EQ(!error.empty(), damaged.count(name) != 0) << name << ": " << error;
                if (!error.empty()) {
                    EXPECT_EQ(error.rfind("Database file '" + path + "' is damaged: ", 0), 0u)
                        << error;
                    EXPECT_TRUE(Names(error, layout.Named(name, end))) << error;
                }
            }
        };
        std::map<std::string, AnyRows> before;
        readEvery(before);
        for (const auto& [name, rows] : before)
            EXPECT_EQ(rows, whole[name]) << name;
        CutFile::ExpectCheckNames(path, layout.NamedBy(damaged, end));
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
            file.Write(name, name == emptied, n);
            file.OnTable(name, [&](TVeskTable& table) { written[name] = ReadAny(table); });
            EXPECT_EQ(written[name].size(), name == emptied ? 1u : rows.size()) << name;
        }
        std::map<std::string, AnyRows> after;
        readEvery(after);
        EXPECT_EQ(after, written);
        CutFile::ExpectCheckNames(path, layout.NamedBy(damaged, end));
        const std::vector<std::uint8_t> now = testing_bytes::FileBytes(path);
        declared.ExpectUntouched(damaged, built, end, now);
        const std::map<std::string, TFileRanges> records = RecordsOfEveryEntry(cutBytes, layout);
        Layout(path, &layout).ExpectNothingSoundOn(declared, damaged, records);
        ExpectNotedAsLost(declared, damaged, records, end, now);
    }
}

TEST_F(CutFile, TheShippedAllDatCutAtAnyStructureBoundaryKeepsItsOtherTables) {
    const std::vector<std::uint8_t> shipped =
        testing_bytes::FileBytes(std::string(ZANTROPE_APP_DIR) + "/all.dat");
    SweepProgramFile(folder_ / "swept.dat", shipped, 30);
}

// The same with a row in every table: records, chunks and index chunks of every table follow
// the headers one table after another, so that a cut through one table's record tab leaves
// entries that point past it, with other tables' structures to follow.
TEST_F(CutFile, AllDatWithARowInEveryTableCutAtAnyStructureBoundaryKeepsItsOtherTables) {
    const std::string path = folder_ / "rows.dat";
    WriteBytes(path, testing_bytes::FileBytes(std::string(ZANTROPE_APP_DIR) + "/all.dat"));
    const AnyFile file(path);
    std::int32_t n = 1;
    for (const auto& [name, structures] : Layout(path).tables)
        file.OnTable(name, [&](TVeskTable& table) {
            table.Append();
            FillAny(table, ++n);
            table.Post();
        });
    SweepProgramFile(folder_ / "swept.dat", testing_bytes::FileBytes(path), 100);
}

// A cut through a table header: the bytes it kept still name the table's record-tab chunk (of
// the seeded row of "options", past the cut) once they hold its whole offset, whether or not the
// entry count went with the rest; a part of the offset names nothing. A chunk so named is
// reserved and noted as lost like any damaged table's structure, so the chunks another table's
// first row opens go around it, and no read takes what the file later holds there for the
// table's.
TEST_F(CutFile, TheChunksAHeaderCutInPartStillNamesAreKeptFree) {
    const std::vector<std::uint8_t> shipped =
        testing_bytes::FileBytes(std::string(ZANTROPE_APP_DIR) + "/all.dat");
    const std::string path = folder_ / "header_cut.dat";
    WriteBytes(path, shipped);
    const Layout layout(path);
    const std::int64_t header = layout.headers.at("options");
    const std::int64_t chunk = format::GetI32(shipped.data() + header + format::kHdrFirstChunk);
    const std::int64_t chunkEnd = chunk + format::kRecordTabChunkSize;
    const std::int64_t offsetKept = header + format::kHdrFirstChunk + 4;
    for (const std::int64_t end : {offsetKept - 1, offsetKept, offsetKept + 2, offsetKept + 4,
                                   header + 1000, header + format::kTableHeaderSize - 2}) {
        SCOPED_TRACE("cut at " + std::to_string(end - header) + " bytes into the header");
        ASSERT_GE(chunk, end) << "the chunk lies past the cut";
        WriteBytes(path, {shipped.begin(), shipped.begin() + end});
        const bool named = end >= offsetKept;
        std::vector<std::int64_t> chunks;
        const Layout declared(path, &layout);
        for (const TStructure& s : declared.tables.at("options"))
            if (s.kind == TStructureKind::RecordChunk || s.kind == TStructureKind::IndexChunk)
                chunks.push_back(s.at);
        EXPECT_EQ(chunks, named ? std::vector<std::int64_t>{chunk} : std::vector<std::int64_t>{});

        std::int32_t n = 1;
        AnyFile(path).Write("ftpsite", false, n);
        if (!named)
            continue;
        const Layout written(path, &layout);
        for (const TStructure& s : written.tables.at("ftpsite"))
            EXPECT_FALSE(s.at < chunkEnd && chunk < s.end)
                << "a structure of ftpsite at " << s.at << " lies on the chunk at " << chunk;
        const std::vector<std::uint8_t> now = testing_bytes::FileBytes(path);
        ASSERT_GT(static_cast<std::int64_t>(now.size()), chunk) << "the file grew past the chunk";
        TFileRanges noted;
        ASSERT_EQ(ReadLostEnd(now.data() + kLostEndAt, noted), "");
        std::int64_t covered = chunk;
        for (const auto& [from, to] : noted)
            if (from <= covered && covered < to)
                covered = to;
        EXPECT_GE(covered, std::min<std::int64_t>(chunkEnd, static_cast<std::int64_t>(now.size())))
            << "the chunk is not noted as lost from " << covered << " on";
    }
}

}  // namespace
}  // namespace vesk
