#pragma once
// TVeskTableIO: the storage state of one table of a connected database: its header, field and
// index definitions, record layout, record tab and, for the physical order and for every
// index, an ordered list of its live records. Every open data set of the table shares it.
//
// Loading reads everything once; afterwards only this object's own writes change the state.
// Errors: EDatabaseError ("Table '%s' not found" unless RefuseNamelessTables throws, "Invalid
// unique field value '%s'", the file's lock time-out and damage errors); a failed load leaves the
// object unloaded with OpenCount unchanged. Every locked step releases the lock on error.
//
// Damage: loading refuses a header whose counts, names (stored_text.h), field types, text
// sizes or index keys (none, out of range, a blob) are outside the format, an index order that
// leaves its tab, loops or skips a live entry (an index without chunks has an empty order, as the
// format reads it; the one row a cut modify was moving may be missing, see TInterruptedMove), a
// moving-row mark (move_mark.h) outside the record tab, and a record-tab entry, live or deleted,
// whose record offset breaks the placement rule (record_placement.h), and a structure of the table
// (header, chunks, records, blob areas) that shares bytes with any other structure of the file
// (structure_map.h: the load makes the file's map current). Every read checks the record offset it
// reads at by the placement rule, so a read in physical order and one through an index see the same
// rows, and no read returns the bytes of a structure as a row.
//
// A file that lost bytes (its end cut, or parts noted as lost, lost_end.h): a table is refused
// from its first load on when any of its contents (structure_map.h: header, used chunk entries,
// live records, the stored bytes of live non-empty blob values) lies past the end of the file or
// on a noted part, and only then; a table whose header the file lost is refused alone, named by
// what is left of its name or by its number. The verdict stays the same after any write of any
// table: no write to a refused table is ever made, and no write puts another table's contents on a
// part the file lost. What no live row needs (deleted records and their blob areas, padding, the
// area of an empty value, unused chunk entries) may be cut away; the table reads as before.
//
// Positions: index numbers are positions in IndexDefs, -1 the physical order; list 0 is the
// physical order, list i + 1 the order of index i.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/db_file_io.h"
#include "engine/field_buffers.h"
#include "engine/record_placement.h"
#include "engine/salvage_result.h"
#include "engine/table_defs.h"

namespace vesk {

// What a table needs of its database.
class TTableIOOwner {
  public:
    virtual ~TTableIOOwner() = default;
    // The open file; throws EDatabaseError("Cannot perform this operation on a closed
    // database") when the database is not connected.
    virtual TVeskDBFileIO& FileIO() = 0;
    // The file's table names in table-number order (read at connect).
    virtual const std::vector<std::string>& TableNames() = 0;
    // Whether the file's encryption and compression are on (same error when not connected).
    virtual bool EncryptionOn() { return FileIO().EncryptionOn(); }
    virtual bool CompressionOn() { return FileIO().CompressionOn(); }
};

// A table whose header the file lost together with its name has an empty name among
// owner.TableNames() (TVeskDBFileIO::GetTableNames), and no caller can ask for it by name: a
// table not found by its name may be that one. Throws the damage error naming every such
// table whose header is still lost ("the header of table 3 lies beyond the end of the file;
// the header of table 4 lies ..."), judged under the file lock; nothing when there is none.
// Errors of the file pass on.
void RefuseNamelessTables(TTableIOOwner& owner);

// An element of every ordered list: where the record is and its record-tab entry number. The
// entry number names the record within one load of the table (a data set's bookmark); across
// loads a row is the same only with the same entry and offset, since an emptied table gives
// its entry numbers out again to records placed anew.
struct TRecordItem {
    std::int32_t RecordOffset = 0;
    std::int32_t EntryNo = 0;
    bool operator==(const TRecordItem&) const = default;
};
using TRecordList = std::vector<TRecordItem>;
using TRecordTabItems = std::vector<TRecordTabItem>;

// A modify that moves its row in the index orders marks the row in the table header from its
// first write to its last (move_mark.h). Cut short in between, each order holds the row once
// at its old place, once at its new place, or not at all; the load puts the row at its key
// place in every list and keeps, per index, where the file's order holds it (FilePos[i], -1 for
// nowhere), so that the next write makes the file's orders agree. A mark on a deleted row
// changes no list (a deleted row is in none); the next write only takes it away.
struct TInterruptedMove {
    std::int32_t EntryNo = -1;
    std::vector<std::int32_t> FilePos;
};

class TVeskTableIO {
  public:
    explicit TVeskTableIO(TTableIOOwner& owner, std::string tableName = {});

    // Life. Open loads on the first open, then counts (an object loaded on the readable rows
    // alone, LoadSalvaged, refuses it with its damage); Close counts down (never below 0) and
    // unloads at 0.
    void Open();
    void Close();
    void LoadTable();  // under the file lock
    // Loads the header alone, checked as LoadTable checks it, and no row: the record tab, the
    // orders and the structures are not read, so a table whose rows are refused as damaged
    // loads. Only for TVeskTableWriter::EmptyUnread: the lists are empty while the header
    // copy still names the old chains, a state no write but the empty accepts.
    void LoadHeader();  // under the file lock
    // Loads as LoadTable does; a table whose rows are refused as damaged (EDatabaseDamaged) is
    // loaded instead on the rows that can be read whole (table_salvage.h), its index orders
    // sorted by key, and is then Salvaged(): every writer refuses it with its damage. result
    // tells the damage and the counts (Damaged false and every live row kept for a sound
    // table). A header that cannot be read throws its damage, the object left unloaded.
    // Writes nothing. The Locked form is for a caller that holds the file lock.
    void LoadSalvaged(TSalvageResult& result);
    void LoadSalvagedLocked(std::int32_t tableNo, TSalvageResult& result);
    // Open with LoadSalvaged on the first open; later opens count and tell the first's result.
    void OpenSalvaged(TSalvageResult& result);
    // Loaded on its readable rows alone (LoadSalvaged of a damaged table).
    bool Salvaged() const { return salvage_.Damaged; }
    const TSalvageResult& SalvageResult() const { return salvage_; }
    void Unload();
    void SetTableName(const std::string& name) { tableName_ = name; }
    // Position of TableName among the database's table names, case ignored; -1 when absent.
    std::int32_t FindTableIdx();
    // FindTableIdx, else the damage of the tables whose names the file lost (EDatabaseDamaged)
    // or "Table '%s' not found".
    std::int32_t TableNoOrThrow();

    bool Loaded() const { return tableNo_ >= 0; }
    std::int32_t OpenCount() const { return openCount_; }
    const std::string& TableName() const { return tableName_; }
    std::int32_t TableNo() const { return tableNo_; }
    const TVeskFieldDefs& FieldDefs() const { return fieldDefs_; }
    const TVeskIndexDefs& IndexDefs() const { return indexDefs_; }
    std::int32_t RecordSize() const { return recordSize_; }
    const std::vector<std::int32_t>& FieldOffsets() const { return fieldOffsets_; }
    std::int32_t AutoIncField() const { return autoIncField_; }
    TTableIOOwner& Owner() const { return owner_; }

    // The state the writers keep current.
    std::vector<std::uint8_t>& HeaderCopy() { return headerCopy_; }
    TRecordTabItems& RecordTabEntries() { return recordTabEntries_; }
    std::vector<std::int32_t>& RecordTabChunks() { return recordTabChunks_; }
    std::vector<std::vector<std::int32_t>>& IndexTabChunks() { return indexTabChunks_; }

    // List i (0: physical order, i + 1: index i). Throws std::out_of_range.
    TRecordList& GetRecordList(std::int32_t i) { return recordLists_.at(static_cast<size_t>(i)); }
    std::int32_t RecordListCount() const { return static_cast<std::int32_t>(recordLists_.size()); }
    // Builds list L when it does not exist yet (re-reading the record tab first when asked).
    void LoadIndexOrder(std::int32_t listNo, bool reReadRecordTab);

    // The file's encryption applies to field i / its compression applies to blob field i.
    bool CanEncryptField(std::int32_t fieldNo);
    bool CanCompressField(std::int32_t fieldNo);

    // File positions of record-tab entry e and of index i's index-tab entry e; throw the
    // damage error when e lies beyond the chunks.
    std::int64_t RecordTabEntryPos(std::int32_t entryNo) const;
    std::int64_t IndexTabEntryPos(std::int32_t indexNo, std::int32_t entryNo) const;

    // The record of item pos of list into the record buffers of buffers (one item per field),
    // under the file lock. Blob items are only told where their value is.
    void ReadRecordData(TFieldBuffers& buffers, const TRecordList& list, std::int32_t pos);
    // The decoded value of one field of the record with that entry number (the record offset
    // is read from the file's record-tab entry); a blob yields its whole value. No lock.
    void ReadFieldValue(TMemoryStream& dest, std::int32_t entryNo, std::int32_t fieldNo);
    // The same for the record of an item of one of this table's lists, read at the item's
    // record offset (records never move while the table is loaded). No lock.
    void ReadFieldValue(TMemoryStream& dest, const TRecordItem& item, std::int32_t fieldNo);

    // Throws the damage error unless the record of item may lie where the item says (the
    // rule every read of a record keeps; record_placement.h).
    void CheckRecordPlacement(const TRecordItem& item) {
        CheckRecordOffset(item.EntryNo, item.RecordOffset);
    }
    // The write counter of the table's header copy: it moves with every write of the table.
    std::int32_t WriteCounter() const;
    // The move a modify left cut short, as the load found it (none in a table written whole);
    // the writers put the file's orders right and clear it.
    const std::optional<TInterruptedMove>& InterruptedMove() const { return interruptedMove_; }
    void ClearInterruptedMove() { interruptedMove_.reset(); }
    // Whether the key in buffers may stand at pos of index indexNo's list: the item before pos
    // does not sort after it and the item after pos not before it.
    bool InKeyPlace(const TFieldBuffers& buffers, std::int32_t indexNo, std::int32_t pos);

    // -1, 0 or 1 by the expression evaluator's "=" and then "<". Each value is read up to its
    // size in bytes (a text also up to its first zero byte).
    static int CompareFieldValue(const void* value1, std::int32_t size1, const void* value2,
                                 std::int32_t size2, TFieldType fieldType, bool caseInsensitive,
                                 bool partialCompare);

    // Bisection of list for the key in buffers over index indexNo's key fields (fieldCount 0:
    // all). indicator: 0 equal, 1 the key belongs after the result, -1 before, -2 empty list.
    std::int32_t SearchIndexedField(const TFieldBuffers& buffers, const TRecordList& list,
                                    std::int32_t indexNo, std::int32_t& indicator,
                                    std::int32_t fieldCount, bool partialCompare);
    // The first (findFirst) or last equal position, else as SearchIndexedField.
    std::int32_t SearchIndexedFieldBound(const TFieldBuffers& buffers, const TRecordList& list,
                                         std::int32_t indexNo, bool findFirst,
                                         std::int32_t& indicator, std::int32_t fieldCount,
                                         bool partialCompare);
    // Where a new key goes in index indexNo's list: right after the equal entry met.
    std::int32_t SearchInsertPos(const TFieldBuffers& buffers, std::int32_t indexNo,
                                 std::int32_t& indicator);
    // The first index with tiPrimary, -1 when none.
    std::int32_t GetPrimaryIndex() const;
    // Throw EDatabaseError("Invalid unique field value '<values>'") on a duplicate key of a
    // primary or unique index; for modify, the record at physPos itself is no duplicate.
    void CheckUniqueFieldForAppend(const TFieldBuffers& buffers);
    void CheckUniqueFieldForModify(const TFieldBuffers& buffers, std::int32_t physPos);
    // The first primary or unique index in which a live row holds the key in buffers already
    // (an append's duplicate), -1 when none; and that index's error for the key.
    std::int32_t DuplicateKeyIndex(const TFieldBuffers& buffers);
    [[noreturn]] void ThrowDuplicateKey(const TFieldBuffers& buffers, std::int32_t indexNo) const;
    // The highest auto-increment value a live row holds (0 when none does, or without the
    // field): the last of an index order led by the field where there is one, else the
    // highest of every row's. Reads values; the file's errors pass on.
    std::int32_t HighestAutoIncValue();

    // Moving between orders; each yields -1 for a position out of range or a record not found
    // (one of another list that this table no longer holds with the same entry and offset).
    std::int32_t ConvertRecordPos(std::int32_t fromIndex, std::int32_t pos, std::int32_t toIndex);
    std::int32_t IndexPosToPhysicalPos(std::int32_t indexNo, std::int32_t pos);
    std::int32_t ListPosToPhysicalPos(const TRecordList& list, std::int32_t pos);
    std::int32_t IndexPosToListPos(std::int32_t indexNo, std::int32_t pos, const TRecordList& list);

    // List operations (copies in and out). Positions out of range throw std::out_of_range.
    static void AddRecordItem(TRecordList& list, const TRecordItem& item);
    static void InsertRecordItem(TRecordList& list, std::int32_t pos, const TRecordItem& item);
    static void DeleteRecordItem(TRecordList& list, std::int32_t pos);
    static TRecordItem GetRecordItem(const TRecordList& list, std::int32_t pos);
    // The position of the item of entry entryNo in list (a linear search), -1 when absent.
    static std::int32_t FindEntry(const TRecordList& list, std::int32_t entryNo);
    static void ClearRecordList(TRecordList& list) { list.clear(); }

  private:
    void Load(bool withRows);
    void LoadLocked(std::int32_t tableNo, bool withRows);  // under the file lock
    void InitFieldDefs();
    void InitIndexDefs();
    void InitRecordTab();
    void InitFieldOffsets();
    void InitAutoIncField();
    // Builds the placement rule from the file's table headers and every table's chunks, and
    // checks every record-tab entry by it.
    void InitRecordPlacement();
    // The placement rule from the headers, this table's chunks and the other tables' chunks as
    // the file's structure map knows them now.
    void BuildRecordPlacement();
    // Puts this table's structures into the file's structure map and throws the damage error
    // when one of them shares bytes with any other structure of the file.
    void InitStructures(std::int32_t tableNo);
    // What the bytes after the last counted entry tell of the record tab (row_rule.h,
    // EntriesPastCount): the damage, or an empty text.
    std::string EntriesPastCountProblem(std::int32_t tableNo);
    // Reads every live row's blob values that the file's codecs made; a value that does not
    // decode throws its damage error.
    void CheckValuesDecode();
    // Puts the row a cut modify was moving at its key place in every list (see
    // TInterruptedMove); throws the damage error for a mark outside the record tab.
    void RecoverInterruptedMove();
    // Throws the damage error when an index order with chunks holds fewer live entries than
    // the physical order.
    void CheckIndexOrders();
    // Throws the damage error for an entry whose deleted flag is neither 0 nor 1, or whose
    // record may not lie where it points (CheckRecordOffset).
    void CheckEntry(std::int32_t entryNo, const TRecordTabItem& entry);
    // Throws the damage error unless a record of this table may lie at offset; a live one
    // must also lie inside the file and on no part it lost.
    void CheckRecordOffset(std::int32_t entryNo, std::int64_t offset, bool live = true);
    void CheckFieldBuffers(const TFieldBuffers& buffers) const;
    // Compares the key with the stored record of item over the index's first fieldCount keys.
    int CompareKey(const TFieldBuffers& buffers, const TRecordItem& item,
                   const TVeskIndexDef& index, std::int32_t fieldCount, bool partialCompare);
    const TVeskIndexDef& IndexAt(std::int32_t indexNo) const;
    std::int32_t PhysicalPosOfEntry(std::int32_t entryNo) const;
    std::string KeyText(const TFieldBuffers& buffers, const TVeskIndexDef& index) const;
    std::int32_t DuplicateKeyIndex(const TFieldBuffers& buffers, std::int32_t exceptPhysPos);

    TTableIOOwner& owner_;
    std::int32_t openCount_ = 0;
    std::string tableName_;
    std::int32_t tableNo_ = -1;
    TVeskFieldDefs fieldDefs_;
    TVeskIndexDefs indexDefs_;
    std::int32_t recordSize_ = 0;
    std::vector<std::uint8_t> recordWork_;  // ReadRecordData's buffer, kept between reads
    std::vector<std::int32_t> fieldOffsets_;
    std::int32_t autoIncField_ = -1;
    std::vector<std::uint8_t> headerCopy_;
    TRecordTabItems recordTabEntries_;
    std::vector<std::int32_t> recordTabChunks_;
    std::vector<std::vector<std::int32_t>> indexTabChunks_;
    std::vector<TRecordList> recordLists_;
    TRecordPlacement placement_;
    std::uint64_t placementGeneration_ = 0;  // the structure map's generation it was built from
    std::optional<TInterruptedMove> interruptedMove_;
    TSalvageResult salvage_;  // of LoadSalvaged
    // At load: the first index-tab entry that does not carry its own number, described.
    std::string foreignIndexEntry_;
};

}  // namespace vesk
