#pragma once
// The window's one rule for a table the engine refuses as damaged: it stops only what reads
// it, and only as far as the table cannot be read.
// - Reading: the table opens on the rows that can still be read whole, so every list shows
//   them; the first such open of a table tells the user, in the window's words
//   (shared/table_words.h), which list is damaged and what to do. The one-row options table
//   is not read that way: its damage passes on, worded.
// - Writing: the first write to a damaged table, whatever asks for it, first keeps a copy of
//   the damaged file beside it (never over an earlier copy), then writes the table again from
//   the rows that can be read whole (ids and auto-increment values kept), tells the user once
//   which list was written again, how many rows were kept and lost and where the copy is, and
//   then lets the write go ahead.
// The user is told through the notice the window installs (the main window keeps each until
// the user has read it whole); without one, nothing is shown. Damage that leaves nothing to read or
// write again (a damaged table header) is thrown as EDamagedList, in the window's words.
#include <functional>
#include <string>
#include <vector>

#include "shared/table_words.h"

namespace vesk {
class TVeskTable;
}

namespace shared {

enum class TableUse {
    kRead,   // reads only: a damaged table opens on its readable rows
    kWrite,  // writes: a damaged table is written again from its readable rows first
    // Reads as kRead, but the damage is told by TellReadDamage, once the reader has counted
    // the rows of other tables that belong to the rows the damage lost (shared/counting_read.h).
    kReadCounting,
};

// Where the window tells the user; an empty function shows nothing.
using TableNotice = std::function<void(const std::string& text)>;
void SetTableNotice(TableNotice notice);

// Opens the closed component `table` for `use` as described above. Throws EDamagedList when
// the table's damage leaves it unreadable (or, for kWrite, unwritable); other errors as Open
// and as the rewrite throw them. The component is closed when it throws.
void OpenForUse(vesk::TVeskTable& table, TableUse use);

// Tells the damage of `table`, last opened for kReadCounting, as a read tells it, with the
// readable rows of other tables that belong to its lost rows (`hidden`). A damaged table is
// told once, as by a read, and again only when more of such rows are counted than were told.
// Nothing for a sound table.
void TellReadDamage(const vesk::TVeskTable& table, const std::vector<HiddenRows>& hidden);

// For a write to the closed component `table` that does not open it (EmptyTable): a table
// refused as damaged is written again first, as above. Nothing happens to a sound table.
void PrepareClosedWrite(vesk::TVeskTable& table);

// Copies the file at `path` to "<path>.damaged", or "<path>.damaged-2", "-3", ... (the first
// name not taken); returns the copy's path. Never replaces a file. Throws std::runtime_error
// when no copy can be made.
std::string KeepDamagedCopy(const std::string& path);

}  // namespace shared
