#pragma once
// The index orders of a table read on its readable rows (table_salvage.h): each index holds
// exactly the kept rows, in the order the writers give them.
//
// Runs under the file lock, on a table whose physical order holds the kept rows and whose
// record placement is built (the keys are read through the table). Errors: the file's read
// errors and the evaluator's comparison errors pass on; the orders are then left to the
// caller to unload.
namespace vesk {

class TVeskTableIO;

// Fills every index order with the rows of the physical order, sorted by the index's key as
// the writers order them (equal keys in entry order).
void OrderSalvagedRows(TVeskTableIO& table);

}  // namespace vesk
