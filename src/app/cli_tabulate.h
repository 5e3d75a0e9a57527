// pellion tabulate: the tables of one route for many nuclides and ranges, as
// the dialogue's report, as CSV or as JSON.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/cli_command.h"
#include "app/table_writers.h"
#include "refdata/tables.h"

namespace pellion {

struct TabulateOptions {
    std::vector<std::string> nuclides;  // as typed (UTF-8)
    bool all = false;
    IntakeRoute route = IntakeRoute::Inhalation;
    std::vector<std::string> age_lines;  // as typed, "5,25"
    std::filesystem::path data = ".";
    TableFormat format = TableFormat::Report;
    std::filesystem::path output;  // the standard output when empty
    bool force = false;
    int jobs = 1;  // nuclides computed at once, each on a thread of its own
};

// The most --jobs takes, and its default: one job per hardware thread.
inline constexpr int MaxJobs = 256;
int default_jobs();

void setup_tabulate(CLI::App& app, CommandContext& context);
int run_tabulate(const TabulateOptions& options, CommandContext& context);

}  // namespace pellion
