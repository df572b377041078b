#pragma once
// One user action's use of a table: opens it on construction and closes it on destruction, so
// that no table stays open between actions, also when the action fails. How a table the
// engine refuses as damaged is opened is the damaged-table rule's (shared/damaged_tables.h).
#include "engine/dataset/vesk_table.h"
#include "shared/damaged_tables.h"

class OpenTable {
  public:
    // Throws what opening the table throws (the table is then closed); a damage error in the
    // window's words (shared::EDamagedList).
    explicit OpenTable(vesk::TVeskTable& table, shared::TableUse use = shared::TableUse::kRead)
        : table_(table) {
        shared::OpenForUse(table_, use);
    }
    ~OpenTable() {
        try {
            table_.Close();
        } catch (...) {
            // Closing never posts; an error here leaves nothing to undo.
        }
    }
    OpenTable(const OpenTable&) = delete;
    OpenTable& operator=(const OpenTable&) = delete;

    vesk::TVeskTable& operator*() const { return table_; }
    vesk::TVeskTable* operator->() const { return &table_; }

  private:
    vesk::TVeskTable& table_;
};
