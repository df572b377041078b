/*
 * Stores a blob value in the file. StoreBlobValue first copies the value's plain bytes, then
 * EncodeBlob encodes the value under the field's encrypt and compress settings. The file allocates
 * an area of BlobAllocatedSize bytes, and WriteBlobArea writes the encoded bytes plus zero padding
 * into it through the write op. When the file's blob check is on, WriteBlobArea reads the bytes
 * back, decodes them and compares them with the plain copy, re-encoding on a mismatch. The
 * descriptor helpers read and write three int32 fields at the format's offsets, and the descriptor
 * goes into the record slot last.
 */
#include "engine/blob_area.h"

#include <cstring>
#include <limits>

#include "engine/codec/checksum_hash.h"
#include "engine/db_error.h"
#include "engine/field_type.h"
#include "engine/file_format.h"

namespace vesk {

using format::GetI32;
using format::PutI32;

TBlobDescriptor GetBlobDescriptor(const std::uint8_t* at) {
    return {GetI32(at + format::kBlobOffset), GetI32(at + format::kBlobStoredSize),
            GetI32(at + format::kBlobAllocatedSize)};
}

void PutBlobDescriptor(std::uint8_t* at, const TBlobDescriptor& descriptor) {
    // Zeroing the whole descriptor first turns the bytes the three fields do not cover into zeros
    // instead of leaving earlier record content there.
    std::memset(at, 0, kBlobDescriptorSize);
    PutI32(at + format::kBlobOffset, descriptor.offset);
    PutI32(at + format::kBlobStoredSize, descriptor.stored);
    PutI32(at + format::kBlobAllocatedSize, descriptor.allocated);
}

namespace {

// How often a blob whose read-back does not match is written before the write fails.
constexpr int kBlobWriteAttempts = 3;

std::vector<std::uint8_t> BlobValueBytes(TStream& stream) {
    // The value is rewound so that it is copied whole, whatever its current position.
    stream.SetPosition(0);
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    for (;;) {
        // The value is read in 4096-byte pieces until Read returns zero or less. The copy supplies
        // the length and CRC-32 that the blob check compares against.
        const std::int64_t got = stream.Read(chunk, sizeof chunk);
        if (got <= 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

// Encodes a blob value for field fieldNo.
void EncodeBlob(TTableWriteOp& op, std::int32_t fieldNo, TStream& value, TMemoryStream& stored) {
    op.file.EncodeStream(value, stored, op.table.CanEncryptField(fieldNo),
                         op.table.CanCompressField(fieldNo));
    // The descriptor's fields are int32, so the stored size must leave room to be rounded up by a
    // granule without passing INT32_MAX.
    if (stored.Size() > std::numeric_limits<std::int32_t>::max() - format::kBlobAreaGranule)
        throw EDatabaseError("Blob value too large");
}

// Writes the stored bytes at areaOffset followed by padding zero bytes; with the file's blob
// check on, reads them back, decodes them and compares their CRC-32 (and length) with the
// plain value's, writing again on a mismatch.
void WriteBlobArea(TTableWriteOp& op, std::int32_t fieldNo, const std::vector<std::uint8_t>& plain,
                   TStream& value, TMemoryStream& stored, std::int64_t areaOffset,
                   std::int32_t padding) {
    const bool check = op.file.BlobCheckOn();
    // The CRC is worked out only when the check will use it.
    const std::uint32_t plainCrc =
        check ? CalcCRC32(plain.data(), static_cast<std::int64_t>(plain.size())) : 0;
    for (int attempt = 1;; ++attempt) {
        std::vector<std::uint8_t> area(stored.Bytes());
        area.resize(area.size() + static_cast<size_t>(padding), 0);
        // The stored bytes and the padding go out in one write, so every byte of the allocated
        // area is defined.
        op.Write(areaOffset, area.data(), static_cast<std::int64_t>(area.size()));
        if (!check)
            return;
        bool same = false;
        try {
            TMemoryStream readBack;
            // Only the stored bytes are read back; the zero padding is not part of the encoded
            // value.
            readBack.SetSize(stored.Size());
            op.file.ReadExact(readBack.Memory(), areaOffset, stored.Size(), "blob area");
            TMemoryStream decoded;
            op.file.DecodeStream(readBack, decoded, op.table.CanEncryptField(fieldNo),
                                 op.table.CanCompressField(fieldNo));
            same = decoded.Size() == static_cast<std::int64_t>(plain.size()) &&
                   CalcCRC32(decoded.Memory(), decoded.Size()) == plainCrc;
        } catch (const std::exception&) {
            same = false;  // a value that cannot be decoded is a mismatch
        }
        if (same)
            return;
        if (attempt == kBlobWriteAttempts)
            throw EDatabaseError("Blob write check failed in table '" + op.table.TableName() + "'");
        // The value is encoded again before the next write to the same area.
        EncodeBlob(op, fieldNo, value, stored);
    }
}

}  // namespace

void StoreBlobValue(TTableWriteOp& op, std::int32_t fieldNo, TStream& value, std::uint8_t* slot) {
    const std::vector<std::uint8_t> plain = BlobValueBytes(value);
    TMemoryStream stored;
    EncodeBlob(op, fieldNo, value, stored);
    const auto storedSize = static_cast<std::int32_t>(stored.Size());
    // The allocated size is derived from the stored size. The gap between the two becomes the zero
    // padding passed to WriteBlobArea.
    const std::int32_t allocated = format::BlobAllocatedSize(storedSize);
    const TBlobDescriptor area{static_cast<std::int32_t>(op.Allocate(allocated)), storedSize,
                               allocated};
    WriteBlobArea(op, fieldNo, plain, value, stored, area.offset, allocated - storedSize);
    // The descriptor is written only after the area write and check succeed, so any throw before
    // this line leaves the slot untouched.
    PutBlobDescriptor(slot, area);
}

}  // namespace vesk
