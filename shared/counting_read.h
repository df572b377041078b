#pragma once
// A read of a table whose rows others belong to (a category's tasks, a day entry's transfers),
// for a list that shows those others under them: a damaged table opens on its readable rows
// as for OpenTable, and its damage is told when the read ends, with the readable rows of the
// other tables that the list cannot show because the rows they belong to were lost
// (shared/damaged_tables.h, TellReadDamage). So the user learns of every row the damage hides,
// in one message.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/dataset/vesk_table.h"
#include "shared/damaged_tables.h"

class CountingRead {
  public:
    // Opens `table`; throws what opening it throws (the table is then closed, nothing told).
    explicit CountingRead(vesk::TVeskTable& table) : table_(table) {
        shared::OpenForUse(table_, shared::TableUse::kReadCounting);
    }
    // Closes the table and tells its damage with the rows counted, also when the read threw.
    ~CountingRead() {
        try {
            table_.Close();
            shared::TellReadDamage(table_, hidden_);
        } catch (...) {
            // Closing never posts; a notice that cannot be shown leaves nothing to undo.
        }
    }
    CountingRead(const CountingRead&) = delete;
    CountingRead& operator=(const CountingRead&) = delete;

    vesk::TVeskTable& operator*() const { return table_; }
    vesk::TVeskTable* operator->() const { return &table_; }

    // Whether the damage lost rows of the table: only then can rows of other tables belong to
    // rows it cannot show (rows that belonged to none before stay uncounted).
    bool LostRows() const {
        return table_.ReadSalvaged() &&
               (table_.SalvageResult().LeftOut > 0 || table_.SalvageResult().CountUntold);
    }
    // Counts `count` readable rows of `tableName` that belong to rows this read lost.
    void Hides(const std::string& tableName, std::int32_t count) {
        if (count > 0)
            hidden_.push_back({tableName, count});
    }

  private:
    vesk::TVeskTable& table_;
    std::vector<shared::HiddenRows> hidden_;
};
