// pellion check-data: every check of the reference data, one line per problem.
#pragma once

#include <filesystem>

#include "app/cli_command.h"

namespace pellion {

struct CheckDataOptions {
    std::filesystem::path data = ".";
};

void setup_check_data(CLI::App& app, CommandContext& context);
int run_check_data(const CheckDataOptions& options, CommandContext& context);

}  // namespace pellion
