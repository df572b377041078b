#pragma once
// The rows of a table refused as damaged that survive whole, by the rule of row_rule.h, judged
// against every structure the file declares (this table's as well, deleted rows included). Of a
// table whose contents lie on a part the file lost, nothing from the start of that part on is its
// own: those bytes went with the end the file lost there, and what the file holds there now was
// written later for other tables.
//
// Two rows that share a byte (a record offset of one of them damaged, and which one cannot be
// told) are both left out: no row is read from bytes written for another.
//
// Left out, and counted, are the live rows whose entry the file still holds but whose row is not
// whole, the entries the header counts whose own bytes the file does not hold (they cannot be
// told apart from deleted ones, so they count as rows the damage took), and the live entries past
// the count that an index order still links (a count lowered by damage). Of them, the rows with a
// byte on a part the file lost (a noted part, or the end the file lost: the structures reaching
// past its end from inside it and those that follow them without a gap) are gone with it; the
// others (an offset or a count damaged, a value that does not decode) may still be in the file.
//
// Both steps run under the file lock, on a table loaded by its header alone
// (TVeskTableIO::LoadHeader's state). Reading writes nothing. Errors: the file's read errors;
// the state is then left to the caller to unload.
#include <cstdint>

#include "engine/salvage_result.h"

namespace vesk {

class TVeskTableIO;

// Reads the record tab as far as the file holds it into the table's record tab and chunks (an
// entry left out is marked deleted there, in memory only) and puts the rows read whole into the
// physical order; makes the file's structure map current for every table, this one with every
// structure it declares. Sets result.Kept and result.LeftOut.
void ReadSalvagedRows(TVeskTableIO& table, std::int32_t tableNo, TSalvageResult& result);

}  // namespace vesk
