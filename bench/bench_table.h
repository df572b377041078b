#pragma once
// A database of the benchmarks connected to a file, with one of its tables open. Needs the
// engine started (VeskDB_Initialization) for its whole life; throws what the engine throws
// when the file or the table cannot be opened.
#include <string>

#include "engine/database.h"
#include "engine/dataset/vesk_table.h"

namespace bench {

struct BenchTable {
    BenchTable(const std::string& path, const std::string& tableName) {
        database.SetDatabaseName("bench");
        database.SetFileName(path);
        database.Open();
        table.SetDatabaseName("bench");
        table.SetTableName(tableName);
        table.Open();
    }
    vesk::TVeskDatabase database{nullptr, "VeskDatabase1"};
    vesk::TVeskTable table{"Tbench"};
};

}  // namespace bench
