#include "engine/lost_end.h"

#include <cstring>

#include "engine/file_format.h"

namespace vesk {

namespace {

constexpr char kTag[8] = {'V', 'e', 's', 'k', 'L', 'o', 's', 't'};
constexpr char kHeldTag[8] = {'V', 'e', 's', 'k', 'H', 'e', 'l', 'd'};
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

}  // namespace

std::string ReadLostEnd(const std::uint8_t* note, TFileRanges& parts) {
    return ReadNote(note, kTag, kMaxLostParts, parts);
}

std::string ReadHeldParts(const std::uint8_t* note, TFileRanges& parts) {
    return ReadNote(note, kHeldTag, kMaxHeldParts, parts);
}

void PutLostEnd(std::uint8_t* note, const TFileRanges& parts) {
    PutNote(note, kLostEndSize, kTag, parts);
}

void PutHeldParts(std::uint8_t* note, const TFileRanges& parts) {
    PutNote(note, kHeldPartsSize, kHeldTag, parts);
}

}  // namespace vesk
