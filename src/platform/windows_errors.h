// Windows' error codes as the errno values of their Linux counterparts, so that
// messages read alike on both systems. For the Windows twins only.
#pragma once

#include <cerrno>

namespace pellion {

// The errno value a Windows error code stands for, or 0 when none does.
int errno_of_windows_error(unsigned long code);

// The same, EIO for a code without a counterpart.
inline int errno_or_eio(unsigned long code) {
    const int number = errno_of_windows_error(code);
    return number != 0 ? number : EIO;
}

}  // namespace pellion
