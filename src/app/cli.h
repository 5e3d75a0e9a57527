// The command-line mode: pellion tabulate, check-data and list.
#pragma once

#include <ostream>

#include "app/clock.h"

namespace pellion {

// Runs the command in argv (argv[0] is the program) and returns the exit
// status: 0 success, 1 missing or damaged data, 2 a usage error. progress
// allows the progress line of tabulate --all on err.
int run_command_line(int argc, const char* const* argv, Clock& clock, std::ostream& out,
                     std::ostream& err, bool progress);

}  // namespace pellion
