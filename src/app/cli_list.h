// pellion list: one line per nuclide of the index with its form counts.
#pragma once

#include <filesystem>

#include "app/cli_command.h"

namespace pellion {

struct ListOptions {
    std::filesystem::path data = ".";
};

void setup_list(CLI::App& app, CommandContext& context);
int run_list(const ListOptions& options, CommandContext& context);

}  // namespace pellion
