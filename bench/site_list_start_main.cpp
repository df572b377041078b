// The main window's first show with a large site list: "all.dat" with N stored sites, the
// window created and shown offscreen, and the time from the show to the end of the first show
// (the database connected, the site list, the task tree and the layout filled). Best of five
// rounds, each with a window of its own.
//
// Usage: site_list_start_bench [sites]  (default: 10000)
#include <stdlib.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "mainwindow/engine_lifetime.h"
#include "mainwindow/main_form.h"
#include "platform/os/testing/temp_folder.h"
#include "shared/open_table.h"
#include "shared/tdm.h"
#include "shared/testing/database_files.h"

namespace {

using Clock = std::chrono::steady_clock;

void FillSites(Tdm& data, int sites) {
    OpenTable table(*data.Tftpsite);
    for (int i = 0; i < sites; ++i) {
        table->Append();
        table->FieldByName("name").SetAsString("site " + std::to_string(i));
        table->FieldByName("address").SetAsString("ftp" + std::to_string(i) + ".example.org");
        table->FieldByName("port").SetAsInteger(21);
        table->FieldByName("cdate").SetAsString("2026-01-02 03:04:05");
        table->FieldByName("zdate").SetAsString("2026-01-02 03:04:05");
        table->Post();
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    const int sites = argc > 1 ? std::atoi(argv[1]) : 10000;
    try {
        if (sites <= 0)
            throw std::runtime_error("the number of sites must be positive");
        const EngineLifetime engine;
        os::testing::TempFolder folder("site-list-bench");
        const std::string programFolder = folder.path() + "/";
        shared::testing::MakeDatabaseFile(programFolder + "all.dat", "all.schema");
        shared::testing::MakeDatabaseFile(programFolder + "FTPBookmark.dat", "FTPBookmark.schema");
        double best = 1e9;
        int listed = 0;
        for (int round = 0; round < 5; ++round) {
            Tdm data;
            dm = &data;
            if (round == 0) {
                data.VeskDatabase1->SetFileName(programFolder + "all.dat");
                data.VeskDatabase1->SetConnected(true);
                FillSites(data, sites);
                data.VeskDatabase1->SetConnected(false);
            }
            {
                TForm1 form(programFolder);
                Form1 = &form;
                form.resize(1000, 700);
                const Clock::time_point start = Clock::now();
                form.show();  // the first show runs at once
                const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
                best = std::min(best, seconds);
                listed = form.SiteCount() - 1;
                Form1 = nullptr;
            }
            dm = nullptr;
        }
        if (listed != sites)
            throw std::runtime_error("the site list shows " + std::to_string(listed) + " sites");
        std::printf("first show with %d sites: %.3f s (best of 5)\n", sites, best);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "site_list_start_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
