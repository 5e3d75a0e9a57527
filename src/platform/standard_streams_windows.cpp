#include <windows.h>

#include "platform/standard_streams.h"

namespace pellion {

// A console answers GetConsoleMode; a file, a pipe or NUL does not (NUL would
// pass _isatty).
bool is_terminal(StandardStream stream) {
    DWORD which = STD_INPUT_HANDLE;
    switch (stream) {
        case StandardStream::Input:
            which = STD_INPUT_HANDLE;
            break;
        case StandardStream::Output:
            which = STD_OUTPUT_HANDLE;
            break;
        case StandardStream::Error:
            which = STD_ERROR_HANDLE;
            break;
    }
    const HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

}  // namespace pellion
