// pellion plot: a nuclide's risk coefficients against the age at intake, as
// an SVG document.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/cli_command.h"
#include "refdata/tables.h"

namespace pellion {

struct PlotOptions {
    std::string nuclide;  // as typed (UTF-8)
    IntakeRoute route = IntakeRoute::Inhalation;
    int form = 1;
    std::optional<std::string> site;      // as typed; the sum over the sites when not given
    std::optional<std::string> age_line;  // as typed; nothing shaded when not given
    std::filesystem::path data = ".";
    std::filesystem::path output;  // "-" for the standard output
    bool force = false;
};

void setup_plot(CLI::App& app, CommandContext& context);
int run_plot(const PlotOptions& options, CommandContext& context);

}  // namespace pellion
