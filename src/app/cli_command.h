// What the commands of the command line share: the streams and clock they are
// given, where they leave their exit status, and the --data option.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "app/cli.h"
#include "app/clock.h"
#include "refdata/loaded.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace pellion {

struct CommandContext {
    Clock& clock;
    std::ostream& out;
    std::ostream& err;
    bool progress = false;  // a progress line on err is welcome (a terminal)
    int status = ExitSuccess;
};

// The folder that holds DATA, "." unless given.
CLI::Option* add_data_option(CLI::App& command, std::filesystem::path& data);

// The status of a command that wrote to the standard output: status itself, or
// ExitDataProblem with a message on err when a write failed (a full disk, a
// closed pipe).
int checked_output_status(CommandContext& context, std::string_view command, int status);

// A problem with the reference data, in UTF-8, with the folder looked in.
std::string data_problem_text(const DataProblem& problem, const std::filesystem::path& data);

}  // namespace pellion
