/*
 * Turns a typed "initial,final" pair into an AgeRange and words the refusals. One parser is
 * lenient and repairs the final age, and the other is strict and gives a reason instead. Both cut
 * the line at its first comma and keep both ages inside LowestAge..HighestAge. The strict one
 * takes its comma and grid messages from problem_text, so a refusal reads the same whichever
 * parser met it.
 */
#include "app/age_line.h"

#include <cstdint>
#include <optional>

#include "textio/codepage.h"
#include "textio/numbers.h"

namespace pellion {

namespace {

// Diet leaves the switch by break, so it and any value not listed share the final return and read
// "food".
std::string_view noun_of(Medium medium) {
    switch (medium) {
        case Medium::Air:
            return "air";
        case Medium::DrinkingWater:
            return "drinking water";
        case Medium::Diet:
            break;
    }
    return "food";
}

std::string_view sex_of(Gender gender) {
    return gender == Male ? "males" : "females";
}

}  // namespace

std::variant<AgeRange, AgeLineProblem> parse_age_line(std::string_view line) {
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) return AgeLineProblem::CommaMissing;
    const std::int64_t initial_age = round_to_whole(text_to_number(line.substr(0, comma)));
    std::int64_t final_age = round_to_whole(text_to_number(line.substr(comma + 1)));
    // "30," reads its empty side as 0 and becomes 30 to 31; "40,35" becomes 40 to 41. The repair
    // comes before the grid check, so "110,110" turns into 110 to 111 and is refused.
    if (final_age == 0 || final_age <= initial_age) final_age = initial_age + 1;
    // Two comparisons are enough, since final_age is above initial_age by now. The casts to int
    // follow the check and so cannot lose digits.
    if (initial_age < LowestAge || final_age > HighestAge) return AgeLineProblem::OutsideGrid;
    return AgeRange{static_cast<int>(initial_age), static_cast<int>(final_age)};
}

std::variant<AgeRange, std::string> parse_age_option(std::string_view line) {
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) return problem_text(AgeLineProblem::CommaMissing);
    const std::string_view sides[] = {line.substr(0, comma), line.substr(comma + 1)};
    // "30,40,50" is cut into "30" and "40,50"; caught here, it gets this message and not the one
    // about a bad number.
    if (sides[1].find(',') != std::string_view::npos) {
        return std::string("Give two ages only, the initial and the final one");
    }
    const char* const names[] = {"initial", "final"};
    std::int32_t ages[2] = {};
    for (int i = 0; i < 2; ++i) {
        const std::string_view side = sides[i];
        // Holds for an empty side too, so "30," reports the final age as missing where
        // parse_age_line would make it 31.
        if (side.find_first_not_of(' ') == std::string_view::npos) {
            return "The " + std::string(names[i]) + " age is missing";
        }
        // field_to_number refuses text around the number, "nan" and "inf".
        const std::optional<double> value = field_to_number(side);
        if (!value) {
            return "The " + std::string(names[i]) + " age \"" + utf8_of(side) +
                   "\" is not a number";
        }
        // Checked before rounding so that a huge value cannot wrap.
        if (!(*value >= LowestAge - 0.5 && *value <= HighestAge + 0.5)) {
            return problem_text(AgeLineProblem::OutsideGrid);
        }
        ages[i] = round_to_whole(*value);
        // The bounds above reach half a year past the grid, so the rounded age is checked again.
        // 110.5 passes both, as halves go to even and give 110.
        if (ages[i] < LowestAge || ages[i] > HighestAge) {
            return problem_text(AgeLineProblem::OutsideGrid);
        }
    }
    // Compared after rounding: "30.2,30.4" gives 30 and 30 and is refused.
    if (ages[1] <= ages[0]) {
        return "The final age (" + std::to_string(ages[1]) + ") must be above the initial age (" +
               std::to_string(ages[0]) + ")";
    }
    return AgeRange{ages[0], ages[1]};
}

std::string problem_text(AgeLineProblem problem) {
    if (problem == AgeLineProblem::CommaMissing) return "Incorrect input - comma missing";
    return "Ages must lie between " + std::to_string(LowestAge) + " and " +
           std::to_string(HighestAge);
}

std::string problem_text(const RangeProblem& problem) {
    switch (problem.kind) {
        case RangeProblem::Kind::AgesOutsideGrid:
            break;
        case RangeProblem::Kind::NobodyAlive:
            return "No " + std::string(sex_of(problem.gender)) + " alive at age " +
                   std::to_string(problem.range.initial_age) + " in the life table";
        case RangeProblem::Kind::NoIntake:
            return "No intake of " + std::string(noun_of(problem.medium)) + " by " +
                   std::string(sex_of(problem.gender)) + " over ages " +
                   std::to_string(problem.range.initial_age) + " to " +
                   std::to_string(problem.range.final_age) + " in the reference tables";
        case RangeProblem::Kind::Overflow:
            return "The intake of " + std::string(noun_of(problem.medium)) + " by " +
                   std::string(sex_of(problem.gender)) + " over ages " +
                   std::to_string(problem.range.initial_age) + " to " +
                   std::to_string(problem.range.final_age) +
                   " overflows; the life table or the intake rates are damaged";
    }
    // Picks the AgeLineProblem overload, so this is no recursion.
    return problem_text(AgeLineProblem::OutsideGrid);
}

}  // namespace pellion
