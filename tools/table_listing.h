#pragma once
// `vesk tables` and `vesk dump`, read through the engine's own table reader, so that what they
// print is what the program itself would read.
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/salvage_result.h"

namespace vesktool {

// One line per table in table-number order: its name, then each field as name:type:size
// (type as in the schema text, size the declared data size), then each index as
// name(field,...)[option,...], all separated by single blanks. Every table is listed: one that
// does not load whole (damaged rows, a structure on another's) is listed as its header gives
// it; one whose header or name cannot be read has no line. Returns the damage of each such
// table in table-number order, as "table 'name': " (or "table 3: " where the file lost the
// name) and the engine's damage error. Throws the engine's errors (EDatabaseError,
// EStreamError) for a file it cannot open.
std::vector<std::string> ListTables(const std::string& path, std::ostream& out);

// The live rows of the table in physical order as TSV: a header line of field names, then one
// line per row (tools/tsv_format.h). Integers in decimal, booleans True/False, floats, dates
// and times as their stored numbers, texts and blobs escaped. An enciphered file needs its
// password (an empty one is tried as the empty password): "Access denied" (EDatabaseError)
// otherwise, before anything is written to out. A filter text (the engine's filter grammar)
// keeps only the rows it passes; a text the engine refuses raises its message, before anything
// is written. Throws the engine's errors. With salvage, a table refused as damaged gives the
// rows that can be read whole instead (TVeskTableIO::LoadSalvaged; its header's damage still
// throws), and *salvage tells the damage and the counts.
void DumpTable(const std::string& path, const std::string& table, std::ostream& out,
               const std::string& password = {}, const std::string& filter = {},
               vesk::TSalvageResult* salvage = nullptr);

}  // namespace vesktool
