/*
 * Test helpers that build a database file from a schema in the source tree and damage existing
 * files by editing their bytes directly. Each damaging helper first disconnects the database so
 * the file is not in use while it changes, then reconnects only if it was connected before.
 * ChangeFirstChunk reads the whole file into memory and finds the named table's header through the
 * table tab. It hands the offset of that table's first record-tab chunk to a change callback, then
 * writes the whole image back. CheckedProblems runs the file checker so a test can compare its
 * findings.
 */
#include "shared/testing/database_files.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/database.h"
#include "engine/file_builder.h"
#include "engine/file_format.h"
#include "tools/file_check.h"
#include "tools/schema_parser.h"

namespace shared::testing {

// The schema path is built from the build-time ZANTROPE_SOURCE_DIR, so it does not depend on the
// working directory the test runs in.
void MakeDatabaseFile(const std::string& file, const std::string& schemaName) {
    const std::string schemaPath = std::string(ZANTROPE_SOURCE_DIR) + "/data/" + schemaName;
    std::ifstream in(schemaPath);
    if (!in)
        throw std::runtime_error("cannot read the schema " + schemaPath);
    std::ostringstream text;
    text << in.rdbuf();
    // The schema text is parsed fully before the file is created.
    vesk::CreateDatabaseFile(file, vesktool::ParseSchema(text.str()));
}

void LoseFileEnd(vesk::TVeskDatabase& database, std::uintmax_t bytes) {
    // The connection state is saved so the database is left as it was found.
    const bool connected = database.Connected();
    database.SetConnected(false);
    const std::string& file = database.FileName();
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - bytes);
    database.SetConnected(connected);
}

namespace {

// Changes the first record-tab chunk of table `tableName` of `database`'s file: change(image,
// chunk, inside, fail) with the file's bytes, where the chunk starts, whether a range is in the
// file and how to refuse. Disconnected meanwhile, as LoseFileEnd.
void ChangeFirstChunk(
    vesk::TVeskDatabase& database, const std::string& tableName,
    const std::function<void(std::uint8_t*, std::int64_t,
                             const std::function<bool(std::int64_t, std::int64_t)>&,
                             const std::function<void(const std::string&)>&)>& change) {
    namespace format = vesk::format;
    const bool connected = database.Connected();
    database.SetConnected(false);
    const std::string file = database.FileName();
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        bytes = all.str();
    }
    auto* image = reinterpret_cast<std::uint8_t*>(bytes.data());
    // Bounds check in 64 bits: a range is inside only if it starts at or after 0 and ends within
    // the image. For example, at 100 with count 4 fails in a 102-byte file.
    const auto inside = [&](std::int64_t at, std::int64_t count) {
        return at >= 0 && count >= 0 && at + count <= static_cast<std::int64_t>(bytes.size());
    };
    // fail restores the connection before throwing, so a refused change also leaves the database
    // as it was found.
    const auto fail = [&](const std::string& what) {
        database.SetConnected(connected);
        throw std::runtime_error(file + ": " + what);
    };
    if (!inside(format::kTableTabAt, format::kTableTabSize))
        fail("no table tab");
    const std::int32_t count = format::GetI32(image + format::kTableTabAt + format::kTabCount);
    std::int64_t header = -1;
    // The loop is capped by kMaxTables as well as by the stored count, so a large count read from
    // a damaged file cannot walk past the tab. If several headers carry the name, the last one
    // wins.
    for (std::int32_t t = 0; t < count && t < format::kMaxTables; ++t) {
        const std::int64_t at =
            format::GetI32(image + format::kTableTabAt + format::kTabOffsets + 4 * t);
        if (inside(at, format::kTableHeaderSize) &&
            format::GetText(image + at + format::kHdrName, format::kNameSize) == tableName)
            header = at;
    }
    if (header < 0)
        fail("no table '" + tableName + "'");
    // The chunk offset is read unchecked. Each callback checks its own ranges with `inside` before
    // it writes.
    change(image, format::GetI32(image + header + format::kHdrFirstChunk), inside, fail);
    // The image is written back whole, truncating the file, so its size stays what was read.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    database.SetConnected(connected);
}

}  // namespace

void PutRecordOnTheNext(vesk::TVeskDatabase& database, const std::string& tableName,
                        std::int32_t entry) {
    namespace format = vesk::format;
    ChangeFirstChunk(
        database, tableName,
        [&](std::uint8_t* image, std::int64_t chunk, const auto& inside, const auto& fail) {
            // Entries start 4 bytes into the chunk, after the link field that LinkPastTheCount
            // rewrites. Entry 2, for example, sits at chunk + 4 + 2 * kRecordTabEntrySize.
            const std::int64_t at = chunk + 4 + std::int64_t{entry} * format::kRecordTabEntrySize;
            const std::int64_t next = at + format::kRecordTabEntrySize;
            // The next entry must also exist in the same chunk, so the last entry slot is refused.
            if (entry < 0 || entry + 1 >= format::kEntriesPerChunk || !inside(at, 4) ||
                !inside(next, 4))
                fail("no entry " + std::to_string(entry) + " and next of table '" + tableName +
                     "'");
            // Only the first 4 bytes of the entry (its record offset) are overwritten with the
            // next entry's offset.
            format::PutI32(image + at, format::GetI32(image + next));
        });
}

void LinkPastTheCount(vesk::TVeskDatabase& database, const std::string& tableName) {
    ChangeFirstChunk(
        database, tableName,
        [&](std::uint8_t* image, std::int64_t chunk, const auto& inside, const auto& fail) {
            if (!inside(chunk, 4))
                fail("no record-tab chunk of table '" + tableName + "'");
            // The chunk's own offset goes into its link field, so the chain points back at itself.
            vesk::format::PutI32(image + chunk, static_cast<std::int32_t>(chunk));
        });
}

// One problem per line, each ending in a newline, which makes a failed comparison readable; a file
// with no problems gives "".
std::string CheckedProblems(const std::string& file) {
    std::string text;
    for (const std::string& problem : vesktool::CheckDatabaseFile(file))
        text += problem + "\n";
    return text;
}

}  // namespace shared::testing
