/*
 * Writes whole buffers to a descriptor and words errors as Linux does. A Windows code goes through
 * errno_of_windows_error to an errno value, which linux_wording turns into text. A code or number
 * without a match keeps the message of the library it came from.
 */
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/files.h"
#include "platform/windows_errors.h"

namespace pellion {

namespace {

// The C runtime of Windows words some errors its own way; these read as on Linux.
const char* linux_wording(int error_number) {
    // The texts are literals, so the returned pointer stays valid; nullptr sends error_text on to
    // strerror.
    switch (error_number) {
        case EPERM:
            return "Operation not permitted";
        case ENOENT:
            return "No such file or directory";
        case EIO:
            return "Input/output error";
        case EBADF:
            return "Bad file descriptor";
        case EACCES:
            return "Permission denied";
        case EBUSY:
            return "Device or resource busy";
        case EEXIST:
            return "File exists";
        case ENOTDIR:
            return "Not a directory";
        case EISDIR:
            return "Is a directory";
        case EINVAL:
            return "Invalid argument";
        case EMFILE:
            return "Too many open files";
        case EFBIG:
            return "File too large";
        case ENOSPC:
            return "No space left on device";
        case EROFS:
            return "Read-only file system";
        case ENAMETOOLONG:
            return "File name too long";
        case ENOTEMPTY:
            return "Directory not empty";
        case EXDEV:
            return "Invalid cross-device link";
        default:
            return nullptr;
    }
}

}  // namespace

// Several codes share one errno value, so the mapping cannot be reversed: a sharing violation and
// a denied access both come out as EACCES.
int errno_of_windows_error(unsigned long code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EACCES;
        case ERROR_INVALID_HANDLE:
            return EBADF;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_INVALID_NAME:
        case ERROR_INVALID_PARAMETER:
            return EINVAL;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_HANDLE_DISK_FULL:
        case ERROR_DISK_FULL:
            return ENOSPC;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        case ERROR_DIR_NOT_EMPTY:
            return ENOTEMPTY;
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
        case ERROR_CRC:
            return EIO;
        default:
            // No errno value returned above is 0, so callers can test the result as a condition.
            return 0;
    }
}

bool write_all(int fd, std::string_view bytes, int& error_number) {
    while (!bytes.empty()) {
        // _write returns an int, so a larger piece could not be reported as a count. With full
        // writes, 3 GiB goes as 2147483647 bytes and then 1073741825.
        const auto chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), INT_MAX));
        const int written = ::_write(fd, bytes.data(), chunk);
        if (written < 0) {
            if (errno == EINTR) continue;
            error_number = errno;
            return false;
        }
        // No bytes taken and no error would otherwise repeat the same call forever.
        if (written == 0) {
            error_number = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string error_text(int error_number) {
    if (const char* text = linux_wording(error_number)) return text;
    return std::strerror(error_number);
}

std::string error_text(const std::error_code& error) {
    // The category decides how the value is read: 32 in the system category is a sharing violation
    // and becomes EACCES, "Permission denied", while a generic value is already an errno number. A
    // system code that maps to 0 falls through to its own message below.
    if (error.category() == std::system_category()) {
        if (const int number = errno_of_windows_error(static_cast<unsigned long>(error.value())))
            return error_text(number);
    } else if (error.category() == std::generic_category()) {
        return error_text(error.value());
    }
    return error.message();
}

}  // namespace pellion
