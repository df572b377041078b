#include "engine/table_io.h"

#include "engine/table_write_op.h"

#include <algorithm>

#include "engine/db_error.h"
#include "engine/file_format.h"
#include "engine/move_mark.h"
#include "engine/row_rule.h"
#include "engine/salvaged_row_order.h"
#include "engine/schema_rules.h"
#include "engine/stored_text.h"
#include "engine/table_salvage.h"
#include "engine/table_structures.h"
#include "platform/os/collation.h"

namespace vesk {

namespace {

std::string StoredName(const std::uint8_t* at) {
    return std::string(format::GetText(at, format::kNameSize));
}

// "the header of table 'proxy'": by the name read at connect, by number only when the file
// gave none for it.
std::string HeaderName(const std::vector<std::string>& names, std::int32_t tableNo) {
    const auto t = static_cast<size_t>(tableNo);
    return "the header of table " + (t < names.size() && !names[t].empty()
                                         ? QuotedStoredText(names[t])
                                         : std::to_string(tableNo));
}

}  // namespace

void RefuseNamelessTables(TTableIOOwner& owner) {
    const std::vector<std::string>& names = owner.TableNames();
    if (std::find(names.begin(), names.end(), std::string()) == names.end())
        return;
    TVeskDBFileIO& file = owner.FileIO();
    TFileLockGuard lock(file);
    file.RefreshLostEnd();
    // Every one of them is named: the one asked for may be any.
    std::string lost;
    for (size_t t = 0; t < names.size(); ++t) {
        const auto tableNo = static_cast<std::int32_t>(t);
        if (!names[t].empty())
            continue;
        if (!file.HeaderLost(tableNo)) {
            file.ReadTableName(tableNo);  // a name that breaks the naming rule: told here
            continue;
        }
        const std::int64_t at = file.TableHeaderPos(tableNo);
        const std::string where = file.Structures().LostPartOn(at, at + format::kTableHeaderSize);
        lost += (lost.empty() ? "" : "; ") + HeaderName(names, tableNo) + " lies " +
                (where.empty() ? "beyond the end of the file" : "on " + where);
    }
    if (!lost.empty())
        file.ThrowDamaged(lost);
}

TVeskTableIO::TVeskTableIO(TTableIOOwner& owner, std::string tableName)
    : owner_(owner), tableName_(std::move(tableName)) {}

void TVeskTableIO::Open() {
    if (openCount_ == 0)
        LoadTable();
    else if (salvage_.Damaged)
        throw EDatabaseDamaged(salvage_.Damage);  // its rows are not all there: no plain use
    ++openCount_;
}

void TVeskTableIO::OpenSalvaged(TSalvageResult& result) {
    if (openCount_ == 0)
        LoadSalvaged(result);
    else
        result =
            salvage_.Damaged
                ? salvage_
                : TSalvageResult{false, {}, static_cast<std::int32_t>(GetRecordList(0).size()), 0};
    ++openCount_;
}

void TVeskTableIO::Close() {
    if (openCount_ == 0)
        return;
    if (--openCount_ == 0)
        Unload();
}

void TVeskTableIO::Unload() {
    tableNo_ = -1;
    fieldDefs_.Clear();
    indexDefs_.Clear();
    recordSize_ = 0;
    fieldOffsets_.clear();
    autoIncField_ = -1;
    headerCopy_.clear();
    recordTabEntries_.clear();
    recordTabChunks_.clear();
    indexTabChunks_.clear();
    recordLists_.clear();
    placement_.Clear();
    interruptedMove_.reset();
    salvage_ = {};
    foreignIndexEntry_.clear();
}

std::int32_t TVeskTableIO::FindTableIdx() {
    const std::vector<std::string>& names = owner_.TableNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (os::CompareAnsiText(names[i], tableName_, true) == 0)
            return static_cast<std::int32_t>(i);
    return -1;
}

void TVeskTableIO::LoadTable() {
    Load(true);
}

void TVeskTableIO::LoadHeader() {
    Load(false);
}

std::int32_t TVeskTableIO::TableNoOrThrow() {
    const std::int32_t tableNo = FindTableIdx();
    if (tableNo < 0) {
        // A table whose header the file lost has no name to be found by: its damage is
        // the answer, not "not found".
        RefuseNamelessTables(owner_);
        throw EDatabaseError(FormatMessage("Table '%s' not found", tableName_));
    }
    return tableNo;
}

void TVeskTableIO::Load(bool withRows) {
    const std::int32_t tableNo = TableNoOrThrow();
    TFileLockGuard lock(owner_.FileIO());
    LoadLocked(tableNo, withRows);
}

void TVeskTableIO::LoadLocked(std::int32_t tableNo, bool withRows) {
    TVeskDBFileIO& file = owner_.FileIO();
    Unload();
    try {
        // First what the file lost: none of its bytes is read as the table's.
        file.RefreshLostEnd();
        headerCopy_.assign(format::kTableHeaderSize, 0);
        file.ReadTableHeader(tableNo, headerCopy_.data());
        const std::int32_t fieldCount = format::GetI32(headerCopy_.data() + format::kHdrFieldCount);
        const std::int32_t indexCount = format::GetI32(headerCopy_.data() + format::kHdrIndexCount);
        if (fieldCount < 0 || fieldCount > format::kMaxFields)
            file.ThrowDamaged("table " + QuotedStoredText(tableName_) + " counts " +
                              std::to_string(fieldCount) + " fields");
        if (indexCount < 0 || indexCount > format::kMaxIndexes)
            file.ThrowDamaged("table " + QuotedStoredText(tableName_) + " counts " +
                              std::to_string(indexCount) + " indexes");
        if (const std::string slots = UncountedFieldSlotsProblem(headerCopy_.data());
            !slots.empty())
            file.ThrowDamaged("table " + QuotedStoredText(tableName_) + " " + slots);
        indexTabChunks_.assign(static_cast<size_t>(indexCount), {});
        InitFieldDefs();
        InitIndexDefs();
        InitFieldOffsets();
        if (withRows) {
            InitRecordTab();
            // What the other tables hold first: no record may lie on their chunks either.
            RefreshStructureMap(file, tableNo);
            InitRecordPlacement();
            if (!foreignIndexEntry_.empty())
                file.ThrowDamaged(foreignIndexEntry_);
            InitStructures(tableNo);
            RecoverInterruptedMove();
            CheckIndexOrders();
        } else {
            recordLists_.assign(static_cast<size_t>(indexCount) + 1, {});
        }
        InitAutoIncField();
    } catch (...) {
        Unload();
        throw;
    }
    tableNo_ = tableNo;
}

void TVeskTableIO::LoadSalvaged(TSalvageResult& result) {
    const std::int32_t tableNo = TableNoOrThrow();
    TFileLockGuard lock(owner_.FileIO());
    LoadSalvagedLocked(tableNo, result);
}

void TVeskTableIO::LoadSalvagedLocked(std::int32_t tableNo, TSalvageResult& result) {
    result = {};
    try {
        LoadLocked(tableNo, true);
        // A value the codecs made that does not decode is damage of its row, found only by
        // reading it: a read of the readable rows reads them all, so that none is read in part.
        CheckValuesDecode();
        result.Kept = static_cast<std::int32_t>(GetRecordList(0).size());
        return;
    } catch (const EDatabaseDamaged& e) {
        result.Damaged = true;
        result.Damage = e.what();
    }
    // The header's own damage passes on: a table without one has no rows to read.
    LoadLocked(tableNo, false);
    try {
        ReadSalvagedRows(*this, tableNo, result);
        // The kept rows' places are judged as any read judges them; the orders read keys.
        BuildRecordPlacement();
        OrderSalvagedRows(*this);
    } catch (...) {
        Unload();
        throw;
    }
    salvage_ = result;
}

void TVeskTableIO::CheckValuesDecode() {
    std::vector<std::int32_t> coded;
    for (std::int32_t f = 0; f < fieldDefs_.Count(); ++f)
        if (IsBlobKind(fieldDefs_.Items(f).FieldType) &&
            (CanEncryptField(f) || CanCompressField(f)))
            coded.push_back(f);
    if (coded.empty())
        return;
    TMemoryStream value;
    for (const TRecordItem& row : GetRecordList(0))
        for (const std::int32_t fieldNo : coded)
            ReadFieldValue(value, row, fieldNo);
}

void TVeskTableIO::InitFieldDefs() {
    TVeskDBFileIO& file = owner_.FileIO();
    const std::int32_t count = format::GetI32(headerCopy_.data() + format::kHdrFieldCount);
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t* def =
            headerCopy_.data() + format::kHdrFields + i * format::kFieldDefSize;
        if (const std::string problem =
                StoredNameProblem(def + format::kFldName, format::kNameSize);
            !problem.empty())
            file.ThrowDamaged("the name " + QuotedStoredText(StoredName(def + format::kFldName)) +
                              " of field " + std::to_string(i) + " of table " +
                              QuotedStoredText(tableName_) + " " + problem);
        // The stored name replaces the one the naming rule gives.
        TVeskFieldDef& field = fieldDefs_.Add();
        field.Name = StoredName(def + format::kFldName);
        field.FieldType = static_cast<TFieldType>(def[format::kFldType]);
        field.DataSize = format::GetI32(def + format::kFldDataSize);
        field.ProcessMode = def[format::kFldProcessMode];
        // Only the types with a record slot are ever written; any other byte is damage.
        const std::string where =
            "field " + QuotedStoredText(field.Name) + " of table " + QuotedStoredText(tableName_);
        if (def[format::kFldType] > ftFMTBcd)
            file.ThrowDamaged(where + " has the unknown type byte " +
                              std::to_string(def[format::kFldType]));
        if (!IsLoadableFieldType(def[format::kFldType]))
            file.ThrowDamaged(where + " has the type " + FieldTypeName(def[format::kFldType]) +
                              ", which no table can hold");
        if ((field.FieldType == ftString || field.FieldType == ftFixedChar) &&
            (field.DataSize < 1 || field.DataSize > kMaxStringSize))
            file.ThrowDamaged(where + " has the text size " + std::to_string(field.DataSize) +
                              ", outside 1 to " + std::to_string(kMaxStringSize));
    }
}

void TVeskTableIO::InitIndexDefs() {
    TVeskDBFileIO& file = owner_.FileIO();
    const std::int32_t count = format::GetI32(headerCopy_.data() + format::kHdrIndexCount);
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t* def =
            headerCopy_.data() + format::kHdrIndexes + i * format::kIndexDefSize;
        if (const std::string problem =
                StoredNameProblem(def + format::kIdxName, format::kNameSize);
            !problem.empty())
            file.ThrowDamaged("the name " + QuotedStoredText(StoredName(def + format::kIdxName)) +
                              " of index " + std::to_string(i) + " of table " +
                              QuotedStoredText(tableName_) + " " + problem);
        TVeskIndexDef& index = indexDefs_.Add();
        index.Name = StoredName(def + format::kIdxName);
        index.SetOptions(def[format::kIdxOptions]);
        for (std::int32_t k = 0; k < format::kMaxKeyFields; ++k) {
            const std::int32_t fieldNo = format::GetI32(def + format::kIdxFields + 4 * k);
            if (fieldNo == -1)
                break;
            if (fieldNo < 0 || fieldNo >= fieldDefs_.Count())
                file.ThrowDamaged("index " + QuotedStoredText(index.Name) + " of table " +
                                  QuotedStoredText(tableName_) + " names key field " +
                                  std::to_string(fieldNo));
            // A blob descriptor has no value to order by; no index is ever made on one.
            if (IsBlobKind(fieldDefs_.Items(fieldNo).FieldType))
                file.ThrowDamaged("index " + QuotedStoredText(index.Name) + " of table " +
                                  QuotedStoredText(tableName_) + " names the blob field " +
                                  QuotedStoredText(fieldDefs_.Items(fieldNo).Name) + " as a key");
            index.FieldNumbers.push_back(fieldNo);
        }
        if (index.FieldNumbers.empty())
            file.ThrowDamaged("index " + QuotedStoredText(index.Name) + " of table " +
                              QuotedStoredText(tableName_) + " has no key field");
    }
}

void TVeskTableIO::InitRecordTab() {
    recordLists_.clear();
    owner_.FileIO().ReadRecordTab(headerCopy_.data(), recordTabEntries_, recordTabChunks_);
    for (std::int32_t listNo = 0; listNo <= indexDefs_.Count(); ++listNo)
        LoadIndexOrder(listNo, false);
}

void TVeskTableIO::LoadIndexOrder(std::int32_t listNo, bool reReadRecordTab) {
    if (listNo < RecordListCount())
        return;
    if (listNo != RecordListCount() || listNo > indexDefs_.Count())
        throw EDatabaseError("Invalid index number " + std::to_string(listNo - 1));
    TVeskDBFileIO& file = owner_.FileIO();
    if (reReadRecordTab) {
        file.ReadRecordTab(headerCopy_.data(), recordTabEntries_, recordTabChunks_);
        for (size_t e = 0; e < recordTabEntries_.size(); ++e)
            CheckEntry(static_cast<std::int32_t>(e), recordTabEntries_[e]);
    }
    TRecordList list;
    const auto entryCount = static_cast<std::int32_t>(recordTabEntries_.size());
    // At most one item per entry: sized once rather than grown and copied while it fills.
    list.reserve(static_cast<size_t>(entryCount));
    if (listNo == 0) {
        for (std::int32_t e = 0; e < entryCount; ++e)
            if (!recordTabEntries_[static_cast<size_t>(e)].Deleted())
                list.push_back({recordTabEntries_[static_cast<size_t>(e)].RecordOffset, e});
    } else {
        const std::int32_t indexNo = listNo - 1;
        const std::uint8_t* def =
            headerCopy_.data() + format::kHdrIndexes + indexNo * format::kIndexDefSize;
        std::vector<std::int32_t>& chunks = indexTabChunks_.at(static_cast<size_t>(indexNo));
        chunks.clear();
        if (format::GetI32(def + format::kIdxFirstChunk) != 0 && entryCount > 0) {
            std::vector<std::int32_t> next;
            // At load, what the entries' own numbers tell is told after the record tab's own
            // damage, which names the row.
            std::string foreign;
            file.ReadIndexLinks(headerCopy_.data(), indexNo, next, chunks, &foreign);
            if (!foreign.empty()) {
                if (reReadRecordTab)
                    file.ThrowDamaged(foreign);
                if (foreignIndexEntry_.empty())
                    foreignIndexEntry_ = foreign;
            }
            const std::string what = "the order of index " +
                                     QuotedStoredText(indexDefs_.Items(indexNo).Name) +
                                     " of table " + QuotedStoredText(tableName_);
            // Every entry may be met once: a chain that leaves the tab or meets an entry
            // twice is refused rather than followed.
            std::vector<bool> met(static_cast<size_t>(entryCount), false);
            for (std::int32_t e = format::GetI32(def + format::kIdxHead); e != -1;
                 e = next[static_cast<size_t>(e)]) {
                if (e < 0 || e >= entryCount)
                    file.ThrowDamaged(what + " links to entry " + std::to_string(e));
                if (met[static_cast<size_t>(e)])
                    file.ThrowDamaged(what + " loops back to entry " + std::to_string(e));
                met[static_cast<size_t>(e)] = true;
                const TRecordTabItem& entry = recordTabEntries_[static_cast<size_t>(e)];
                if (!entry.Deleted())
                    list.push_back({entry.RecordOffset, e});
            }
        }
    }
    recordLists_.push_back(std::move(list));
}

void TVeskTableIO::InitRecordPlacement() {
    BuildRecordPlacement();
    // Deleted entries too: they are never read, but an entry at a structure marks a damaged tab.
    for (size_t e = 0; e < recordTabEntries_.size(); ++e)
        CheckEntry(static_cast<std::int32_t>(e), recordTabEntries_[e]);
}

void TVeskTableIO::BuildRecordPlacement() {
    TVeskDBFileIO& file = owner_.FileIO();
    placement_.Clear();
    placementGeneration_ = file.Structures().Generation();
    const std::uint8_t* tab = file.TableTabCopy().data();
    const std::vector<std::string>& names = owner_.TableNames();
    for (std::int32_t t = 0; t < file.TableCount(); ++t)
        placement_.AddStructure(format::GetI32(tab + format::kTabOffsets + 4 * t),
                                format::kTableHeaderSize, HeaderName(names, t));
    const auto chunks = [](const std::vector<std::int32_t>& offsets) {
        return std::vector<std::int64_t>(offsets.begin(), offsets.end());
    };
    placement_.AddChunks(chunks(recordTabChunks_), format::kRecordTabChunkSize,
                         "the record tab of table " + QuotedStoredText(tableName_));
    for (std::int32_t i = 0; i < indexDefs_.Count(); ++i)
        placement_.AddChunks(
            chunks(indexTabChunks_[static_cast<size_t>(i)]), format::kIndexTabChunkSize,
            "the index tab of index " + QuotedStoredText(indexDefs_.Items(i).Name));
    const std::int32_t self = FindTableIdx();
    for (std::int32_t t = 0; t < file.TableCount(); ++t) {
        const TTableStructures* other = t == self ? nullptr : file.Structures().Find(t);
        if (other == nullptr)
            continue;
        // A chunk a damaged link put across its neighbours' edges holds no place: what it
        // lies on was there before it (structure_edges.h).
        for (const TStructure& s : other->Structures())
            if ((s.kind == TStructureKind::RecordChunk || s.kind == TStructureKind::IndexChunk) &&
                !file.Structures().ToldMisplaced(s, file.FileSize()))
                placement_.AddStructure(s.at, s.end - s.at, other->Describe(s, s.at));
    }
}

std::string TVeskTableIO::EntriesPastCountProblem(std::int32_t tableNo) {
    // Past the last counted entry of the last chunk the file holds zeros, or the entry of an
    // append cut short: anything else hides rows (a count lowered by damage) or is no tab.
    // Bytes another structure lies on are that one's (its own damage, told apart by the
    // overlaps), and bytes the file lost or never held are not read.
    TVeskDBFileIO& file = owner_.FileIO();
    const std::int64_t used = std::ssize(recordTabEntries_) % format::kEntriesPerChunk;
    if (used == 0 || recordTabChunks_.empty())
        return {};
    const std::int64_t chunk = recordTabChunks_.back();
    const std::int64_t at = chunk + 4 + used * format::kRecordTabEntrySize;
    const std::int64_t end =
        std::min(chunk + format::kRecordTabChunkSize, std::max(file.FileSize(), at));
    if (end <= at)
        return {};
    std::vector<std::uint8_t> rest(static_cast<size_t>(end - at));
    const TFileRanges claimed = file.Structures().ClaimedWithin(at, end, tableNo, chunk);
    std::int64_t from = at;
    for (const auto& [claimedAt, claimedEnd] : claimed) {
        const std::int64_t to = std::clamp(claimedAt, from, end);
        if (to > from)
            file.ReadExact(rest.data() + (from - at), from, to - from, "a record-tab chunk");
        from = std::max(from, std::min(claimedEnd, end));
    }
    if (end > from)
        file.ReadExact(rest.data() + (from - at), from, end - from, "a record-tab chunk");
    if (EntriesPastCount(rest.data(), std::ssize(rest)) != TPastCount::Written)
        return {};
    return "the record tab of table " + QuotedStoredText(tableName_) + ": " +
           kEntriesPastCountWritten;
}

void TVeskTableIO::InitStructures(std::int32_t tableNo) {
    TVeskDBFileIO& file = owner_.FileIO();
    TTableStructures own(tableNo, tableName_);
    own.AddHeader(file.TableHeaderPos(tableNo));
    const auto entryCount = static_cast<std::int32_t>(recordTabEntries_.size());
    own.AddRecordChunks(recordTabChunks_, entryCount);
    std::vector<std::string> indexNames, fieldNames;
    for (std::int32_t i = 0; i < indexDefs_.Count(); ++i) {
        own.AddIndexChunks(i, indexTabChunks_[static_cast<size_t>(i)], entryCount);
        indexNames.push_back(indexDefs_.Items(i).Name);
    }
    std::vector<TBlobSlot> blobs;
    for (std::int32_t f = 0; f < fieldDefs_.Count(); ++f) {
        fieldNames.push_back(fieldDefs_.Items(f).Name);
        if (IsBlobKind(fieldDefs_.Items(f).FieldType))
            blobs.push_back({f, fieldOffsets_[static_cast<size_t>(f)]});
    }
    own.SetPartNames(std::move(indexNames), std::move(fieldNames));
    std::string rowProblem;
    AddRecordStructures(file, own, recordTabEntries_, recordSize_, blobs, &rowProblem);
    own.header = headerCopy_;
    TStructureMap& map = file.Structures();
    map.Set(std::move(own));
    // A live row's blob descriptor that breaks its own rule: the row is damaged, and its area
    // declares nothing another table could be refused for. Then structures that share bytes,
    // and what a live row needs that the file no longer holds (a blob value cut off): refused
    // from the first read on, so that no write to the table is reported done.
    std::string problem = rowProblem;
    // A rewrite cut short (move_mark.h): what its header declares from the mark on is none of
    // its rows, which only the readable-rows read tells apart.
    if (const std::optional<std::int64_t> from = ReadRewriteMark(headerCopy_.data()))
        problem = "table " + QuotedStoredText(tableName_) +
                  " was being written again from its readable rows when that write stopped: "
                  "nothing from offset " +
                  std::to_string(*from) + " on is a row of it";
    if (problem.empty())
        problem = map.OverlapOf(tableNo, file.FileSize());
    if (problem.empty())
        problem = map.LostContentOf(tableNo, file.FileSize());
    if (problem.empty())
        problem = EntriesPastCountProblem(tableNo);
    if (problem.empty())
        return;
    // A refused table counts in the map as what it declares by the rules for a table that is
    // not loaded (table_structures.h: a chunk a damaged link leads to declares nothing), read
    // anew by the next refresh: a table sharing bytes with what it does declare is refused as
    // well, one that only meets what a damaged declaration names is not.
    map.Forget(tableNo);
    file.ThrowDamaged(problem);
}

void TVeskTableIO::CheckIndexOrders() {
    // Read by an index and in physical order, the table shows the same rows. An index without
    // chunks reads as an empty order, as the format has it.
    const size_t live = GetRecordList(0).size();
    for (std::int32_t i = 0; i < indexDefs_.Count(); ++i) {
        const size_t held = GetRecordList(i + 1).size();
        if (!indexTabChunks_[static_cast<size_t>(i)].empty() && held != live)
            owner_.FileIO().ThrowDamaged(
                "the order of index " + QuotedStoredText(indexDefs_.Items(i).Name) + " of table " +
                QuotedStoredText(tableName_) + " holds " + std::to_string(held) + " of the " +
                std::to_string(live) + " live entries");
    }
}

void TVeskTableIO::CheckEntry(std::int32_t entryNo, const TRecordTabItem& entry) {
    // A flag that is neither live nor deleted tells neither: the entry is damaged.
    if (const std::string flag = DeletedFlagProblem(entry.DeleteFlag); !flag.empty())
        owner_.FileIO().ThrowDamaged("entry " + std::to_string(entryNo) + " of table " +
                                     QuotedStoredText(tableName_) + ": " + flag);
    CheckRecordOffset(entryNo, entry.RecordOffset, !entry.Deleted());
}

void TVeskTableIO::CheckRecordOffset(std::int32_t entryNo, std::int64_t offset, bool live) {
    TVeskDBFileIO& file = owner_.FileIO();
    // The other tables' chunks as they are now: one emptied since the load leaves dead chunks
    // whose bytes a new record of this table may take.
    if (tableNo_ >= 0 && file.Structures().OthersChangedSince(placementGeneration_, tableNo_))
        BuildRecordPlacement();
    std::string problem =
        placement_.EntryProblem(offset, recordSize_, file.FileSize(), live, file.Structures());
    if (problem == TRecordPlacement::kBeyondTheEnd) {
        // Outside the lock the known size may be behind the file: CheckRange learns it anew.
        try {
            file.CheckRange(offset, std::max(recordSize_, 1), "a record");
            problem = placement_.EntryProblem(offset, recordSize_, file.FileSize(), live,
                                              file.Structures());
        } catch (const EDatabaseError&) {
            // really beyond the end: reported below
        }
    }
    if (!problem.empty())
        file.ThrowDamaged("entry " + std::to_string(entryNo) + " of table " +
                          QuotedStoredText(tableName_) + ": record offset " +
                          std::to_string(offset) + " " + problem);
}

void TVeskTableIO::InitFieldOffsets() {
    recordSize_ = ComputeRecordLayout(fieldDefs_, fieldOffsets_);
}

void TVeskTableIO::InitAutoIncField() {
    autoIncField_ = -1;
    for (std::int32_t i = 0; i < fieldDefs_.Count(); ++i)
        if (fieldDefs_.Items(i).FieldType == ftAutoInc) {
            autoIncField_ = i;
            return;
        }
}

bool TVeskTableIO::CanEncryptField(std::int32_t fieldNo) {
    return owner_.EncryptionOn() && fieldDefs_.Items(fieldNo).ProcessMode == 0;
}

bool TVeskTableIO::CanCompressField(std::int32_t fieldNo) {
    const TVeskFieldDef& field = fieldDefs_.Items(fieldNo);
    return owner_.CompressionOn() && IsBlobKind(field.FieldType) && field.ProcessMode == 0;
}

std::int64_t TVeskTableIO::RecordTabEntryPos(std::int32_t entryNo) const {
    const std::int32_t chunk = entryNo / format::kEntriesPerChunk;
    if (entryNo < 0 || static_cast<size_t>(chunk) >= recordTabChunks_.size())
        throw EDatabaseError("Record-tab entry " + std::to_string(entryNo) + " is out of range");
    return static_cast<std::int64_t>(recordTabChunks_[static_cast<size_t>(chunk)]) + 4 +
           static_cast<std::int64_t>(entryNo % format::kEntriesPerChunk) *
               format::kRecordTabEntrySize;
}

std::int64_t TVeskTableIO::IndexTabEntryPos(std::int32_t indexNo, std::int32_t entryNo) const {
    const std::vector<std::int32_t>& chunks = indexTabChunks_.at(static_cast<size_t>(indexNo));
    const std::int32_t chunk = entryNo / format::kEntriesPerChunk;
    if (entryNo < 0 || static_cast<size_t>(chunk) >= chunks.size())
        throw EDatabaseError("Index-tab entry " + std::to_string(entryNo) + " is out of range");
    return static_cast<std::int64_t>(chunks[static_cast<size_t>(chunk)]) + 4 +
           static_cast<std::int64_t>(entryNo % format::kEntriesPerChunk) *
               format::kIndexTabEntrySize;
}

void TVeskTableIO::CheckFieldBuffers(const TFieldBuffers& buffers) const {
    if (buffers.Count() != fieldDefs_.Count())
        throw EDatabaseError("Table " + QuotedStoredText(tableName_) + " has " +
                             std::to_string(fieldDefs_.Count()) + " fields, the record buffer " +
                             std::to_string(buffers.Count()));
    for (std::int32_t i = 0; i < buffers.Count(); ++i) {
        const TFieldBufferItem& item = buffers.Items(i);
        if (!item.Active)
            continue;
        const TVeskFieldDef& field = fieldDefs_.Items(i);
        const bool sizeFits =
            item.IsBlob() || item.Size == GetFieldDataSize(field.FieldType, field.DataSize);
        if (item.FieldType != field.FieldType || !sizeFits)
            throw EDatabaseError("The record buffer of field " + QuotedStoredText(field.Name) +
                                 " does not match its definition");
    }
}

void TVeskTableIO::ReadRecordData(TFieldBuffers& buffers, const TRecordList& list,
                                  std::int32_t pos) {
    CheckFieldBuffers(buffers);
    const TRecordItem item = GetRecordItem(list, pos);
    TVeskDBFileIO& file = owner_.FileIO();
    TFileLockGuard lock(file);
    // Checked before the work buffer is sized: a record size read from a damaged header must
    // not decide an allocation larger than the file.
    CheckRecordOffset(item.EntryNo, item.RecordOffset);
    // A buffer kept from read to read, and the message text made only for an error: a key
    // Locate reads one record, and a fresh zeroed buffer and a message each time cost more
    // than the rest of the read.
    recordWork_.resize(static_cast<size_t>(recordSize_));
    std::uint8_t* const work = recordWork_.data();
    file.ReadExactNamedLate(work, item.RecordOffset, recordSize_, [&] {
        return "the record of entry " + std::to_string(item.EntryNo) + " of table " +
               QuotedStoredText(tableName_);
    });
    for (std::int32_t i = 0; i < buffers.Count(); ++i) {
        TFieldBufferItem& target = buffers.Items(i);
        if (!target.Active)
            continue;
        const std::int32_t offset = fieldOffsets_[static_cast<size_t>(i)];
        if (target.IsBlob()) {
            if (TBlobBufferStream* stream = target.BlobStream())
                stream->SetBlobInfo(static_cast<std::int64_t>(item.RecordOffset) + offset,
                                    CanEncryptField(i), CanCompressField(i));
        } else if (target.Buffer) {
            file.DecodeBuffer(work + offset, target.GetDataBuf(), target.Size, CanEncryptField(i));
        }
    }
}

void TVeskTableIO::ReadFieldValue(TMemoryStream& dest, std::int32_t entryNo, std::int32_t fieldNo) {
    // The record offset as the file's entry holds it now, checked as at load.
    TVeskDBFileIO& file = owner_.FileIO();
    std::uint8_t entry[format::kRecordTabEntrySize];
    file.ReadExact(entry, RecordTabEntryPos(entryNo), sizeof entry, "a record-tab entry");
    ReadFieldValue(dest, TRecordItem{format::GetI32(entry), entryNo}, fieldNo);
}

void TVeskTableIO::ReadFieldValue(TMemoryStream& dest, const TRecordItem& item,
                                  std::int32_t fieldNo) {
    const TVeskFieldDef& field = fieldDefs_.Items(fieldNo);
    const bool isBlob = IsBlobKind(field.FieldType);
    const std::int32_t size =
        isBlob ? kBlobDescriptorSize : GetFieldDataSize(field.FieldType, field.DataSize);
    CheckRecordOffset(item.EntryNo, item.RecordOffset);
    const TValuePlace place{&tableName_, &field.Name, item.EntryNo};
    owner_.FileIO().ReadFieldContent(
        dest,
        static_cast<std::int64_t>(item.RecordOffset) + fieldOffsets_[static_cast<size_t>(fieldNo)],
        size, isBlob, CanEncryptField(fieldNo), CanCompressField(fieldNo), &place);
}

std::int32_t TVeskTableIO::WriteCounter() const {
    return headerCopy_.size() >= static_cast<size_t>(format::kHdrWriteCounter) + 4
               ? format::GetI32(headerCopy_.data() + format::kHdrWriteCounter)
               : 0;
}

void TVeskTableIO::AddRecordItem(TRecordList& list, const TRecordItem& item) {
    list.push_back(item);
}

void TVeskTableIO::InsertRecordItem(TRecordList& list, std::int32_t pos, const TRecordItem& item) {
    if (pos < 0 || static_cast<size_t>(pos) > list.size())
        throw std::out_of_range("record list position");
    list.insert(list.begin() + pos, item);
}

void TVeskTableIO::DeleteRecordItem(TRecordList& list, std::int32_t pos) {
    if (pos < 0 || static_cast<size_t>(pos) >= list.size())
        throw std::out_of_range("record list position");
    list.erase(list.begin() + pos);
}

std::int32_t TVeskTableIO::FindEntry(const TRecordList& list, std::int32_t entryNo) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].EntryNo == entryNo)
            return static_cast<std::int32_t>(i);
    return -1;
}

TRecordItem TVeskTableIO::GetRecordItem(const TRecordList& list, std::int32_t pos) {
    if (pos < 0 || static_cast<size_t>(pos) >= list.size())
        throw std::out_of_range("record list position");
    return list[static_cast<size_t>(pos)];
}

}  // namespace vesk
