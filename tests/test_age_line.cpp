// The typed range of ages, and the words for the ranges that are refused.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "app/age_line.h"

namespace pellion {
namespace {

// Feeds typed ages to two parsers and holds the results against tables of expected ranges and
// refusals. parse_age_line gives an AgeRange or an AgeLineProblem, which problem_text words;
// parse_age_option gives an AgeRange or a string that is worded already. In the rows for both
// parsers an empty reason marks a line that must be accepted, and then only the two ages are
// compared; otherwise only the reason is. The last test skips the parsers and words RangeProblem
// values built by hand.
TEST(AgeLine, TypedLinesGiveTheDialoguesRanges) {
    struct Case {
        std::string line;
        int initial, final;  // when accepted
        std::string reason;  // when refused
    };
    // Ages are rounded half to even before they are compared, and a final age that is not above
    // the initial one becomes the initial age plus 1. So "5.5, 6.5" rounds to 6 and 6 and gives 6
    // to 7, while "109.5, 0" rounds to 110, whose successor 111 is off the grid. The largest int
    // stands here because adding 1 to it would overflow.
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
            // ASSERT leaves the test at a wrong alternative; the std::get below would throw on it.
            ASSERT_TRUE(std::holds_alternative<AgeRange>(parsed)) << c.line;
            EXPECT_EQ(std::get<AgeRange>(parsed), (AgeRange{c.initial, c.final})) << c.line;
        } else {
            ASSERT_TRUE(std::holds_alternative<AgeLineProblem>(parsed)) << c.line;
            EXPECT_EQ(problem_text(std::get<AgeLineProblem>(parsed)), c.reason) << c.line;
        }
    }
}

// The command line guesses nothing: what the dialogue would repair is refused.
TEST(AgeLine, OptionTakesTwoAgesInOrderInsideTheGrid) {
    struct Case {
        std::string line;
        int initial, final;  // when accepted
        std::string reason;  // when refused
    };
    const std::string outside = "Ages must lie between 0 and 110";
    // Rounding comes first, then the grid, then the order. "109.5,110.5" becomes 110 and 110 and
    // is refused for its order, "5,110.6" becomes 111 and is outside, and "120,115" is called
    // outside although it is also out of order. 1e300 fits no int, so the grid has to be checked
    // before any conversion to int.
    const std::vector<Case> cases = {
        {"5,25", 5, 25, ""},
        {" 5 , 25 ", 5, 25, ""},
        {"0,110", 0, 110, ""},
        {"4.5,10.5", 4, 10, ""},
        {"-0.4,0.6", 0, 1, ""},
        {"109.5,110.5", 0, 0, "The final age (110) must be above the initial age (110)"},
        {"25,5", 0, 0, "The final age (5) must be above the initial age (25)"},
        {"110,110", 0, 0, "The final age (110) must be above the initial age (110)"},
        {"5,5.4", 0, 0, "The final age (5) must be above the initial age (5)"},
        {"5,0", 0, 0, "The final age (0) must be above the initial age (5)"},
        {"110,", 0, 0, "The final age is missing"},
        {",25", 0, 0, "The initial age is missing"},
        {" ,25", 0, 0, "The initial age is missing"},
        {"abc,def", 0, 0, "The initial age \"abc\" is not a number"},
        {"5,def", 0, 0, "The final age \"def\" is not a number"},
        {"nan,5", 0, 0, "The initial age \"nan\" is not a number"},
        {"5,inf", 0, 0, "The final age \"inf\" is not a number"},
        {"5y,25", 0, 0, "The initial age \"5y\" is not a number"},
        {"5,2\xE9", 0, 0, "The final age \"2\xC3\xA9\" is not a number"},  // 8-bit in, UTF-8 out
        {"5,25,30", 0, 0, "Give two ages only, the initial and the final one"},
        {"5 25", 0, 0, "Incorrect input - comma missing"},
        {"", 0, 0, "Incorrect input - comma missing"},
        {"-1,5", 0, 0, outside},
        {"5,111", 0, 0, outside},
        {"5,110.6", 0, 0, outside},
        {"1e300,5", 0, 0, outside},
        {"-1e300,5", 0, 0, outside},
        {"120,115", 0, 0, outside},
    };
    for (const Case& c : cases) {
        const auto parsed = parse_age_option(c.line);
        if (c.reason.empty()) {
            ASSERT_TRUE(std::holds_alternative<AgeRange>(parsed)) << c.line;
            EXPECT_EQ(std::get<AgeRange>(parsed), (AgeRange{c.initial, c.final})) << c.line;
        } else {
            ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.line;
            EXPECT_EQ(std::get<std::string>(parsed), c.reason) << c.line;
        }
    }
}

TEST(AgeLine, RefusedRangesAreWordedWithTheirNumbers) {
    using Kind = RangeProblem::Kind;
    // Fields left out of a row are those its words do not use: NobodyAlive names the sex and the
    // initial age only, AgesOutsideGrid neither sex nor medium. Medium::Diet is worded as food.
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
