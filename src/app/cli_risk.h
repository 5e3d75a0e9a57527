// pellion risk: the lifetime cancer risk of a person exposed over a range of
// ages to given concentrations of one nuclide in air, or in drinking water
// and diet.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/cli_command.h"
#include "app/risk_writers.h"
#include "calc/intake.h"

namespace pellion {

struct RiskOptions {
    std::string nuclide;  // as typed (UTF-8)
    IntakeRoute route = IntakeRoute::Inhalation;
    std::string age_line;  // as typed, "5,25"
    // As typed, in the order given: --air, --water, --diet.
    std::vector<std::pair<Medium, std::string>> concentrations;
    std::filesystem::path data = ".";
    RiskFormat format = RiskFormat::Text;
    std::filesystem::path output;  // the standard output when empty or "-"
    bool force = false;
};

void setup_risk(CLI::App& app, CommandContext& context);
int run_risk(const RiskOptions& options, CommandContext& context);

}  // namespace pellion
