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
// table `tableName` of `database`'s file becomes the next entry's, as a stray write sets it:
// the two rows then claim the same record, nothing in the file tells which offset is wrong,
// and neither reads whole, though both are still in the file. Disconnected meanwhile as
// LoseFileEnd. Throws std::runtime_error when the file has no such table or no such entry and
// next one in its first record-tab chunk.
void PutRecordOnTheNext(vesk::TVeskDatabase& database, const std::string& tableName,
                        std::int32_t entry);
// The link of the first record-tab chunk of table `tableName` (of fewer than 1024 entries)
// names that chunk itself, as a stray write sets it: the chain runs on past the entries the
// header counts, and the table no longer tells how many rows it held. Disconnected meanwhile
// and thrown as PutRecordOnTheNext.
void LinkPastTheCount(vesk::TVeskDatabase& database, const std::string& tableName);

// What `vesk check` names in `file`, one problem a line; "" when the file is sound.
std::string CheckedProblems(const std::string& file);

}  // namespace shared::testing
