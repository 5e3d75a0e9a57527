// Layouts as values: what the players make of the steps, and the lines of the
// intake block and the tables for the screen and for the report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/layout.h"
#include "app/report_head.h"
#include "app/tables_layout.h"
#include "test_files.h"
#include "textio/scripted_backend.h"

namespace pellion {
namespace {

// The lines a destination receives, without their ends; a last line that is
// not ended is kept as it is.
std::vector<std::string> lines_for(const Layout& layout, Destination to) {
    // Starts with one open line so that back() is valid from the first step on.
    std::vector<std::string> lines(1);
    for (const LayoutStep& step : layout.steps()) {
        if (step.kind != LayoutStep::Kind::Text) continue;
        // A step for both destinations counts for either one; otherwise the destination must
        // match.
        if (step.to != Destination::Both && step.to != to) continue;
        lines.back() += step.text;
        if (step.ends_line) lines.emplace_back();
    }
    // An ended last line leaves an empty string open behind it, which is dropped here. A blank
    // line that was itself ended stays: its own entry comes before the dropped one.
    if (lines.back().empty()) lines.pop_back();
    return lines;
}

int count(const Layout& layout, LayoutStep::Kind kind) {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const LayoutStep& step : layout.steps()) n += step.kind == kind;
    return n;
}

TEST(Layout, ReportTextHasTheReportsLinesEndedByCrLf) {
    Layout layout;
    layout.line("both");
    layout.line("screen only", Destination::Screen);
    layout.line("report only", Destination::Report);
    layout.colour(ColourRole::Title);
    layout.text(" Intake of: ");
    layout.line("Diet");
    layout.pause(" Press any key");
    layout.text("unfinished");
    std::string text = "before\r\n";
    // The text is appended after what is already there. Colours, the pause with its prompt and the
    // screen-only line leave no trace, and unfinished text gets no line end.
    append_report_text(text, layout);
    EXPECT_EQ(text, "before\r\nboth\r\nreport only\r\n Intake of: Diet\r\nunfinished");
}

TEST(Layout, PlayedOntoTheConsoleAndTheReport) {
    test_files::TempDir folder("layout");
    ScriptedBackend keys;
    // Queued beforehand so that the pause in the layout finds a key waiting.
    keys.type("x");
    Console console(keys);
    console.set_colour(15, 1);
    ReportFile report;
    ASSERT_TRUE(report.create(folder.path()));

    Layout layout;
    layout.colour(ColourRole::Message);
    layout.clear_screen();  // in the colour in force
    // Takes no row on the screen, which is why the title lands on row 1.
    layout.line("report only", Destination::Report);
    layout.colour(ColourRole::Title);
    layout.line("title");
    layout.colour(ColourRole::Text);
    // Fills row 2 of the screen and adds nothing to the report.
    layout.line("", Destination::Screen);
    layout.text("a ");
    layout.line("line");
    layout.pause(" Press any key");
    play(layout, console, report);
    // Closed before the file is read back below.
    report.close();

    EXPECT_EQ(test_files::read_file(folder / "Scratch.TXT"), "report only\r\ntitle\r\na line\r\n");
    EXPECT_EQ(console.row_text(1).substr(0, 5), "title");
    // The high hex digit is the background, the low one the foreground: 0x1E is yellow (14) on
    // blue (1), and 0x1F further down is white (15) on the same blue.
    EXPECT_EQ(console.cell(1, 1).attribute, 0x1E);
    EXPECT_EQ(console.row_text(3).substr(0, 7), "a line ");
    EXPECT_EQ(console.cell(3, 1).attribute, 0x1F);
    EXPECT_EQ(console.row_text(4).substr(0, 15), " Press any key ");
    // The prompt is yellow although the text colour was in force when the pause came.
    EXPECT_EQ(console.cell(4, 2).attribute, 0x1E);
    EXPECT_EQ(console.cell(40, 85).attribute, 0x1E);  // cleared in yellow on blue
    // Exactly one wait, and it used up the queued key.
    EXPECT_EQ(keys.key_waits(), 1);
    EXPECT_EQ(keys.pending(), 0u);
    EXPECT_EQ(console.foreground(), 15);  // back to the text colour after the wait
}

TEST(ReportHead, ReportOnlyAndTheDateCentredOn78Columns) {
    const Layout head = report_head_layout("December 19, 2012");
    EXPECT_TRUE(lines_for(head, Destination::Screen).empty());
    // Centring leaves half the spare columns on the left, rounded down: the date has 17
    // characters, so (78 - 17) / 2 gives 30, and the 48 characters of the title give 15.
    const std::vector<std::string> expected = {
        "               KARVO Age- and Gender-Specific Risk Coefficients",
        std::string(30, ' ') + "December 19, 2012", ""};
    EXPECT_EQ(lines_for(head, Destination::Report), expected);
}

// Ages 5 to 25 with two media, each with its male, female and combined factors and two risk
// tables, which the table test pairs with two forms.
RangeTables two_media_range() {
    RangeTables range;
    range.ages = {5, 25};
    range.initial_grid_age = 5;
    range.final_grid_age = 25;
    range.media = {{Medium::DrinkingWater, {14610, 10957.5, 12828.3}, {RiskTable{}, RiskTable{}}},
                   {Medium::Diet, {1.83e7, 1.46e7, 1.65e7}, {RiskTable{}, RiskTable{}}}};
    return range;
}

TEST(IntakeBlock, TheScreenOpensWithAnEmptyLineAndTheReportWithTheAges) {
    const Layout block = intake_block_layout(two_media_range());
    const std::vector<std::string> water_and_diet = {
        " Drinking Water Intake (Bq-ingested per Bq/L)",
        "    Male:  1.46E+04",
        "  Female:  1.10E+04",
        "    Both:  1.28E+04",
        "",
        " Dietary Intake (Bq-ingested per Bq/kcal)",
        "    Male:  1.83E+07",
        "  Female:  1.46E+07",
        "    Both:  1.65E+07",
        ""};
    // Screen and report share the lines of the media and differ only in what comes before them.
    std::vector<std::string> screen = {""};
    screen.insert(screen.end(), water_and_diet.begin(), water_and_diet.end());
    std::vector<std::string> report = {" Age of Initial Exposure:  5 ",
                                       " Age of Final Exposure:    25 "};
    report.insert(report.end(), water_and_diet.begin(), water_and_diet.end());
    EXPECT_EQ(lines_for(block, Destination::Screen), screen);
    EXPECT_EQ(lines_for(block, Destination::Report), report);
    ASSERT_EQ(count(block, LayoutStep::Kind::Pause), 1);
    // The pause is not the last step; a colour change follows it.
    EXPECT_EQ(block.steps().back().kind, LayoutStep::Kind::Colour);

    RangeTables outside = two_media_range();
    // Only the requested ages change here while the grid ages stay valid, so the requested ages
    // alone are enough to empty the block.
    outside.ages = {5, 111};
    EXPECT_TRUE(intake_block_layout(outside).empty());
}

TEST(RiskTables, EachOnAClearedScreenWithAKeyWaitBetweenNeighbours) {
    NuclideFacts facts;
    facts.nuclide = "Po-210";
    facts.route = IntakeRoute::Ingestion;
    facts.forms = {{"1.0E-01", "", "Organic"}, {"5.0E-02", "", "Inorganic"}};
    const Layout tables = risk_tables_layout(facts, two_media_range());
    // Two media times two forms make four tables, each clearing the screen, with three pauses
    // between them and none after the last.
    EXPECT_EQ(count(tables, LayoutStep::Kind::ClearScreen), 4);
    EXPECT_EQ(count(tables, LayoutStep::Kind::Pause), 3);
    std::vector<std::string> intake_lines;
    for (const std::string& line : lines_for(tables, Destination::Report)) {
        if (line.starts_with(" Intake of: ")) intake_lines.push_back(line);
    }
    // The medium is the outer loop and the form the inner one: both forms of water come before
    // diet.
    const std::vector<std::string> expected = {
        " Intake of: Drinking Water (Organic)", " Intake of: Drinking Water (Inorganic)",
        " Intake of: Diet (Organic)", " Intake of: Diet (Inorganic)"};
    EXPECT_EQ(intake_lines, expected);
    // The report closes each table with two empty lines, the screen with one.
    const std::vector<std::string> report = lines_for(tables, Destination::Report);
    const std::vector<std::string> screen = lines_for(tables, Destination::Screen);
    // Stops the test here if there are too few lines, since the iterators and indices below reach
    // three back from the end.
    ASSERT_GE(report.size(), 3u);
    // The first of the three lines is compared with itself, so this checks just the two empty
    // ones; the next check covers the total.
    EXPECT_EQ(std::vector(report.end() - 3, report.end()),
              (std::vector<std::string>{report[report.size() - 3], "", ""}));
    EXPECT_TRUE(report[report.size() - 3].starts_with("  Total "));
    // One line nearer the end than in the report, as the screen has a single empty line after the
    // total.
    EXPECT_TRUE(screen[screen.size() - 2].starts_with("  Total "));
    EXPECT_EQ(screen.back(), "");
}

}  // namespace
}  // namespace pellion
