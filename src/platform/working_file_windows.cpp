/*
 * Claims, measures, resizes, flushes, closes, removes and renames a working file through Win32
 * calls, while its callers hold a C runtime descriptor. claim_working_file opens a handle and
 * wraps it in that descriptor, which owns the handle from then on; the size and flush functions
 * borrow it back through handle_of. The sharing mode of the open handle is what keeps other
 * writers out, so the claim lasts until close_file. Failures are reported as errno values, with
 * Win32 codes translated first.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "platform/windows_errors.h"
#include "platform/working_file.h"

namespace pellion {

namespace fs = std::filesystem;

namespace {

// The handle is borrowed: it still belongs to the descriptor, so it must not be passed to
// CloseHandle.
HANDLE handle_of(int fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

}  // namespace

Claim claim_working_file(const fs::path& path, int& fd, int& error_number) {
    // A name that does not exist yet gives INVALID_FILE_ATTRIBUTES and passes on to be created
    // below.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        return Claim::NotOwn;
    }
    // Shared for reading and deletion: no other run may open it for writing
    // while it is open, the user may look at it, and it can still be given
    // its final name.
    const HANDLE handle =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // Another open writer shows up as a sharing violation, so this is an answer of its own and
        // error_number stays untouched.
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
            return Claim::HeldElsewhere;
        }
        error_number = errno_or_eio(error);
        return Claim::Failed;
    }
    BY_HANDLE_FILE_INFORMATION facts;
    if (!::GetFileInformationByHandle(handle, &facts)) {
        error_number = errno_or_eio(::GetLastError());
        ::CloseHandle(handle);
        return Claim::Failed;
    }
    // Asked again of the open handle, because the name may have gone to something else since the
    // first look. With a second hard link, writes here would also change the file under its other
    // name.
    if (facts.nNumberOfLinks != 1 ||
        (facts.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        ::CloseHandle(handle);
        return Claim::NotOwn;
    }
    // On success the descriptor takes over the handle; only the failure branch may still close it
    // directly. _O_BINARY keeps line feeds from being written as CR LF.
    const int opened = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (opened < 0) {
        error_number = EMFILE;
        ::CloseHandle(handle);
        return Claim::Failed;
    }
    fd = opened;
    return Claim::Taken;
}

bool file_size(int fd, std::uint64_t& size, int& error_number) {
    LARGE_INTEGER length;
    if (!::GetFileSizeEx(handle_of(fd), &length)) {
        error_number = errno_or_eio(::GetLastError());
        return false;
    }
    size = static_cast<std::uint64_t>(length.QuadPart);
    return true;
}

bool truncate_file(int fd, std::uint64_t size, int& error_number) {
    // _chsize_s returns the error code itself, so errno is not consulted.
    const errno_t error = ::_chsize_s(fd, static_cast<long long>(size));
    if (error == 0) return true;
    error_number = error;
    return false;
}

bool sync_file(int fd, int& error_number) {
    if (::FlushFileBuffers(handle_of(fd))) return true;
    error_number = errno_or_eio(::GetLastError());
    return false;
}

bool close_file(int fd, int& error_number) {
    if (::_close(fd) == 0) return true;
    error_number = errno;
    return false;
}

bool remove_file(const fs::path& path, int& error_number) {
    if (::DeleteFileW(path.c_str())) return true;
    error_number = errno_or_eio(::GetLastError());
    return false;
}

// A name longer than a file system takes is told as such, though the system
// may answer it with "not found".
int move_error(DWORD error, const fs::path& to) {
    constexpr std::size_t LongestName = 255;
    // A 300-character name answered with ERROR_PATH_NOT_FOUND becomes ENAMETOOLONG; a 20-character
    // name with the same answer is translated as usual.
    if ((error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME) &&
        to.filename().wstring().size() > LongestName) {
        return ENAMETOOLONG;
    }
    return errno_or_eio(error);
}

Move move_without_replacing(const fs::path& from, const fs::path& to, int& error_number) {
    // Without flags the call refuses an existing target, so check and rename are one step, and a
    // move to another volume fails instead of turning into a copy.
    if (::MoveFileExW(from.c_str(), to.c_str(), 0)) return Move::Done;
    const DWORD error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return Move::NameTaken;
    error_number = move_error(error, to);
    return Move::Failed;
}

bool move_replacing(const fs::path& from, const fs::path& to, int& error_number) {
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    error_number = move_error(::GetLastError(), to);
    return false;
}

}  // namespace pellion
