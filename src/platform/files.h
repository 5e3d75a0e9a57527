// The few file operations whose form differs between the systems Pellion runs
// on. Everything else uses the standard library.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace pellion {

// Hands all of bytes to the open file descriptor, resuming after interruptions
// and short writes; false with error_number set when the system refuses.
bool write_all(int fd, std::string_view bytes, int& error_number);

// The system's wording of an error number ("No space left on device").
std::string error_text(int error_number);
// The same for an error of the standard library's file system calls: Windows'
// own codes are worded as their Linux counterparts.
std::string error_text(const std::error_code& error);

}  // namespace pellion
