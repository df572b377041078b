// Key searches, unique checks and moves between orders of TVeskTableIO. Searches read the
// stored key values one field at a time at the records the list items name, so a bisection
// touches about log2(n) records.
#include <algorithm>

#include "engine/db_error.h"
#include "engine/file_format.h"
#include "engine/key_bisection.h"
#include "engine/table_io.h"

namespace vesk {

// Checks indexNo against the loaded definitions before anything uses it; SearchInsertPos calls it
// only for this throw.
const TVeskIndexDef& TVeskTableIO::IndexAt(std::int32_t indexNo) const {
    if (indexNo < 0 || indexNo >= indexDefs_.Count())
        throw EDatabaseError("Invalid index number " + std::to_string(indexNo));
    return indexDefs_.Items(indexNo);
}

// Compares the key in buffers with the record that item names, one field at a time in index order,
// and returns the sign of the first difference. A negative result means the key sorts before the
// record, so every order reads ascending under this compare. A fieldCount of zero or less compares
// all key fields, and a larger one is clamped to their count. With fieldCount 1 on Pair (num,
// name), (20,"zzz") equals every row whose num is 20.
int TVeskTableIO::CompareKey(const TFieldBuffers& buffers, const TRecordItem& item,
                             const TVeskIndexDef& index, std::int32_t fieldCount,
                             bool partialCompare) {
    const auto keys = static_cast<std::int32_t>(index.FieldNumbers.size());
    const std::int32_t count = fieldCount <= 0 ? keys : std::min(fieldCount, keys);
    const bool caseInsensitive = index.Has(tiCaseInsensitive);
    for (std::int32_t k = 0; k < count; ++k) {
        const std::int32_t fieldNo = index.FieldNumbers[static_cast<size_t>(k)];
        // buffers is indexed by field number, not by key position, so it must hold an item for
        // every field up to the highest key field.
        const TFieldBufferItem& key = buffers.Items(fieldNo);
        TMemoryStream stored;
        // The list item already holds where the record is: no record-tab entry is read.
        ReadFieldValue(stored, item, fieldNo);
        // Both sizes are clamped to INT32_MAX so that a stream over 2 GiB cannot wrap to a
        // negative length.
        const auto keySize =
            static_cast<std::int32_t>(std::min<std::int64_t>(key.GetDataSize(), INT32_MAX));
        const auto storedSize =
            static_cast<std::int32_t>(std::min<std::int64_t>(stored.Size(), INT32_MAX));
        int result =
            CompareFieldValue(key.GetDataBuf(), keySize, stored.Memory(), storedSize,
                              fieldDefs_.Items(fieldNo).FieldType, caseInsensitive, partialCompare);
        // Descending indexes flip only a non-zero result, so ties still fall through to the next
        // key field. Key 25 against a stored 20 gives 1, which ByNumDesc reports as -1, placing 25
        // before 20.
        if (result != 0)
            return index.Has(tiDescending) ? -result : result;
    }
    return 0;
}

// Bisects the list with CompareKey and returns a position together with an indicator. The
// indicator is 0 for an equal item, -1 when the key goes before the item, 1 when it goes after,
// and -2 (with result -1) for an empty list, as the tests expect. With duplicates it returns
// whichever equal item the bisection meets: for 20 in 10,20,20,20,30 that is position 2.
std::int32_t TVeskTableIO::SearchIndexedField(const TFieldBuffers& buffers, const TRecordList& list,
                                              std::int32_t indexNo, std::int32_t& indicator,
                                              std::int32_t fieldCount, bool partialCompare) {
    const TVeskIndexDef& index = IndexAt(indexNo);
    CheckFieldBuffers(buffers);
    return *BisectKeys(static_cast<std::int32_t>(list.size()), indicator,
                       [&](std::int32_t mid) -> std::optional<int> {
                           return CompareKey(buffers, list[static_cast<size_t>(mid)], index,
                                             fieldCount, partialCompare);
                       });
}

// Bisects for the first (findFirst) or the last item equal to the key. Until an equal item is met,
// result and indicator follow the latest probe. After that they stay on equal hits while the range
// keeps narrowing toward the wanted end. Trace for 25 in 10,20,20,20,30: probe 2 gives 1, probe 3
// gives 1, and probe 4 (30) gives -1, so the result is 4 with indicator -1.
std::int32_t TVeskTableIO::SearchIndexedFieldBound(const TFieldBuffers& buffers,
                                                   const TRecordList& list, std::int32_t indexNo,
                                                   bool findFirst, std::int32_t& indicator,
                                                   std::int32_t fieldCount, bool partialCompare) {
    const TVeskIndexDef& index = IndexAt(indexNo);
    CheckFieldBuffers(buffers);
    std::int32_t lo = 0;
    std::int32_t hi = static_cast<std::int32_t>(list.size()) - 1;
    std::int32_t result = -1;
    // The pair -2 and -1 survives only when the loop never runs, that is, when the list is empty.
    indicator = -2;
    bool metEqual = false;
    while (lo <= hi) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        const int compared =
            CompareKey(buffers, list[static_cast<size_t>(mid)], index, fieldCount, partialCompare);
        if (compared == 0) {
            result = mid;
            indicator = 0;
            metEqual = true;
            if (findFirst)
                hi = mid - 1;
            else
                lo = mid + 1;
            continue;
        }
        // Once an equal hit is found, unequal probes only narrow the range; letting them overwrite
        // result would lose the bound already found.
        if (!metEqual) {
            result = mid;
            indicator = compared > 0 ? 1 : -1;
        }
        if (compared > 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return result;
}

// Turns a search into the position where a new item with this key goes: after an equal or smaller
// item, before a larger one, and 0 in an empty order. Equal keys go after the hit the bisection
// met, not after the last equal item, so 20 into 10,20,20,20,30 goes to 3.
std::int32_t TVeskTableIO::SearchInsertPos(const TFieldBuffers& buffers, std::int32_t indexNo,
                                           std::int32_t& indicator) {
    IndexAt(indexNo);
    const std::int32_t result =
        SearchIndexedField(buffers, GetRecordList(indexNo + 1), indexNo, indicator, 0, false);
    switch (indicator) {
        case 0:
        case 1:
            return result + 1;
        case -1:
            return result;
        default:
            return 0;
    }
}

// Returns the first index flagged tiPrimary, or -1 when there is none.
std::int32_t TVeskTableIO::GetPrimaryIndex() const {
    for (std::int32_t i = 0; i < indexDefs_.Count(); ++i)
        if (indexDefs_.Items(i).Has(tiPrimary))
            return i;
    return -1;
}

// Joins the string values of the key fields with commas in index order; (20,"D") over Pair gives
// "20,D".
std::string TVeskTableIO::KeyText(const TFieldBuffers& buffers, const TVeskIndexDef& index) const {
    std::string text;
    for (size_t k = 0; k < index.FieldNumbers.size(); ++k) {
        if (k > 0)
            text += ",";
        text += buffers.Items(index.FieldNumbers[k]).GetAsString();
    }
    return text;
}

// Returns the first primary or unique index whose order already holds an item equal to the key in
// all of its fields, or -1. A hit whose physical position is exceptPhysPos is passed over, so a
// modified row does not clash with itself. A negative exceptPhysPos passes none over. Deleted
// records are in no order, so they never clash.
std::int32_t TVeskTableIO::DuplicateKeyIndex(const TFieldBuffers& buffers,
                                             std::int32_t exceptPhysPos) {
    for (std::int32_t i = 0; i < indexDefs_.Count(); ++i) {
        const TVeskIndexDef& index = indexDefs_.Items(i);
        if (!index.Has(tiPrimary) && !index.Has(tiUnique))
            continue;
        std::int32_t indicator = -2;
        const std::int32_t pos =
            SearchIndexedField(buffers, GetRecordList(i + 1), i, indicator, 0, false);
        if (indicator != 0)
            continue;
        if (exceptPhysPos >= 0 && ConvertRecordPos(i, pos, -1) == exceptPhysPos)
            continue;
        return i;
    }
    return -1;
}

std::int32_t TVeskTableIO::DuplicateKeyIndex(const TFieldBuffers& buffers) {
    return DuplicateKeyIndex(buffers, -1);
}

void TVeskTableIO::ThrowDuplicateKey(const TFieldBuffers& buffers, std::int32_t indexNo) const {
    throw EDatabaseError(
        FormatMessage("Invalid unique field value '%s'", KeyText(buffers, IndexAt(indexNo))));
}

void TVeskTableIO::CheckUniqueFieldForAppend(const TFieldBuffers& buffers) {
    if (const std::int32_t clash = DuplicateKeyIndex(buffers, -1); clash >= 0)
        ThrowDuplicateKey(buffers, clash);
}

// A negative physPos becomes INT32_MAX, a position beyond the items of any loaded list. As with an
// append, every hit is then reported.
void TVeskTableIO::CheckUniqueFieldForModify(const TFieldBuffers& buffers, std::int32_t physPos) {
    if (const std::int32_t clash = DuplicateKeyIndex(buffers, physPos < 0 ? INT32_MAX : physPos);
        clash >= 0)
        ThrowDuplicateKey(buffers, clash);
}

// Returns the largest value in the auto-increment field. It returns 0 when there is no such field,
// no live row, or only negative values. A stored value shorter than 4 bytes counts as 0.
std::int32_t TVeskTableIO::HighestAutoIncValue() {
    if (autoIncField_ < 0)
        return 0;
    const auto valueOf = [&](const TRecordItem& item) {
        TMemoryStream value;
        ReadFieldValue(value, item, autoIncField_);
        return value.Size() >= 4 ? format::GetI32(static_cast<const std::uint8_t*>(value.Memory()))
                                 : 0;
    };
    // An order led by the field holds its highest value at one end: one read, not one per row.
    for (std::int32_t i = 0; i < indexDefs_.Count(); ++i) {
        const TVeskIndexDef& index = indexDefs_.Items(i);
        // Only an index whose first key field is the auto-increment field is sorted by it; later
        // key fields do not order the whole list.
        if (index.FieldNumbers.empty() || index.FieldNumbers.front() != autoIncField_)
            continue;
        const TRecordList& order = GetRecordList(i + 1);
        // An empty order means there are no live rows, so a full scan would give 0 as well.
        if (order.empty())
            return 0;
        // Ascending orders end with the highest value and descending ones start with it; the first
        // such index found settles the answer.
        return std::max(0, valueOf(index.Has(tiDescending) ? order.front() : order.back()));
    }
    std::int32_t highest = 0;
    // Without such an index, every live record is read once through list 0.
    for (const TRecordItem& item : GetRecordList(0))
        highest = std::max(highest, valueOf(item));
    return highest;
}

// Finds entryNo in list 0 by binary search. It returns -1 when the entry has no live record, for
// example deleted entry 5 of Items.
std::int32_t TVeskTableIO::PhysicalPosOfEntry(std::int32_t entryNo) const {
    // List 0 holds its items in ascending entry numbers.
    const TRecordList& physical = recordLists_.at(0);
    const auto found =
        std::lower_bound(physical.begin(), physical.end(), entryNo,
                         [](const TRecordItem& item, std::int32_t e) { return item.EntryNo < e; });
    if (found == physical.end() || found->EntryNo != entryNo)
        return -1;
    return static_cast<std::int32_t>(found - physical.begin());
}

// Maps a position in the order of fromIndex to the position of the same item in toIndex, where -1
// stands for list 0, the physical order. An out-of-range pos gives -1. Between two indexes the
// target list is scanned item by item, so the cost grows with the table. Example: ByNum position 4
// holds entry 2, which ByName holds at position 2.
std::int32_t TVeskTableIO::ConvertRecordPos(std::int32_t fromIndex, std::int32_t pos,
                                            std::int32_t toIndex) {
    const TRecordList& from = GetRecordList(fromIndex + 1);
    if (pos < 0 || static_cast<size_t>(pos) >= from.size())
        return -1;
    if (fromIndex == toIndex)
        return pos;
    if (toIndex == -1)
        return IndexPosToPhysicalPos(fromIndex, pos);
    const TRecordList& to = GetRecordList(toIndex + 1);
    const TRecordItem& item = from[static_cast<size_t>(pos)];
    for (size_t i = 0; i < to.size(); ++i)
        if (to[i] == item)
            return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t TVeskTableIO::IndexPosToPhysicalPos(std::int32_t indexNo, std::int32_t pos) {
    return ListPosToPhysicalPos(GetRecordList(indexNo + 1), pos);
}

// Returns the physical position of the item at pos. It returns -1 when pos is out of range or list
// 0 no longer holds that exact item.
std::int32_t TVeskTableIO::ListPosToPhysicalPos(const TRecordList& list, std::int32_t pos) {
    if (pos < 0 || static_cast<size_t>(pos) >= list.size())
        return -1;
    // A list copied before this table was loaded again may name an entry that an emptied
    // table has given to another record since: the same row also has the same offset.
    const TRecordItem& item = list[static_cast<size_t>(pos)];
    const std::int32_t physPos = PhysicalPosOfEntry(item.EntryNo);
    // Comparing the whole item, not just the entry number, catches the reused entry that the
    // comment above describes.
    if (physPos < 0 || recordLists_.at(0)[static_cast<size_t>(physPos)] != item)
        return -1;
    return physPos;
}

// Finds the item at pos of indexNo's order within another list, or -1 when it is absent. When list
// is that very order (the same address), pos is returned without a scan.
std::int32_t TVeskTableIO::IndexPosToListPos(std::int32_t indexNo, std::int32_t pos,
                                             const TRecordList& list) {
    const TRecordList& indexList = GetRecordList(indexNo + 1);
    if (pos < 0 || static_cast<size_t>(pos) >= indexList.size())
        return -1;
    if (&list == &indexList)
        return pos;
    const TRecordItem& item = indexList[static_cast<size_t>(pos)];
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == item)
            return static_cast<std::int32_t>(i);
    return -1;
}

}  // namespace vesk
