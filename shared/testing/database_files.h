#pragma once
// For tests only: makes a database file in the test process from one of the schemas the build
// makes the shipped files from (data/<schema>), so tests need no tool run through the shell.
#include <cstdint>
#include <string>

namespace vesk {
class TVeskDatabase;
}

namespace shared::testing {

// Creates `file` (which must not exist) from data/<schemaName> of the source tree. Throws the
// engine's or the schema reader's error.
void MakeDatabaseFile(const std::string& file, const std::string& schemaName);

// `database`'s file loses its last `bytes` bytes, as a cut copy does: the database is
// disconnected meanwhile, then connected again when it was. Throws the file system's error.
void LoseFileEnd(vesk::TVeskDatabase& database, std::uintmax_t bytes);

// What `vesk check` names in `file`, one problem a line; "" when the file is sound.
std::string CheckedProblems(const std::string& file);

}  // namespace shared::testing
