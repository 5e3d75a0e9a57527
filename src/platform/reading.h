// Reading a file that may be anything a user points at: it is opened for
// reading only and without waiting (a FIFO or a device never blocks the
// open), then its kind is told from the open handle, so that it cannot be
// swapped between the look and the read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace pellion {

enum class FileKind { Regular, Folder, Other };

// An open handle (a file descriptor, or a HANDLE on Windows); -1 when none.
using ReadHandle = std::intptr_t;
inline constexpr ReadHandle NoReadHandle = -1;

// Opens path for reading only, never creating or truncating it; NoReadHandle
// with the system's reason in reason when it refuses.
ReadHandle open_for_reading(const std::filesystem::path& path, std::string& reason);

// The kind and size of the open file; false with the reason when unknown.
bool file_kind(ReadHandle handle, FileKind& kind, std::uint64_t& size, std::string& reason);

// Up to out.size() bytes from offset, in one unbuffered read where the system
// allows, resumed after interruptions and short reads; fewer only at the end of
// the file. -1 with the reason when a read fails.
std::int64_t read_at(ReadHandle handle, std::uint64_t offset, std::span<char> out,
                     std::string& reason);

void close_reading(ReadHandle handle);

}  // namespace pellion
