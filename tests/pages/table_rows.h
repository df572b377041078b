#pragma once
// For the damaged-table tests: rows put into a table from field texts, and the rows a table
// gives back, each as one text.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/dataset/vesk_table.h"
#include "shared/open_table.h"

namespace pagetest {

// A row of `component` from field texts (the engine reads numbers and "True" from text).
inline void AddRow(vesk::TVeskTable& component,
                   const std::vector<std::pair<const char*, std::string>>& values) {
    OpenTable table(component, shared::TableUse::kWrite);
    table->Append();
    for (const auto& [field, value] : values)
        table->FieldByName(field).SetAsString(value);
    table->Post();
}

// Every row of `component` that can be read, its fields as text ("a|b|c"), all but the field
// named `skipped` (one a connect stamps, say).
inline std::vector<std::string> ReadableRows(vesk::TVeskTable& component,
                                             const std::string& skipped = {}) {
    OpenTable table(component);
    std::vector<std::string> rows;
    for (table->First(); !table->Eof(); table->Next()) {
        std::string row;
        for (std::int32_t f = 0; f < table->Fields().Count(); ++f) {
            const vesk::TField& field = table->Fields().Fields(f);
            if (field.FieldName() != skipped)
                row += (f == 0 ? "" : "|") + field.AsString();
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace pagetest
