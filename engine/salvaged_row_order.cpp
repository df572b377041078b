#include "engine/salvaged_row_order.h"

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "engine/stream.h"
#include "engine/table_io.h"

namespace vesk {

void OrderSalvagedRows(TVeskTableIO& table) {
    const TRecordList& rows = table.GetRecordList(0);
    for (std::int32_t i = 0; i < table.IndexDefs().Count(); ++i) {
        const TVeskIndexDef& index = table.IndexDefs().Items(i);
        const bool caseInsensitive = index.Has(tiCaseInsensitive);
        const bool descending = index.Has(tiDescending);
        // Each row's key values, read once.
        std::vector<std::vector<std::string>> keys(rows.size());
        for (size_t r = 0; r < rows.size(); ++r)
            for (const std::int32_t fieldNo : index.FieldNumbers) {
                TMemoryStream value;
                table.ReadFieldValue(value, rows[r], fieldNo);
                keys[r].push_back(value.AsString());
            }
        std::vector<size_t> order(rows.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            for (size_t k = 0; k < index.FieldNumbers.size(); ++k) {
                const std::string& x = keys[a][k];
                const std::string& y = keys[b][k];
                int compared = TVeskTableIO::CompareFieldValue(
                    x.data(), static_cast<std::int32_t>(x.size()), y.data(),
                    static_cast<std::int32_t>(y.size()),
                    table.FieldDefs().Items(index.FieldNumbers[k]).FieldType, caseInsensitive,
                    false);
                if (descending)
                    compared = -compared;
                if (compared != 0)
                    return compared < 0;
            }
            return false;
        });
        TRecordList& list = table.GetRecordList(i + 1);
        list.clear();
        for (const size_t r : order)
            list.push_back(rows[r]);
    }
}

}  // namespace vesk
