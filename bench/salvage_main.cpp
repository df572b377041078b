// A damaged table's readable-rows read and its rewrite against the plain read of the sound table
// and against SQLite, in one run. The file holds two tables of N rows each (an automatic key, a
// name, a number and a memo of some 200 characters, indexed by key and by name), appended in
// turn so that their records and memos interleave through the file. One record offset of the
// first table is then pointed past the end of the file: the table is refused, and N - 1 of
// its rows are readable. Timed, each the best of R rounds, through the database tool's own
// commands with their output counted and dropped:
// - vesk dump of the sound table (the plain read);
// - vesk dump --salvage of the damaged one (the readable-rows read);
// - vesk rewrite of the damaged one (on a fresh copy of the damaged file each round);
// - SQLite: opening an equivalent file (the same two tables, rows inserted in turn) and a
//   SELECT of every column of every row of the first table, each value read.
// Printed: each time, and the ratios rewrite/read and read/plain (the goal: at most 2 each),
// and each against SQLite's.
//
// Usage: salvage_bench [rows] [rounds] [folder]  (default: 100000 3, a temporary folder)
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/sqlite_check.h"
#include "engine/database.h"
#include "engine/database_schema.h"
#include "engine/dataset/vesk_blob_stream.h"
#include "engine/dataset/vesk_table.h"
#include "engine/file_builder.h"
#include "engine/file_format.h"
#include "engine/session_list.h"
#include "tools/vesk_commands.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

const char* const kTables[] = {"first", "second"};

std::string NameOf(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "row %07d", i);
    return name;
}

std::string MemoOf(int i) {
    std::string memo = "the memo of row " + std::to_string(i) + ": ";
    while (memo.size() < 200)
        memo += "some words of a note ";
    return memo;
}

// Counts what is written to it and keeps none of it.
class CountingBuffer : public std::streambuf {
  public:
    std::size_t count = 0;

  protected:
    int overflow(int c) override {
        ++count;
        return c;
    }
    std::streamsize xsputn(const char*, std::streamsize n) override {
        count += static_cast<std::size_t>(n);
        return n;
    }
};

struct ToolRun {
    int code = 0;
    std::size_t outBytes = 0;
    std::string err;
    std::string out;  // of the rewrite only: its line
};

ToolRun Vesk(const std::vector<std::string>& args, bool keepOut = false) {
    CountingBuffer counted;
    std::ostream out(&counted);
    std::ostringstream kept, err;
    ToolRun run;
    run.code = vesktool::RunVesk(args, keepOut ? static_cast<std::ostream&>(kept) : out, err);
    run.outBytes = counted.count;
    run.out = kept.str();
    run.err = err.str();
    if (run.code != vesktool::kExitOk)
        throw std::runtime_error("vesk " + args[0] + " failed: " + run.err);
    return run;
}

// ---- the engine -------------------------------------------------------------------------

vesk::DatabaseSchema EngineSchema() {
    using namespace vesk;
    DatabaseSchema schema;
    for (const char* name : kTables)
        schema.tables.push_back(
            {name,
             {{"id", ftAutoInc, 0, 0},
              {"name", ftString, 40, 0},
              {"num", ftInteger, 0, 0},
              {"body", ftMemo, 0, 0}},
             {{"pk", format::kIdxPrimary | format::kIdxUnique, {0}}, {"byname", 0, {1}}}});
    return schema;
}

void FillEngine(const std::string& path, int rows) {
    vesk::CreateDatabaseFile(path, EngineSchema());
    vesk::TVeskDatabase database(nullptr, "VeskDatabase1");
    database.SetDatabaseName("bench");
    database.SetFileName(path);
    database.Open();
    std::vector<std::unique_ptr<vesk::TVeskTable>> tables;
    for (const char* name : kTables) {
        tables.push_back(std::make_unique<vesk::TVeskTable>(std::string("T") + name));
        tables.back()->SetDatabaseName("bench");
        tables.back()->SetTableName(name);
        tables.back()->Open();
    }
    for (int i = 0; i < rows; ++i)
        for (auto& table : tables) {
            table->Append();
            table->FieldByName("name").SetAsString(NameOf(i));
            table->FieldByName("num").SetAsInteger(i % 1000);
            {
                const std::string memo = MemoOf(i);
                const auto stream = table->CreateBlobStream(table->FieldByName("body"),
                                                            vesk::TBlobStreamMode::bmWrite);
                stream->Write(memo.data(), static_cast<std::int64_t>(memo.size()));
            }
            table->Post();
        }
    for (auto& table : tables)
        table->Close();
    database.Close();
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// The first table's last entry pointed past the end of the file.
std::vector<std::uint8_t> Damaged(std::vector<std::uint8_t> bytes) {
    using namespace vesk::format;
    const std::int32_t header = GetI32(bytes.data() + kTableTabAt + kTabOffsets);
    const std::int32_t count = GetI32(bytes.data() + header + kHdrEntryCount);
    std::int32_t chunk = GetI32(bytes.data() + header + kHdrFirstChunk);
    for (std::int32_t c = 0; c < (count - 1) / kEntriesPerChunk; ++c)
        chunk = GetI32(bytes.data() + chunk);
    const std::int64_t entry = std::int64_t{chunk} + 4 +
                               std::int64_t{(count - 1) % kEntriesPerChunk} * kRecordTabEntrySize;
    PutI32(bytes.data() + entry, 0x7fff0000);
    return bytes;
}

// ---- SQLite -----------------------------------------------------------------------------

void Exec(sqlite3* db, const char* sql) {
    bench::CheckSqlite(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

void FillSqlite(const std::string& path, int rows) {
    sqlite3* db = nullptr;
    bench::CheckSqlite(sqlite3_open(path.c_str(), &db), db, "open");
    Exec(db, "PRAGMA synchronous=OFF");
    std::vector<sqlite3_stmt*> inserts;
    for (const char* name : kTables) {
        const std::string table = name;
        Exec(db, ("CREATE TABLE " + table +
                  " (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, num INTEGER, body TEXT);"
                  "CREATE INDEX " +
                  table + "_name ON " + table + " (name)")
                     .c_str());
        sqlite3_stmt* st = nullptr;
        bench::CheckSqlite(
            sqlite3_prepare_v2(
                db, ("INSERT INTO " + table + " (name, num, body) VALUES (?, ?, ?)").c_str(), -1,
                &st, nullptr),
            db, "prepare");
        inserts.push_back(st);
    }
    Exec(db, "BEGIN");
    for (int i = 0; i < rows; ++i)
        for (sqlite3_stmt* st : inserts) {
            const std::string name = NameOf(i), memo = MemoOf(i);
            sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 2, i % 1000);
            sqlite3_bind_text(st, 3, memo.c_str(), -1, SQLITE_TRANSIENT);
            bench::CheckSqlite(sqlite3_step(st), db, "insert");
            sqlite3_reset(st);
        }
    Exec(db, "COMMIT");
    for (sqlite3_stmt* st : inserts)
        sqlite3_finalize(st);
    sqlite3_close(db);
}

// Opens the file and reads every column of every row of the first table; returns the rows.
int ReadSqlite(const std::string& path) {
    sqlite3* db = nullptr;
    bench::CheckSqlite(sqlite3_open(path.c_str(), &db), db, "open");
    sqlite3_stmt* st = nullptr;
    bench::CheckSqlite(
        sqlite3_prepare_v2(db, "SELECT id, name, num, body FROM first", -1, &st, nullptr), db,
        "prepare");
    int rows = 0;
    std::size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        bytes += static_cast<std::size_t>(sqlite3_column_int(st, 0));
        for (int c = 1; c < 4; ++c)
            bytes += static_cast<std::size_t>(sqlite3_column_bytes(st, c)) +
                     (sqlite3_column_text(st, c) != nullptr ? 1 : 0);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (bytes == 0)
        throw std::runtime_error("sqlite: nothing read");
    return rows;
}

// The best of `rounds` runs of `step`, each after `prepare`.
double Best(int rounds, const std::function<void()>& prepare, const std::function<void()>& step) {
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        prepare();
        const auto start = Clock::now();
        step();
        best = std::min(best, Seconds(start));
    }
    return best;
}

void Line(const char* what, double seconds, double sqlite) {
    std::printf("  %-44s %9.3f s   %8.2fx SQLite\n", what, seconds, seconds / sqlite);
}

int Run(int rows, int rounds, const std::string& folder) {
    const std::string sound = folder + "/sound.dat", damaged = folder + "/damaged.dat",
                      written = folder + "/written.dat", lite = folder + "/sqlite.db";
    vesk::VeskDB_Initialization();
    auto start = Clock::now();
    FillEngine(sound, rows);
    const double fill = Seconds(start);
    const std::vector<std::uint8_t> damagedBytes = Damaged(ReadBytes(sound));
    WriteBytes(damaged, damagedBytes);
    FillSqlite(lite, rows);
    std::printf(
        "salvage_bench: %d rows in each of two interleaved tables (%.1f s to append), "
        "%zu bytes; best of %d rounds\n",
        rows, fill, damagedBytes.size(), rounds);

    const auto none = [] {};
    const double plain = Best(rounds, none, [&] { Vesk({"dump", sound, "first"}); });
    std::string counts;
    const double salvage = Best(rounds, none, [&] {
        counts = Vesk({"dump", damaged, "first", "--salvage"}).err;
    });
    if (counts.find(std::to_string(rows - 1) + " rows read whole") == std::string::npos)
        throw std::runtime_error("the readable-rows read: " + counts);
    std::string kept;
    const double rewrite = Best(
        rounds, [&] { WriteBytes(written, damagedBytes); },
        [&] {
            kept = Vesk({"rewrite", written, "first"}, true).out;
        });
    if (kept.rfind(std::to_string(rows - 1) + " rows kept", 0) != 0)
        throw std::runtime_error("the rewrite: " + kept);
    Vesk({"dump", written, "first"});  // sound again
    int sqliteRows = 0;
    const double sqlite = Best(rounds, none, [&] { sqliteRows = ReadSqlite(lite); });
    if (sqliteRows != rows)
        throw std::runtime_error("sqlite read " + std::to_string(sqliteRows) + " rows");
    vesk::VeskDB_Finalization();

    std::printf("  %-44s %9.3f s\n", "SQLite: open and read every row", sqlite);
    Line("vesk dump of the sound table", plain, sqlite);
    Line("vesk dump --salvage of the damaged table", salvage, sqlite);
    Line("vesk rewrite of the damaged table", rewrite, sqlite);
    std::printf("  rewrite / readable-rows read: %.2f (goal: at most 2)\n", rewrite / salvage);
    std::printf("  readable-rows read / plain dump: %.2f (goal: at most 2)\n", salvage / plain);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const int rows = argc > 1 ? std::stoi(argv[1]) : 100000;
        const int rounds = argc > 2 ? std::stoi(argv[2]) : 3;
        std::string folder;
        if (argc > 3) {
            folder = argv[3];
        } else {
            char pattern[] = "/tmp/salvage_bench_XXXXXX";
            if (::mkdtemp(pattern) == nullptr)
                throw std::runtime_error("mkdtemp failed");
            folder = pattern;
        }
        const int code = Run(rows, rounds, folder);
        if (argc <= 3)
            std::filesystem::remove_all(folder);
        return code;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "salvage_bench: %s\n", e.what());
        return 1;
    }
}
