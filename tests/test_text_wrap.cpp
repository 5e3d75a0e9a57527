#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "textio/text_wrap.h"

namespace pellion {
namespace {

TEST(WrapAtBlanks, LinesBreakAtTheLastBlankThatFits) {
    const struct {
        std::string_view text;
        std::size_t width;
        std::vector<std::string_view> lines;
    } cases[] = {
        {"Please make the terminal at least 85 x 40 (now 20 x 10)",
         20,
         {"Please make the", "terminal at least 85", "x 40 (now 20 x 10)"}},
        {"ab cd", 5, {"ab cd"}},                // exactly the width
        {"ab cd", 4, {"ab", "cd"}},             // one short
        {"  ab cd  ", 5, {"ab cd"}},            // blanks at the ends are dropped
        {"ab   cd ef", 7, {"ab   cd", "ef"}},   // blanks inside a line stay
        {"ab   cd ef", 4, {"ab", "cd", "ef"}},  // and go where it breaks
        {"x /a/very/long/path y", 6, {"x", "/a/very/long/path", "y"}},  // a long word alone
        {"", 10, {}},
        {"   ", 10, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wrap_at_blanks(c.text, c.width), c.lines) << '"' << c.text << "\" at " << c.width;
    }
}

TEST(ShortenedInMiddle, KeepsBothEndsWithinTheWidth) {
    const struct {
        std::string_view text;
        std::size_t width;
        std::string_view shown;
    } cases[] = {
        {"/home/a/b", 9, "/home/a/b"},  // fits
        {"/home/a/b", 20, "/home/a/b"},
        {"/home/user/projects/data", 13, "/home.../data"},
        {"/home/user/projects/data", 14, "/home...s/data"},  // odd: the end gets the extra
        {"abcdef", 3, "abc"},                                // no room for the gap
    };
    for (const auto& c : cases) {
        const std::string shown = shortened_in_middle(c.text, c.width);
        EXPECT_EQ(shown, c.shown) << c.text << " at " << c.width;
        EXPECT_LE(shown.size(), c.width);
    }
    EXPECT_EQ(shortened_in_middle(std::string(4874, 'x'), 60).size(), 60u);
}

}  // namespace
}  // namespace pellion
