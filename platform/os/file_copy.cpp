#include "platform/os/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace os {

namespace {

std::error_code LastError() {
    return {errno, std::generic_category()};
}

// Closes `fd` when it goes, keeping errno.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            const int saved = errno;
            ::close(fd_);
            errno = saved;
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    // Closes now: a write-back error shows only here.
    std::error_code Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? std::error_code() : LastError();
    }

  private:
    int fd_;
};

std::error_code CopyBytes(int from, int to) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return LastError();
        if (got == 0)
            return {};
        ssize_t done = 0;
        while (done < got) {
            const ssize_t written =
                ::write(to, buffer.data() + done, static_cast<size_t>(got - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                return LastError();
            if (written == 0)
                return std::make_error_code(std::errc::io_error);
            done += written;
        }
    }
}

}  // namespace

std::error_code CopyFileWhole(const std::string& source, const std::string& target) {
    Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return LastError();
    struct stat status {};
    if (::fstat(in.get(), &status) != 0)
        return LastError();
    // Not through a link: the copy lands where its name says. A directory there fails to open
    // and is not ours to remove.
    Descriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                          status.st_mode & 0777));
    if (out.get() < 0)
        return LastError();
    std::error_code error = CopyBytes(in.get(), out.get());
    if (!error && ::fchmod(out.get(), status.st_mode & 0777) != 0)
        error = LastError();
    // A full disk may show only when the bytes reach it.
    if (!error && ::fsync(out.get()) != 0)
        error = LastError();
    const std::error_code closed = out.Close();
    if (!error)
        error = closed;
    if (error)
        ::unlink(target.c_str());
    return error;
}

std::error_code RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS)
        return LastError();
    // A file system without that rename: a second link fails as the rename would when `to`
    // exists, and the first one then goes.
    if (::link(from.c_str(), to.c_str()) != 0)
        return LastError();
    ::unlink(from.c_str());
    return {};
}

}  // namespace os
