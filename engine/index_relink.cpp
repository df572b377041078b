#include "engine/index_relink.h"

#include "engine/file_format.h"
#include "engine/move_mark.h"

namespace vesk {

void RelinkEntry(TTableWriteOp& op, std::vector<std::uint8_t>& header, std::int32_t indexNo,
                 const TRecordList& list, std::int32_t at, std::int32_t from, std::int32_t to) {
    TVeskTableIO& table = op.table;
    const std::int32_t e = list[static_cast<size_t>(at)].EntryNo;
    // The k-th of the other rows; readers skip deleted entries, so the live row before a place
    // is the one whose link leads there (a deleted entry in between drops out of the chain).
    const auto other = [&](std::int32_t k) {
        return list[static_cast<size_t>(k < at ? k : k + 1)].EntryNo;
    };
    const auto linkOf = [&](std::int32_t entryNo) {
        return table.IndexTabEntryPos(indexNo, entryNo) + 4;
    };
    std::uint8_t* slot = IndexSlot(header, indexNo);
    const std::int64_t ownLink = linkOf(e);
    // Out of the chain at the old place...
    if (from >= 0) {
        const std::int32_t ownNext = op.ReadI32(ownLink, "index-tab entry");
        if (from == 0) {
            format::PutI32(slot + format::kIdxHead, ownNext);
            op.WriteHeader(header);
        } else {
            op.WriteI32(linkOf(other(from - 1)), ownNext);
        }
    }
    // ...and into it at the new one: its own link first, then the link to it.
    if (to == 0) {
        op.WriteI32(ownLink, format::GetI32(slot + format::kIdxHead));
        format::PutI32(slot + format::kIdxHead, e);
        op.WriteHeader(header);
    } else {
        const std::int64_t beforeLink = linkOf(other(to - 1));
        op.WriteI32(ownLink, op.ReadI32(beforeLink, "index-tab entry"));
        op.WriteI32(beforeLink, e);
    }
}

void RepairInterruptedMove(TTableWriteOp& op, std::vector<std::uint8_t>& header) {
    const std::optional<TInterruptedMove>& move = op.table.InterruptedMove();
    if (!move)
        return;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(move->FilePos.size()); ++i) {
        if (op.table.IndexTabChunks()[static_cast<size_t>(i)].empty())
            continue;
        const TRecordList& list = op.table.GetRecordList(i + 1);
        const std::int32_t at = TVeskTableIO::FindEntry(list, move->EntryNo);
        const std::int32_t from = move->FilePos[static_cast<size_t>(i)];
        if (at >= 0 && from != at)
            RelinkEntry(op, header, i, list, at, from, at);
    }
    ClearMoveMark(header.data());
    op.WriteHeader(header);
}

}  // namespace vesk
