// The typed range of ages, and the words for the ranges that are refused.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "app/age_line.h"

namespace pellion {
namespace {

TEST(AgeLine, TypedLinesGiveTheDialoguesRanges) {
    struct Case {
        std::string line;
        int initial, final;  // when accepted
        std::string reason;  // when refused
    };
    const std::vector<Case> cases = {
        {"5, 25", 5, 25, ""},
        {"5,25", 5, 25, ""},
        {"25, 5", 25, 26, ""},
        {"5,", 5, 6, ""},
        {"5, 0", 5, 6, ""},
        {",25", 0, 25, ""},
        {"4.5, 10.5", 4, 10, ""},
        {"5.5, 6.5", 6, 7, ""},
        {"abc, def", 0, 1, ""},
        {"5, 25, 30", 5, 25, ""},
        {"109, 110", 109, 110, ""},
        {"109.5, 0", 0, 0, "Ages must lie between 0 and 110"},
        {"5 25", 0, 0, "Incorrect input - comma missing"},
        {"-1, 5", 0, 0, "Ages must lie between 0 and 110"},
        {"5, 111", 0, 0, "Ages must lie between 0 and 110"},
        {"110, 0", 0, 0, "Ages must lie between 0 and 110"},
        {"2147483647, 0", 0, 0, "Ages must lie between 0 and 110"},
    };
    for (const Case& c : cases) {
        const auto parsed = parse_age_line(c.line);
        if (c.reason.empty()) {
            ASSERT_TRUE(std::holds_alternative<AgeRange>(parsed)) << c.line;
            EXPECT_EQ(std::get<AgeRange>(parsed), (AgeRange{c.initial, c.final})) << c.line;
        } else {
            ASSERT_TRUE(std::holds_alternative<AgeLineProblem>(parsed)) << c.line;
            EXPECT_EQ(problem_text(std::get<AgeLineProblem>(parsed)), c.reason) << c.line;
        }
    }
}

TEST(AgeLine, RefusedRangesAreWordedWithTheirNumbers) {
    using Kind = RangeProblem::Kind;
    const std::pair<RangeProblem, std::string> cases[] = {
        {{Kind::NobodyAlive, {5, 25}, Male}, "No males alive at age 5 in the life table"},
        {{Kind::NobodyAlive, {0, 1}, Female}, "No females alive at age 0 in the life table"},
        {{Kind::NoIntake, {5, 25}, Male, Medium::DrinkingWater},
         "No intake of drinking water by males over ages 5 to 25 in the reference tables"},
        {{Kind::NoIntake, {100, 110}, Female, Medium::DrinkingWater},
         "No intake of drinking water by females over ages 100 to 110 in the reference tables"},
        {{Kind::NoIntake, {100, 110}, Female, Medium::Diet},
         "No intake of food by females over ages 100 to 110 in the reference tables"},
        {{Kind::NoIntake, {40, 60}, Male, Medium::Air},
         "No intake of air by males over ages 40 to 60 in the reference tables"},
        {{Kind::AgesOutsideGrid, {5, 111}}, "Ages must lie between 0 and 110"},
    };
    for (const auto& [problem, words] : cases) {
        EXPECT_EQ(problem_text(problem), words);
        // Shown from column 3 of the dialogue's 85 columns: one row at most.
        EXPECT_LE(words.size(), 83u) << words;
    }
}

}  // namespace
}  // namespace pellion
