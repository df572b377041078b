// Opening a table whose rows carry large blobs: by default 10,000 rows of 20 KB memos (some
// 201 MB of blob data). Each open runs in a fresh process of this program, so that the peak
// memory the system reports for it (ru_maxrss) is the open's own: connect, open the table and
// count its rows. The peer: SQLite opening an equivalent file and reading every row's key. The
// files are made once and stay in the page cache, so both opens read from memory.
//
// Usage: blob_table_open_bench [rows] [memo-bytes] [runs] [folder]
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_table.h"
#include "bench/sqlite_check.h"
#include "engine/database.h"
#include "engine/database_schema.h"
#include "engine/dataset/vesk_blob_stream.h"
#include "engine/dataset/vesk_table.h"
#include "engine/file_builder.h"
#include "engine/file_format.h"
#include "engine/session_list.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Row i's memo: memoBytes of text that differs from row to row.
std::string Memo(int i, int memoBytes) {
    std::string memo(static_cast<size_t>(memoBytes), ' ');
    for (size_t k = 0; k < memo.size(); ++k)
        memo[k] = static_cast<char>('a' + (i * 7 + static_cast<int>(k) * 13) % 26);
    return memo;
}

// ---- the files ----------------------------------------------------------------------------

void MakeEngineFile(const std::string& path, int rows, int memoBytes) {
    using namespace vesk;
    DatabaseSchema schema;
    schema.tables = {{"memos",
                      {{"id", ftInteger, 0, 0}, {"memo", ftMemo, 0, 0}},
                      {{"pk", format::kIdxPrimary | format::kIdxUnique, {0}}}}};
    CreateDatabaseFile(path, schema);
    VeskDB_Initialization();
    {
        bench::BenchTable opened(path, "memos");
        TVeskTable& table = opened.table;
        for (int i = 0; i < rows; ++i) {
            table.Append();
            table.FieldByName("id").SetAsInteger(i + 1);
            {
                const std::string memo = Memo(i, memoBytes);
                const auto stream =
                    table.CreateBlobStream(table.FieldByName("memo"), TBlobStreamMode::bmWrite);
                stream->Write(memo.data(), static_cast<std::int64_t>(memo.size()));
            }
            table.Post();
        }
    }
    VeskDB_Finalization();
}

void MakeSqliteFile(const std::string& path, int rows, int memoBytes) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        throw std::runtime_error("sqlite3_open failed");
    bench::CheckSqlite(sqlite3_exec(db,
                                    "PRAGMA synchronous=OFF; CREATE TABLE memos(id INTEGER "
                                    "PRIMARY KEY, memo TEXT); BEGIN",
                                    nullptr, nullptr, nullptr),
                       db, "create");
    sqlite3_stmt* insert = nullptr;
    bench::CheckSqlite(
        sqlite3_prepare_v2(db, "INSERT INTO memos VALUES(?, ?)", -1, &insert, nullptr), db,
        "prepare");
    for (int i = 0; i < rows; ++i) {
        const std::string memo = Memo(i, memoBytes);
        sqlite3_bind_int(insert, 1, i + 1);
        sqlite3_bind_text(insert, 2, memo.data(), static_cast<int>(memo.size()), SQLITE_STATIC);
        bench::CheckSqlite(sqlite3_step(insert), db, "insert");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    bench::CheckSqlite(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

// ---- the opens, each in a process of its own ------------------------------------------------

// Connects, opens the table and counts its rows; returns the rows.
int OpenEngine(const std::string& path) {
    vesk::VeskDB_Initialization();
    int rows = 0;
    {
        const bench::BenchTable opened(path, "memos");
        rows = opened.table.RecordCount();
    }
    vesk::VeskDB_Finalization();
    return rows;
}

// Opens the file and reads every row's key.
int OpenSqlite(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        throw std::runtime_error("sqlite3_open failed");
    sqlite3_stmt* select = nullptr;
    bench::CheckSqlite(sqlite3_prepare_v2(db, "SELECT id FROM memos", -1, &select, nullptr), db,
                       "prepare");
    int rows = 0;
    while (sqlite3_step(select) == SQLITE_ROW)
        rows += sqlite3_column_int(select, 0) > 0 ? 1 : 0;
    sqlite3_finalize(select);
    sqlite3_close(db);
    return rows;
}

// The child's side: one open, its time and rows printed on stdout.
int RunChild(const std::string& which, const std::string& path) {
    const auto start = Clock::now();
    const int rows = which == "--open-engine" ? OpenEngine(path) : OpenSqlite(path);
    std::printf("%.6f %d\n", Seconds(start), rows);
    return 0;
}

// A file of the run, removed when the run ends, also by an error.
struct RunFile {
    std::string path;
    ~RunFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

struct Open {
    double seconds = 0;
    int rows = 0;
    long peakKiB = 0;
};

// Runs this program as a child for one open and reads its figures back.
Open OpenInChild(const std::string& which, const std::string& path) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        const char* args[] = {"blob_table_open_bench", which.c_str(), path.c_str(), nullptr};
        ::execv("/proc/self/exe", const_cast<char* const*>(args));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<size_t>(got));
    ::close(pipeFds[0]);
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the open of " + path + " failed");
    Open open;
    if (std::sscanf(out.c_str(), "%lf %d", &open.seconds, &open.rows) != 2)
        throw std::runtime_error("no figures from the open of " + path);
    open.peakKiB = usage.ru_maxrss;
    return open;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 3 &&
            (std::string(argv[1]) == "--open-engine" || std::string(argv[1]) == "--open-sqlite"))
            return RunChild(argv[1], argv[2]);
        const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
        const int memoBytes = argc > 2 ? std::atoi(argv[2]) : 20000;
        const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
        const std::filesystem::path folder =
            argc > 4 ? std::filesystem::path(argv[4]) : std::filesystem::temp_directory_path();
        const std::string stem = "blob_open_" + std::to_string(::getpid());
        const RunFile engine{(folder / (stem + ".dat")).string()};
        const RunFile sqlite{(folder / (stem + ".sqlite")).string()};
        const std::string& engineFile = engine.path;
        const std::string& sqliteFile = sqlite.path;
        MakeEngineFile(engineFile, rows, memoBytes);
        MakeSqliteFile(sqliteFile, rows, memoBytes);
        std::printf("%d rows of %d-byte memos: engine file %.1f MB, SQLite file %.1f MB\n", rows,
                    memoBytes, static_cast<double>(std::filesystem::file_size(engineFile)) / 1e6,
                    static_cast<double>(std::filesystem::file_size(sqliteFile)) / 1e6);
        std::printf("run  ours open  ours peak   SQLite open  SQLite peak\n");
        for (int run = 1; run <= runs; ++run) {
            const Open ours = OpenInChild("--open-engine", engineFile);
            const Open peer = OpenInChild("--open-sqlite", sqliteFile);
            if (ours.rows != rows || peer.rows != rows)
                throw std::runtime_error("an open counted the wrong rows");
            std::printf("%3d  %7.4f s  %6.1f MB  %9.4f s  %8.1f MB\n", run, ours.seconds,
                        static_cast<double>(ours.peakKiB) / 1024.0, peer.seconds,
                        static_cast<double>(peer.peakKiB) / 1024.0);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "blob_table_open_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
