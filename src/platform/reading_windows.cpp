/*
 * Opens, classifies and reads files through Windows handles stored as integers in a ReadHandle.
 * INVALID_HANDLE_VALUE is reported as NoReadHandle, which close_reading ignores. Each read carries
 * its own offset, so no file position has to be set beforehand.
 */
#include <windows.h>

#include <system_error>

#include "platform/reading.h"

namespace pellion {

namespace {

// Must be called right after the failing call, before another one replaces the thread's last
// error.
std::string last_error_text() {
    return std::system_category().message(int(GetLastError()));
}

HANDLE handle_of(ReadHandle handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

// Others may read and write the file while it is open, but without FILE_SHARE_DELETE they cannot
// delete or rename it.
ReadHandle open_for_reading(const std::filesystem::path& path, std::string& reason) {
    // Folders open only with backup semantics; they are then told apart by kind.
    const HANDLE h =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        reason = last_error_text();
        return NoReadHandle;
    }
    return reinterpret_cast<ReadHandle>(h);
}

bool file_kind(ReadHandle handle, FileKind& kind, std::uint64_t& size, std::string& reason) {
    const HANDLE h = handle_of(handle);
    size = 0;
    // Pipes and consoles end here with size 0, as the file information below is meant for disk
    // files.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        kind = FileKind::Other;
        return true;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) {
        reason = last_error_text();
        return false;
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        kind = FileKind::Folder;
        return true;
    }
    kind = FileKind::Regular;
    // The size comes in two 32-bit halves: high 1 and low 5 make 4294967301.
    size = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return true;
}

std::int64_t read_at(ReadHandle handle, std::uint64_t offset, std::span<char> out,
                     std::string& reason) {
    std::size_t done = 0;
    while (done < out.size()) {
        const std::uint64_t at = offset + done;
        OVERLAPPED where{};
        where.Offset = DWORD(at & 0xFFFFFFFFu);
        where.OffsetHigh = DWORD(at >> 32);
        const std::size_t left = out.size() - done;
        // ReadFile counts in 32 bits, so one call asks for at most 1 GiB; 2.5 GiB takes at least
        // three calls.
        const DWORD wanted = left > 0x40000000u ? DWORD(0x40000000u) : DWORD(left);
        DWORD got = 0;
        if (!ReadFile(handle_of(handle), out.data() + done, wanted, &got, &where)) {
            // With an explicit offset, reading at the end of the file fails with this code; it
            // counts as a normal end, and the bytes already read are returned.
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            reason = last_error_text();
            return -1;
        }
        if (got == 0) break;
        done += got;
    }
    return std::int64_t(done);
}

void close_reading(ReadHandle handle) {
    if (handle != NoReadHandle) CloseHandle(handle_of(handle));
}

}  // namespace pellion
