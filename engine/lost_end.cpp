#include "engine/lost_end.h"

#include <algorithm>
#include <cstring>

#include "engine/codec/checksum_hash.h"
#include "engine/file_format.h"

namespace vesk {

namespace {

constexpr char kTag[8] = {'V', 'e', 's', 'k', 'L', 'o', 's', 't'};
// The tag of the one-copy note an earlier writer made, and of each copy of the note now.
constexpr char kEarlierHeldTag[8] = {'V', 'e', 's', 'k', 'H', 'e', 'l', 'd'};
constexpr std::int32_t kEarlierMaxHeldParts = 28;
constexpr char kHeldTag[8] = {'V', 'e', 's', 'k', 'H', 'l', 'd', '2'};
constexpr std::int32_t kHeldCrcAt = kHeldCopySize - 4;
constexpr std::int32_t kCountAt = 8;
constexpr std::int32_t kPartsAt = 12;

std::string ReadNote(const std::uint8_t* note, const char* tag, std::int32_t most,
                     TFileRanges& parts) {
    parts.clear();
    if (std::memcmp(note, tag, sizeof kTag) != 0)
        return {};
    const std::int32_t count = format::GetI32(note + kCountAt);
    if (count < 0 || count > most)
        return "counts " + std::to_string(count) + " parts, not 0 to " + std::to_string(most);
    std::int64_t before = format::kFirstFreeAt;
    for (std::int32_t p = 0; p < count; ++p) {
        const std::int64_t from = format::GetI32(note + kPartsAt + 8 * p);
        const std::int64_t to = format::GetI32(note + kPartsAt + 8 * p + 4);
        if (from < before || to <= from) {
            parts.clear();
            return "gives part " + std::to_string(p) + " as " + std::to_string(from) + " to " +
                   std::to_string(to) + ", which is not after the one before and longer than 0";
        }
        parts.emplace_back(from, to);
        before = to;
    }
    return {};
}

void PutNote(std::uint8_t* note, std::int32_t size, const char* tag, const TFileRanges& parts) {
    std::memset(note, 0, static_cast<size_t>(size));
    std::memcpy(note, tag, sizeof kTag);
    format::PutI32(note + kCountAt, static_cast<std::int32_t>(parts.size()));
    for (size_t p = 0; p < parts.size(); ++p) {
        format::PutI32(note + kPartsAt + 8 * p, static_cast<std::int32_t>(parts[p].first));
        format::PutI32(note + kPartsAt + 8 * p + 4, static_cast<std::int32_t>(parts[p].second));
    }
}

// One copy of the note of held parts: nothing noted (all zeros), the parts, or damaged.
enum class TCopy : std::uint8_t { Empty, Read, Damaged };

TCopy ReadHeldCopy(const std::uint8_t* copy, TFileRanges& parts) {
    parts.clear();
    if (std::all_of(copy, copy + kHeldCopySize, [](std::uint8_t b) { return b == 0; }))
        return TCopy::Empty;
    if (std::memcmp(copy, kHeldTag, sizeof kHeldTag) != 0 ||
        static_cast<std::uint32_t>(format::GetI32(copy + kHeldCrcAt)) !=
            CalcCRC32(copy, kHeldCrcAt) ||
        !ReadNote(copy, kHeldTag, kMaxHeldParts, parts).empty()) {
        parts.clear();
        return TCopy::Damaged;
    }
    return TCopy::Read;
}

}  // namespace

std::string ReadLostEnd(const std::uint8_t* note, TFileRanges& parts) {
    return ReadNote(note, kTag, kMaxLostParts, parts);
}

std::string ReadHeldParts(const std::uint8_t* note, TFileRanges& parts) {
    if (std::memcmp(note, kEarlierHeldTag, sizeof kEarlierHeldTag) == 0)
        return ReadNote(note, kEarlierHeldTag, kEarlierMaxHeldParts, parts);
    TFileRanges first;
    TFileRanges second;
    const TCopy a = ReadHeldCopy(note, first);
    const TCopy b = ReadHeldCopy(note + kHeldCopySize, second);
    parts.clear();
    if (a == TCopy::Damaged && b == TCopy::Damaged)
        return "is damaged in both of its copies";
    first.insert(first.end(), second.begin(), second.end());
    parts = Joined(std::move(first));
    return {};
}

void PutLostEnd(std::uint8_t* note, const TFileRanges& parts) {
    PutNote(note, kLostEndSize, kTag, parts);
}

void PutHeldParts(std::uint8_t* note, const TFileRanges& parts) {
    std::memset(note, 0, kHeldPartsSize);
    for (std::uint8_t* copy : {note, note + kHeldCopySize}) {
        PutNote(copy, kHeldCrcAt, kHeldTag, parts);
        format::PutI32(copy + kHeldCrcAt, static_cast<std::int32_t>(CalcCRC32(copy, kHeldCrcAt)));
    }
}

}  // namespace vesk
