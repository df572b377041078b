#pragma once
// For the damage sweeps (damage_sweep_test.cpp): what the tests know of a sound file (the bytes
// each table owns, what each table dumps, where every pointer, count and size of each table
// lies) and the damages made of it, each reproducible from its label alone: one bit flipped
// in one of those values, or one seeded mutation of the file (the fuzz).
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/field_type.h"
#include "engine/file_format.h"
#include "engine/lost_end.h"
#include "engine/schema_rules.h"
#include "engine/structure_map.h"
#include "tools/cut_file_test_support.h"

namespace vesk::sweep_testing {

// One table of a sound file.
struct SoundTable {
    std::string name;
    std::int64_t header = 0;
    std::int32_t indexCount = 0;
    TFileRanges owned;                  // every byte its structures take, sorted and joined
    std::vector<std::string> dump;      // what vesk dump prints of it: field names, then its rows
    std::int64_t rowBytes = 0;          // its live records and their blob areas, in bytes
    std::vector<std::string> alsoLive;  // rows of the file it was made of, which it may read
    std::vector<TFileRanges> values;    // of each live row: its record but the blob descriptors,
                                        // and its blob areas (the bytes of its values)
    // Of each live row, where each blob descriptor lies and the extent of its area.
    struct Descriptor {
        std::int64_t at, areaFrom, areaTo;
    };
    std::vector<std::vector<Descriptor>> descriptors;
};

// One value of a table that the sweep damages: a 32-bit pointer, count or size (bits 0 to 20
// flipped), or a deleted flag (bits 0 to 7).
struct Target {
    std::string kind;  // "record offset", "blob stored size", ...
    std::string table;
    std::string what;  // "entry 3", "index 1", "chunk at 9000", ...
    std::int64_t at = 0;
    std::int32_t bits = 21;
    bool sampled = false;  // one of many alike: swept in the default run only when sampled
};

// A sound file as the sweep knows it.
struct SoundFile {
    std::string label;
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> password;  // the tool's --password words
    std::vector<SoundTable> tables;     // in table order
    std::vector<Target> targets;
};

// Joins ranges that meet; sorts them first.
inline TFileRanges Joined(TFileRanges ranges) {
    std::sort(ranges.begin(), ranges.end());
    TFileRanges joined;
    for (const auto& range : ranges)
        if (!joined.empty() && range.first <= joined.back().second)
            joined.back().second = std::max(joined.back().second, range.second);
        else
            joined.push_back(range);
    return joined;
}

inline bool Meets(const TFileRanges& ranges, std::int64_t at, std::int64_t end) {
    const auto after = std::upper_bound(ranges.begin(), ranges.end(),
                                        std::pair<std::int64_t, std::int64_t>{at, INT64_MAX});
    if (after != ranges.end() && after->first < end)
        return true;
    return after != ranges.begin() && std::prev(after)->second > at;
}

// The blob descriptors' offsets in a record of the table whose header starts at h.
inline std::vector<std::int32_t> BlobSlots(const std::uint8_t* h) {
    std::vector<std::int32_t> slots;
    const std::int32_t count = format::GetI32(h + format::kHdrFieldCount);
    std::int32_t offset = 0;
    for (std::int32_t f = 0; f < count; ++f) {
        const std::uint8_t* def = h + format::kHdrFields + f * format::kFieldDefSize;
        const auto type = static_cast<TFieldType>(def[format::kFldType]);
        if (IsBlobKind(type))
            slots.push_back(offset);
        offset += RecordSlotSize(type, format::GetI32(def + format::kFldDataSize));
    }
    return slots;
}

// Every value of every table the sweep damages: each table's header values and chunk links,
// and each entry's record offset and deleted flag and its blob descriptors' values.
inline std::vector<Target> Targets(const cut_testing::Layout& layout,
                                   const std::vector<std::uint8_t>& bytes) {
    std::vector<Target> targets;
    for (const std::string& name : layout.byNumber) {
        const std::int64_t h = layout.headers.at(name);
        const std::uint8_t* header = bytes.data() + h;
        const auto add = [&](std::string kind, std::string what, std::int64_t at,
                             std::int32_t bits = 21) {
            targets.push_back({std::move(kind), name, std::move(what), at, bits});
        };
        add("header record-tab pointer", "header", h + format::kHdrFirstChunk);
        add("header entry count", "header", h + format::kHdrEntryCount);
        add("header auto-increment counter", "header", h + format::kHdrAutoInc);
        add("header field count", "header", h + format::kHdrFieldCount);
        add("header index count", "header", h + format::kHdrIndexCount);
        const std::int32_t indexes = format::GetI32(header + format::kHdrIndexCount);
        for (std::int32_t i = 0; i < indexes; ++i) {
            const std::int64_t def = h + format::kHdrIndexes + i * format::kIndexDefSize;
            add("header index-tab pointer", "index " + std::to_string(i),
                def + format::kIdxFirstChunk);
            add("header index head", "index " + std::to_string(i), def + format::kIdxHead);
        }
        for (const TStructure& s : layout.tables.at(name))
            if (s.kind == TStructureKind::RecordChunk || s.kind == TStructureKind::IndexChunk)
                add(s.kind == TStructureKind::RecordChunk ? "record-tab link" : "index-tab link",
                    "chunk " + std::to_string(s.number) + " at " + std::to_string(s.at), s.at);
        const std::map<std::int32_t, cut_testing::RowBytes> rows = layout.Rows(name);
        const std::vector<std::int32_t> slots = BlobSlots(header);
        for (const auto& [entry, row] : rows) {
            const std::string what = "entry " + std::to_string(entry);
            const std::int64_t entryAt = row.ranges[0].first;
            add(row.live ? "record offset" : "deleted record offset", what, entryAt);
            add("deleted flag", what, entryAt + 4, 8);
            if (!row.live)
                continue;
            for (size_t b = 0; b < slots.size(); ++b) {
                const std::int64_t d = row.ranges[1].first + slots[b];
                const std::string blob = what + " blob " + std::to_string(b);
                add("blob offset", blob, d + format::kBlobOffset);
                add("blob stored size", blob, d + format::kBlobStoredSize);
                add("blob allocated size", blob, d + format::kBlobAllocatedSize);
            }
        }
    }
    return targets;
}

// Every bit of the notes of lost and held parts as the file holds them (lost_end.h): their tags,
// counts and parts.
inline std::vector<Target> NoteTargets(const std::vector<std::uint8_t>& bytes) {
    std::vector<Target> targets;
    for (const auto& [at, kind] :
         {std::pair<std::int64_t, std::string>{kLostEndAt, "lost-end note"},
          {kHeldPartsAt, "held-parts note"}}) {
        const std::int32_t count = format::GetI32(bytes.data() + at + 8);
        if (bytes[static_cast<size_t>(at)] == 0)
            continue;
        for (std::int64_t b = 0; b < 12 + 8 * std::int64_t{count}; ++b)
            targets.push_back({kind, "", "byte " + std::to_string(b), at + b, 8, true});
    }
    return targets;
}

// Marks, of the targets of each kind, `cap` chosen by a fixed seed (of the pointers, record
// offsets and blob descriptors' values, twice as many) as swept in the default run.
inline void Sample(std::vector<Target>& targets, std::int32_t cap) {
    std::map<std::string, std::vector<Target*>> byKind;
    for (Target& target : targets)
        byKind[target.kind].push_back(&target);
    std::mt19937 random(51);
    for (auto& [kind, alike] : byKind) {
        std::shuffle(alike.begin(), alike.end(), random);
        const bool pointer = kind.find("pointer") != std::string::npos || kind == "record offset" ||
                             kind.rfind("blob", 0) == 0;
        const auto take =
            std::min<size_t>(alike.size(), static_cast<size_t>(cap * (pointer ? 2 : 1)));
        for (size_t i = 0; i < take; ++i)
            alike[i]->sampled = true;
    }
}

// One damaged file, and the bytes that differ from the sound one.
struct Damage {
    std::string kind;
    std::string label;
    std::vector<std::uint8_t> bytes;
};

inline Damage Flip(const SoundFile& file, const Target& target, std::int32_t bit) {
    Damage damage{target.kind,
                  target.kind + ", table " + target.table + ", " + target.what + " (byte " +
                      std::to_string(target.at) + "), bit " + std::to_string(bit),
                  file.bytes};
    damage.bytes[static_cast<size_t>(target.at + bit / 8)] ^=
        static_cast<std::uint8_t>(1u << (bit % 8));
    return damage;
}

// Fuzz case n of a file: from one to four mutations, each a flipped bit, a byte, a 32-bit
// value or a short run of random bytes, mostly on a table's pointers, counts and sizes or
// elsewhere on its structures; now and then the file cut too. The same n always gives the same
// file.
inline Damage Fuzz(const SoundFile& file, std::int32_t n) {
    std::mt19937_64 random(0x51f022u + static_cast<std::uint64_t>(n));
    Damage damage{"fuzz", "fuzz " + std::to_string(n), file.bytes};
    std::vector<std::uint8_t>& bytes = damage.bytes;
    TFileRanges owned;
    for (const SoundTable& table : file.tables)
        owned.insert(owned.end(), table.owned.begin(), table.owned.end());
    const auto pick = [&](std::int64_t from, std::int64_t to) {
        return std::uniform_int_distribution<std::int64_t>(from, to - 1)(random);
    };
    const auto size = static_cast<std::int64_t>(bytes.size());
    const auto place = [&]() -> std::int64_t {
        const std::int64_t where = pick(0, 10);
        if (where < 4 && !file.targets.empty()) {
            const Target& target =
                file.targets[static_cast<size_t>(pick(0, std::ssize(file.targets)))];
            return std::min(target.at + pick(0, (target.bits + 7) / 8), size - 1);
        }
        if (where < 8 && !owned.empty()) {
            const auto& range = owned[static_cast<size_t>(pick(0, std::ssize(owned)))];
            return std::min(pick(range.first, range.second), size - 1);
        }
        return pick(format::kFirstFreeAt, size);
    };
    const std::int64_t mutations = pick(1, 5);
    for (std::int64_t m = 0; m < mutations; ++m) {
        const std::int64_t at = place();
        switch (pick(0, 4)) {
            case 0:
                bytes[static_cast<size_t>(at)] ^= static_cast<std::uint8_t>(1u << pick(0, 8));
                break;
            case 1:
                bytes[static_cast<size_t>(at)] = static_cast<std::uint8_t>(pick(0, 256));
                break;
            case 2:
                if (at + 4 <= size) {
                    // Small values and offsets into the file are what damage makes of pointers.
                    const std::int64_t value = pick(0, 2) == 0 ? pick(-2, 64) : pick(0, size + 64);
                    format::PutI32(bytes.data() + at, static_cast<std::int32_t>(value));
                }
                break;
            default:
                for (std::int64_t i = at, end = std::min(size, at + pick(2, 17)); i < end; ++i)
                    bytes[static_cast<size_t>(i)] = static_cast<std::uint8_t>(pick(0, 256));
        }
        damage.label += (m == 0 ? ": at " : ", at ") + std::to_string(at);
    }
    if (pick(0, 20) == 0) {
        const std::int64_t end = pick(format::kFirstFreeAt, size);
        bytes.resize(static_cast<size_t>(end));
        damage.label += ", cut to " + std::to_string(end);
    }
    return damage;
}

// The bytes the damage changed, [from, to) each; a cut file lost all from its end on.
inline TFileRanges Changed(const SoundFile& file, const std::vector<std::uint8_t>& bytes) {
    const size_t common = std::min(bytes.size(), file.bytes.size());
    TFileRanges changed;
    for (size_t at = 0; at < common; ++at)
        if (bytes[at] != file.bytes[at])
            changed.emplace_back(static_cast<std::int64_t>(at), static_cast<std::int64_t>(at) + 1);
    if (bytes.size() != file.bytes.size())
        changed.emplace_back(static_cast<std::int64_t>(common), INT64_MAX);
    return Joined(changed);
}

// Whether [from, to) holds a byte of the file's fixed part other than the notes (lost_end.h),
// which belong to no table.
inline bool InFixedPart(std::int64_t from, std::int64_t to) {
    const std::int64_t notesEnd = kHeldPartsAt + kHeldPartsSize;
    return (from < kLostEndAt) || (from < format::kFirstFreeAt && to > notesEnd);
}

// The tables whose bytes the damage touched: every table when it changed the file's fixed part.
inline std::vector<bool> Touched(const SoundFile& file, const TFileRanges& changed) {
    std::vector<bool> touched(file.tables.size(), false);
    for (const auto& [from, to] : changed)
        if (InFixedPart(from, to))
            return std::vector<bool>(file.tables.size(), true);
    for (size_t t = 0; t < file.tables.size(); ++t)
        for (const auto& [from, to] : changed)
            touched[t] = touched[t] || Meets(file.tables[t].owned, from, to);
    return touched;
}

// Of each table, whether the damage made a live entry's deleted flag 1: that row is then
// deleted as far as anything in the file tells.
inline std::vector<bool> LooksDeleted(const SoundFile& file,
                                      const std::vector<std::uint8_t>& bytes) {
    std::vector<bool> deleted(file.tables.size(), false);
    for (const Target& target : file.targets) {
        const auto at = static_cast<size_t>(target.at);
        if (target.kind != "deleted flag" || at >= bytes.size() || bytes[at] != 1 ||
            file.bytes[at] != 0)
            continue;
        for (size_t t = 0; t < file.tables.size(); ++t)
            deleted[t] = deleted[t] || file.tables[t].name == target.table;
    }
    return deleted;
}

// Of each table, the live rows whose values the damage changed: their bytes, or a blob
// descriptor's offset or stored size so that the value's bytes still lie in its own area.
// Nothing tells those values from sound ones where the file keeps them as stored, so they may
// read changed.
inline std::vector<std::int32_t> ValuesChanged(const SoundFile& file, const TFileRanges& changed,
                                               const std::vector<std::uint8_t>& bytes) {
    std::vector<std::int32_t> rows(file.tables.size(), 0);
    for (size_t t = 0; t < file.tables.size(); ++t)
        for (size_t r = 0; r < file.tables[t].values.size(); ++r) {
            bool hit = false;
            for (const auto& [from, to] : changed)
                hit = hit || Meets(file.tables[t].values[r], from, to);
            for (const SoundTable::Descriptor& d : file.tables[t].descriptors[r]) {
                if (d.at + 12 > std::ssize(bytes) ||
                    std::equal(bytes.begin() + d.at, bytes.begin() + d.at + 8,
                               file.bytes.begin() + d.at))
                    continue;
                const std::int64_t offset = format::GetI32(bytes.data() + d.at);
                const std::int64_t stored = format::GetI32(bytes.data() + d.at + 4);
                hit = hit || (offset >= d.areaFrom && stored >= 0 && offset + stored <= d.areaTo);
            }
            rows[t] += hit ? 1 : 0;
        }
    return rows;
}

}  // namespace vesk::sweep_testing
