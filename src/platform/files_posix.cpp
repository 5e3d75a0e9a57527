/*
 * Writes whole buffers to a descriptor and takes error wording straight from the C and C++
 * libraries.
 */
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"

namespace pellion {

bool write_all(int fd, std::string_view bytes, int& error_number) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            // An interrupted call wrote nothing, so the same bytes are offered again.
            if (errno == EINTR) continue;
            error_number = errno;
            return false;
        }
        // Nothing taken and no cause given: trying again would never end.
        if (written == 0) {
            error_number = EIO;
            return false;
        }
        // After a short write only the rest remains: 10 bytes with 4 taken leave 6.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string error_text(int error_number) {
    return std::strerror(error_number);
}

std::string error_text(const std::error_code& error) {
    return error.message();
}

}  // namespace pellion
