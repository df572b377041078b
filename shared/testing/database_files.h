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

// The record offset of entry `entry` (record-tab order: the order the rows were added) of
// table `tableName` of `database`'s file moves by `by` bytes, as a flipped low bit moves it:
// the row then shares bytes with the next row's record and neither reads whole, though both
// are still in the file. Disconnected meanwhile as LoseFileEnd. Throws std::runtime_error
// when the file has no such table or entry in its first record-tab chunk.
void MoveRecordOffset(vesk::TVeskDatabase& database, const std::string& tableName,
                      std::int32_t entry, std::int32_t by);

// What `vesk check` names in `file`, one problem a line; "" when the file is sound.
std::string CheckedProblems(const std::string& file);

}  // namespace shared::testing
