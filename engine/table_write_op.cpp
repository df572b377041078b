#include "engine/table_write_op.h"

#include <algorithm>
#include <limits>

#include "engine/db_error.h"
#include "engine/file_format.h"
#include "engine/lost_end.h"
#include "engine/table_structures.h"

namespace vesk {

std::int64_t TTableWriteOp::Allocate(std::int64_t size) {
    NoteLostEnd();
    std::int64_t at = end;
    while (nextReserved_ < reserved_.size() && reserved_[nextReserved_].second <= at)
        ++nextReserved_;
    std::int64_t skippedAt = -1;  // the start of the last range gone around
    while (nextReserved_ < reserved_.size() && reserved_[nextReserved_].first < at + size) {
        skippedAt = reserved_[nextReserved_].first;
        at = std::max(at, reserved_[nextReserved_].second);
        ++nextReserved_;
    }
    if (at + size > std::numeric_limits<std::int32_t>::max()) {
        if (skippedAt >= 0)
            if (const std::string what = file.Structures().StructureAt(skippedAt); !what.empty())
                file.ThrowDamaged(what +
                                  " lies beyond the end of the file, leaving no room "
                                  "for a new structure after it");
        throw EDatabaseError("Database file '" + file.FileName() + "' is full");
    }
    end = at + size;
    return at;
}

void TTableWriteOp::NoteLostEnd() {
    if (lostEndNoted_)
        return;
    lostEndNoted_ = true;
    const std::int64_t fileSize = undo.OriginalSize();
    TStructureMap& map = file.Structures();
    if (map.MaxEnd() <= fileSize)
        return;  // nothing reaches past the end: the common case costs nothing more
    // Read anew: another handle may have written other tables or noted a part since this one's
    // last load.
    file.RefreshLostEnd();
    RefreshStructureMap(file, table.TableNo());
    const std::int32_t replaced = replacesTable ? table.TableNo() : TStructureMap::kNoTable;
    const TFileRanges parts = map.PartsToNote(fileSize, replaced, replacedMarked);
    // Parts are joined across the gaps no other structure lies in until they fit the note;
    // only a file whose lost structures lie between more than that many others' cannot be.
    if (parts.size() > static_cast<size_t>(kMaxLostParts))
        file.ThrowDamaged("the file lost more separate parts than its note holds (" +
                          std::to_string(kMaxLostParts) + ")");
    if (parts != map.LostEndParts()) {
        std::uint8_t note[kLostEndSize];
        PutLostEnd(note, parts);
        // Left in place by a rollback that cannot cut the file back over the lost part.
        undo.OverwriteKeptWhileGrown(kLostEndAt, note, sizeof note);
        map.SetLostEndParts(parts);
    }
    reserved_ = map.ReservedPast(fileSize, replaced);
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
