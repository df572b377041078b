// The main window's start with many stored sites against SQLite, in one run: N sites are put
// into the table engine's "all.dat" and into an SQLite file of the same columns. Ours is the
// window's creation and first show, which connects the database and fills the site list, the
// task tree and the layout, until the window has drawn. SQLite's is the open of its file and a
// SELECT of the same four columns of every site into the same kind of list model. Each time is
// the best of five rounds, each with a window of its own. The window's start with no site at
// all is timed as well: the ratio is of what the sites add to it (ours less that) to SQLite's.
//
// Usage: startup_bench [sites]...  (default: 1000 10000)
#include <sqlite3.h>
#include <stdlib.h>
#include <QApplication>
#include <QStandardItemModel>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/sqlite_check.h"
#include "mainwindow/engine_lifetime.h"
#include "mainwindow/main_form.h"
#include "platform/os/testing/temp_folder.h"
#include "shared/open_table.h"
#include "shared/tdm.h"
#include "shared/testing/database_files.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Site {
    std::string name, address, cdate, zdate;
};

Site SiteAt(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "site %06d", i);
    return {name, "10.0." + std::to_string(i / 256 % 256) + "." + std::to_string(i % 256),
            "2026-01-02 03:04:05", "2026-02-03 04:05:06"};
}

void FillEngine(const std::string& file, int sites) {
    Tdm data;
    dm = &data;
    data.VeskDatabase1->SetFileName(file);
    data.VeskDatabase1->SetConnected(true);
    {
        OpenTable table(*data.Tftpsite);
        for (int i = 0; i < sites; ++i) {
            const Site site = SiteAt(i);
            table->Append();
            table->FieldByName("name").SetAsString(site.name);
            table->FieldByName("address").SetAsString(site.address);
            table->FieldByName("cdate").SetAsString(site.cdate);
            table->FieldByName("zdate").SetAsString(site.zdate);
            table->Post();
        }
    }
    data.VeskDatabase1->SetConnected(false);
    dm = nullptr;
}

void FillSqlite(const std::string& path, int sites) {
    sqlite3* db = nullptr;
    bench::CheckSqlite(sqlite3_open(path.c_str(), &db), db, "open");
    bench::CheckSqlite(
        sqlite3_exec(db,
                     "PRAGMA synchronous=OFF;"
                     "CREATE TABLE ftpsite (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, "
                     "address TEXT, cdate TEXT, zdate TEXT);"
                     "CREATE UNIQUE INDEX ftpsite_name ON ftpsite (name);"
                     "BEGIN;",
                     nullptr, nullptr, nullptr),
        db, "schema");
    sqlite3_stmt* st = nullptr;
    bench::CheckSqlite(sqlite3_prepare_v2(db,
                                          "INSERT INTO ftpsite (name, address, cdate, zdate) "
                                          "VALUES (?, ?, ?, ?)",
                                          -1, &st, nullptr),
                       db, "prepare");
    for (int i = 0; i < sites; ++i) {
        const Site site = SiteAt(i);
        const std::string* values[] = {&site.name, &site.address, &site.cdate, &site.zdate};
        for (int c = 0; c < 4; ++c)
            sqlite3_bind_text(st, c + 1, values[c]->c_str(), -1, SQLITE_TRANSIENT);
        bench::CheckSqlite(sqlite3_step(st), db, "insert site");
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    bench::CheckSqlite(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

std::string Column(sqlite3_stmt* st, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    return text == nullptr ? std::string() : std::string(text);
}

// SQLite's side: the site rows read by name into a list model, as the window's list holds them.
int LoadFromSqlite(const std::string& path) {
    sqlite3* db = nullptr;
    bench::CheckSqlite(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db,
                       "open");
    QStandardItemModel model;
    sqlite3_stmt* st = nullptr;
    bench::CheckSqlite(
        sqlite3_prepare_v2(db, "SELECT name, address, cdate, zdate FROM ftpsite ORDER BY name", -1,
                           &st, nullptr),
        db, "prepare");
    while (sqlite3_step(st) == SQLITE_ROW) {
        QList<QStandardItem*> row;
        for (int c = 0; c < 4; ++c)
            row.append(new QStandardItem(QString::fromStdString(Column(st, c))));
        model.appendRow(row);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return model.rowCount();
}

double Best(const std::function<void()>& run) {
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        const auto start = Clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

struct Result {
    int sites;
    double ours, empty, sqlite;
};

// The window's creation and first show in programFolder, best of five; the sites it listed.
double ShowWindow(const std::string& programFolder, int& shownSites) {
    return Best([&] {
        Tdm data;
        dm = &data;
        auto form = std::make_unique<TForm1>(programFolder);
        Form1 = form.get();
        form->resize(1000, 700);
        form->show();
        QApplication::processEvents();
        shownSites = form->SiteCount() - 1;  // item 0 is the new-site item
        form->hide();
        form.reset();
        Form1 = nullptr;
        dm = nullptr;
    });
}

std::string MakeProgramFolder(const os::testing::TempFolder& folder, int sites) {
    const std::string programFolder = folder.path() + "/";
    shared::testing::MakeDatabaseFile(programFolder + "all.dat", "all.schema");
    shared::testing::MakeDatabaseFile(programFolder + "FTPBookmark.dat", "FTPBookmark.schema");
    FillEngine(programFolder + "all.dat", sites);
    return programFolder;
}

Result Measure(int sites) {
    os::testing::TempFolder emptyFolder("startup-bench-empty");
    const std::string emptyProgram = MakeProgramFolder(emptyFolder, 0);
    os::testing::TempFolder folder("startup-bench");
    const std::string programFolder = MakeProgramFolder(folder, sites);
    const std::string sqlitePath = programFolder + "sites.sqlite";
    FillSqlite(sqlitePath, sites);

    Result result{sites, 0, 0, 0};
    int shownSites = 0, noSites = 0;
    result.empty = ShowWindow(emptyProgram, noSites);
    result.ours = ShowWindow(programFolder, shownSites);
    int sqliteSites = 0;
    result.sqlite = Best([&] { sqliteSites = LoadFromSqlite(sqlitePath); });
    if (shownSites != sites || sqliteSites != sites || noSites != 0)
        throw std::runtime_error("the window listed " + std::to_string(shownSites) +
                                 " sites and SQLite read " + std::to_string(sqliteSites) + " of " +
                                 std::to_string(sites));
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    std::vector<int> shapes;
    for (int i = 1; i < argc; ++i)
        shapes.push_back(std::atoi(argv[i]));
    if (shapes.empty())
        shapes = {1000, 10000};
    try {
        const EngineLifetime engine;
        std::printf("%-16s %10s %10s %10s %10s %7s\n", "start-up with", "ours", "no sites",
                    "difference", "SQLite", "ratio");
        for (int sites : shapes) {
            if (sites <= 0)
                throw std::runtime_error("the number of sites must be positive");
            const Result r = Measure(sites);
            char label[64];
            std::snprintf(label, sizeof label, "%d sites", r.sites);
            std::printf("%-16s %9.3fs %9.3fs %9.3fs %9.3fs %7.2f\n", label, r.ours, r.empty,
                        r.ours - r.empty, r.sqlite, (r.ours - r.empty) / r.sqlite);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "startup_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
