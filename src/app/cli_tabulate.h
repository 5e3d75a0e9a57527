// The tabulate command: the tables of one route for many nuclides and ranges,
// as the dialogue's report, as CSV or as JSON.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/clock.h"
#include "refdata/tables.h"

namespace pellion {

// Exit statuses of the command-line mode.
inline constexpr int ExitSuccess = 0;
inline constexpr int ExitDataProblem = 1;  // data missing or damaged, or output not written
inline constexpr int ExitUsage = 2;

enum class TableFormat { Report, Csv, Json };

struct TabulateRequest {
    std::vector<std::string> nuclides;  // as typed (UTF-8)
    bool all = false;
    IntakeRoute route = IntakeRoute::Inhalation;
    std::vector<std::string> age_lines;
    std::filesystem::path data = ".";
    TableFormat format = TableFormat::Report;
    std::optional<std::filesystem::path> output;  // standard output when empty
    bool force = false;
};

struct CommandStreams {
    std::ostream& out;
    std::ostream& err;
    bool progress = false;  // a progress line on err (a terminal) for --all
};

int run_tabulate(const TabulateRequest& request, Clock& clock, CommandStreams& streams);

}  // namespace pellion
