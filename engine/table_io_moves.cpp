// The row a modify moves in the index orders: where its key belongs in a list, and what the
// load makes of a move that was cut short (TInterruptedMove).
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "engine/db_error.h"
#include "engine/field_type.h"
#include "engine/move_mark.h"
#include "engine/schema_rules.h"
#include "engine/stored_text.h"
#include "engine/table_io.h"

namespace vesk {

bool TVeskTableIO::InKeyPlace(const TFieldBuffers& buffers, std::int32_t indexNo,
                              std::int32_t pos) {
    const TVeskIndexDef& index = IndexAt(indexNo);
    const TRecordList& list = GetRecordList(indexNo + 1);
    const auto size = static_cast<std::int32_t>(list.size());
    if (pos > 0 && CompareKey(buffers, list[static_cast<size_t>(pos - 1)], index, 0, false) < 0)
        return false;
    return pos + 1 >= size ||
           CompareKey(buffers, list[static_cast<size_t>(pos + 1)], index, 0, false) <= 0;
}

namespace {

// Buffers holding the stored values of the record of item, blobs left out (no key is a blob).
// Read without the lock, which the load holds already.
void ReadKeyValues(TVeskTableIO& table, const TRecordItem& item, TFieldBuffers& buffers) {
    const TVeskFieldDefs& fields = table.FieldDefs();
    for (std::int32_t f = 0; f < fields.Count(); ++f) {
        const TVeskFieldDef& field = fields.Items(f);
        if (IsBlobKind(field.FieldType)) {
            buffers.Add(nullptr, field.FieldType, 0).Active = false;
            continue;
        }
        const std::int32_t size = GetFieldDataSize(field.FieldType, field.DataSize);
        TFieldBufferItem& value =
            buffers.Add(new std::uint8_t[static_cast<size_t>(size)](), field.FieldType, size);
        value.OwnsBuffer = true;
        TMemoryStream stored;
        table.ReadFieldValue(stored, item, f);
        std::memcpy(value.Buffer, stored.Memory(),
                    static_cast<size_t>(std::min<std::int64_t>(stored.Size(), size)));
    }
}

}  // namespace

void TVeskTableIO::RecoverInterruptedMove() {
    const std::optional<std::int64_t> marked = ReadMoveMark(headerCopy_.data());
    if (!marked)
        return;
    const auto entries = static_cast<std::int64_t>(recordTabEntries_.size());
    if (*marked < 0 || *marked >= entries)
        owner_.FileIO().ThrowDamaged(
            "table " + QuotedStoredText(tableName_) + " marks entry " + std::to_string(*marked) +
            " as moving in its orders, outside its " + std::to_string(entries) + " entries");
    TInterruptedMove move{static_cast<std::int32_t>(*marked),
                          std::vector<std::int32_t>(static_cast<size_t>(indexDefs_.Count()), -1)};
    const TRecordTabItem& entry = recordTabEntries_[static_cast<size_t>(move.EntryNo)];
    // A deleted row is in no order: the table reads as it stands, and the next write only
    // takes the mark away.
    if (!entry.Deleted()) {
        const TRecordItem item{entry.RecordOffset, move.EntryNo};
        TFieldBuffers key;
        ReadKeyValues(*this, item, key);
        for (std::int32_t i = 0; i < indexDefs_.Count(); ++i) {
            if (indexTabChunks_[static_cast<size_t>(i)].empty())
                continue;  // an order without chunks is empty, whatever it held
            TRecordList& list = GetRecordList(i + 1);
            const std::int32_t held = FindEntry(list, move.EntryNo);
            move.FilePos[static_cast<size_t>(i)] = held;
            // The modify moves a row only out of a place its new key does not fit, to the
            // place the key search gives among the others: the same steps find that place.
            if (held >= 0 && InKeyPlace(key, i, held))
                continue;
            if (held >= 0)
                DeleteRecordItem(list, held);
            std::int32_t indicator = 0;
            InsertRecordItem(list, SearchInsertPos(key, i, indicator), item);
        }
    }
    interruptedMove_ = std::move(move);
}

}  // namespace vesk
