#pragma once
// For the tests of files that lost bytes or hold a damaged table: where the structures of every
// table of a file lie, as the engine's structure map reads them (structure_map.h), the cuts
// that meet their boundaries, and where each row's bytes lie.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/db_file_io.h"
#include "engine/file_format.h"
#include "engine/structure_map.h"
#include "engine/table_structures.h"

namespace vesk::cut_testing {

// The bytes of one row of a table: its record-tab entry, its record and the stored bytes of
// each non-empty blob value, [from, to) each.
struct RowBytes {
    bool live = false;
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
};

// What the tables of a sound file declare (structure_map.h), by table name, as the engine's map
// reads them; the file's size; and where its last table header ends.
struct Layout {
    std::map<std::string, std::vector<TStructure>> tables;
    std::int64_t size = 0;
    std::int64_t headersEnd = 0;

    explicit Layout(const std::string& path) {
        TVeskDBFileIO file;
        file.Open(path, mtDisk, false);
        std::vector<std::string> names;
        file.GetTableNames(names);
        TFileLockGuard lock(file);
        file.RefreshLostEnd();
        RefreshStructureMap(file, -1);
        size = file.FileSize();
        for (std::int32_t t = 0; t < file.TableCount(); ++t) {
            tables[names[static_cast<size_t>(t)]] = file.Structures().Find(t)->Structures();
            headersEnd = std::max(headersEnd, file.TableHeaderPos(t) + format::kTableHeaderSize);
        }
    }
    // The tables a cut to `end` bytes takes contents of: refused from then on.
    std::set<std::string> DamagedBy(std::int64_t end) const {
        std::set<std::string> damaged;
        for (const auto& [name, structures] : tables)
            for (const TStructure& s : structures)
                if (HoldsContents(s) && DataEnd(s) > end)
                    damaged.insert(name);
        return damaged;
    }
    // Cuts at every boundary of a structure past the headers (its start, the end of its
    // contents, its end) and two bytes either side.
    std::vector<std::int64_t> BoundaryCuts() const {
        std::set<std::int64_t> cuts;
        for (const auto& [name, structures] : tables)
            for (const TStructure& s : structures)
                for (const std::int64_t boundary : {s.at, DataEnd(s), s.end})
                    for (std::int64_t d = -2; d <= 2; ++d)
                        if (boundary + d > headersEnd && boundary + d < size)
                            cuts.insert(size - (boundary + d));
        return {cuts.begin(), cuts.end()};
    }
    // Every row of the table by entry number, as the file's structures declare it.
    std::map<std::int32_t, RowBytes> Rows(const std::string& name) const {
        std::map<std::int32_t, RowBytes> rows;
        const std::vector<TStructure>& structures = tables.at(name);
        std::map<std::int32_t, std::int64_t> chunkAt;
        for (const TStructure& s : structures)
            if (s.kind == TStructureKind::RecordChunk)
                chunkAt[s.number] = s.at;
        for (const TStructure& s : structures) {
            if (s.kind != TStructureKind::Record)
                continue;
            const std::int64_t size = (s.end - s.at) / s.count;
            for (std::int32_t k = 0; k < s.count; ++k) {
                const std::int32_t e = s.number + k;
                const std::int64_t entryAt =
                    chunkAt.at(e / format::kEntriesPerChunk) + 4 +
                    std::int64_t{e % format::kEntriesPerChunk} * format::kRecordTabEntrySize;
                RowBytes& row = rows[e];
                row.live = HoldsContents(s);
                row.ranges.insert(row.ranges.begin(),
                                  {{entryAt, entryAt + format::kRecordTabEntrySize},
                                   {s.at + k * size, s.at + (k + 1) * size}});
            }
        }
        for (const TStructure& s : structures)
            if (s.kind == TStructureKind::BlobArea && DataEnd(s) > s.at)
                rows[s.number].ranges.emplace_back(s.at, DataEnd(s));
        return rows;
    }
    // Whether [at, end) shares a byte with a structure of a table other than `name`.
    bool OnOtherTable(const std::string& name, std::int64_t at, std::int64_t end) const {
        for (const auto& [other, structures] : tables)
            if (other != name)
                for (const TStructure& s : structures)
                    if (s.at < end && at < s.end)
                        return true;
        return false;
    }
    // Every byte a damaged table declares (in the cut file: what lay only in the bytes it lost
    // is unknown) is as it was inside the cut file, and zero (never written) past its end.
    void ExpectUntouched(const std::set<std::string>& damaged,
                         const std::vector<std::uint8_t>& built, std::int64_t end,
                         const std::vector<std::uint8_t>& now) const {
        for (const std::string& name : damaged)
            for (const TStructure& s : tables.at(name))
                for (std::int64_t at = s.at;
                     at < s.end && at < static_cast<std::int64_t>(now.size()); ++at) {
                    const std::uint8_t was = at < end ? built[static_cast<size_t>(at)] : 0;
                    if (now[static_cast<size_t>(at)] != was) {
                        ADD_FAILURE()
                            << "a byte of table '" << name << "' at " << at << " was written";
                        return;
                    }
                }
    }
};

}  // namespace vesk::cut_testing
