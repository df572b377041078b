#pragma once
// Writing a table refused as damaged again from the rows that can be read whole
// (table_salvage.h): the write step behind TVeskTable::RewriteDamaged and `vesk rewrite`.
//
// The kept rows keep their records where they lie, so every value stays as stored, the
// auto-increment value and compressed or enciphered bytes included; the table gets a new record
// tab of those rows alone (new entry numbers, in the old entry order) and new index tabs holding
// exactly them in key order. The header's auto-increment counter becomes the highest of its own
// and the kept rows' values: it never goes down. Every new chunk is placed past the end of the
// file (around what other damaged tables still declare there, never around this table's own old
// extents: the file grows by the new chunks alone, table_write_op.h) and the header is
// written last, in one write: a process killed before it leaves the table as it was (refused,
// with the same readable rows), after it the table is sound. The old chunks and the rows left out
// become dead space, but for the bytes they share with another table's structure (not its
// header) that the other table does not read now: those stay held (lost_end.h, the note of held
// parts), so that the other table's row on them still lies on a lost part; it stays refused,
// its salvage read still leaves that row out, and its own rewrite drops it. A row the other
// table reads now (where the file settles that the bytes are its own) is not held, and it reads
// it afterwards as well; so that it still does, one byte of the old structures beside each edge
// by which the file settles such a claim stays held as well (TStructureMap::EdgesToKeep). A
// rewrite never changes which rows another table reads: not one fewer, not one more. The new held
// parts are noted before the header, the parts no table lies on any more after it, through the same
// undo log: a kill leaves the old state or the new one (with at most parts held that nothing lies
// on). No other table's byte is written.
//
// Errors: "Table '%s' not found" (unless RefuseNamelessTables, table_io.h, throws); the header's
// damage (EDatabaseDamaged: a table without a
// readable header has no rows); EDatabaseDamaged, with nothing written, when the parts to hold
// would not fit their note (kMaxHeldParts); EDatabaseDamaged naming the damage that remains
// when the table as written would not load sound ("table 'x', written again from its 3 readable
// rows, would still be damaged, so it was left as it was: ..."), checked under the same lock
// before anyone else reads it; the file's and the lock's errors. On every error each write is
// rolled back (write_undo.h): the file is byte for byte as before.
#include "engine/salvage_result.h"

namespace vesk {

class TVeskTableIO;

// Runs under the file lock on a storage object of its own for the table of `shared` (which is
// left as it is: a component that has it loaded sees the new table once it reloads). A sound
// table is not written: the result says Damaged false, with every live row counted kept.
TSalvageResult RewriteDamagedTable(TVeskTableIO& shared);

}  // namespace vesk
