/*
 * Tells consoles from other streams, and switches output to raw bytes and the console to UTF-8.
 * Utf8Console relies on is_terminal and changes nothing when neither output is a console.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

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
    // A process may have no such stream at all, which gives a null handle.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

void write_standard_streams_as_bytes() {
    // Text still buffered is written out under the old mode before it changes.
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

Utf8Console::Utf8Console() {
    if (!is_terminal(StandardStream::Output) && !is_terminal(StandardStream::Error)) return;
    const UINT previous = GetConsoleOutputCP();
    // The old page is kept only after a successful switch: 850 is stored and later restored, while
    // a console already in UTF-8 leaves 0, which tells the destructor to do nothing.
    if (previous != 0 && previous != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        previous_code_page_ = previous;
    }
}

Utf8Console::~Utf8Console() {
    if (previous_code_page_ != 0) SetConsoleOutputCP(previous_code_page_);
}

}  // namespace pellion
