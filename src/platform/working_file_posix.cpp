#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/working_file.h"

namespace pellion {

namespace fs = std::filesystem;

namespace {

// A name that went to another file between the open and the lock (a run
// publishing its report) is opened again; a few times is plenty.
constexpr int ClaimAttempts = 8;

// A file system without locks still gets a report, only unguarded against a
// second run.
bool locks_unsupported(int error_number) {
    return error_number == ENOLCK || error_number == ENOSYS || error_number == EOPNOTSUPP ||
           error_number == ENOTSUP || error_number == EINVAL;
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

Claim claim_working_file(const fs::path& path, int& fd, int& error_number) {
    for (int attempt = 0; attempt < ClaimAttempts; ++attempt) {
        struct stat named;
        if (::lstat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) return Claim::NotOwn;
        // Non-blocking, so that a pipe put in its place cannot stall the open.
        const int opened =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (opened < 0) {
            const int cause = errno;
            if (cause == ELOOP || cause == ENXIO || cause == EISDIR) return Claim::NotOwn;
            error_number = cause;
            return Claim::Failed;
        }
        if (::flock(opened, LOCK_EX | LOCK_NB) != 0 && !locks_unsupported(errno)) {
            const int cause = errno;
            ::close(opened);
            if (cause == EWOULDBLOCK) return Claim::HeldElsewhere;
            error_number = cause;
            return Claim::Failed;
        }
        struct stat held;
        if (::fstat(opened, &held) != 0) {
            error_number = errno;
            ::close(opened);
            return Claim::Failed;
        }
        if (::lstat(path.c_str(), &named) != 0 || !same_file(named, held)) {
            ::close(opened);
            continue;
        }
        if (!S_ISREG(held.st_mode) || held.st_nlink != 1) {
            ::close(opened);
            return Claim::NotOwn;
        }
        fd = opened;
        return Claim::Taken;
    }
    error_number = EAGAIN;
    return Claim::Failed;
}

bool file_size(int fd, std::uint64_t& size, int& error_number) {
    struct stat facts;
    if (::fstat(fd, &facts) != 0) {
        error_number = errno;
        return false;
    }
    size = static_cast<std::uint64_t>(facts.st_size);
    return true;
}

bool truncate_file(int fd, std::uint64_t size, int& error_number) {
    if (::ftruncate(fd, static_cast<off_t>(size)) == 0) return true;
    error_number = errno;
    return false;
}

bool sync_file(int fd, int& error_number) {
    while (::fsync(fd) != 0) {
        if (errno == EINTR) continue;
        error_number = errno;
        return false;
    }
    return true;
}

bool close_file(int fd, int& error_number) {
    // After EINTR the descriptor is gone on Linux: closing again could close another.
    if (::close(fd) == 0 || errno == EINTR) return true;
    error_number = errno;
    return false;
}

bool remove_file(const fs::path& path, int& error_number) {
    if (::unlink(path.c_str()) == 0) return true;
    error_number = errno;
    return false;
}

Move move_without_replacing(const fs::path& from, const fs::path& to, int& error_number) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return Move::Done;
    }
    int cause = errno;
    if (cause == EINVAL || cause == ENOSYS || cause == ENOTSUP) {
        // No atomic no-replace rename on this file system: a hard link refuses
        // an existing name too.
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return Move::Done;
        }
        cause = errno;
    }
    if (cause == EEXIST) return Move::NameTaken;
    error_number = cause;
    return Move::Failed;
}

bool move_replacing(const fs::path& from, const fs::path& to, int& error_number) {
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    error_number = errno;
    return false;
}

}  // namespace pellion
