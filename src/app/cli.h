// The command-line mode: pellion tabulate, check-data and list.
#pragma once

#include <ostream>

#include "app/clock.h"

namespace pellion {

// Exit statuses of the command-line mode.
inline constexpr int ExitSuccess = 0;
inline constexpr int ExitDataProblem = 1;  // data missing or damaged, or output not written
inline constexpr int ExitUsage = 2;

// Runs the command in argv (argv[0] is the program) and returns the exit
// status. progress allows the progress line of tabulate --all on err.
int run_command_line(int argc, const char* const* argv, Clock& clock, std::ostream& out,
                     std::ostream& err, bool progress);

}  // namespace pellion
