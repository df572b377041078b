#include "engine/table_write_op.h"

#include <algorithm>
#include <limits>

#include "engine/db_error.h"
#include "engine/file_format.h"
#include "engine/lost_end.h"

namespace vesk {

std::int64_t TTableWriteOp::Allocate(std::int64_t size) {
    if (end + size > std::numeric_limits<std::int32_t>::max()) {
        const TPastTheEnd past = file.Structures().PastTheEnd(undo.OriginalSize());
        if (!past.furthest.empty())
            file.ThrowDamaged(past.furthest +
                              " lies beyond the end of the file, leaving no room "
                              "for a new structure after it");
        throw EDatabaseError("Database file '" + file.FileName() + "' is full");
    }
    NoteLostEnd();
    const std::int64_t at = end;
    end += size;
    return at;
}

void TTableWriteOp::NoteLostEnd() {
    if (lostEndNoted_)
        return;
    lostEndNoted_ = true;
    TStructureMap& map = file.Structures();
    const TPastTheEnd past = map.PastTheEnd(undo.OriginalSize());
    if (past.lostTo <= past.lostFrom)
        return;
    // Read anew: another handle may have noted a part since this one's last load.
    TLostParts parts = file.RefreshLostEnd();
    // A part noted before by a write cut short before it grew the file is joined, not doubled.
    if (!AddLostPart(parts, past.lostFrom, past.lostTo))
        file.ThrowDamaged("the file lost its end more than " + std::to_string(kMaxLostParts) +
                          " times");
    std::uint8_t note[kLostEndSize];
    PutLostEnd(note, parts);
    // Left in place by a rollback that cannot cut the file back over the lost part.
    undo.OverwriteKeptWhileGrown(kLostEndAt, note, sizeof note);
    map.SetLostEnd(parts);
}

void TTableWriteOp::Write(std::int64_t position, const void* data, std::int64_t count) {
    undo.Overwrite(position, data, count);
    end = std::max(end, position + count);
}

void TTableWriteOp::WriteI32(std::int64_t position, std::int32_t value) {
    std::uint8_t bytes[4];
    format::PutI32(bytes, value);
    Write(position, bytes, 4);
}

std::int32_t TTableWriteOp::ReadI32(std::int64_t position, const char* what) {
    std::uint8_t bytes[4];
    file.ReadExact(bytes, position, 4, what);
    return format::GetI32(bytes);
}

void TTableWriteOp::WriteHeader(std::vector<std::uint8_t>& header) {
    // The counter wraps around; it only has to differ from what other handles last saw.
    const auto counter =
        static_cast<std::uint32_t>(format::GetI32(header.data() + format::kHdrWriteCounter));
    format::PutI32(header.data() + format::kHdrWriteCounter,
                   static_cast<std::int32_t>(counter + 1u));
    Write(file.TableHeaderPos(table.TableNo()), header.data(), format::kTableHeaderSize);
}

}  // namespace vesk
