/*
 * Implements the streams: TStream's exact, positioned and copy helpers are built on each
 * subclass's Read, Write and Seek, TMemoryStream keeps its bytes in a growable vector, and
 * TFileStream wraps an owned descriptor with positioned pread and pwrite calls. A shortfall
 * becomes EStreamError in ReadBuffer, WriteBuffer and ReadAtOrThrow, which append the system's
 * text only when the subclass's LastError reports a failed call. A file stream keeps its position
 * in the object, so the descriptor's offset is free for Size to move.
 */
#include "engine/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/db_error.h"

namespace vesk {

// An error of 0 stands for a transfer that merely ended at the end of the data, so the text stays
// bare ("Stream read error") rather than getting a reason appended.
std::string StreamErrorText(const std::string& text, int error) {
    return error == 0 ? text : text + ": " + std::strerror(error);
}

std::int64_t ReadAtOrThrow(TStream& stream, void* buffer, std::int64_t position,
                           std::int64_t count) {
    const std::int64_t got = stream.ReadAt(buffer, position, count);
    // Short alone is not an error: only a nonzero LastError, which TFileStream sets when pread
    // failed, turns it into a throw; a memory stream always reports 0, so its short reads are
    // simply returned.
    if (got < count && stream.LastError() != 0)
        throw EStreamError(StreamErrorText("Stream read error", stream.LastError()));
    return got;
}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
    // Without this check a negative count would fail the count > 0 test below and pass silently as
    // if it were exact.
    if (count < 0)
        throw EStreamError("Stream read error");
    if (count > 0 && Read(buffer, count) != count)
        throw EStreamError(StreamErrorText("Stream read error", LastError()));
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
    if (count < 0)
        throw EStreamError("Stream write error");
    if (count > 0 && Write(buffer, count) != count)
        throw EStreamError(StreamErrorText("Stream write error", LastError()));
}

// Default for streams without positioned calls: it seeks and then reads, so the position ends past
// the bytes read, and a negative position throws from the subclass's Seek.
std::int64_t TStream::ReadAt(void* buffer, std::int64_t position, std::int64_t count) {
    SetPosition(position);
    return Read(buffer, count);
}

std::int64_t TStream::WriteAt(const void* buffer, std::int64_t position, std::int64_t count) {
    SetPosition(position);
    return Write(buffer, count);
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
    // Count 0 means the whole source: it is rewound and its full size copied, so an empty source
    // copies nothing and returns 0.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    // The buffer is at most 64 KiB however large the copy; a 100000-byte copy runs as 65536 bytes
    // and then 34464.
    std::vector<std::uint8_t> chunk(static_cast<size_t>(std::min<std::int64_t>(count, 1 << 16)));
    std::int64_t left = count;
    while (left > 0) {
        const std::int64_t step =
            std::min<std::int64_t>(left, static_cast<std::int64_t>(chunk.size()));
        // ReadBuffer throws when the source runs out before count, after earlier chunks have
        // already been written to this stream.
        source.ReadBuffer(chunk.data(), step);
        WriteBuffer(chunk.data(), step);
        left -= step;
    }
    return count;
}

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
    // A position past the end, which Seek allows, reads nothing rather than copying from beyond
    // the vector.
    if (count <= 0 || position_ >= Size())
        return 0;
    const std::int64_t n = std::min(count, Size() - position_);
    std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0)
        return 0;
    const std::int64_t end = position_ + count;
    // Writing past the end resizes the vector, which zero-fills any gap: at size 6 and position
    // 10, a 1-byte write gives size 11 with bytes 6 to 9 zero.
    if (end > Size())
        data_.resize(static_cast<size_t>(end));
    std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
    position_ = end;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, SeekOrigin origin) {
    std::int64_t base = 0;
    if (origin == SeekOrigin::Current)
        base = position_;
    if (origin == SeekOrigin::End)
        base = Size();
    const std::int64_t target = base + offset;
    // Only a target below zero is refused; one past the end is kept and takes effect at the next
    // Read or Write.
    if (target < 0)
        throw EStreamError("Stream seek error");
    position_ = target;
    return position_;
}

void TMemoryStream::SetSize(std::int64_t size) {
    if (size < 0)
        throw EStreamError("Stream write error");
    data_.resize(static_cast<size_t>(size));
    // A position beyond the new size is pulled back to it.
    position_ = std::min(position_, size);
}

void TMemoryStream::Clear() {
    data_.clear();
    position_ = 0;
}

TFileStream::TFileStream(const std::string& path, Mode mode, Accept accept) : path_(path) {
    // Looked at first: opening a device or a FIFO has effects of its own (a FIFO's waiting
    // writer goes on, some devices start work), which no refusal after the open takes back.
    // What is not there yet is left to the open (CreateNew makes it).
    struct stat before {};
    if (accept == Accept::RegularFile && ::stat(path.c_str(), &before) == 0 &&
        !S_ISREG(before.st_mode))
        throw ENotAFileError("Cannot open file " + path + ": not a regular file");
    // Not blocking: opening a FIFO for reading would wait for a writer.
    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (mode) {
        case Mode::ReadOnly:
            flags |= O_RDONLY;
            break;
        case Mode::ReadWrite:
            flags |= O_RDWR;
            break;
        case Mode::CreateNew:
            flags |= O_RDWR | O_CREAT | O_EXCL;
            break;
    }
    // The mode 0644 matters only for CreateNew, the one mode with O_CREAT, and is still narrowed
    // by the process umask.
    fd_ = ::open(path.c_str(), flags, 0644);
    if (fd_ < 0) {
        const int error = errno;
        const std::string text = "Cannot open file " + path + ": " + std::strerror(error);
        // These errors mean the path names no openable file; ENXIO is what a non-blocking open for
        // writing of a FIFO without a reader gives. EEXIST from CreateNew and permission errors
        // fall through to EStreamError.
        if (error == ENOENT || error == ENOTDIR || error == EISDIR || error == ENXIO)
            throw ENotAFileError(text);
        throw EStreamError(text);
    }
    // Judged once more on what was opened: the path may name another file since the look.
    struct stat status {};
    const bool looked = ::fstat(fd_, &status) == 0;
    const int error = errno;
    // With AnyFile only a failed fstat refuses. The descriptor is closed here because a
    // constructor that throws never reaches the destructor's close.
    if (!looked || (accept == Accept::RegularFile && !S_ISREG(status.st_mode))) {
        ::close(fd_);
        fd_ = -1;
        if (!looked)
            throw EStreamError("Cannot open file " + path + ": " + std::strerror(error));
        throw ENotAFileError("Cannot open file " + path + ": not a regular file");
    }
    // Reads and writes of a device wait as any file's do.
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

TFileStream::~TFileStream() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
    // Delegates to the positioned ReadAt at the stream's own position and advances by the bytes
    // moved, so a short or failed read advances only as far as it got.
    const std::int64_t done = ReadAt(buffer, position_, count);
    position_ += done;
    return done;
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
    const std::int64_t done = WriteAt(buffer, position_, count);
    position_ += done;
    return done;
}

std::int64_t TFileStream::ReadAt(void* buffer, std::int64_t position, std::int64_t count) {
    if (position < 0)
        throw EStreamError("Stream seek error");
    // Cleared before each transfer so LastError speaks only of this one.
    lastError_ = 0;
    std::int64_t done = 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    // Repeats until count bytes are in: EINTR is retried, a return of 0 is the end of the file and
    // stops with lastError_ still 0, and any other failure records errno and stops short; a count
    // of 0 or less reads nothing.
    while (done < count) {
        const ssize_t n = ::pread(fd_, out + done, static_cast<size_t>(count - done),
                                  static_cast<off_t>(position + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            lastError_ = errno;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

std::int64_t TFileStream::WriteAt(const void* buffer, std::int64_t position, std::int64_t count) {
    if (position < 0)
        throw EStreamError("Stream seek error");
    lastError_ = 0;
    std::int64_t done = 0;
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    while (done < count) {
        const ssize_t n = ::pwrite(fd_, in + done, static_cast<size_t>(count - done),
                                   static_cast<off_t>(position + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            lastError_ = errno;
        // A pwrite that returns 0 also ends the loop, so the call comes back short with no error
        // number.
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

std::int64_t TFileStream::Seek(std::int64_t offset, SeekOrigin origin) {
    std::int64_t base = 0;
    if (origin == SeekOrigin::Current)
        base = position_;
    if (origin == SeekOrigin::End)
        base = Size();
    // Seeking past the end is allowed, as for the memory stream; an End origin costs one lseek
    // through Size.
    if (base + offset < 0)
        throw EStreamError("Stream seek error");
    position_ = base + offset;
    return position_;
}

std::int64_t TFileStream::Size() {
    // Every transfer names its position, so the descriptor's own offset is free to use; this
    // costs less than fstat, which the C library turns into a path lookup.
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0)
        throw EStreamError(StreamErrorText("Stream read error", errno));
    return end;
}

void TFileStream::SetSize(std::int64_t size) {
    if (size < 0)
        throw EStreamError("Stream write error");
    int result = 0;
    // ftruncate is retried when a signal interrupts it; any other failure throws with its errno.
    do {
        result = ::ftruncate(fd_, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        throw EStreamError(StreamErrorText("Stream write error", errno));
}

void TFileStream::Flush() {
    // fsync forces what was written through this descriptor to the disk; a failure throws naming
    // the path.
    if (::fsync(fd_) != 0)
        throw EStreamError("Cannot flush file " + path_ + ": " + std::strerror(errno));
}

}  // namespace vesk
