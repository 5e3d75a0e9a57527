/*
 * Creates uniquely named temporary files and keeps at most one of them noted for removal by a
 * console handler. The handler runs on another thread and shares removal_path and removal_set with
 * the code here. Creating a file notes its name last, and clear_removal_on_signal withdraws the
 * note.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cwchar>
#include <string>

#include "platform/output_file.h"
#include "platform/windows_errors.h"

namespace pellion {

namespace fs = std::filesystem;

namespace {

// Bounds the search for a free name; only a name already taken uses up another attempt.
constexpr int TemporaryAttempts = 100;

// Filled before the handler may look at it; the handler only reads it.
wchar_t removal_path[32768];
std::atomic<bool> removal_set{false};
bool handler_installed = false;

// Runs on a thread of its own when the console is interrupted or closed;
// FALSE hands the event on, so the program still ends as it would have.
BOOL WINAPI remove_then_end(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            if (removal_set.load()) ::DeleteFileW(removal_path);
            break;
        default:
            break;
    }
    return FALSE;
}

void remove_on_signal(const fs::path& file) {
    // Lowers the flag before the path is overwritten, and takes off an earlier handler so that it
    // is not registered twice.
    clear_removal_on_signal();
    const std::wstring& text = file.native();
    // A path that does not fit with its terminator is not noted, so a console event leaves that
    // file behind.
    if (text.size() >= std::size(removal_path)) return;
    std::wmemcpy(removal_path, text.c_str(), text.size() + 1);
    // Raised only after the path is complete, since the handler reads the path once it sees the
    // flag.
    removal_set.store(true);
    handler_installed = ::SetConsoleCtrlHandler(remove_then_end, TRUE) != 0;
}

}  // namespace

int create_temporary_beside(const fs::path& target, fs::path& temporary, int& error_number) {
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < TemporaryAttempts; ++attempt) {
        // The counter changes the seed between calls within one clock tick, and the process id
        // sets processes apart.
        const unsigned long long seed =
            (static_cast<unsigned long long>(::GetCurrentProcessId()) << 32) ^ ::GetTickCount64() ^
            (counter++ * 0x9E3779B97F4A7C15ull);
        std::wstring name = L"." + target.filename().wstring() + L".";
        unsigned long long rest = seed;
        // Six base-36 digits, lowest first: a seed of 37 gives "110000".
        for (int i = 0; i < 6; ++i, rest /= 36) {
            name += L"0123456789abcdefghijklmnopqrstuvwxyz"[rest % 36];
        }
        const fs::path candidate = folder / name;
        // Shared for deletion, so the console handler can remove it while it is open.
        const HANDLE handle =
            ::CreateFileW(candidate.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                          nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = ::GetLastError();
            // CREATE_NEW never opens an existing file, so a taken name just leads to the next
            // candidate.
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
            error_number = errno_or_eio(error);
            return -1;
        }
        const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
        // Without a descriptor the handle still belongs to this function, which closes it and
        // removes the empty file.
        if (fd < 0) {
            ::CloseHandle(handle);
            ::DeleteFileW(candidate.c_str());
            error_number = EMFILE;
            return -1;
        }
        temporary = candidate;
        remove_on_signal(candidate);
        return fd;
    }
    error_number = EEXIST;
    return -1;
}

// Without _O_CREAT a missing file is an error, and _O_BINARY keeps line feeds as they are.
int open_in_place(const fs::path& file, int& error_number) {
    const int fd = ::_wopen(file.c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY);
    if (fd < 0) error_number = errno;
    return fd;
}

void clear_removal_on_signal() {
    // Comes before the handler is taken off, so an event in between finds nothing to remove.
    removal_set.store(false);
    if (!handler_installed) return;
    ::SetConsoleCtrlHandler(remove_then_end, FALSE);
    handler_installed = false;
}

}  // namespace pellion
