#pragma once
// Reading the structure map (structure_map.h) of an open database file: what each table's
// header, chunks, records and blob descriptors say about where its bytes lie.
//
// A table loader reads its own table in full and refuses what is damaged there; of the other
// tables it takes what can be read (a chain that breaks off ends what is taken of it), since
// their damage is reported when they are loaded themselves. Called under the file lock.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/db_file_io.h"
#include "engine/structure_map.h"

namespace vesk {

// A blob field of a record layout: its number and its offset in the record.
struct TBlobSlot {
    std::int32_t fieldNo;
    std::int32_t offset;
};

// Adds the record of every entry (deleted ones too, holding no contents: their bytes are still
// theirs) and the areas its blob descriptors name: a record that reaches past the end of the file,
// or onto a part it lost, with its whole extent and the areas of the descriptors the file still
// holds (of one that lost its allocated size, the stored bytes). Reads each record's descriptors
// with small positioned reads (not through the file's view). A descriptor that breaks its own
// rule (row_rule.h) declares no area; for a live row, the first such one is described in
// rowProblem when given (left as it is when it holds a text already). The file's errors pass on.
void AddRecordStructures(TVeskDBFileIO& file, TTableStructures& structures,
                         const std::vector<TRecordTabItem>& entries, std::int32_t recordSize,
                         const std::vector<TBlobSlot>& blobs, std::string* rowProblem = nullptr);

// The chunks a chain of count entries from first declares: every chunk a link (or the header)
// gives, also one that lies partly or wholly past the end of the file or on a part it lost. The
// walk ends at a link it cannot read, or one that breaks the chain (in the file's fixed part,
// back to a chunk met before).
std::vector<std::int32_t> DeclaredChunks(TVeskDBFileIO& file, std::int32_t first,
                                         std::int32_t count);
// The record-tab entries the file holds of a tab of count entries in chunks: those of each
// chunk in turn, up to the first one it cannot read (past its end, on a part it lost). An
// entry whose record offset the file holds but not its deleted flag still declares its record,
// taken as live: what lies there may be a row of the table.
std::vector<TRecordTabItem> DeclaredEntries(TVeskDBFileIO& file,
                                            const std::vector<std::int32_t>& chunks,
                                            std::int32_t count);

// What the record tab of count entries from first declares as the table's: its chunks
// (DeclaredChunks) and entries (DeclaredEntries, into entries), up to the first chunk most of
// whose entries the file holds are damaged (a flag neither 0 nor 1, a record offset in the
// fixed part): a damaged link led there, and what lies there declares nothing of the table.
std::vector<std::int32_t> DeclaredRecordTab(TVeskDBFileIO& file, std::int32_t first,
                                            std::int32_t count,
                                            std::vector<TRecordTabItem>& entries);
// The chunks of an index tab of count entries from first that are the index's: up to the first
// one whose first two used entries do not carry their own numbers (a damaged link led there).
std::vector<std::int32_t> DeclaredIndexChunks(TVeskDBFileIO& file, std::int32_t first,
                                              std::int32_t count);
// The same for an index tab: its entries (own number, next) as far as the file holds them.
std::vector<TIndexTabItem> DeclaredIndexEntries(TVeskDBFileIO& file,
                                                const std::vector<std::int32_t>& chunks,
                                                std::int32_t count);

// Makes the map current for every table but exceptTable: a table not known yet, or whose
// header differs from the one its structures were read for, is read again, with every
// structure it declares (also past the end of the file; a chain is followed as far as its
// links can be read). A table whose header the file lost in part (TVeskDBFileIO::HeaderLost) is
// named by what is left of its name and declares its header and what the bytes of it the file
// kept name: the chains from their first chunks (records too where the entry count and the
// record layout are kept). Never throws for damage of those tables; the file's stream errors
// pass on.
void RefreshStructureMap(TVeskDBFileIO& file, std::int32_t exceptTable);

}  // namespace vesk
