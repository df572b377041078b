#include "engine/lost_end.h"

#include <algorithm>
#include <cstring>

#include "engine/codec/checksum_hash.h"
#include "engine/file_format.h"

namespace vesk {

namespace {

// Every note and copy begins with a tag of this many bytes.
constexpr size_t kTagSize = 8;
// The tag of the one-copy note of the lost end an earlier writer made, which noted up to one
// part per table slot; then the tag of each copy of that note now.
constexpr char kEarlierLostTag[kTagSize] = {'V', 'e', 's', 'k', 'L', 'o', 's', 't'};
constexpr std::int32_t kEarlierMaxLostParts = format::kMaxTables;
constexpr char kLostTag[kTagSize] = {'V', 'e', 's', 'k', 'L', 's', 't', '2'};
// The same for the note of held parts.
constexpr char kEarlierHeldTag[kTagSize] = {'V', 'e', 's', 'k', 'H', 'e', 'l', 'd'};
constexpr std::int32_t kEarlierMaxHeldParts = 28;
constexpr char kHeldTag[kTagSize] = {'V', 'e', 's', 'k', 'H', 'l', 'd', '2'};
constexpr std::int32_t kCountAt = 8;
constexpr std::int32_t kPartsAt = 12;

// Where a note of two copies lies and what each copy may hold.
struct TCopies {
    const char* tag;
    std::int32_t most;      // parts in one copy
    std::int32_t copySize;  // tag, count, parts, CRC-32
    std::int32_t noteSize;  // both copies and the bytes left zero after them
    std::int32_t CrcAt() const { return copySize - 4; }
};
constexpr TCopies kLostCopies{kLostTag, kMaxLostParts, kLostCopySize, kLostEndSize};
constexpr TCopies kHeldCopies{kHeldTag, kMaxHeldParts, kHeldCopySize, kHeldPartsSize};

std::string ReadNote(const std::uint8_t* note, const char* tag, std::int32_t most,
                     TFileRanges& parts) {
    parts.clear();
    if (std::memcmp(note, tag, kTagSize) != 0)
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
    std::memcpy(note, tag, kTagSize);
    format::PutI32(note + kCountAt, static_cast<std::int32_t>(parts.size()));
    for (size_t p = 0; p < parts.size(); ++p) {
        format::PutI32(note + kPartsAt + 8 * p, static_cast<std::int32_t>(parts[p].first));
        format::PutI32(note + kPartsAt + 8 * p + 4, static_cast<std::int32_t>(parts[p].second));
    }
}

// One copy of a note: nothing noted (all zeros), the parts, or damaged.
enum class TCopy : std::uint8_t { Empty, Read, Damaged };

TCopy ReadCopy(const TCopies& kind, const std::uint8_t* copy, TFileRanges& parts) {
    parts.clear();
    if (std::all_of(copy, copy + kind.copySize, [](std::uint8_t b) { return b == 0; }))
        return TCopy::Empty;
    if (std::memcmp(copy, kind.tag, kTagSize) != 0 ||
        static_cast<std::uint32_t>(format::GetI32(copy + kind.CrcAt())) !=
            CalcCRC32(copy, kind.CrcAt()) ||
        !ReadNote(copy, kind.tag, kind.most, parts).empty()) {
        parts.clear();
        return TCopy::Damaged;
    }
    return TCopy::Read;
}

// Both copies: the parts of each one read (the same unless one was damaged into a note that
// still passes its check), a problem only where both are damaged.
std::string ReadCopies(const TCopies& kind, const std::uint8_t* note, TFileRanges& parts) {
    TFileRanges first;
    TFileRanges second;
    const TCopy a = ReadCopy(kind, note, first);
    const TCopy b = ReadCopy(kind, note + kind.copySize, second);
    parts.clear();
    if (a == TCopy::Damaged && b == TCopy::Damaged)
        return "is damaged in both of its copies";
    first.insert(first.end(), second.begin(), second.end());
    parts = Joined(std::move(first));
    return {};
}

void PutCopies(const TCopies& kind, std::uint8_t* note, const TFileRanges& parts) {
    std::memset(note, 0, static_cast<size_t>(kind.noteSize));
    for (std::uint8_t* copy : {note, note + kind.copySize}) {
        PutNote(copy, kind.CrcAt(), kind.tag, parts);
        format::PutI32(copy + kind.CrcAt(),
                       static_cast<std::int32_t>(CalcCRC32(copy, kind.CrcAt())));
    }
}

}  // namespace

std::string ReadLostEnd(const std::uint8_t* note, TFileRanges& parts) {
    if (std::memcmp(note, kEarlierLostTag, kTagSize) == 0)
        return ReadNote(note, kEarlierLostTag, kEarlierMaxLostParts, parts);
    return ReadCopies(kLostCopies, note, parts);
}

std::string ReadHeldParts(const std::uint8_t* note, TFileRanges& parts) {
    if (std::memcmp(note, kEarlierHeldTag, kTagSize) == 0)
        return ReadNote(note, kEarlierHeldTag, kEarlierMaxHeldParts, parts);
    return ReadCopies(kHeldCopies, note, parts);
}

void PutLostEnd(std::uint8_t* note, const TFileRanges& parts) {
    PutCopies(kLostCopies, note, parts);
}

void PutHeldParts(std::uint8_t* note, const TFileRanges& parts) {
    PutCopies(kHeldCopies, note, parts);
}

}  // namespace vesk
