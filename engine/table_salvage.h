#pragma once
// The rows of a table refused as damaged that survive whole. A row is read whole when its
// record-tab entry, its record and the stored bytes of its non-empty blob values lie inside the
// file, on no part the file lost (lost_end.h), and on no structure of another table; its record
// must also keep the placement rule against this table's own header and chunks
// (record_placement.h). Of a table whose contents lie on a part the file lost, nothing from the
// start of that part on is its own: those bytes went with the end the file lost there, and what
// the file holds there now was written later for other tables. Its values are then used as stored:
// nothing is decoded or checked further, so a compressed or enciphered file is read alike.
//
// Two rows that share a byte (a record offset of one of them damaged, and which one cannot be
// told) are both left out: no row is read from bytes written for another.
//
// Left out are the live rows whose entry the file still holds but whose bytes are not whole,
// and the entries the header counts whose own bytes the file no longer holds (they cannot be
// told apart from deleted ones, so they count as rows the damage took).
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
