/*
 * Opens, classifies and reads files through plain descriptors carried in a ReadHandle. Failures
 * are put into words from errno at once, before another call can change it. Reads name their own
 * offset, so they do not depend on or move the descriptor's position.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/reading.h"

namespace pellion {

ReadHandle open_for_reading(const std::filesystem::path& path, std::string& reason) {
    int fd;
    do {
        // O_NOCTTY keeps a terminal opened by path from becoming the controlling one, and
        // O_CLOEXEC keeps the descriptor out of programs started later.
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        reason = std::strerror(errno);
        return NoReadHandle;
    }
    return ReadHandle{fd};
}

bool file_kind(ReadHandle handle, FileKind& kind, std::uint64_t& size, std::string& reason) {
    struct stat status {};
    if (::fstat(int(handle), &status) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    kind = S_ISREG(status.st_mode)   ? FileKind::Regular
           : S_ISDIR(status.st_mode) ? FileKind::Folder
                                     : FileKind::Other;
    size = status.st_size > 0 ? std::uint64_t(status.st_size) : 0;
    return true;
}

std::int64_t read_at(ReadHandle handle, std::uint64_t offset, std::span<char> out,
                     std::string& reason) {
    std::size_t done = 0;
    while (done < out.size()) {
        // Both place and length move with done: 10 bytes wanted at 100 with 4 received continue
        // with 6 at 104.
        const ssize_t got =
            ::pread(int(handle), out.data() + done, out.size() - done, off_t(offset + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            reason = std::strerror(errno);
            return -1;
        }
        // End of file: the caller gets the shorter count, or 0 if offset was already there.
        if (got == 0) break;
        done += std::size_t(got);
    }
    return std::int64_t(done);
}

void close_reading(ReadHandle handle) {
    if (handle != NoReadHandle) ::close(int(handle));
}

}  // namespace pellion
