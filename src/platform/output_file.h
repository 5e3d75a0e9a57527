// The temporary file an output is written in beside its final name, and its
// removal should the program be ended by a signal while it is written.
#pragma once

#include <filesystem>

namespace pellion {

// Creates a new, empty file with a name of its own in the folder of target
// (".name.XXXXXX"), with the permissions a newly made file gets. The
// descriptor, or -1 with error_number set. Until clear_removal_on_signal, an
// interrupt, a termination or a hang-up (a closed console on Windows) removes
// the file before the program ends by that signal; one such file at a time.
int create_temporary_beside(const std::filesystem::path& target, std::filesystem::path& temporary,
                            int& error_number);
void clear_removal_on_signal();

// Opens an existing file that is not a regular one (a device, a pipe) to be
// written in place. The descriptor, or -1 with error_number set.
int open_in_place(const std::filesystem::path& file, int& error_number);

}  // namespace pellion
