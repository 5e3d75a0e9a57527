// The whole conversation: nuclide, route, age ranges, and the report.
#pragma once

#include <filesystem>
#include <optional>

#include "app/clock.h"
#include "app/desktop.h"
#include "textio/console.h"

namespace pellion {

struct DialogueResult {
    int exit_code = 0;  // 0; 1 when the reference data are missing or damaged
    // The report written, relative to base (e.g. "Output/Am-241_H121912_1405.TXT"),
    // or nothing when none was.
    std::optional<std::filesystem::path> report;
    // When the report could not be given its name: the working file, relative
    // to base, that holds it whole (e.g. "Output/Scratch.TXT").
    std::optional<std::filesystem::path> left_report;
};

// Runs the dialogue with base as the folder that holds DATA and Output (the
// current directory in the program).
DialogueResult run_dialogue(Console& console, Clock& clock, Desktop& desktop,
                            const std::filesystem::path& base);

}  // namespace pellion
