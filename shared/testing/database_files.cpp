#include "shared/testing/database_files.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/database.h"
#include "engine/file_builder.h"
#include "tools/file_check.h"
#include "tools/schema_parser.h"

namespace shared::testing {

void MakeDatabaseFile(const std::string& file, const std::string& schemaName) {
    const std::string schemaPath = std::string(ZANTROPE_SOURCE_DIR) + "/data/" + schemaName;
    std::ifstream in(schemaPath);
    if (!in)
        throw std::runtime_error("cannot read the schema " + schemaPath);
    std::ostringstream text;
    text << in.rdbuf();
    vesk::CreateDatabaseFile(file, vesktool::ParseSchema(text.str()));
}

void LoseFileEnd(vesk::TVeskDatabase& database, std::uintmax_t bytes) {
    const bool connected = database.Connected();
    database.SetConnected(false);
    const std::string& file = database.FileName();
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - bytes);
    database.SetConnected(connected);
}

std::string CheckedProblems(const std::string& file) {
    std::string text;
    for (const std::string& problem : vesktool::CheckDatabaseFile(file))
        text += problem + "\n";
    return text;
}

}  // namespace shared::testing
