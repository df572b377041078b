#pragma once
// The window's one rule for a table the engine refuses as damaged: it stops only what reads
// it, and only as far as the table cannot be read.
// - Reading: the table opens on the rows that can still be read whole, so every list shows
//   them; the first such open of a table tells the user, in the window's words
//   (shared/table_words.h), which list is damaged and what to do. The one-row options table
//   is not read that way: its damage passes on, worded.
// - Writing: a write to a damaged table first writes it again from the rows that can be read
//   whole (ids and auto-increment values kept), after keeping a copy of the damaged file
//   beside it (never over an earlier copy), tells the user once which list was written again,
//   how many rows were kept and lost and where the copy is, and then lets the write go ahead.
//   That happens unasked only when every row it leaves out lay on a part the file lost. When
//   a row it would leave out may still be in the file, the user is asked first, once per
//   table in a run; a no is kept for the run. A table that is not written again (the user
//   said no, the copy could not be made, the rewrite failed) is not written at all: the write
//   throws ETableNotWritten, worded, and the table and file stay as they were. Whoever can go
//   on without the write (a connect without its date stamp, a history row) catches it.
// The user is told through the notice the window installs (the main window keeps each until
// the user has read it whole); without one, nothing is shown. The question is asked through the one
// the window installs; without one the answer is no. Damage that leaves nothing to read or write
// again (a damaged table header) is thrown as EDamagedList, in the window's words.
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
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

// Asks the user the question `text` (QuestionText) and returns true for yes.
using TableQuestion = std::function<bool(const std::string& text)>;
// Installs the question. Installing one (or none) starts a new run: the answers given so far
// are forgotten.
void SetTableQuestion(TableQuestion question);

// A write to a damaged table that did not happen, because the table was not written again
// first: the user said no (now or earlier in the run), no copy of the damaged file could be
// kept, or the rewrite failed. Nothing was written to the table and the file holds what it
// held. what() says, in the window's words, which list, why, and what the user can do.
class ETableNotWritten : public std::runtime_error {
  public:
    ETableNotWritten(const std::string& text, std::string file, std::string tableName)
        : std::runtime_error(text), file_(std::move(file)), tableName_(std::move(tableName)) {}

    const std::string& File() const { return file_; }
    const std::string& TableName() const { return tableName_; }

  private:
    std::string file_;
    std::string tableName_;
};

// For a write the caller goes on without: tells the user what `skipped` says, unless the same
// was told for its list already since the list was last written again.
void TellNotWritten(const ETableNotWritten& skipped);

// Opens the closed component `table` for `use` as described above. Throws EDamagedList when
// the table's damage leaves it unreadable; for kWrite, ETableNotWritten when it was not
// written again; other errors as Open throws them. The component is closed when it throws.
void OpenForUse(vesk::TVeskTable& table, TableUse use);

// Tells the damage of `table`, last opened for kReadCounting, as a read tells it, with the
// readable rows of other tables that belong to its lost rows (`hidden`). A damaged table is
// told once, as by a read, and again only when more of such rows are counted than were told.
// Nothing for a sound table.
void TellReadDamage(const vesk::TVeskTable& table, const std::vector<HiddenRows>& hidden);

// For a write to the closed component `table` that does not open it (EmptyTable): a table
// refused as damaged is written again first, as above, or ETableNotWritten is thrown.
// Nothing happens to a sound table.
void PrepareClosedWrite(vesk::TVeskTable& table);

// Copies the file at `path` to "<path>.damaged", or "<path>.damaged-2", "-3", ... (the first
// name not taken); returns the copy's path. The bytes go to "<path>.damaged.tmp" first and
// take their name once they are all on the disk, so no copy is ever found cut short. Never
// replaces a file. Throws std::system_error (its code the cause) when no copy can be made;
// nothing of the copy is left then.
std::string KeepDamagedCopy(const std::string& path);

}  // namespace shared
