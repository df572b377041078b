// The table engine against SQLite on one workload, in one run: 100,000 appends of rows shaped
// like the transfer-history details (engine key, a dozen text and integer columns), 10,000
// Locates of keys through the primary index, 1,000 Locates of texts by scanning, a filter of
// every row ("[type] = 'Download' and [isfolder] = False" against SELECT ... WHERE), and
// reopening the table. The engine's table is built twice: with the path columns of the shipped
// schema (4096 characters) and with the older 1024. SQLite runs the same operations with
// synchronous=OFF (the engine does not sync either), once with one transaction per row (the
// engine has no transactions) and once with every row in one transaction. Each figure is
// printed with the ratio ours/SQLite.
//
// Usage: engine_vs_sqlite_bench [rows] [key-locates] [scan-locates] [folder]
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_table.h"
#include "bench/sqlite_check.h"
#include "engine/codec/standard_algorithms.h"
#include "engine/database.h"
#include "engine/database_schema.h"
#include "engine/dataset/vesk_table.h"
#include "engine/file_builder.h"
#include "engine/file_format.h"
#include "engine/session_list.h"

namespace {

using Clock = std::chrono::steady_clock;

// Measures with the steady clock, which only moves forward, so a change of the system time during
// a run cannot skew a figure.
double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The counts start at the usage's defaults and main overrides them from argv. main also fills keys
// and scanRows from a fixed seed, so every run locates the same rows in both engines.
struct Workload {
    int rows = 100000;
    int keyLocates = 10000;
    int scanLocates = 1000;
    std::vector<int> keys;      // 1-based keys to find
    std::vector<int> scanRows;  // rows whose file name is looked for
};

// The values of row i (0-based), the same for both engines.
struct Row {
    // The id repeats every 500 rows; it is plain data, not a key.
    int id;
    std::string type, lofile, ftpfile, date, date2, ftppath, lopath, usetime, speed;
    bool isfolder;
};

// Example: i = 1234 gives id 234, names "file001234.bin", folder "/pub/dir234", and isfolder false
// (1234 % 10 = 4). Every row's type is "Download", and every tenth row, starting at row 0, is a
// folder. The file name differs on every row, so a search for it has one match.
Row MakeRow(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "file%06d.bin", i);
    char folder[32];
    std::snprintf(folder, sizeof folder, "/pub/dir%03d", i % 1000);
    return {i % 500,
            "Download",
            name,
            name,
            "2026-12-10 10:00:00",
            "2026-12-10 10:00:01",
            folder,
            "/home/user/dl/",
            "00:00:01",
            "123.45",
            i % 10 == 0};
}

// The order here must match the values[] arrays in RunEngine and RunSqlite and the INSERT's
// columns 2 to 10. A mismatch would store each text in the wrong column.
const std::vector<std::string> kTextColumns = {"type",    "lofile", "ftpfile", "date", "date2",
                                               "ftppath", "lopath", "usetime", "speed"};

// ---- the engine -------------------------------------------------------------------------

vesk::DatabaseSchema EngineSchema(std::int32_t pathWidth) {
    using namespace vesk;
    // Only column 0, the automatic key, is indexed. A Locate on lofile therefore has no index to
    // use. pathWidth changes only ftppath and lopath.
    SchemaTable table{"hdital",
                      {{"key", ftAutoInc, 0, 0},
                       {"id", ftInteger, 0, 0},
                       {"type", ftString, 16, 0},
                       {"lofile", ftString, 255, 0},
                       {"ftpfile", ftString, 255, 0},
                       {"date", ftString, 32, 0},
                       {"date2", ftString, 32, 0},
                       {"ftppath", ftString, pathWidth, 0},
                       {"lopath", ftString, pathWidth, 0},
                       {"usetime", ftString, 32, 0},
                       {"speed", ftString, 32, 0},
                       {"isfolder", ftBoolean, 0, 0}},
                      {{"pk", format::kIdxPrimary | format::kIdxUnique, {0}}}};
    DatabaseSchema schema;
    schema.tables = {table};
    return schema;
}

// The rows both filters pass: every row is a download, one in ten a folder.
int PassingRows(int rows) {
    // For rows 0 to rows-1, the folders are the multiples of 10, which gives ceil(rows / 10) of
    // them. Example: 15 rows have folders at rows 0 and 10, (15 + 9) / 10 = 2, so 13 rows pass.
    return rows - (rows + 9) / 10;
}

// Filter passes after the first, each timed; their mean is printed.
constexpr int kFilterRepeats = 10;

// All values are seconds. filterAgain holds the mean of the later passes once a run has divided
// it.
struct Times {
    double append = 0, keyLocate = 0, scanLocate = 0, filterFirst = 0, filterAgain = 0, reopen = 0;
};

// Builds a new file at path from the schema, so each width needs its own file. The engine is
// started before BenchTable opens and finalized only after the inner block has destroyed it.
Times RunEngine(const Workload& w, const std::string& path, std::int32_t pathWidth) {
    vesk::CreateDatabaseFile(path, EngineSchema(pathWidth));
    vesk::VeskDB_Initialization();
    Times times;
    {
        bench::BenchTable opened(path, "hdital");
        vesk::TVeskDatabase& database = opened.database;
        vesk::TVeskTable& table = opened.table;
        // The fields are looked up once, outside the timed loop, so the append time leaves out
        // FieldByName.
        std::vector<vesk::TField*> text;
        for (const std::string& name : kTextColumns)
            text.push_back(&table.FieldByName(name));
        vesk::TField& id = table.FieldByName("id");
        vesk::TField& isfolder = table.FieldByName("isfolder");

        auto start = Clock::now();
        for (int i = 0; i < w.rows; ++i) {
            const Row row = MakeRow(i);
            const std::string* values[] = {&row.type,   &row.lofile,  &row.ftpfile,
                                           &row.date,   &row.date2,   &row.ftppath,
                                           &row.lopath, &row.usetime, &row.speed};
            table.Append();
            id.SetAsInteger(row.id);
            for (size_t c = 0; c < text.size(); ++c)
                text[c]->SetAsString(*values[c]);
            isfolder.SetAsBoolean(row.isfolder);
            table.Post();
        }
        times.append = Seconds(start);

        // Summing each found row's lofile length makes every located row be read. A sum of zero
        // means no key was found, and the run stops.
        std::size_t found = 0;
        start = Clock::now();
        for (int key : w.keys)
            if (table.Locate("key", key))
                found += table.FieldByName("lofile").AsString().size();
        times.keyLocate = Seconds(start);
        if (found == 0)
            throw std::runtime_error("engine: no key found");

        found = 0;
        start = Clock::now();
        // The scanRows entries are 0-based row numbers. MakeRow rebuilds the file name the search
        // looks for, and the found row's key is summed as proof of the hit.
        for (int r : w.scanRows)
            if (table.Locate("lofile", MakeRow(r).lofile))
                found += static_cast<std::size_t>(table.FieldByName("key").AsInteger());
        times.scanLocate = Seconds(start);
        if (found == 0)
            throw std::runtime_error("engine: no text found");

        // This filter matches SQLite's WHERE type = 'Download' AND isfolder = 0. Pass 0 is timed
        // alone, and passes 1 to kFilterRepeats are added up.
        table.SetFilter("[type] = 'Download' and [isfolder] = False");
        for (int pass = 0; pass <= kFilterRepeats; ++pass) {
            start = Clock::now();
            // Only switching the filter on is timed. The row count is checked afterwards, and the
            // filter is switched off so that the next pass applies it anew.
            table.SetFiltered(true);
            const double took = Seconds(start);
            (pass == 0 ? times.filterFirst : times.filterAgain) += took;
            if (table.RecordCount() != PassingRows(w.rows))
                throw std::runtime_error("engine: the filter passed " +
                                         std::to_string(table.RecordCount()) + " rows");
            table.SetFiltered(false);
        }
        // Example: ten later passes adding up to 0.5 s give a mean of 0.05 s.
        times.filterAgain /= kFilterRepeats;

        // The table is closed before its database. The reopen time covers opening the database,
        // opening the table and counting its rows, like SQLite's open and count(*).
        table.Close();
        database.Close();
        start = Clock::now();
        database.Open();
        table.SetDatabaseName("bench");
        table.SetTableName("hdital");
        table.Open();
        if (table.RecordCount() != w.rows)
            throw std::runtime_error("engine: wrong row count after reopen");
        times.reopen = Seconds(start);
    }
    vesk::VeskDB_Finalization();
    return times;
}

// ---- SQLite -----------------------------------------------------------------------------

void Exec(sqlite3* db, const char* sql) {
    // The statement text doubles as the label, so a failure names the SQL that failed.
    bench::CheckSqlite(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

sqlite3* OpenSqlite(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        throw std::runtime_error("sqlite3_open failed");
    // synchronous=OFF belongs to the connection, so it is set again at every open, including the
    // reopen.
    Exec(db, "PRAGMA synchronous=OFF");
    return db;
}

// Creates the table at path, so each call needs a file without hdital. With oneTransaction false,
// no BEGIN is issued and every INSERT commits on its own.
Times RunSqlite(const Workload& w, const std::string& path, bool oneTransaction) {
    Times times;
    sqlite3* db = OpenSqlite(path);
    Exec(db,
         "CREATE TABLE hdital (key INTEGER PRIMARY KEY AUTOINCREMENT, id INTEGER, type TEXT, "
         "lofile TEXT, ftpfile TEXT, date TEXT, date2 TEXT, ftppath TEXT, lopath TEXT, "
         "usetime TEXT, speed TEXT, isfolder INTEGER)");
    sqlite3_stmt* insert = nullptr;
    bench::CheckSqlite(
        sqlite3_prepare_v2(db,
                           "INSERT INTO hdital (id, type, lofile, ftpfile, date, date2, ftppath, "
                           "lopath, usetime, speed, isfolder) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                           -1, &insert, nullptr),
        db, "prepare insert");
    auto start = Clock::now();
    if (oneTransaction)
        Exec(db, "BEGIN");
    for (int i = 0; i < w.rows; ++i) {
        const Row row = MakeRow(i);
        const std::string* values[] = {&row.type,   &row.lofile,  &row.ftpfile,
                                       &row.date,   &row.date2,   &row.ftppath,
                                       &row.lopath, &row.usetime, &row.speed};
        sqlite3_bind_int(insert, 1, row.id);
        // Parameters 2 to 10 take the nine texts in kTextColumns order. SQLITE_TRANSIENT makes
        // SQLite take its own copy of each string.
        for (int c = 0; c < 9; ++c)
            sqlite3_bind_text(insert, c + 2, values[c]->c_str(), -1, SQLITE_TRANSIENT);
        // Stored as 0 or 1 because SQLite has no boolean type. The filter below tests isfolder =
        // 0.
        sqlite3_bind_int(insert, 11, row.isfolder ? 1 : 0);
        bench::CheckSqlite(sqlite3_step(insert), db, "insert");
        sqlite3_reset(insert);
        (void)sqlite3_last_insert_rowid(db);  // the key, readable at once like ours
    }
    if (oneTransaction)
        Exec(db, "COMMIT");
    times.append = Seconds(start);
    sqlite3_finalize(insert);

    // SELECT * reads the whole row. Column 3 is lofile (key, id, type, lofile), so the sum mirrors
    // the engine's lofile lengths.
    sqlite3_stmt* byKey = nullptr;
    bench::CheckSqlite(
        sqlite3_prepare_v2(db, "SELECT * FROM hdital WHERE key = ?", -1, &byKey, nullptr), db,
        "prepare key");
    std::size_t found = 0;
    start = Clock::now();
    for (int key : w.keys) {
        sqlite3_bind_int(byKey, 1, key);
        if (sqlite3_step(byKey) == SQLITE_ROW)
            found += static_cast<std::size_t>(sqlite3_column_bytes(byKey, 3));
        sqlite3_reset(byKey);
    }
    times.keyLocate = Seconds(start);
    sqlite3_finalize(byKey);
    if (found == 0)
        throw std::runtime_error("sqlite: no key found");

    sqlite3_stmt* byText = nullptr;
    // lofile has no index, so SQLite scans. LIMIT 1 stops at the first match, as Locate stops on
    // one row.
    bench::CheckSqlite(sqlite3_prepare_v2(db, "SELECT * FROM hdital WHERE lofile = ? LIMIT 1", -1,
                                          &byText, nullptr),
                       db, "prepare text");
    found = 0;
    start = Clock::now();
    for (int r : w.scanRows) {
        const std::string name = MakeRow(r).lofile;
        sqlite3_bind_text(byText, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(byText) == SQLITE_ROW)
            found += static_cast<std::size_t>(sqlite3_column_int(byText, 0));
        sqlite3_reset(byText);
    }
    times.scanLocate = Seconds(start);
    sqlite3_finalize(byText);
    if (found == 0)
        throw std::runtime_error("sqlite: no text found");

    sqlite3_stmt* filter = nullptr;
    bench::CheckSqlite(
        sqlite3_prepare_v2(db, "SELECT * FROM hdital WHERE type = 'Download' AND isfolder = 0", -1,
                           &filter, nullptr),
        db, "prepare filter");
    // Runs kFilterRepeats + 1 passes. The reset after each pass lets the same statement run again
    // from the first row.
    for (int pass = 0; pass <= kFilterRepeats; ++pass) {
        start = Clock::now();
        int passed = 0;
        while (sqlite3_step(filter) == SQLITE_ROW)
            ++passed;
        sqlite3_reset(filter);
        const double took = Seconds(start);
        (pass == 0 ? times.filterFirst : times.filterAgain) += took;
        if (passed != PassingRows(w.rows))
            throw std::runtime_error("sqlite: the filter passed " + std::to_string(passed) +
                                     " rows");
    }
    times.filterAgain /= kFilterRepeats;
    sqlite3_finalize(filter);
    sqlite3_close(db);

    // The timing starts before the open, so it covers the open, the prepare and the count,
    // matching the engine's reopen.
    start = Clock::now();
    db = OpenSqlite(path);
    sqlite3_stmt* count = nullptr;
    bench::CheckSqlite(sqlite3_prepare_v2(db, "SELECT count(*) FROM hdital", -1, &count, nullptr),
                       db, "prepare count");
    bench::CheckSqlite(sqlite3_step(count), db, "count");
    if (sqlite3_column_int(count, 0) != w.rows)
        throw std::runtime_error("sqlite: wrong row count after reopen");
    sqlite3_finalize(count);
    times.reopen = Seconds(start);
    sqlite3_close(db);
    return times;
}

// Example: ours 1.5 s and SQLite 0.75 s print a ratio of 2.00. A SQLite time of zero prints 0
// instead of dividing by zero.
void PrintLine(const char* what, double ours, double theirs, const char* peer) {
    std::printf("%-34s ours %9.3f s   %-22s %9.3f s   ratio %6.2f\n", what, ours, peer, theirs,
                theirs > 0 ? ours / theirs : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        vesk::RegisterStandardAlgorithms();
        Workload w;
        // stoi throws on text that is not a number. The catch below reports it and exits with 1.
        if (argc > 1)
            w.rows = std::stoi(argv[1]);
        if (argc > 2)
            w.keyLocates = std::stoi(argv[2]);
        if (argc > 3)
            w.scanLocates = std::stoi(argv[3]);
        std::string folder;
        if (argc > 4) {
            folder = argv[4];
        } else {
            // mkdtemp replaces the XXXXXX in place, so pattern ends up naming the folder it
            // created.
            std::string pattern =
                (std::filesystem::temp_directory_path() / "engine-bench-XXXXXX").string();
            if (::mkdtemp(pattern.data()) == nullptr)
                throw std::runtime_error("mkdtemp failed");
            folder = pattern;
        }
        // A fixed seed makes the keys and rows searched the same from run to run.
        std::mt19937 random(20261210);
        std::uniform_int_distribution<int> anyRow(0, w.rows - 1);
        // The keys run from 1 to rows, while scanRows are 0-based row numbers from 0 to rows - 1.
        for (int i = 0; i < w.keyLocates; ++i)
            w.keys.push_back(anyRow(random) + 1);
        for (int i = 0; i < w.scanLocates; ++i)
            w.scanRows.push_back(anyRow(random));

        std::printf("rows %d, key locates %d, scan locates %d, folder %s\n", w.rows, w.keyLocates,
                    w.scanLocates, folder.c_str());
        // Each SQLite run happens once. The per-row run is the peer on every line except the
        // one-transaction append.
        const Times perRow = RunSqlite(w, folder + "/row.sqlite", false);
        const Times oneTxn = RunSqlite(w, folder + "/txn.sqlite", true);
        // The engine is built twice, into separate files, once for each path width.
        for (const std::int32_t width : {4096, 1024}) {
            const Times ours =
                RunEngine(w, folder + "/bench" + std::to_string(width) + ".dat", width);
            std::printf("-- path columns of %d characters\n", width);
            PrintLine("append (SQLite: txn per row)", ours.append, perRow.append, "sqlite txn/row");
            PrintLine("append (SQLite: one txn)", ours.append, oneTxn.append, "sqlite one txn");
            PrintLine("locate keys by index", ours.keyLocate, perRow.keyLocate, "sqlite");
            PrintLine("locate texts by scan", ours.scanLocate, perRow.scanLocate, "sqlite");
            PrintLine("filter (first pass)", ours.filterFirst, perRow.filterFirst, "sqlite");
            PrintLine("filter (each later pass)", ours.filterAgain, perRow.filterAgain, "sqlite");
            PrintLine("reopen table", ours.reopen, perRow.reopen, "sqlite");
        }
        std::error_code ignored;
        // Only a folder this program made is removed. A folder given on the command line keeps its
        // files.
        if (argc <= 4)
            std::filesystem::remove_all(folder, ignored);
        // The goals are printed for the reader to compare with the ratios; the program does not
        // check them.
        std::printf(
            "goals: append ratio (txn per row) <= 2.00; key locate, scan locate, filter and "
            "reopen ratios <= 1.00\n");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "engine_vs_sqlite_bench: %s\n", e.what());
        return 1;
    }
}
