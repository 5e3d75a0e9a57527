/*
 * Asks isatty about the three standard descriptors; the byte mode and Utf8Console need no work
 * here.
 */
#include <unistd.h>

#include "platform/standard_streams.h"

namespace pellion {

bool is_terminal(StandardStream stream) {
    switch (stream) {
        case StandardStream::Input:
            return isatty(STDIN_FILENO) == 1;
        case StandardStream::Output:
            return isatty(STDOUT_FILENO) == 1;
        case StandardStream::Error:
            return isatty(STDERR_FILENO) == 1;
    }
    // Reached only by a value outside the three enumerators, which counts as no terminal.
    return false;
}

}  // namespace pellion

namespace pellion {

void write_standard_streams_as_bytes() {}

Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;

}  // namespace pellion
