// Files Pellion writes: the working report held by one run alone, flushing to
// the disk, and moving a finished file to a name it must or may replace.
// Descriptors are the C runtime's on every system.
#pragma once

#include <cstdint>
#include <filesystem>

namespace pellion {

enum class Claim {
    Taken,          // open for writing, held by this process alone, not emptied
    HeldElsewhere,  // another live process holds it
    NotOwn,         // a link, not a regular file, or a file with other names too
    Failed,         // error_number says why
};

// Opens path for writing, creating it if missing, without following a link and
// without emptying it, and holds it against every other process until closed.
// Only a regular file whose one name is path is taken, so that emptying it
// can never reach another file.
Claim claim_working_file(const std::filesystem::path& path, int& fd, int& error_number);

// The size of the open file, or false with error_number set.
bool file_size(int fd, std::uint64_t& size, int& error_number);
bool truncate_file(int fd, std::uint64_t size, int& error_number);
// Hands the file's data to the disk before it is given its final name.
bool sync_file(int fd, int& error_number);
bool close_file(int fd, int& error_number);
bool remove_file(const std::filesystem::path& path, int& error_number);

enum class Move { Done, NameTaken, Failed };

// Gives the file at from the name to, in the same folder, never replacing an
// existing file (NameTaken then). An open file keeps being held while moved.
Move move_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to,
                            int& error_number);
// The same, replacing a file named to.
bool move_replacing(const std::filesystem::path& from, const std::filesystem::path& to,
                    int& error_number);

}  // namespace pellion
