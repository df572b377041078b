/*
 * Builds small database images byte by byte for tests. The constructor lays down the fixed front
 * area: a six-byte signature, the version and zeros up to kFirstFreeAt. Each AddTable call then
 * appends one table's header, its record-tab chunks, its records and then each index's chunks, and
 * registers the header in the table tab. The returned TestTableAt lets a test find those offsets
 * and damage them with PutI32. TestRecord builds the raw record bytes that AddTable copies, and
 * CopyTo or WriteTo hand the finished image to the engine.
 */
#pragma once
// Tests only: lays out small database images byte by byte under the file format, so tests can
// build exactly the structure they need (also damaged ones) without copying hex.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/field_type.h"
#include "engine/file_format.h"
#include "engine/stream.h"

namespace vesk::testing {

struct TestField {
    std::string Name;
    TFieldType Type = ftInteger;
    std::int32_t DataSize = 0;
    std::uint8_t ProcessMode = 0;
};

struct TestIndex {
    std::string Name;
    // Copied unchanged into the index definition's options byte.
    std::uint8_t Options = 0;
    std::vector<std::int32_t> Fields;
    std::vector<std::int32_t> Order;  // entry numbers in key order (deleted ones included)
};

struct TestTable {
    std::string Name;
    std::vector<TestField> Fields;
    std::vector<TestIndex> Indexes;
    std::vector<std::vector<std::uint8_t>> Records;  // raw record bytes, entry e = Records[e]
    std::vector<std::int32_t> Deleted;               // entry numbers flagged deleted
};

// Where AddTable put a table's structures.
struct TestTableAt {
    // Offset of the table header; the table tab points here.
    std::int32_t Header = 0;
    // Offsets of the record-tab chunks in chain order, one chunk per kEntriesPerChunk entries or
    // part of them.
    std::vector<std::int32_t> RecordChunks;
    std::vector<std::int32_t> Records;
    // One chunk list per index, each as long as RecordChunks, because index entries run parallel
    // to record entries.
    std::vector<std::vector<std::int32_t>> IndexChunks;
};

class TestImage {
  public:
    // The version is cut to at most 5 bytes, and a shorter one leaves the rest zero. Sizing the
    // vector to kFirstFreeAt makes the first appended table start after the fixed area.
    explicit TestImage(const std::string& version = "2.0") : bytes(format::kFirstFreeAt, 0) {
        std::memcpy(bytes.data(), "VeskDB", 6);
        std::memcpy(bytes.data() + format::kVersionAt, version.data(),
                    std::min<size_t>(version.size(), 5));
    }

    std::vector<std::uint8_t> bytes;

    // Offsets are int32 like the format's own, so images must stay below 2 GiB.
    std::int32_t End() const { return static_cast<std::int32_t>(bytes.size()); }
    // Returns where the zeros begin, which callers keep as the new structure's offset.
    std::int32_t AppendZeros(std::int32_t count) {
        const std::int32_t at = End();
        bytes.resize(bytes.size() + static_cast<size_t>(count), 0);
        return at;
    }
    std::int32_t AppendBytes(const std::vector<std::uint8_t>& data) {
        const std::int32_t at = AppendZeros(static_cast<std::int32_t>(data.size()));
        std::copy(data.begin(), data.end(), bytes.begin() + at);
        return at;
    }
    void PutI32(std::int64_t at, std::int32_t value) { format::PutI32(bytes.data() + at, value); }
    std::int32_t GetI32(std::int64_t at) const { return format::GetI32(bytes.data() + at); }
    void PutText(std::int64_t at, std::int32_t size, const std::string& text) {
        format::PutText(bytes.data() + at, size, text);
    }
    // The offset is relative to kOptionsAt.
    void SetOption(std::int32_t at, std::uint8_t value) { bytes[format::kOptionsAt + at] = value; }
    void SetOptionText(std::int32_t at, const std::string& text) {
        PutText(format::kOptionsAt + at, format::kOptNameSize, text);
    }
    std::int32_t TableCount() const { return GetI32(format::kTableTabAt + format::kTabCount); }

    TestTableAt AddTable(const TestTable& table) {
        TestTableAt where;
        // The count is read before it is raised, so the n-th table added fills slot n of the table
        // tab.
        const std::int32_t tableNo = TableCount();
        where.Header = AppendZeros(format::kTableHeaderSize);
        PutI32(format::kTableTabAt + format::kTabCount, tableNo + 1);
        PutI32(format::kTableTabAt + format::kTabOffsets + 4 * tableNo, where.Header);
        const std::int64_t h = where.Header;
        PutText(h + format::kHdrName, format::kNameSize, table.Name);
        PutI32(h + format::kHdrFieldCount, static_cast<std::int32_t>(table.Fields.size()));
        for (size_t i = 0; i < table.Fields.size(); ++i) {
            const std::int64_t f =
                h + format::kHdrFields + static_cast<std::int64_t>(i) * format::kFieldDefSize;
            PutText(f + format::kFldName, format::kNameSize, table.Fields[i].Name);
            bytes[f + format::kFldType] = table.Fields[i].Type;
            PutI32(f + format::kFldDataSize, table.Fields[i].DataSize);
            bytes[f + format::kFldProcessMode] = table.Fields[i].ProcessMode;
        }
        const auto n = static_cast<std::int32_t>(table.Records.size());
        PutI32(h + format::kHdrEntryCount, n);
        // Ceiling division: 0 rows give no chunk, so the first-chunk field stays 0, and
        // kEntriesPerChunk + 1 rows give 2 chunks.
        const std::int32_t chunks = (n + format::kEntriesPerChunk - 1) / format::kEntriesPerChunk;
        for (std::int32_t c = 0; c < chunks; ++c) {
            where.RecordChunks.push_back(AppendZeros(format::kRecordTabChunkSize));
            // The header points to the first chunk, and the first 4 bytes of each chunk point to
            // the next one. That is why every entry sits at chunk + 4.
            if (c == 0)
                PutI32(h + format::kHdrFirstChunk, where.RecordChunks[0]);
            else
                PutI32(where.RecordChunks[c - 1], where.RecordChunks[c]);
        }
        // Records are appended after all chunks exist, so each entry can be filled as soon as its
        // record lands.
        for (std::int32_t e = 0; e < n; ++e) {
            where.Records.push_back(AppendBytes(table.Records[static_cast<size_t>(e)]));
            const std::int64_t entry = RecordTabEntryAt(where, e);
            PutI32(entry, where.Records.back());
        }
        // The deleted flag is the byte after the entry's 4-byte record offset; the offset itself
        // stays written.
        for (std::int32_t e : table.Deleted)
            bytes[RecordTabEntryAt(where, e) + 4] = 1;
        PutI32(h + format::kHdrIndexCount, static_cast<std::int32_t>(table.Indexes.size()));
        for (size_t i = 0; i < table.Indexes.size(); ++i) {
            const TestIndex& index = table.Indexes[i];
            const std::int64_t d =
                h + format::kHdrIndexes + static_cast<std::int64_t>(i) * format::kIndexDefSize;
            PutText(d + format::kIdxName, format::kNameSize, index.Name);
            bytes[d + format::kIdxOptions] = index.Options;
            // Key field slots past the given fields are filled with -1.
            for (std::int32_t k = 0; k < format::kMaxKeyFields; ++k)
                PutI32(d + format::kIdxFields + 4 * k,
                       k < static_cast<std::int32_t>(index.Fields.size())
                           ? index.Fields[static_cast<size_t>(k)]
                           : -1);
            where.IndexChunks.emplace_back();
            for (std::int32_t c = 0; c < chunks; ++c) {
                where.IndexChunks[i].push_back(AppendZeros(format::kIndexTabChunkSize));
                if (c == 0)
                    PutI32(d + format::kIdxFirstChunk, where.IndexChunks[i][0]);
                else
                    PutI32(where.IndexChunks[i][static_cast<size_t>(c - 1)],
                           where.IndexChunks[i][static_cast<size_t>(c)]);
            }
            // Every entry first holds its entry number and a next link of -1. Order then threads
            // the key-order list: for {1, 2, 0} the head is 1, entry 1 links to 2, entry 2 links
            // to 0, and entry 0 keeps -1. An empty Order leaves the head at 0.
            for (std::int32_t e = 0; e < n; ++e) {
                PutI32(IndexTabEntryAt(where, i, e), e);
                PutI32(IndexTabEntryAt(where, i, e) + 4, -1);
            }
            PutI32(d + format::kIdxHead, index.Order.empty() ? 0 : index.Order[0]);
            for (size_t k = 0; k + 1 < index.Order.size(); ++k)
                PutI32(IndexTabEntryAt(where, i, index.Order[k]) + 4, index.Order[k + 1]);
        }
        return where;
    }

    // Entry e lies in chunk e / kEntriesPerChunk, at slot e % kEntriesPerChunk after the 4-byte
    // link. This requires that the chunk exists, so a table with no rows has no entry to address.
    static std::int64_t RecordTabEntryAt(const TestTableAt& where, std::int32_t e) {
        return where.RecordChunks[static_cast<size_t>(e / format::kEntriesPerChunk)] + 4 +
               static_cast<std::int64_t>(e % format::kEntriesPerChunk) *
                   format::kRecordTabEntrySize;
    }
    static std::int64_t IndexTabEntryAt(const TestTableAt& where, size_t index, std::int32_t e) {
        return where.IndexChunks[index][static_cast<size_t>(e / format::kEntriesPerChunk)] + 4 +
               static_cast<std::int64_t>(e % format::kEntriesPerChunk) * format::kIndexTabEntrySize;
    }
    static std::int64_t IndexDefAt(const TestTableAt& where, size_t index) {
        return where.Header + format::kHdrIndexes +
               static_cast<std::int64_t>(index) * format::kIndexDefSize;
    }

    // Truncates any existing file at the path and writes the whole image.
    void WriteTo(const std::string& path) const {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    // Clears the stream first and rewinds it afterwards, so a reader starts at offset 0 of exactly
    // this image.
    void CopyTo(TMemoryStream& stream) const {
        stream.Clear();
        stream.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        stream.SetPosition(0);
    }
};

// A record built field by field at given offsets.
class TestRecord {
  public:
    // Zero-filled, so any field that is not set reads as 0.
    explicit TestRecord(std::int32_t size) : bytes(static_cast<size_t>(size), 0) {}
    TestRecord& I16(std::int32_t at, std::int16_t v) {
        format::PutI16(bytes.data() + at, v);
        return *this;
    }
    TestRecord& I32(std::int32_t at, std::int32_t v) {
        format::PutI32(bytes.data() + at, v);
        return *this;
    }
    TestRecord& F64(std::int32_t at, double v) {
        format::PutF64(bytes.data() + at, v);
        return *this;
    }
    // The test is written as v.size() > size - from so the sum cannot wrap. No terminator is
    // written: the zeros from construction end a shorter text.
    TestRecord& Text(std::int32_t at, const std::string& v) {
        const auto from = static_cast<size_t>(at);
        if (from > bytes.size() || v.size() > bytes.size() - from)
            throw std::out_of_range("a text past the end of the test record");
        if (!v.empty())
            std::memcpy(bytes.data() + from, v.data(), v.size());
        return *this;
    }
    std::vector<std::uint8_t> bytes;
};

}  // namespace vesk::testing
