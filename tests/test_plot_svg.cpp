// The SVG plot writer: the logarithmic axis for few and many decades, gaps
// where a value cannot be shown, and the document's text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/plot_svg.h"

namespace pellion {
namespace {

// An expected axis gives the lowest and the highest power of ten, the step between labelled powers
// and whether there are minor ticks. Both ends go outward to whole powers: 0.5 to 200 becomes -1
// to 3, because 0.1 lies below 0.5 and 1000 above 200.
TEST(LogAxis, WholeDecadesAroundTheValues) {
    const struct {
        double smallest, largest;
        LogAxis axis;
    } cases[] = {
        {2e-9, 5e-9, {-9, -8, 1, true}},               // within one decade
        {1e-9, 1e-8, {-9, -8, 1, true}},               // exactly one decade
        {1e-8, 1e-8, {-9, -7, 1, true}},               // one power of ten: a decade each side
        {3.3e-9, 3.3e-9, {-9, -8, 1, true}},           // a constant
        {1e-12, 2e-9, {-12, -8, 1, false}},            // four decades: no minor ticks
        {3e-13, 2e-5, {-13, -4, 2, false}},            // nine: every second labelled
        {1e-300, 1e-5, {-300, -5, 50, false}},         // very many
        {4.9e-324, 1.7e308, {-324, 309, 100, false}},  // the whole range of doubles
        {0.5, 200, {-1, 3, 1, false}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(log_axis(c.smallest, c.largest), c.axis) << c.smallest << " " << c.largest;
    }
}

// The identifiers mortality and male come back as data-panel and data-curve in the document, where
// the gap test searches for them. The index into values is the age, so values[10] is age 10.
Plot plot_of(std::array<double, AgeRowCount> values) {
    Plot plot;
    plot.title = "Title";
    plot.panels.push_back({"mortality", "Mortality", {{"male", "Male", "#1f77b4", false, values}}});
    return plot;
}

// Overlapping matches count too, as each search resumes one character after the last match.
std::size_t count(const std::string& text, std::string_view part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(PlotSvg, ValuesWithoutAPointLeaveGaps) {
    std::array<double, AgeRowCount> values;
    values.fill(1e-9);
    values[10] = 0;                                         // a gap
    values[20] = std::numeric_limits<double>::quiet_NaN();  // another
    values[22] = -1e-9;                                     // leaves 21 alone: a dot
    values[HighestAge] = std::numeric_limits<double>::infinity();
    const std::string svg = plot_svg(plot_of(values));
    EXPECT_EQ(count(svg, "<polyline "), 3u);  // 0-9, 11-19, 23-109
    EXPECT_EQ(count(svg, "<circle "), 1u);
    // Age 21 stands between the missing ages 20 and 22, and a line needs two points, so it must
    // appear as a circle.
    EXPECT_NE(
        svg.find("<circle data-panel=\"mortality\" data-curve=\"male\" data-first-age=\"21\""),
        std::string::npos);
    // The closing quote keeps 11 from matching a longer number that starts with the same digits.
    for (const char* first : {"\"0\"", "\"11\"", "\"23\""}) {
        EXPECT_NE(svg.find("<polyline data-panel=\"mortality\" data-curve=\"male\" "
                           "data-first-age=" +
                           std::string(first)),
                  std::string::npos)
            << first;
    }
    // The whole document is searched, so a title or label holding these letters would fail here as
    // well.
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.find("inf"), std::string::npos);
}

TEST(PlotSvg, NothingAboveZeroIsSaidNotDrawn) {
    std::array<double, AgeRowCount> zeros{};
    // Without a positive value there is no smallest or largest to build a logarithmic axis from,
    // so the decade marks must be missing too, while the document is still closed.
    const std::string svg = plot_svg(plot_of(zeros));
    EXPECT_NE(svg.find("No value above 0"), std::string::npos);
    EXPECT_EQ(count(svg, "<polyline "), 0u);
    EXPECT_EQ(count(svg, "data-decade="), 0u);
    EXPECT_TRUE(svg.ends_with("</svg>\n"));
}

TEST(PlotSvg, TextIsEscapedAndTheRangeShadedOnlyWhenGiven) {
    std::array<double, AgeRowCount> values;
    values.fill(2e-9);
    Plot plot = plot_of(values);
    plot.title = "A <b> & \"c\"";
    std::string svg = plot_svg(plot);
    EXPECT_NE(svg.find("<title>A &lt;b&gt; &amp; &quot;c&quot;</title>"), std::string::npos);
    EXPECT_EQ(svg.find("class=\"exposure\""), std::string::npos);
    EXPECT_TRUE(svg.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg "));
    EXPECT_NE(svg.find("width=\"900\" height=\"880\""), std::string::npos);

    // Only the shaded range differs from the first drawing, so the exposure element can come from
    // nothing else.
    plot.shaded = AgeRange{5, 25};
    svg = plot_svg(plot);
    EXPECT_EQ(count(svg, "class=\"exposure\""), 1u);
    EXPECT_NE(svg.find("Exposure, ages 5 to 25"), std::string::npos);
}

}  // namespace
}  // namespace pellion
