// The command-line mode of a build made without CLI11: it says how to get it.
#include "app/cli.h"

namespace pellion {

int run_command_line(int /*argc*/, const char* const* /*argv*/, Clock& /*clock*/,
                     std::ostream& /*out*/, std::ostream& err, bool /*progress*/) {
    err << "pellion: this build has no command-line mode; install CLI11 (Debian: "
           "libcli11-dev) and build again. Without arguments pellion runs its dialogue.\n";
    return ExitUsage;
}

}  // namespace pellion
