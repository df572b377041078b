#include "engine/move_mark.h"

#include <limits>

#include "engine/file_format.h"

namespace vesk {

namespace {

// The check value of a mark: its bits mixed with a constant, so that neither zeros nor any
// one repeated byte beside a mark reads as its check, and a check copied from one mark does
// not fit another.
std::int32_t CheckOf(std::int32_t mark) {
    constexpr std::uint32_t kSalt = 0x4D6B6D56u;  // "VmkM" little-endian
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(mark) * 0x9E3779B1u) ^ kSalt);
}

}  // namespace

std::optional<std::int64_t> ReadMoveMark(const std::uint8_t* header) {
    const std::int32_t mark = format::GetI32(header + format::kHdrMovingEntry);
    if (mark == 0 || format::GetI32(header + format::kHdrMovingCheck) != CheckOf(mark))
        return std::nullopt;
    return std::int64_t{mark} - 1;
}

void PutMoveMark(std::uint8_t* header, std::int64_t entryNo) {
    const auto mark = static_cast<std::int32_t>(entryNo + 1);
    format::PutI32(header + format::kHdrMovingEntry, mark);
    format::PutI32(header + format::kHdrMovingCheck, CheckOf(mark));
}

void ClearMoveMark(std::uint8_t* header) {
    format::PutI32(header + format::kHdrMovingEntry, 0);
    format::PutI32(header + format::kHdrMovingCheck, 0);
}

std::optional<std::int64_t> ReadRewriteMark(const std::uint8_t* header) {
    const std::optional<std::int64_t> entry = ReadMoveMark(header);
    if (!entry || -(*entry + 1) < format::kFirstFreeAt ||
        -(*entry + 1) > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return -(*entry + 1);
}

void PutRewriteMark(std::uint8_t* header, std::int64_t from) {
    PutMoveMark(header, -from - 1);
}

}  // namespace vesk
