/*
 * Tests the streams: a memory stream's growth, short reads and copies, a file stream's open modes
 * and its refusal of anything but a regular file without blocking or even opening it, the texts of
 * errors from failed system calls, and positioned transfers that must agree between file and
 * memory streams. The file tests work on temporary files from mkstemp or the test temp folder and
 * remove them at the end, and some open system devices such as /dev/full and /dev/null.
 */
#include "engine/stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "engine/db_error.h"
#include "engine/testing/fifo_writer.h"

namespace {

TEST(MemoryStream, GrowsOnWriteAndReadsShortAtTheEnd) {
    vesk::TMemoryStream stream;
    stream.WriteBuffer("abcdef", 6);
    // Position 10 lies past the 6-byte end, so the write there leaves a gap at bytes 6 to 9.
    stream.SetPosition(10);
    stream.WriteBuffer("z", 1);
    EXPECT_EQ(stream.Size(), 11);
    EXPECT_EQ(stream.Memory()[7], 0) << "a gap is zero-filled";
    stream.SetPosition(8);
    char out[8] = {};
    // From position 8 only bytes 8, 9 and 10 exist, so a read of 8 returns 3.
    EXPECT_EQ(stream.Read(out, 8), 3);
    stream.SetPosition(8);
    // ReadBuffer is exact: the same 3 available bytes for 4 asked throw.
    EXPECT_THROW(stream.ReadBuffer(out, 4), vesk::EStreamError);
}

TEST(MemoryStream, CopyFromWholeAndPart) {
    vesk::TMemoryStream source;
    source.WriteBuffer("hello world", 11);
    vesk::TMemoryStream all;
    // Count 0 rewinds the source, although its position sits at 11 after the write.
    EXPECT_EQ(all.CopyFrom(source, 0), 11);
    EXPECT_EQ(all.AsString(), "hello world");
    source.SetPosition(6);
    vesk::TMemoryStream part;
    part.CopyFrom(source, 5);
    EXPECT_EQ(part.AsString(), "world");
    source.SetPosition(8);
    // From position 8 only 3 of the 5 bytes remain, so the ReadBuffer inside CopyFrom throws.
    EXPECT_THROW(part.CopyFrom(source, 5), vesk::EStreamError);
}

TEST(FileStream, CreateNewRefusesAnExistingFileAndReadOnlyRefusesWrites) {
    char pattern[] = "/tmp/streamXXXXXX";
    int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    close(fd);
    // mkstemp already created the file, so O_EXCL makes the open fail with EEXIST.
    EXPECT_THROW(vesk::TFileStream(pattern, vesk::TFileStream::Mode::CreateNew),
                 vesk::EStreamError);
    {
        vesk::TFileStream rw(pattern, vesk::TFileStream::Mode::ReadWrite);
        rw.WriteBuffer("data", 4);
        rw.Flush();
        EXPECT_EQ(rw.Size(), 4);
    }
    vesk::TFileStream ro(pattern, vesk::TFileStream::Mode::ReadOnly);
    // The write reaches pwrite on a descriptor opened O_RDONLY, which fails, so WriteBuffer
    // throws.
    EXPECT_THROW(ro.WriteBuffer("x", 1), vesk::EStreamError);
    char out[4];
    // The read-write stream was closed at the end of its block, so this sees the 4 bytes it
    // flushed.
    ro.ReadBuffer(out, 4);
    EXPECT_EQ(std::string(out, 4), "data");
    unlink(pattern);
    EXPECT_THROW(vesk::TFileStream("/nonexistent/dir/file", vesk::TFileStream::Mode::ReadOnly),
                 vesk::EStreamError);
}

// A FIFO with no writer is refused at once, not waited on (should the open wait after all, a
// writer comes after a while and the FIFO opens: the test fails instead of hanging); so are a
// folder and a device, in either mode. A missing file is refused as no file as well.
TEST(FileStream, OpensOnlyARegularFileAndNeverWaits) {
    // The process id in the name keeps test runs in parallel from sharing one FIFO.
    const std::string fifo =
        ::testing::TempDir() + "stream_fifo_" + std::to_string(::getpid()) + ".dat";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        const vesk::testing::FifoWriterAfterAWhile writer(fifo);
        for (const std::string& path :
             {fifo, std::string("/tmp"), std::string("/dev/null"), fifo + ".missing"})
            for (const auto mode :
                 {vesk::TFileStream::Mode::ReadOnly, vesk::TFileStream::Mode::ReadWrite}) {
                SCOPED_TRACE(path);
                // /tmp is a folder, /dev/null a device and the missing path fails at open with
                // ENOENT; each must give ENotAFileError in either mode.
                EXPECT_THROW(vesk::TFileStream(path, mode), vesk::ENotAFileError);
            }
    }
    ::unlink(fifo.c_str());
}

// Nothing but a regular file is opened at all, since opening a FIFO or a device has effects of
// its own: the system reports every open of a watched folder or of a file in it, and none may
// come (the folder's own open afterwards shows that the watch works).
TEST(FileStream, OpensNothingThatIsNoRegularFile) {
    const std::string folder = ::testing::TempDir() + "stream_look_" + std::to_string(::getpid());
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string fifo = folder + "/fifo.dat";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // IN_NONBLOCK makes a read with no event pending fail with -1 at once instead of waiting.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_OPEN), 0);
    for (const std::string& path : {fifo, folder})
        for (const auto mode :
             {vesk::TFileStream::Mode::ReadOnly, vesk::TFileStream::Mode::ReadWrite,
              vesk::TFileStream::Mode::CreateNew}) {
            SCOPED_TRACE(path);
            // CreateNew is included too: stat finds the FIFO and the folder first, so even an
            // O_CREAT | O_EXCL open is never tried.
            EXPECT_THROW(vesk::TFileStream(path, mode), vesk::ENotAFileError);
        }
    char events[4096];
    // An empty event queue is what makes this read fail; any open in the folder would have queued
    // an IN_OPEN event.
    EXPECT_EQ(::read(watch, events, sizeof events), -1) << "something was opened";
    const int own = ::open(folder.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GT(::read(watch, events, sizeof events), 0) << "the watch sees no open";
    ::close(own);
    ::close(watch);
    ::unlink(fifo.c_str());
    ::rmdir(folder.c_str());
}

// A transfer a system call refused names the reason; one short at the end of a file does not.
TEST(FileStream, FailedSystemCallsKeepTheirErrorInTheMessage) {
    char pattern[] = "/tmp/streamXXXXXX";
    int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "ab", 2), 2);
    close(fd);
    using Accept = vesk::TFileStream::Accept;
    // AnyFile lets the device be opened; every write to /dev/full fails with ENOSPC.
    vesk::TFileStream full("/dev/full", vesk::TFileStream::Mode::ReadWrite, Accept::AnyFile);
    vesk::TFileStream readOnly(pattern, vesk::TFileStream::Mode::ReadOnly);
    vesk::TFileStream folder("/tmp", vesk::TFileStream::Mode::ReadOnly, Accept::AnyFile);
    char buffer[8] = {};
    struct Case {
        const char* what;
        std::function<void()> transfer;
        const char* message;
    };
    const Case cases[] = {
        {"write to a full device", [&] { full.WriteBuffer("x", 1); },
         "Stream write error: No space left on device"},
        {"write through a read-only handle", [&] { readOnly.WriteBuffer("x", 1); },
         "Stream write error: Bad file descriptor"},
        {"read of a folder", [&] { folder.ReadBuffer(buffer, 1); },
         "Stream read error: Is a directory"},
        {"positioned read of a folder", [&] { vesk::ReadAtOrThrow(folder, buffer, 0, 1); },
         "Stream read error: Is a directory"},
        {"read past the end", [&] { readOnly.ReadBuffer(buffer, 4); }, "Stream read error"},
    };
    for (const Case& c : cases) {
        try {
            c.transfer();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const vesk::EStreamError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.what;
        }
    }
    // A positioned write reports how far it got, here 0, without throwing, and leaves the errno
    // for the caller.
    EXPECT_EQ(full.WriteAt("x", 0, 1), 0);
    EXPECT_EQ(full.LastError(), ENOSPC);
    readOnly.SetPosition(0);
    // From position 1 of the 2-byte file only 'b' remains, so 1 comes back and ReadAtOrThrow does
    // not throw.
    EXPECT_EQ(vesk::ReadAtOrThrow(readOnly, buffer, 1, 4), 1) << "short at the end: no error";
    EXPECT_EQ(readOnly.LastError(), 0);
    unlink(pattern);
}

TEST(Streams, PositionedReadsAndWritesOfFileAndMemoryAgree) {
    char pattern[] = "/tmp/streamXXXXXX";
    int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    close(fd);
    vesk::TFileStream file(pattern, vesk::TFileStream::Mode::ReadWrite);
    vesk::TMemoryStream memory;
    for (vesk::TStream* stream :
         {static_cast<vesk::TStream*>(&file), static_cast<vesk::TStream*>(&memory)}) {
        SCOPED_TRACE(stream == &file ? "file" : "memory");
        EXPECT_EQ(stream->WriteAt("abcdef", 0, 6), 6);
        // Bytes 6 and 7 are left as zeros, which the read below shows.
        EXPECT_EQ(stream->WriteAt("XY", 8, 2), 2) << "a write past the end grows the stream";
        EXPECT_EQ(stream->Size(), 10);
        char out[16] = {};
        EXPECT_EQ(stream->ReadAt(out, 4, 16), 6) << "short at the end";
        EXPECT_EQ(std::string(out, 6), std::string("ef\0\0XY", 6));
        EXPECT_EQ(stream->ReadAt(out, 12, 4), 0);
        // The memory stream refuses -1 through Seek, the file stream through ReadAt's own check.
        EXPECT_THROW(stream->ReadAt(out, -1, 1), vesk::EStreamError);
    }
    // The file stream's own position is left where it was.
    file.SetPosition(2);
    char one = 0;
    // A positioned read at 9 gets 'Y' without moving the position set to 2.
    file.ReadAt(&one, 9, 1);
    EXPECT_EQ(one, 'Y');
    EXPECT_EQ(file.Position(), 2);
    EXPECT_EQ(file.Size(), 10);
    // Size moved the descriptor's offset with lseek, yet Read still starts at the stream's own
    // position 2 and gets 'c'.
    EXPECT_EQ(file.Read(&one, 1), 1) << "asking the size leaves the position alone";
    EXPECT_EQ(one, 'c');
    EXPECT_EQ(file.Seek(-1, vesk::SeekOrigin::End), 9);
    // End minus 11 is -1 for the 10-byte file and is refused.
    EXPECT_THROW(file.Seek(-11, vesk::SeekOrigin::End), vesk::EStreamError);
    unlink(pattern);
}

}  // namespace
