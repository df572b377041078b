#include "engine/salvaged_row_order.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#include "engine/expr_compare.h"
#include "engine/expr_node.h"
#include "engine/expr_value.h"
#include "engine/stream.h"
#include "engine/table_io.h"

namespace vesk {

namespace {

// One key field's stored values of every row, each read once and laid out as the evaluator
// takes a constant of the field's type (as the key comparison of the table's searches builds
// it): a text with one zero byte more, so that a text that fills its field still ends; a
// Boolean as 0 or 1. The comparison then only points two nodes at two values: sorting n rows
// costs n reads and n log n comparisons, and builds nothing per comparison.
class TKeyColumn {
  public:
    TKeyColumn(TVeskTableIO& table, const TRecordList& rows, std::int32_t fieldNo)
        : type_(table.FieldDefs().Items(fieldNo).FieldType), at_(rows.size() + 1, 0) {
        const bool text = ValueClassOf(type_) == TValueClass::Text;
        for (size_t r = 0; r < rows.size(); ++r) {
            TMemoryStream value;
            table.ReadFieldValue(value, rows[r], fieldNo);
            const auto* bytes = static_cast<const std::uint8_t*>(value.Memory());
            const auto size = static_cast<size_t>(std::max<std::int64_t>(value.Size(), 0));
            if (type_ == ftBoolean && size > 0) {
                bytes_.push_back(
                    std::any_of(bytes, bytes + size, [](std::uint8_t b) { return b != 0; }) ? 1
                                                                                            : 0);
                bytes_.insert(bytes_.end(), size - 1, 0);
            } else {
                bytes_.insert(bytes_.end(), bytes, bytes + size);
            }
            if (text)
                bytes_.push_back(0);
            at_[r + 1] = bytes_.size();
        }
        for (TExprNode* node : {&left_, &right_}) {
            node->Kind = enConst;
            node->DataType = type_;
        }
    }

    // The evaluator's order of row a's value and row b's: -1, 0 or 1.
    int Compare(size_t a, size_t b, TFilterOptions options) {
        Point(left_, a);
        Point(right_, b);
        const TCompareResult order = CompareNodes(left_, right_, options);
        if (order == TCompareResult::Equal)
            return 0;
        return order == TCompareResult::Less ? -1 : 1;
    }

  private:
    void Point(TExprNode& node, size_t row) {
        const size_t size = at_[row + 1] - at_[row];
        node.Value = size == 0 ? nullptr : bytes_.data() + at_[row];
        node.ValueLimit = static_cast<std::int32_t>(size);
    }

    TFieldType type_;
    std::vector<std::uint8_t> bytes_;
    std::vector<size_t> at_;  // where row r's value starts; one more for the end
    TExprNode left_;
    TExprNode right_;
};

}  // namespace

void OrderSalvagedRows(TVeskTableIO& table) {
    const TRecordList& rows = table.GetRecordList(0);
    for (std::int32_t i = 0; i < table.IndexDefs().Count(); ++i) {
        const TVeskIndexDef& index = table.IndexDefs().Items(i);
        TFilterOptions options = foNoPartialCompare;
        if (index.Has(tiCaseInsensitive))
            options |= foCaseInsensitive;
        const bool descending = index.Has(tiDescending);
        std::vector<TKeyColumn> keys;
        keys.reserve(index.FieldNumbers.size());
        for (const std::int32_t fieldNo : index.FieldNumbers)
            keys.emplace_back(table, rows, fieldNo);
        std::vector<size_t> order(rows.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            for (TKeyColumn& key : keys) {
                int compared = key.Compare(a, b, options);
                if (descending)
                    compared = -compared;
                if (compared != 0)
                    return compared < 0;
            }
            return false;
        });
        TRecordList& list = table.GetRecordList(i + 1);
        list.clear();
        list.reserve(order.size());
        for (const size_t r : order)
            list.push_back(rows[r]);
    }
}

}  // namespace vesk
