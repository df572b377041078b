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

// What the tables of a file declare (structure_map.h), by table name, as the engine's map
// reads them; the file's size; where each table's header lies and where the last one ends.
// A table whose header the file lost holds that header and what its kept bytes name, named as
// in `named` (the sound file's layout) where given, else by its number where its name went with
// the header.
struct Layout {
    std::map<std::string, std::vector<TStructure>> tables;
    std::map<std::string, std::int64_t> headers;
    std::map<std::string, std::int32_t> numbers;
    std::int64_t size = 0;
    std::int64_t headersEnd = 0;

    std::vector<std::string> byNumber;

    explicit Layout(const std::string& path, const Layout* named = nullptr) {
        TVeskDBFileIO file;
        file.Open(path, mtDisk, false);
        std::vector<std::string> names;
        file.GetTableNames(names);
        TFileLockGuard lock(file);
        file.RefreshLostEnd();
        RefreshStructureMap(file, -1);
        size = file.FileSize();
        for (std::int32_t t = 0; t < file.TableCount(); ++t) {
            const auto n = static_cast<size_t>(t);
            const std::string name = named != nullptr   ? named->byNumber.at(n)
                                     : names[n].empty() ? std::to_string(t)
                                                        : names[n];
            byNumber.push_back(name);
            tables[name] = file.Structures().Find(t)->Structures();
            headers[name] = file.TableHeaderPos(t);
            numbers[name] = t;
            headersEnd = std::max(headersEnd, headers[name] + format::kTableHeaderSize);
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
    // How messages name the table in a file cut to `end` bytes: by its name while its header
    // still holds it, else by its number.
    std::string Named(const std::string& name, std::int64_t end) const {
        const std::int64_t nameEnd = headers.at(name) + format::kHdrName + format::kNameSize;
        return nameEnd <= end ? "table '" + name + "'"
                              : "table " + std::to_string(numbers.at(name));
    }
    std::map<std::string, std::string> NamedBy(const std::set<std::string>& tables,
                                               std::int64_t end) const {
        std::map<std::string, std::string> named;
        for (const std::string& name : tables)
            named[name] = Named(name, end);
        return named;
    }
    // Cuts at every boundary of a structure past the file's fixed part (its start, the end of
    // its contents, its end), the table headers among them, and two bytes either side.
    std::vector<std::int64_t> BoundaryCuts() const {
        std::set<std::int64_t> cuts;
        for (const auto& [name, structures] : tables)
            for (const TStructure& s : structures)
                for (const std::int64_t boundary : {s.at, DataEnd(s), s.end})
                    for (std::int64_t d = -2; d <= 2; ++d)
                        if (boundary + d > format::kFirstFreeAt && boundary + d < size)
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
    // The size of a record of each table that holds one.
    std::map<std::string, std::int64_t> RecordSizes() const {
        std::map<std::string, std::int64_t> sizes;
        for (const auto& [name, structures] : tables)
            for (const TStructure& s : structures)
                if (s.kind == TStructureKind::Record)
                    sizes[name] = (s.end - s.at) / s.count;
        return sizes;
    }
    // No contents of a table outside `damaged` (its header, used chunk entries, live records
    // and their values) share a byte with a structure a damaged table declares: in `declared`,
    // or in `records`.
    void ExpectNothingSoundOn(const Layout& declared, const std::set<std::string>& damaged,
                              const std::map<std::string, TFileRanges>& records) const {
        for (const auto& [name, structures] : tables) {
            if (damaged.count(name) != 0)
                continue;
            for (const TStructure& s : structures) {
                if (!HoldsContents(s))
                    continue;
                for (const std::string& other : damaged) {
                    TFileRanges ranges;
                    for (const TStructure& d : declared.tables.at(other))
                        ranges.emplace_back(d.at, d.end);
                    if (records.count(other) != 0)
                        ranges.insert(ranges.end(), records.at(other).begin(),
                                      records.at(other).end());
                    for (const auto& [at, end] : ranges)
                        if (s.at < end && at < DataEnd(s)) {
                            ADD_FAILURE()
                                << "contents of table '" << name << "' at " << s.at
                                << " lie on a structure of table '" << other << "' at " << at;
                            return;
                        }
                }
            }
        }
    }
};

}  // namespace vesk::cut_testing
