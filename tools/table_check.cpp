#include "tools/table_check.h"

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "engine/field_type.h"
#include "engine/move_mark.h"
#include "engine/record_placement.h"
#include "engine/row_rule.h"
#include "engine/schema_rules.h"
#include "engine/stored_text.h"
#include "tools/stored_value.h"

namespace vesktool {

namespace {

using namespace vesk::format;
using vesk::TFieldType;

struct FieldInfo {
    std::string name;
    TFieldType type;
    std::int32_t dataSize;
    bool enciphered;
    bool coded;  // takes part in the file's codecs (processing mode 0)
    std::int64_t offset;
};

struct IndexInfo {
    std::string name;
    std::uint8_t options;
    std::vector<std::int32_t> keyFields;
    std::int64_t firstChunk;
    std::int64_t head;
    std::vector<std::int64_t> chunks;  // the walked chain
    bool chainSound = false;           // every expected chunk is inside the file
};

class TableChecker {
  public:
    explicit TableChecker(const TableCheckContext& context)
        : image_(context.image),
          at_(context.headerAt),
          encryption_(context.encryption),
          problems_(context.problems),
          headers_(context.headers),
          headerNames_(context.headerNames),
          decoder_(context.decoder),
          map_(context.structures),
          tableNo_(context.tableNo) {}

    std::string Run() {
        name_ = std::string(GetText(image_.At(at_ + kHdrName), kNameSize));
        structures_ = vesk::TTableStructures(tableNo_, name_);
        structures_.AddHeader(at_);
        CheckName("the table", image_.At(at_ + kHdrName));
        const bool layout = ReadFields();
        const bool indexes = ReadIndexes();
        if (CheckRecordTab()) {
            CheckMovingMark();
            if (indexes)
                for (IndexInfo& index : indexes_)
                    WalkIndexChain(index);
            if (layout) {
                CheckRecords();
                if (indexes)
                    for (const IndexInfo& index : indexes_)
                        CheckIndex(index);
            }
        }
        AddChunkStructures();
        map_.Set(std::move(structures_));
        return name_;
    }

  private:
    void Problem(const std::string& what) {
        problems_.Add("table '" + vesk::EscapeStoredText(name_) + "': " + what, {tableNo_});
    }

    // What a writer killed in the middle of an append leaves: the engine reads the table
    // without the row it was writing, so this is no damage.
    void CutShort(const std::string& what) {
        problems_.Interrupted("table '" + vesk::EscapeStoredText(name_) +
                              "': an append was cut short: " + what);
    }

    static std::string Shown(const std::string& name) { return vesk::EscapeStoredText(name); }

    // What a writer killed in the middle of a modify that moves its row leaves: the header
    // marks the row, and each order holds it at its old place, at its new one or not at all.
    // The engine reads the row at its key place and its next write puts the orders right. Only
    // a mark the engine wrote counts (move_mark.h); one on a deleted row, which is in no order,
    // changes nothing the engine reads.
    void CheckMovingMark() {
        if (const std::optional<std::int64_t> from = vesk::ReadRewriteMark(image_.At(at_))) {
            Problem(
                "it was being written again from its readable rows when that write stopped: "
                "nothing from offset " +
                std::to_string(*from) + " on is a row of it");
            return;
        }
        const std::optional<std::int64_t> marked = vesk::ReadMoveMark(image_.At(at_));
        if (!marked)
            return;
        if (*marked < 0 || *marked >= entries_) {
            Problem("the header marks entry " + std::to_string(*marked) +
                    " as moving in its orders, outside its " + std::to_string(entries_) +
                    " entries");
            return;
        }
        if (*image_.At(EntryAt(recordChunks_, *marked, kRecordTabEntrySize) + 4) != 0)
            return;
        moving_ = *marked;
        problems_.Interrupted("table '" + Shown(name_) + "': a modify was cut short: entry " +
                              std::to_string(moving_) +
                              " was moving in the index orders; the table reads it at its key "
                              "place, and the next write puts the orders right");
    }

    // A stored name must obey the naming rule the readers apply.
    void CheckName(const std::string& of, const std::uint8_t* name) {
        const std::string problem = vesk::StoredNameProblem(name, kNameSize);
        if (!problem.empty())
            Problem("the name '" + Shown(std::string(GetText(name, kNameSize))) + "' of " + of +
                    " " + problem);
    }

    static std::string Offset(std::int64_t value) { return std::to_string(value); }

    bool ReadFields() {
        std::int32_t count = image_.I32(at_ + kHdrFieldCount);
        if (count < 0 || count > kMaxFields) {
            Problem("field count " + std::to_string(count) + " is over its 96 slots");
            // The slots' run of definitions still lays out the records, as the loader has it.
            count = vesk::SlotFieldCount(image_.At(at_));
            if (count < 0)
                return false;
        } else if (const std::string slots = vesk::UncountedFieldSlotsProblem(image_.At(at_));
                   !slots.empty()) {
            Problem(slots);
            return false;
        }
        bool loadable = true;
        std::int64_t offset = 0;
        for (std::int32_t f = 0; f < count; ++f) {
            const std::uint8_t* def = image_.At(at_ + kHdrFields + f * kFieldDefSize);
            FieldInfo field{std::string(GetText(def + kFldName, kNameSize)),
                            static_cast<TFieldType>(def[kFldType]),
                            GetI32(def + kFldDataSize),
                            encryption_ && def[kFldProcessMode] == 0,
                            def[kFldProcessMode] == 0,
                            offset};
            CheckName("field " + std::to_string(f), def + kFldName);
            const std::int32_t slot = vesk::RecordSlotSize(field.type, field.dataSize);
            const bool text = field.type == vesk::ftString || field.type == vesk::ftFixedChar;
            if (!vesk::IsLoadableFieldType(def[kFldType]) || slot < 0 ||
                (text && (field.dataSize < 1 || field.dataSize > vesk::kMaxStringSize))) {
                Problem("field '" + Shown(field.name) + "' has type " +
                        vesk::FieldTypeName(def[kFldType]) + " and size " +
                        std::to_string(field.dataSize) + ", which no table can be loaded with");
                loadable = false;
            }
            offset += slot < 0 ? 0 : slot;
            fields_.push_back(field);
        }
        recordSize_ = offset;
        return loadable;
    }

    bool ReadIndexes() {
        const std::int32_t count = image_.I32(at_ + kHdrIndexCount);
        if (count < 0 || count > kMaxIndexes) {
            Problem("index count " + std::to_string(count) + " is over its 8 slots");
            return false;
        }
        for (std::int32_t i = 0; i < count; ++i) {
            const std::uint8_t* def = image_.At(at_ + kHdrIndexes + i * kIndexDefSize);
            CheckName("index " + std::to_string(i), def + kIdxName);
            IndexInfo index{std::string(GetText(def + kIdxName, kNameSize)),
                            def[kIdxOptions],
                            {},
                            GetI32(def + kIdxFirstChunk),
                            GetI32(def + kIdxHead),
                            {},
                            false};
            for (std::int32_t k = 0; k < kMaxKeyFields; ++k) {
                const std::int32_t number = GetI32(def + kIdxFields + 4 * k);
                if (number == -1)
                    break;
                index.keyFields.push_back(number);
            }
            indexes_.push_back(index);
        }
        return true;
    }

    // Follows a chunk chain of the expected length from first; fills chunks and returns true
    // when every expected chunk is inside the file.
    bool WalkChain(const std::string& what, std::int64_t first, std::int32_t entrySize,
                   std::vector<std::int64_t>& chunks) {
        const std::int64_t expected = (entries_ + kEntriesPerChunk - 1) / kEntriesPerChunk;
        std::set<std::int64_t> seen;
        std::int64_t position = first;
        for (std::int64_t c = 0; c < expected; ++c) {
            if (position == 0) {
                Problem(what + ": the chunk chain ends after " + std::to_string(c) + " of " +
                        std::to_string(expected) + " chunks");
                return false;
            }
            // Only the used part of the last chunk is read, so only that part must be in the
            // file; the rest is still the chunk's, and a writer places nothing there.
            const std::int64_t used =
                4 + std::min<std::int64_t>(kEntriesPerChunk, entries_ - c * kEntriesPerChunk) *
                        entrySize;
            if (position < kFirstFreeAt || !image_.Has(position, used)) {
                Problem(what + ": chunk " + std::to_string(c) + " at offset " + Offset(position) +
                        " is out of the file");
                return false;
            }
            if (const std::string lost = map_.LostPartOn(position, position + used);
                !lost.empty()) {
                Problem(what + ": chunk " + std::to_string(c) + " at offset " + Offset(position) +
                        " lies on " + lost);
                return false;
            }
            if (!seen.insert(position).second) {
                Problem(what + ": the chunk chain loops back to offset " + Offset(position) +
                        " after " + std::to_string(c) + " chunks");
                return false;
            }
            chunks.push_back(position);
            position = image_.I32(position);
        }
        if (expected == 0 && first != 0)
            Problem(what + ": no entry, but a first chunk at offset " + Offset(first));
        else if (const vesk::TLastLink last =
                     vesk::LastLink(entries_, position,
                                    position >= kFirstFreeAt &&
                                        image_.Has(position, 4 + kEntriesPerChunk * entrySize));
                 last == vesk::TLastLink::CutShortAppend)
            CutShort(what + ": the chunk at offset " + Offset(position) +
                     " is linked but holds no counted entry");
        else if (last == vesk::TLastLink::RunsOn)
            Problem(what + ": " + vesk::ChainRunsOnText(position, expected, entries_));
        return true;
    }

    std::int64_t EntryAt(const std::vector<std::int64_t>& chunks, std::int64_t e,
                         std::int32_t entrySize) const {
        return chunks[static_cast<size_t>(e / kEntriesPerChunk)] + 4 +
               (e % kEntriesPerChunk) * entrySize;
    }

    bool CheckRecordTab() {
        entries_ = image_.I32(at_ + kHdrEntryCount);
        if (entries_ < 0 || entries_ > image_.Size() / kRecordTabEntrySize) {
            Problem("entry count " + std::to_string(entries_) + " cannot fit in the file");
            return false;
        }
        if (!WalkChain("record tab", image_.I32(at_ + kHdrFirstChunk), kRecordTabEntrySize,
                       recordChunks_))
            return false;
        // A chunk most of whose entries are damaged is what a damaged link leads to: it and the
        // chunks after it declare no structure of the table (as the engine's map has it).
        creditedEntries_ = entries_;
        for (size_t c = 0; c < recordChunks_.size(); ++c) {
            std::vector<std::uint8_t> flags;
            std::vector<std::int64_t> offsets;
            const std::int64_t first = static_cast<std::int64_t>(c) * kEntriesPerChunk;
            for (std::int64_t e = first; e < std::min(entries_, first + kEntriesPerChunk); ++e) {
                const std::int64_t entry = EntryAt(recordChunks_, e, kRecordTabEntrySize);
                flags.push_back(*image_.At(entry + 4));
                offsets.push_back(image_.I32(entry));
            }
            if (!vesk::RecordChunkIsTheTabs(flags, offsets)) {
                Problem("record tab: chunk " + std::to_string(c) + " at offset " +
                        Offset(recordChunks_[c]) +
                        " holds no entries of the table: most of them are damaged");
                creditedEntries_ = first;
                break;
            }
        }
        const std::int64_t used = entries_ % kEntriesPerChunk;
        if (used != 0) {
            const std::int64_t rest = recordChunks_.back() + 4 + used * kRecordTabEntrySize;
            const std::int64_t restSize =
                std::min((kEntriesPerChunk - used) * kRecordTabEntrySize, image_.Size() - rest);
            const vesk::TPastCount past = restSize > 0
                                              ? vesk::EntriesPastCount(image_.At(rest), restSize)
                                              : vesk::TPastCount::Zero;
            if (past == vesk::TPastCount::CutShortAppend)
                CutShort("entry " + std::to_string(entries_) +
                         " is written but not counted; the table reads without it");
            else if (past == vesk::TPastCount::Written)
                Problem(std::string("record tab: ") + vesk::kEntriesPastCountWritten);
        }
        return true;
    }

    // The chunks walked, each with its full size, and the names messages give the parts.
    void AddChunkStructures() {
        const auto offsets = [](const std::vector<std::int64_t>& chunks) {
            return std::vector<std::int32_t>(chunks.begin(), chunks.end());
        };
        const auto entries = static_cast<std::int32_t>(entries_);
        // Only the chunks that are the tabs' (row_rule.h): what a damaged link leads to is no
        // structure of the table, and takes no other table's place.
        std::vector<std::int64_t> recordChunks = recordChunks_;
        recordChunks.resize(std::min(
            recordChunks.size(),
            static_cast<size_t>((creditedEntries_ + kEntriesPerChunk - 1) / kEntriesPerChunk)));
        structures_.AddRecordChunks(offsets(recordChunks), entries);
        std::vector<std::string> indexNames, fieldNames;
        for (size_t i = 0; i < indexes_.size(); ++i) {
            std::vector<std::int64_t> chunks = indexes_[i].chunks;
            for (size_t c = 0; c < chunks.size(); ++c) {
                const auto own = [&](std::int64_t e) -> std::optional<std::int32_t> {
                    const std::int64_t at =
                        chunks[c] + 4 + (e % kEntriesPerChunk) * kIndexTabEntrySize;
                    if (!image_.Has(at, 4))
                        return std::nullopt;
                    return image_.I32(at);
                };
                if (!vesk::IndexChunkIsTheTabs(static_cast<std::int64_t>(c), entries_, own)) {
                    chunks.resize(c);
                    break;
                }
            }
            structures_.AddIndexChunks(static_cast<std::int32_t>(i), offsets(chunks), entries);
            indexNames.push_back(indexes_[i].name);
        }
        for (const FieldInfo& field : fields_)
            fieldNames.push_back(field.name);
        structures_.SetPartNames(std::move(indexNames), std::move(fieldNames));
    }

    const std::uint8_t* Record(std::int64_t e) const {
        return image_.At(recordOffsets_[static_cast<size_t>(e)]);
    }

    // The engine's placement rule: every table header and this table's chunks are off limits.
    // A live record must also lie inside the file and on no part it lost; a deleted one is
    // never read, so only its place counts.
    vesk::TRecordPlacement Placement() const {
        vesk::TRecordPlacement placement;
        for (size_t t = 0; t < headers_.size(); ++t)
            placement.AddStructure(headers_[t], kTableHeaderSize, headerNames_[t]);
        placement.AddChunks(recordChunks_, kRecordTabChunkSize, "the record tab");
        for (const IndexInfo& index : indexes_)
            placement.AddChunks(index.chunks, kIndexTabChunkSize,
                                "the index tab of index '" + Shown(index.name) + "'");
        return placement;
    }

    void CheckRecords() {
        const vesk::TRecordPlacement placement = Placement();
        recordOffsets_.assign(static_cast<size_t>(entries_), -1);
        live_.assign(static_cast<size_t>(entries_), false);
        const FieldInfo* autoInc = nullptr;
        for (const FieldInfo& field : fields_)
            if (field.type == vesk::ftAutoInc) {
                autoInc = &field;
                break;
            }
        std::int64_t largestKey = 0;
        for (std::int64_t e = 0; e < entries_; ++e) {
            const std::int64_t entry = EntryAt(recordChunks_, e, kRecordTabEntrySize);
            const std::int64_t offset = image_.I32(entry);
            const std::uint8_t flag = *image_.At(entry + 4);
            const std::string label = "entry " + std::to_string(e);
            if (const std::string problem = vesk::DeletedFlagProblem(flag); !problem.empty())
                Problem(label + ": " + problem);
            const bool live = flag == 0;
            const std::string placed =
                placement.EntryProblem(offset, recordSize_, image_.Size(), live, map_);
            if (!placed.empty()) {
                Problem(label + ": record offset " + Offset(offset) + " " + placed);
                // One past the end or on a lost part still holds its place (nothing else may
                // lie there), named here and not once more; one on a structure is named here,
                // not once more as an overlap.
                if (placed == vesk::TRecordPlacement::kBeyondTheEnd ||
                    !map_.LostPartOn(offset, offset + recordSize_).empty())
                    if (e < creditedEntries_)
                        structures_.AddRecord(static_cast<std::int32_t>(e), offset, recordSize_,
                                              false);
                continue;
            }
            if (e < creditedEntries_)
                structures_.AddRecord(static_cast<std::int32_t>(e), offset, recordSize_, live);
            if (!live && !image_.Has(offset, std::max<std::int64_t>(recordSize_, 1)))
                continue;  // a deleted record the file lost: nothing of it is read
            recordOffsets_[static_cast<size_t>(e)] = offset;
            live_[static_cast<size_t>(e)] = live;
            CheckBlobs(e, label, offset, live);
            if (autoInc && !autoInc->enciphered && flag == 0)
                largestKey = std::max(largestKey, vesktool::StoredInteger(
                                                      autoInc->type, Record(e) + autoInc->offset));
        }
        const std::int32_t counter = image_.I32(at_ + kHdrAutoInc);
        if (counter < 0)
            Problem("auto-increment counter " + std::to_string(counter) + " is negative");
        if (largestKey > counter)
            Problem("auto-increment counter " + std::to_string(counter) +
                    " is below the stored key " + std::to_string(largestKey));
    }

    void CheckBlobs(std::int64_t entryNo, const std::string& label, std::int64_t record,
                    bool live) {
        // The engine reads a descriptor where its bytes are whole and on no part the file lost
        // (only a deleted record may lie so).
        constexpr std::int64_t kUsed = kBlobAllocatedSize + 4;
        for (size_t f = 0; f < fields_.size(); ++f) {
            const FieldInfo& field = fields_[f];
            if (!vesk::IsBlobKind(field.type))
                continue;
            const std::int64_t at = record + field.offset;
            if (!image_.Has(at, kUsed) || !map_.LostPartOn(at, at + kUsed).empty())
                continue;
            const std::uint8_t* descriptor = image_.At(at);
            const vesk::TBlobExtent blob{GetI32(descriptor + kBlobOffset),
                                         GetI32(descriptor + kBlobStoredSize),
                                         GetI32(descriptor + kBlobAllocatedSize)};
            const std::int64_t area = blob.offset;
            const std::int64_t stored = blob.stored;
            // A record never written past its zero placeholder holds an empty descriptor.
            if (blob.Empty())
                continue;
            const std::string where = label + ", blob '" + Shown(field.name) + "'";
            // The descriptor's own rule, as the loader and the readable-rows read judge it: one
            // that breaks it declares no area (a deleted row's is never read).
            if (const std::string problem = vesk::BlobDescriptorProblem(blob); !problem.empty()) {
                if (live)
                    Problem(where + ": the descriptor " + problem);
                continue;
            }
            if (entryNo < creditedEntries_)
                structures_.AddBlobArea(static_cast<std::int32_t>(entryNo),
                                        static_cast<std::int32_t>(f), blob.offset, blob.stored,
                                        blob.allocated, live);
            // Only the stored bytes of a live value are ever read: its padding, an empty value's
            // area and a deleted row's may be cut away. Stored bytes past the end of the file or
            // on a part it lost are named with the overlaps, as the loader names them.
            if (!live || stored == 0)
                continue;
            if (!field.coded || !image_.Has(area, stored) ||
                !map_.LostPartOn(area, area + stored).empty())
                continue;
            const std::string decoded = decoder_.Problem(
                std::span<const std::uint8_t>(image_.At(area), static_cast<size_t>(stored)));
            if (!decoded.empty())
                Problem(where + ": the value does not decode (" + decoded + ")");
        }
    }

    int CompareKeys(const IndexInfo& index, std::int64_t left, std::int64_t right) const {
        for (const std::int32_t number : index.keyFields) {
            const FieldInfo& field = fields_[static_cast<size_t>(number)];
            const int order = CompareStoredValues(
                field.type, field.dataSize, Record(left) + field.offset,
                Record(right) + field.offset, (index.options & kIdxCaseInsensitive) != 0);
            if (order != 0)
                return (index.options & kIdxDescending) != 0 ? -order : order;
        }
        return 0;
    }

    // True when the key fields are valid and their stored bytes can be compared as they are.
    bool KeysComparable(const IndexInfo& index) {
        bool comparable = !index.keyFields.empty();
        if (index.keyFields.empty())
            Problem("index '" + Shown(index.name) + "': no key field");
        for (const std::int32_t number : index.keyFields) {
            if (number < 0 || static_cast<size_t>(number) >= fields_.size()) {
                Problem("index '" + Shown(index.name) + "': key field number " +
                        std::to_string(number) + " is out of range");
                return false;
            }
            const FieldInfo& field = fields_[static_cast<size_t>(number)];
            if (vesk::IsBlobKind(field.type)) {
                Problem("index '" + Shown(index.name) + "': blob field '" + Shown(field.name) +
                        "' is a key");
                return false;
            }
            if (field.enciphered)
                comparable = false;
        }
        return comparable;
    }

    void WalkIndexChain(IndexInfo& index) {
        if (entries_ == 0 || index.firstChunk == 0)
            return;
        index.chainSound = WalkChain("index '" + Shown(index.name) + "'", index.firstChunk,
                                     kIndexTabEntrySize, index.chunks);
    }

    void CheckIndex(const IndexInfo& index) {
        const std::string what = "index '" + Shown(index.name) + "'";
        const bool comparable = KeysComparable(index);
        if (entries_ == 0) {
            if (index.firstChunk != 0 || index.head != 0)
                Problem(what + ": no entry, but a first chunk or head");
            return;
        }
        std::int64_t liveCount = 0;
        for (std::int64_t e = 0; e < entries_; ++e)
            liveCount += live_[static_cast<size_t>(e)];
        if (index.firstChunk == 0) {
            if (liveCount > 0)
                Problem(what + ": no chunk, so its order skips every live entry");
            return;
        }
        if (!index.chainSound)
            return;
        const std::vector<std::int64_t>& chunks = index.chunks;
        for (std::int64_t e = 0; e < entries_; ++e) {
            const std::int32_t own = image_.I32(EntryAt(chunks, e, kIndexTabEntrySize));
            if (own != e)
                Problem(what + ": entry " + std::to_string(e) + " carries the number " +
                        std::to_string(own));
        }
        if (index.head < 0 || index.head >= entries_) {
            Problem(what + ": head " + std::to_string(index.head) + " is out of range");
            return;
        }
        const bool unique = (index.options & (kIdxPrimary | kIdxUnique)) != 0;
        std::vector<bool> visited(static_cast<size_t>(entries_), false);
        std::int64_t previous = -1;
        // The head and every next number are checked before they are followed.
        for (std::int64_t at = index.head; at != -1;) {
            if (visited[static_cast<size_t>(at)]) {
                Problem(what + ": the order comes back to entry " + std::to_string(at));
                break;
            }
            visited[static_cast<size_t>(at)] = true;
            // The moving row may stand anywhere in the order, or nowhere (CheckMovingMark).
            const bool placed = live_[static_cast<size_t>(at)] && at != moving_;
            if (placed && comparable) {
                if (previous >= 0) {
                    const int order = CompareKeys(index, previous, at);
                    if (order > 0)
                        Problem(what + ": entry " + std::to_string(at) +
                                " is out of key order after entry " + std::to_string(previous));
                    else if (order == 0 && unique)
                        Problem(what + ": entries " + std::to_string(previous) + " and " +
                                std::to_string(at) + " hold the same unique key");
                }
            }
            if (placed)
                previous = at;
            const std::int64_t next = image_.I32(EntryAt(chunks, at, kIndexTabEntrySize) + 4);
            if (next != -1 && (next < 0 || next >= entries_)) {
                Problem(what + ": entry " + std::to_string(at) + " links to " +
                        std::to_string(next) + ", out of range");
                break;
            }
            at = next;
        }
        std::int64_t skipped = 0, firstSkipped = -1;
        for (std::int64_t e = 0; e < entries_; ++e)
            if (live_[static_cast<size_t>(e)] && !visited[static_cast<size_t>(e)] && e != moving_) {
                if (skipped++ == 0)
                    firstSkipped = e;
            }
        if (skipped > 0)
            Problem(what + ": the order skips " + std::to_string(skipped) +
                    " live entries, the first is entry " + std::to_string(firstSkipped));
    }

    const ImageView& image_;
    std::int64_t at_;
    bool encryption_;
    ProblemList& problems_;
    const std::vector<std::int64_t>& headers_;
    const std::vector<std::string>& headerNames_;
    ValueDecoder& decoder_;
    vesk::TStructureMap& map_;
    std::int32_t tableNo_;
    vesk::TTableStructures structures_;
    std::string name_;
    std::vector<FieldInfo> fields_;
    std::vector<IndexInfo> indexes_;
    std::int64_t recordSize_ = 0;
    std::int64_t entries_ = 0;
    std::int64_t creditedEntries_ = 0;  // the entries of the chunks that are the tab's
    std::int64_t moving_ = -1;          // the entry a cut modify was moving, -1: none
    std::vector<std::int64_t> recordChunks_;
    std::vector<std::int64_t> recordOffsets_;
    std::vector<bool> live_;
};

}  // namespace

std::string CheckTable(const TableCheckContext& context) {
    return TableChecker(context).Run();
}

}  // namespace vesktool
