#pragma once
// Tests only: files whose structures share bytes, or that lost bytes some structure declares,
// each made from one small sound image by one change. The table loader refuses every table
// whose bytes are damaged so, before anything is written, and no other; the file checker names
// the same tables; both tests take their cases from here, so that they judge the same files.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/lost_end.h"
#include "engine/testing/test_db_image.h"

namespace vesk::testing {

// Table "proxy" (id integer, host string[10], memo; three rows; index ByHost on host), 64 free
// bytes, then table "ext" (n integer; two rows; index pk on n). The free bytes give room to lay
// a chunk's used part just before ext's header.
struct OverlapFixture {
    static constexpr std::int32_t kProxyRecordSize = 35;
    static constexpr std::int32_t kMemoAt = 15;
    static constexpr std::int32_t kGap = 64;

    TestImage image;
    TestTableAt proxy;
    TestTableAt ext;

    OverlapFixture() {
        TestTable table{"proxy",
                        {{"id", ftInteger}, {"host", ftString, 10}, {"memo", ftMemo}},
                        {{"ByHost", 0, {1}, {1, 2, 0}}},
                        {},
                        {}};
        const char* hosts[] = {"gamma", "alpha", "beta"};
        for (std::int32_t e = 0; e < 3; ++e)
            table.Records.push_back(
                TestRecord(kProxyRecordSize).I32(0, e + 1).Text(4, hosts[e]).bytes);
        proxy = image.AddTable(table);
        image.AppendZeros(kGap);
        ext = image.AddTable({"ext",
                              {{"n", ftInteger}},
                              {{"pk", 3, {0}, {0, 1}}},
                              {TestRecord(4).I32(0, 10).bytes, TestRecord(4).I32(0, 20).bytes},
                              {}});
    }

    // Marks proxy's entry deleted, as a delete does.
    void DeleteProxyEntry(std::int32_t entry) {
        image.bytes[static_cast<size_t>(TestImage::RecordTabEntryAt(proxy, entry) + 4)] = 1;
    }
    // Notes [from, to) as a part the file lost.
    void NoteLost(std::int64_t from, std::int64_t to) {
        PutLostEnd(image.bytes.data() + kLostEndAt, {{from, to}});
    }
    void SetMemo(std::int32_t entry, std::int32_t area, std::int32_t stored,
                 std::int32_t allocated) {
        const std::int64_t at = proxy.Records[static_cast<size_t>(entry)] + kMemoAt;
        image.PutI32(at + format::kBlobOffset, area);
        image.PutI32(at + format::kBlobStoredSize, stored);
        image.PutI32(at + format::kBlobAllocatedSize, allocated);
    }
    // Copies the used part of a chunk to `to` (the chunk then starts there).
    void MoveChunk(std::int64_t from, std::int64_t to, std::int32_t usedBytes) {
        std::vector<std::uint8_t> used(image.bytes.begin() + from,
                                       image.bytes.begin() + from + usedBytes);
        std::memcpy(image.bytes.data() + to, used.data(), used.size());
    }
    // Moves the record of ext's entry to the end of the file; returns where it starts.
    std::int32_t LayExtRecordAtTheEnd(std::int32_t entry) {
        const std::int32_t record = image.AppendBytes(std::vector<std::uint8_t>(
            image.bytes.begin() + ext.Records[static_cast<size_t>(entry)],
            image.bytes.begin() + ext.Records[static_cast<size_t>(entry)] + 4));
        image.PutI32(TestImage::RecordTabEntryAt(ext, entry), record);
        return record;
    }
    // Moves ext's record tab to the end of the file with only its two used entries written,
    // as the engine reads a last chunk; returns where the chunk starts. Its unused entries lie
    // past the file's end.
    std::int32_t LayExtRecordTabAtTheEnd() {
        const std::int32_t used = 4 + 2 * format::kRecordTabEntrySize;
        const std::int32_t chunk = image.End();
        image.AppendZeros(used);
        MoveChunk(ext.RecordChunks[0], chunk, used);
        image.PutI32(ext.Header + format::kHdrFirstChunk, chunk);
        return chunk;
    }
};

struct OverlapCase {
    const char* name;
    std::function<void(OverlapFixture&)> damage;
    std::vector<std::string> refused;  // the tables whose load is refused, before and after
                                       // writes to the others
    // What the loader's message and the checker's problem both say (offsets filled in).
    std::function<std::string(const OverlapFixture&)> part;
};

inline std::vector<OverlapCase> OverlapCases() {
    using F = OverlapFixture;
    const auto at = [](std::int64_t offset) { return " at " + std::to_string(offset); };
    return {
        // A record or blob area on another table's header or chunk was put there by a damaged
        // offset of its own table: that table alone is refused.
        {"a record inside another table's record-tab chunk",
         [](F& f) {
             f.image.PutI32(TestImage::RecordTabEntryAt(f.proxy, 0), f.ext.RecordChunks[0] + 8);
         },
         {"proxy"},
         [at](const F& f) {
             return "lies on chunk 0 of the record tab of table 'ext'" + at(f.ext.RecordChunks[0]);
         }},
        {"a memo's blob area on another table's header",
         [](F& f) { f.SetMemo(1, f.ext.Header, 5, 64); },
         {"proxy"},
         [at](const F& f) {
             return "the blob area of field 'memo' of entry 1 of table 'proxy'" + at(f.ext.Header);
         }},
        {"a record-tab chunk laid just before another table's header",
         [](F& f) {
             const std::int32_t to = f.ext.Header - 32;
             f.MoveChunk(f.proxy.RecordChunks[0], to, 4 + 3 * format::kRecordTabEntrySize);
             f.image.PutI32(f.proxy.Header + format::kHdrFirstChunk, to);
         },
         {"proxy"},
         [at](const F& f) {
             return "chunk 0 of the record tab of table 'proxy'" + at(f.ext.Header - 32);
         }},
        {"an index-tab chunk laid just before another table's header",
         [](F& f) {
             const std::int32_t to = f.ext.Header - 32;
             f.MoveChunk(f.proxy.IndexChunks[0][0], to, 4 + 3 * format::kIndexTabEntrySize);
             f.image.PutI32(TestImage::IndexDefAt(f.proxy, 0) + format::kIdxFirstChunk, to);
         },
         {"proxy"},
         [at](const F& f) {
             return "chunk 0 of the index tab of index 'ByHost' of table 'proxy'" +
                    at(f.ext.Header - 32);
         }},
        {"two records of one table sharing bytes",
         [](F& f) {
             f.image.PutI32(TestImage::RecordTabEntryAt(f.proxy, 1), f.proxy.Records[0] + 4);
         },
         {"proxy"},
         [at](const F& f) {
             return "the record of entry 1 of table 'proxy'" + at(f.proxy.Records[0] + 4) +
                    " lies on the record of entry 0 of table 'proxy'" + at(f.proxy.Records[0]);
         }},
        {"a blob area on its own table's record tab",
         [](F& f) { f.SetMemo(2, f.proxy.RecordChunks[0], 0, 64); },
         {"proxy"},
         [at](const F& f) {
             return "the blob area of field 'memo' of entry 2 of table 'proxy'" +
                    at(f.proxy.RecordChunks[0]) +
                    " lies on chunk 0 of the record tab of table 'proxy'" +
                    at(f.proxy.RecordChunks[0]);
         }},
        // Its 64 bytes reach onto ext's index-tab chunk as well: the area is the damaged one.
        {"a blob area on another table's record",
         [](F& f) { f.SetMemo(0, f.ext.Records[1], 3, 64); },
         {"proxy"},
         [at](const F& f) {
             return "the blob area of field 'memo' of entry 0 of table 'proxy'" +
                    at(f.ext.Records[1]);
         }},
        // The stored bytes are the other record's, the rest of the allocated size lies past the
        // end of the file: a read of the value returns the other table's value.
        {"a blob area on another table's record at the end, reaching past it",
         [](F& f) { f.SetMemo(0, f.LayExtRecordAtTheEnd(1), 3, 64); },
         {"proxy"},
         [at](const F& f) {
             const std::int32_t record = f.image.End() - 4;
             return "the blob area of field 'memo' of entry 0 of table 'proxy'" + at(record) +
                    " lies on the record of entry 1 of table 'ext'" + at(record);
         }},
        // Chunks of one table that the file does not hold damage that table alone.
        {"a record-tab chunk that starts 2 bytes before the end of the file",
         [](F& f) { f.image.PutI32(f.ext.Header + format::kHdrFirstChunk, f.image.End() - 2); },
         {"ext"},
         [](const F&) { return std::string("table 'ext'"); }},
        {"an index-tab chunk that starts 2 bytes before the end of the file",
         [](F& f) {
             f.image.PutI32(TestImage::IndexDefAt(f.ext, 0) + format::kIdxFirstChunk,
                            f.image.End() - 2);
         },
         {"ext"},
         [](const F&) { return std::string("table 'ext'"); }},
        {"a first record-tab chunk at 2,000,000,000",
         [](F& f) { f.image.PutI32(f.ext.Header + format::kHdrFirstChunk, 2000000000); },
         {"ext"},
         [](const F&) { return std::string("table 'ext'"); }},
        {"a record-tab chunk on a part the file lost",
         [](F& f) { f.NoteLost(f.ext.RecordChunks[0] + 2, f.ext.RecordChunks[0] + 3); },
         {"ext"},
         [](const F& f) {
             return "lies on the part the file lost at its end (" +
                    std::to_string(f.ext.RecordChunks[0] + 2) + " to " +
                    std::to_string(f.ext.RecordChunks[0] + 3) + ")";
         }},
        // What no live row needs may be missing: the table reads, and writes to any table keep
        // it readable.
        {"a deleted row's blob area past the end of the file",
         [](F& f) {
             f.SetMemo(1, f.image.End() + 100, 5, 64);
             f.DeleteProxyEntry(1);
         },
         {},
         [](const F&) { return std::string(); }},
        {"an empty value's area at the end of the file",
         [](F& f) { f.SetMemo(0, f.image.End(), 0, 64); },
         {},
         [](const F&) { return std::string(); }},
        {"a deleted record past the end of the file",
         [](F& f) {
             f.image.PutI32(TestImage::RecordTabEntryAt(f.proxy, 2), f.image.End() + 10);
             f.DeleteProxyEntry(2);
         },
         {},
         [](const F&) { return std::string(); }},
        {"a value whose padding the file lost",
         [](F& f) {
             f.SetMemo(0, f.image.AppendBytes({'h', 'e', 'l', 'l', 'o'}), 5, 64);
         },
         {},
         [](const F&) { return std::string(); }},
        // An empty value needs no byte, but no writer puts its area past the end apart from
        // what the file lost: its offset was damaged, and its sizes may have been as well.
        {"an empty value's area past the end of the file, apart from it",
         [](F& f) { f.SetMemo(0, f.image.End() + 100, 0, 64); },
         {"proxy"},
         [at](const F& f) {
             return "the blob area of field 'memo' of entry 0 of table 'proxy'" +
                    at(f.image.End() + 100) + " lies beyond the end of the file";
         }},
        // A live value whose stored bytes the file lost: refused from the first read on.
        {"a value whose stored bytes the file lost",
         [](F& f) {
             f.SetMemo(0, f.image.AppendBytes({'h', 'e', 'l'}), 5, 64);
         },
         {"proxy"},
         [at](const F& f) {
             return "the blob area of field 'memo' of entry 0 of table 'proxy'" +
                    at(f.image.End() - 3) + " lies beyond the end of the file";
         }},
    };
}

}  // namespace vesk::testing
