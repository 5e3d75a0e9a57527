// A typed range of ages at exposure: the line read as the dialogue reads it,
// and the words for a range that is refused.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "calc/intake.h"
#include "calc/risk_table.h"

namespace pellion {

enum class AgeLineProblem { CommaMissing, OutsideGrid };

// The first comma divides the line; each side is read as a number (a side
// without one reads as 0) and rounded, halves to even; a final age of 0 or
// not above the initial one becomes initial + 1. Refused without a comma, or
// when the range leaves the ages 0..110.
std::variant<AgeRange, AgeLineProblem> parse_age_line(std::string_view line);

// The same range given as an option, where nothing is guessed: two numbers
// divided by one comma, each rounded as above, inside the ages 0..110, the
// initial below the final. Otherwise the reason, worded for the user (UTF-8;
// the line is 8-bit text, as for parse_age_line).
std::variant<AgeRange, std::string> parse_age_option(std::string_view line);

// "Incorrect input - comma missing", "Ages must lie between 0 and 110".
std::string problem_text(AgeLineProblem problem);
// "No males alive at age 5 in the life table", ...
std::string problem_text(const RangeProblem& problem);

}  // namespace pellion
