#include "engine/table_structures.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <unordered_set>

#include "engine/db_error.h"
#include "engine/field_type.h"
#include "engine/file_format.h"
#include "engine/row_rule.h"
#include "engine/schema_rules.h"

namespace vesk {

namespace {

using format::GetI32;

std::string NameAt(const std::uint8_t* at) {
    return std::string(format::GetText(at, format::kNameSize));
}

// The record layout of a header's first count field slots; false when one holds a field no
// table can be loaded with (its records then stay unknown).
bool RecordLayout(const std::uint8_t* header, std::int32_t count, std::int32_t& recordSize,
                  std::vector<TBlobSlot>& blobs, std::vector<std::string>& fieldNames) {
    if (count < 0 || count > format::kMaxFields)
        return false;
    std::int64_t offset = 0;
    for (std::int32_t f = 0; f < count; ++f) {
        const std::uint8_t* def = header + format::kHdrFields + f * format::kFieldDefSize;
        fieldNames.push_back(NameAt(def + format::kFldName));
        const auto type = static_cast<TFieldType>(def[format::kFldType]);
        const std::int32_t dataSize = GetI32(def + format::kFldDataSize);
        const std::int32_t slot = RecordSlotSize(type, dataSize);
        const bool text = type == ftString || type == ftFixedChar;
        if (!IsLoadableFieldType(def[format::kFldType]) || slot < 0 ||
            (text && (dataSize < 1 || dataSize > kMaxStringSize)))
            return false;
        if (IsBlobKind(type))
            blobs.push_back({f, static_cast<std::int32_t>(offset)});
        offset += slot;
    }
    recordSize = static_cast<std::int32_t>(offset);
    return true;
}

// Where the bytes [at, end) stop being readable: at the end of the file or at the first part
// the file lost (at itself when at is not readable). A part held for another table's left-out
// row is no end: the file holds those bytes (db_file_io.h, ReadDeclaredExact).
std::int64_t ReadableEnd(TVeskDBFileIO& file, std::int64_t at, std::int64_t end) {
    end = std::min(end, file.FileSize());
    for (const auto& [from, to] : file.Structures().LostEndParts())
        if (from < end && to > at)
            end = std::max(at, from);
    return std::max(at, end);
}

// Where the entries [at, end) of the chunk at `chunk` stop being readable: also at a part the
// file lost that lies in the chunk before them (its link, as a rewrite cut short notes one
// byte of the table it replaced): every byte of the chunk from that part on came later, and
// carries none of its entries. 0 bytes when none of [at, end) is readable.
std::int64_t ReadableEntryBytes(TVeskDBFileIO& file, std::int64_t chunk, std::int64_t at,
                                std::int64_t end) {
    return std::max<std::int64_t>(0, ReadableEnd(file, chunk, end) - at);
}

}  // namespace

std::vector<std::int32_t> DeclaredChunks(TVeskDBFileIO& file, std::int32_t first,
                                         std::int32_t count) {
    std::vector<std::int32_t> chunks;
    // Chunks do not share bytes, and each but a last one that was cut lies in the file: a
    // count that asks for more is damage, followed no further than the file can hold.
    const std::int64_t expected = std::min<std::int64_t>(
        (std::int64_t{count} + format::kEntriesPerChunk - 1) / format::kEntriesPerChunk,
        file.FileSize() / format::kRecordTabChunkSize + 2);
    std::unordered_set<std::int32_t> seen;
    for (std::int32_t at = first; static_cast<std::int64_t>(chunks.size()) < expected;) {
        if (at < format::kFirstFreeAt || !seen.insert(at).second)
            break;
        chunks.push_back(at);
        std::uint8_t link[4];
        if (ReadableEnd(file, at, at + std::int64_t{sizeof link}) < at + std::int64_t{sizeof link})
            break;
        file.ReadDeclaredExact(link, at, sizeof link, "a chunk link", true);
        at = GetI32(link);
    }
    return chunks;
}

std::vector<TRecordTabItem> DeclaredEntries(TVeskDBFileIO& file,
                                            const std::vector<std::int32_t>& chunks,
                                            std::int32_t count) {
    constexpr std::int64_t kOffsetSize = 4;
    std::vector<TRecordTabItem> entries;
    std::vector<std::uint8_t> bytes;
    for (size_t c = 0; c < chunks.size(); ++c) {
        const std::int64_t inChunk = std::min<std::int64_t>(
            format::kEntriesPerChunk,
            std::int64_t{count} - static_cast<std::int64_t>(c) * format::kEntriesPerChunk);
        const std::int64_t at = std::int64_t{chunks[c]} + 4;
        const std::int64_t readableBytes =
            ReadableEntryBytes(file, chunks[c], at, at + inChunk * format::kRecordTabEntrySize);
        const std::int64_t readable = readableBytes / format::kRecordTabEntrySize;
        const bool offsetOnly =
            readable < inChunk && readableBytes % format::kRecordTabEntrySize >= kOffsetSize;
        bytes.resize(static_cast<size_t>(readable * format::kRecordTabEntrySize +
                                         (offsetOnly ? kOffsetSize : 0)));
        // A chunk whose entries start past the end of the file, or on a part it lost, holds
        // none that can be read.
        if (!bytes.empty())
            file.ReadDeclaredExact(bytes.data(), at, static_cast<std::int64_t>(bytes.size()),
                                   "a record-tab chunk", true);
        for (std::int64_t e = 0; e < readable; ++e) {
            const std::uint8_t* entry = bytes.data() + e * format::kRecordTabEntrySize;
            entries.push_back({GetI32(entry), entry[4]});
        }
        if (offsetOnly)
            entries.push_back({GetI32(bytes.data() + readable * format::kRecordTabEntrySize), 0});
        if (readable < inChunk)
            break;
    }
    return entries;
}

std::vector<std::int32_t> DeclaredRecordTab(TVeskDBFileIO& file, std::int32_t first,
                                            std::int32_t count,
                                            std::vector<TRecordTabItem>& entries) {
    std::vector<std::int32_t> chunks = DeclaredChunks(file, first, count);
    entries = DeclaredEntries(file, chunks, count);
    for (size_t c = 0; c < chunks.size(); ++c) {
        const size_t from = c * static_cast<size_t>(format::kEntriesPerChunk);
        const size_t to = std::min(entries.size(), from + format::kEntriesPerChunk);
        if (from >= to)
            break;
        std::vector<std::uint8_t> flags;
        std::vector<std::int64_t> offsets;
        for (size_t e = from; e < to; ++e) {
            flags.push_back(entries[e].DeleteFlag);
            offsets.push_back(entries[e].RecordOffset);
        }
        if (!RecordChunkIsTheTabs(flags, offsets)) {
            chunks.resize(c);
            entries.resize(from);
            break;
        }
    }
    return chunks;
}

std::vector<std::int32_t> DeclaredIndexChunks(TVeskDBFileIO& file, std::int32_t first,
                                              std::int32_t count) {
    std::vector<std::int32_t> chunks = DeclaredChunks(file, first, count);
    for (size_t c = 0; c < chunks.size(); ++c) {
        const auto own = [&](std::int64_t e) -> std::optional<std::int32_t> {
            const std::int64_t at = std::int64_t{chunks[c]} + 4 +
                                    (e % format::kEntriesPerChunk) * format::kIndexTabEntrySize;
            if (ReadableEntryBytes(file, chunks[c], at, at + 4) < 4)
                return std::nullopt;  // lost with the end: what it carried is not known
            std::uint8_t number[4];
            file.ReadExact(number, at, sizeof number, "an index-tab entry");
            return GetI32(number);
        };
        if (!IndexChunkIsTheTabs(static_cast<std::int64_t>(c), count, own)) {
            chunks.resize(c);
            break;
        }
    }
    return chunks;
}

std::vector<TIndexTabItem> DeclaredIndexEntries(TVeskDBFileIO& file,
                                                const std::vector<std::int32_t>& chunks,
                                                std::int32_t count) {
    std::vector<TIndexTabItem> entries;
    std::vector<std::uint8_t> bytes;
    for (size_t c = 0; c < chunks.size(); ++c) {
        const std::int64_t inChunk = std::min<std::int64_t>(
            format::kEntriesPerChunk,
            std::int64_t{count} - static_cast<std::int64_t>(c) * format::kEntriesPerChunk);
        if (inChunk <= 0)
            break;
        const std::int64_t at = std::int64_t{chunks[c]} + 4;
        const std::int64_t readable =
            ReadableEntryBytes(file, chunks[c], at, at + inChunk * format::kIndexTabEntrySize) /
            format::kIndexTabEntrySize;
        bytes.resize(static_cast<size_t>(readable * format::kIndexTabEntrySize));
        if (!bytes.empty())
            file.ReadExact(bytes.data(), at, static_cast<std::int64_t>(bytes.size()),
                           "an index-tab chunk");
        for (std::int64_t e = 0; e < readable; ++e) {
            const std::uint8_t* entry = bytes.data() + e * format::kIndexTabEntrySize;
            entries.push_back({GetI32(entry), GetI32(entry + 4)});
        }
        if (readable < inChunk)
            break;
    }
    return entries;
}

namespace {

// What the file declares of the structures of table tableNo. A header the file holds only in
// part (its first `kept` bytes; the rest of header is zero) still declares what the values it
// kept whole give: its record tab from its first chunk, followed as far as its links can be read
// where the entry count went with the rest, and each index whose slot is kept; records only
// where the count and the whole record layout are kept.
TTableStructures ReadStructures(TVeskDBFileIO& file, std::int32_t tableNo,
                                std::vector<std::uint8_t> header, size_t kept) {
    const std::uint8_t* h = header.data();
    const bool whole = kept == header.size();
    // A value is the header's only where all its bytes are.
    const auto keptValue = [&](std::int64_t at) -> std::optional<std::int32_t> {
        if (at + 4 > static_cast<std::int64_t>(kept))
            return std::nullopt;
        return GetI32(h + at);
    };
    TTableStructures structures(
        tableNo, whole ? NameAt(h + format::kHdrName) : file.StoredTableName(tableNo));
    structures.AddHeader(file.TableHeaderPos(tableNo));
    std::int32_t recordSize = 0;
    std::vector<TBlobSlot> blobs;
    std::vector<std::string> fieldNames;
    const std::optional<std::int32_t> counted = keptValue(format::kHdrEntryCount);
    const std::int32_t count = counted.value_or(std::numeric_limits<std::int32_t>::max());
    const std::int32_t fieldCount = keptValue(format::kHdrFieldCount).value_or(-1);
    bool layout = counted && fieldCount >= 0 && fieldCount <= format::kMaxFields &&
                  format::kHdrFields + std::int64_t{fieldCount} * format::kFieldDefSize <=
                      static_cast<std::int64_t>(kept) &&
                  RecordLayout(h, fieldCount, recordSize, blobs, fieldNames);
    // A field count past the slots (the table is refused for it) was damaged: where the slots
    // hold a run of definitions and nothing after it, they still give the layout, so that the
    // table's records keep their bytes from what another table's damaged offset names.
    if (!layout && counted && whole && (fieldCount < 0 || fieldCount > format::kMaxFields)) {
        blobs.clear();
        fieldNames.clear();
        layout = RecordLayout(h, SlotFieldCount(h), recordSize, blobs, fieldNames);
    }
    const std::int32_t indexCount = keptValue(format::kHdrIndexCount).value_or(0);
    std::vector<std::string> indexNames;
    if (indexCount >= 0 && indexCount <= format::kMaxIndexes) {
        for (std::int32_t i = 0; i < indexCount; ++i) {
            const std::int64_t def = format::kHdrIndexes + std::int64_t{i} * format::kIndexDefSize;
            indexNames.push_back(NameAt(h + def + format::kIdxName));
            const std::int32_t first = keptValue(def + format::kIdxFirstChunk).value_or(0);
            if (first == 0)
                continue;  // an index without chunks has none, whatever its count
            structures.AddIndexChunks(i, DeclaredIndexChunks(file, first, count), count);
        }
    }
    structures.SetPartNames(std::move(indexNames), std::move(fieldNames));
    std::vector<TRecordTabItem> entries;
    const std::vector<std::int32_t> chunks =
        DeclaredRecordTab(file, keptValue(format::kHdrFirstChunk).value_or(0), count, entries);
    structures.AddRecordChunks(chunks, count);
    if (layout)
        AddRecordStructures(file, structures, entries, recordSize, blobs);
    header.resize(kept);
    structures.header = std::move(header);
    return structures;
}

// The bytes of table tableNo's header that the file still holds: up to its end, or to the
// first part it lost.
std::vector<std::uint8_t> KeptHeader(TVeskDBFileIO& file, std::int32_t tableNo) {
    const std::int64_t at = file.TableHeaderPos(tableNo);
    std::vector<std::uint8_t> kept(
        static_cast<size_t>(ReadableEnd(file, at, at + format::kTableHeaderSize) - at));
    if (!kept.empty())
        file.ReadExact(kept.data(), at, static_cast<std::int64_t>(kept.size()), "a table header");
    return kept;
}

}  // namespace

void AddRecordStructures(TVeskDBFileIO& file, TTableStructures& structures,
                         const std::vector<TRecordTabItem>& entries, std::int32_t recordSize,
                         const std::vector<TBlobSlot>& blobs, std::string* rowProblem) {
    // Records without blobs mostly join runs; with blobs, a record and its areas alternate.
    if (!blobs.empty())
        structures.Reserve(entries.size() * (1 + blobs.size()));
    // A record's descriptors are read by small positioned reads, one for all of them when they
    // lie close together: through the file's view, reading one record in each of many pages
    // would take every page of the blob data between them into memory.
    constexpr std::int64_t kUsed = format::kBlobAllocatedSize + 4;  // offset and both sizes
    constexpr std::int64_t kOneReadSpan = 4096;
    const std::int64_t first = blobs.empty() ? 0 : blobs.front().offset;
    const std::int64_t span = blobs.empty() ? 0 : blobs.back().offset + kUsed - first;
    const bool oneRead = span <= kOneReadSpan;
    std::vector<std::uint8_t> bytes(static_cast<size_t>(oneRead ? span : kUsed));
    const auto addArea = [&](std::int32_t entryNo, const TBlobSlot& blob, const std::uint8_t* at,
                             bool live) {
        const TBlobExtent area{GetI32(at + format::kBlobOffset),
                               GetI32(at + format::kBlobStoredSize),
                               GetI32(at + format::kBlobAllocatedSize)};
        // A descriptor that breaks its own rule declares no area: which of its numbers is
        // damaged cannot be told, and no other table's row is judged by it. The row itself is
        // damaged (row_rule.h).
        if (const std::string problem = BlobDescriptorProblem(area); !problem.empty()) {
            if (live && rowProblem != nullptr && rowProblem->empty())
                *rowProblem = "the blob descriptor of field " + structures.FieldName(blob.fieldNo) +
                              " of entry " + std::to_string(entryNo) + " of table " +
                              structures.TableText() + " " + problem;
            return;
        }
        structures.AddBlobArea(entryNo, blob.fieldNo, area.offset, area.stored, area.allocated,
                               live);
    };
    for (size_t e = 0; e < entries.size(); ++e) {
        const std::int64_t offset = entries[e].RecordOffset;
        const auto entryNo = static_cast<std::int32_t>(e);
        const bool live = !entries[e].Deleted();
        structures.AddRecord(entryNo, offset, recordSize, live);
        if (blobs.empty() || offset < format::kFirstFreeAt)
            continue;
        // A record that reaches past the end of the file, or onto a part it lost, names the
        // areas of the descriptors the file still holds.
        if (oneRead &&
            ReadableEnd(file, offset + first, offset + first + span) == offset + first + span) {
            file.ReadDeclaredExact(bytes.data(), offset + first, span, "a record", false);
            for (const TBlobSlot& blob : blobs)
                addArea(entryNo, blob, bytes.data() + (blob.offset - first), live);
            continue;
        }
        // Far apart, or not all readable: each descriptor by itself. One whose allocated size
        // the file lost still declares the stored bytes of its value.
        constexpr std::int64_t kStored = format::kBlobStoredSize + 4;  // offset and stored size
        for (const TBlobSlot& blob : blobs) {
            const std::int64_t at = offset + blob.offset;
            const std::int64_t readable = ReadableEnd(file, at, at + kUsed) - at;
            if (readable < kStored)
                continue;
            if (readable < kUsed) {
                file.ReadDeclaredExact(bytes.data(), at, kStored, "a blob descriptor", false);
                structures.AddBlobArea(entryNo, blob.fieldNo, GetI32(bytes.data()),
                                       GetI32(bytes.data() + format::kBlobStoredSize), 0, live);
                continue;
            }
            file.ReadDeclaredExact(bytes.data(), at, kUsed, "a blob descriptor", false);
            addArea(entryNo, blob, bytes.data(), live);
        }
    }
}

void RefreshStructureMap(TVeskDBFileIO& file, std::int32_t exceptTable) {
    TStructureMap& map = file.Structures();
    std::vector<std::uint8_t> header(format::kTableHeaderSize);
    for (std::int32_t t = 0; t < file.TableCount(); ++t) {
        if (t == exceptTable)
            continue;
        try {
            if (file.HeaderLost(t)) {
                // The table declares its header, and what the bytes of it the file kept name
                // (their copy stands for the header): all of it reserved while it lies past the
                // end of the file, and noted as lost before the file grows past it, so that no
                // other table's structure ever takes its place.
                std::vector<std::uint8_t> kept = KeptHeader(file, t);
                const TTableStructures* known = map.Find(t);
                if (known != nullptr && known->header == kept)
                    continue;
                const size_t keptSize = kept.size();
                kept.resize(format::kTableHeaderSize, 0);
                map.Set(ReadStructures(file, t, std::move(kept), keptSize));
                continue;
            }
            file.ReadTableHeader(t, header.data());
        } catch (const EDatabaseError&) {
            map.Forget(t);  // a header offset in the file's fixed part is refused at connect
            continue;
        }
        const TTableStructures* known = map.Find(t);
        if (known != nullptr && known->header == header)
            continue;
        try {
            map.Set(ReadStructures(file, t, header, header.size()));
        } catch (const EDatabaseError&) {
            // Every read above stays inside what the file holds; should one still find damage,
            // the table's own load reports it, and the other tables are read as they are.
            map.Forget(t);
        }
    }
}

}  // namespace vesk
