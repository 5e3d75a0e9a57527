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
    return false;
}

}  // namespace pellion
