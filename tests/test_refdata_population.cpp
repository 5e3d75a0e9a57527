// The life table and the intake-rate table: header skipping, fixed columns,
// carriage-return lines, and the shape checks run when the data are opened.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "refdata/population.h"
#include "test_refdata_fixtures.h"

namespace pellion {
namespace {

using fixture::join;
using fixture::TempDir;

// Goes through read_life_table, which returns a plain table and reports no problem, so malformed
// bytes come back as values the tests can look at. The directory is local to the call, so the
// table has to hold its own copy of the numbers.
LifeTable load_life(const std::string& bytes) {
    TempDir dir;
    fixture::write_file(dir / "Surv90e.dat", bytes);
    return read_life_table(dir / "Surv90e.dat");
}

// The same round trip for the intake rates, again through the reader that reports no problems.
IntakeRateTable load_rates(const std::string& bytes) {
    TempDir dir;
    fixture::write_file(dir / "usage.dat", bytes);
    return read_intake_rates(dir / "usage.dat");
}

// The generated rows: age k - 1, male 100000 - 10 (k - 1), female 100000 - 5 (k - 1).
void expect_generated_life_table(const LifeTable& t, const char* what) {
    // Data rows are stored from index 1, so slot 0 belongs to no age and must stay 0. Row 1 is age
    // 0 and row 111 is age 110, with 98900 males and 99450 females.
    EXPECT_EQ(t.age_grid[0], 0) << what;
    EXPECT_EQ(t.survival_male[0], 0) << what;
    EXPECT_EQ(t.survival_female[0], 0) << what;
    for (int k = 1; k <= AgeRowCount; ++k) {
        ASSERT_EQ(t.age_grid[k], k - 1) << what << " row " << k;
        ASSERT_EQ(t.survival_male[k], 100000 - 10 * (k - 1)) << what << " row " << k;
        ASSERT_EQ(t.survival_female[k], 100000 - 5 * (k - 1)) << what << " row " << k;
    }
}

// Each variant carries the same 111 rows after three header lines, so one expectation serves them
// all.
TEST(LoadLifeTable, LineEndsAreCarriageReturnsWithOrWithoutLineFeeds) {
    const auto lines = fixture::life_table_lines();
    expect_generated_life_table(load_life(join(lines, "\r\n")), "CR LF");
    expect_generated_life_table(load_life(join(lines, "\r")), "CR");

    // Mixed ends, no line end after the last row, then a 112th row and text
    // after Ctrl-Z, none of which may count.
    std::string mixed;
    // Even indexes end in CR LF and odd ones in CR. The 114 lines run from index 0 to 113, so the
    // last one ends in CR and the text appended below starts a line of its own.
    for (std::size_t i = 0; i < lines.size(); ++i) mixed += lines[i] + (i % 2 ? "\r" : "\r\n");
    expect_generated_life_table(load_life(mixed + "   999      99999      99999"), "112th line");
    std::string last_without_end = join(lines, "\r\n");
    // Drops the final CR LF, so Ctrl-Z alone ends row 111. The row must still be read whole, with
    // nothing of the text behind the Ctrl-Z.
    last_without_end.resize(last_without_end.size() - 2);
    expect_generated_life_table(load_life(last_without_end + "\x1A"
                                                             "garbage\r\n"),
                                "Ctrl-Z");
}

// Exactly three lines are skipped by count, not by content. If the numeric line were taken as
// data, or the line feed in the third header ended a line, each row would move down and row 1
// would no longer be age 0.
TEST(LoadLifeTable, HeaderIsSkippedWhateverItHolds) {
    auto lines = fixture::life_table_lines();
    lines[0] = "     7      12345      67890";  // looks like data
    lines[1] = "";
    lines[2] = "a line\nwith a lone line feed";  // still one line
    expect_generated_life_table(load_life(join(lines, "\r\n")), "numeric header");
}

TEST(LoadLifeTable, FieldsAreTheirColumnsOnly) {
    // Index 3 + j of lines is data row j + 1, which normally holds age j. The edits to lines[3 +
    // 2] through lines[3 + 6] are therefore checked at table indexes 3 through 7.
    auto lines = fixture::life_table_lines();
    // Row 3 (age 2): blanks in the unread columns read the same as digits there.
    lines[3 + 2] = "     2" + std::string(11, ' ') + "      99980      99990";
    // Row 4: a comma ends the number; a short line gives what it holds.
    lines[3 + 3] = "     3" + std::string(11, ' ') + "     99,970  99,985.5";
    // Six characters of age, eleven blanks and eleven characters up to the end of the male number
    // put the female field at column 29. The line stops after three characters of it, and those
    // still give 7.
    lines[3 + 4] = "     4" + std::string(11, ' ') + "      99960  7";  // female field "  7"
    lines[3 + 5] = "     5";                                            // no survival fields
    lines[3 + 6] = "";
    const LifeTable t = load_life(join(lines, "\r\n"));
    EXPECT_EQ(t.age_grid[3], 2);
    EXPECT_EQ(t.survival_male[3], 99980);
    EXPECT_EQ(t.survival_female[3], 99990);
    EXPECT_EQ(t.survival_male[4], 99);
    EXPECT_EQ(t.survival_female[4], 99);
    EXPECT_EQ(t.survival_male[5], 99960);
    EXPECT_EQ(t.survival_female[5], 7);
    EXPECT_EQ(t.age_grid[6], 5);
    EXPECT_EQ(t.survival_male[6], 0);
    EXPECT_EQ(t.survival_female[6], 0);
    // The blank line uses up its row and leaves zeros there. Row 8 keeps its own age 7 and 99930
    // males, which shows that later rows do not close the gap.
    EXPECT_EQ(t.age_grid[7], 0);
    EXPECT_EQ(t.age_grid[8], 7);
    EXPECT_EQ(t.survival_male[8], 100000 - 70);
}

TEST(LoadLifeTable, MissingShortOrLineFeedFilesLeaveTheRestAtZero) {
    TempDir dir;
    // Without the checks a missing file is not an error here: the result is a table of zeros.
    const LifeTable missing = read_life_table(dir / "Surv90e.dat");
    EXPECT_EQ(missing.survival_male[1], 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "Surv90e.dat"));

    auto lines = fixture::life_table_lines();
    // Keeps the header and 50 data rows. The last row present is 50, with age 49, and rows 51 to
    // 111 must read as 0.
    lines.resize(3 + 50);
    const LifeTable short_table = load_life(join(lines, "\r\n"));
    EXPECT_EQ(short_table.age_grid[50], 49);
    EXPECT_EQ(short_table.survival_male[51], 0);
    EXPECT_EQ(short_table.age_grid[111], 0);

    // With no carriage return the whole file is a single line, which the header skip consumes, so
    // no data row is left.
    const LifeTable lf = load_life(join(fixture::life_table_lines(), "\n"));
    for (int k = 0; k <= AgeRowCount; ++k) ASSERT_EQ(lf.survival_male[k], 0) << k;
}

TEST(LoadIntakeRates, SixTenCharacterFieldsInTheirOrder) {
    // Column c of row k holds c * 1000 + k + 0.5, each field filling its ten
    // characters; the columns come back as inhalation, water, diet, male before female.
    auto lines = fixture::intake_lines();
    // The four header lines and 111 rows are already there, so this line falls just past the last
    // row that is read.
    lines.push_back("   this 112th line is ignored 9.9999E+99");
    for (const char* end : {"\r\n", "\r"}) {
        const IntakeRateTable r = load_rates(join(lines, end));
        // Pointers in file order let one loop check all six tables. Column 3 is water_male, for
        // example, so its row 20 must hold 3020.5.
        const AgeTable* columns[] = {&r.inhalation_male, &r.inhalation_female, &r.water_male,
                                     &r.water_female,    &r.diet_male,         &r.diet_female};
        for (int c = 1; c <= 6; ++c) {
            EXPECT_EQ((*columns[c - 1])[0], 0);
            // Exact comparison works because halves of this size have exact binary values.
            for (int k = 1; k <= AgeRowCount; ++k)
                ASSERT_EQ((*columns[c - 1])[k], c * 1000 + k + 0.5)
                    << "column " << c << " row " << k;
        }
    }
}

TEST(LoadIntakeRates, FourHeaderLinesAndShortLines) {
    auto lines = fixture::intake_lines();
    // If only three header lines were skipped, this one would become row 1 and the 21.5 expected
    // there would move to row 2.
    lines[3] =
        "abc1234"
        "1.0000E+00";                 // a fourth header line that looks like data
    // Six characters come before field 1, so the line ends after eight of its ten. The number is
    // still read, and the fields after it are empty and give 0.
    lines[4 + 0] = "age  0    21.5";  // row 1: field 1 is "    21.5" of 10 columns
    // An empty line is row 2 with zeros. Row 3 still holds 6003.5 in the sixth column, so the rows
    // after it keep their places.
    lines[4 + 1] = "";
    const IntakeRateTable r = load_rates(join(lines, "\r\n"));
    EXPECT_EQ(r.inhalation_male[1], 21.5);
    EXPECT_EQ(r.inhalation_female[1], 0);
    EXPECT_EQ(r.diet_female[2], 0);
    EXPECT_EQ(r.diet_female[3], 6000 + 3 + 0.5);
}

// One file content and the verdict expected of the checked loaders. The mentions are looked at
// only when a problem is reported.
struct CheckCase {
    const char* what;
    std::string bytes;
    bool ok;
    std::vector<std::string> mentions;  // parts of the message when not ok
};

// Runs each case through the checked loader chosen by life_table. A table that loads must match
// the unchecked reader in its last column; a refusal must carry a message of the agreed shape.
void run_checks(const std::vector<CheckCase>& cases, bool life_table) {
    for (const auto& c : cases) {
        TempDir dir;
        const auto path = dir / "f.dat";
        fixture::write_file(path, c.bytes);
        // This name differs from the real path, so the prefix test below shows that messages use
        // the name handed in and not the temporary path.
        const char* shown = life_table ? "DATA/Surv90e.dat" : "DATA/usage.dat";
        std::optional<DataProblem> problem;
        if (life_table) {
            const Loaded<LifeTable> loaded = load_life_table(path, shown);
            if (loaded) {
                EXPECT_EQ(loaded->survival_female, read_life_table(path).survival_female) << c.what;
            } else {
                // Copied out because loaded ends with this branch, while the message is examined
                // after it.
                problem = *loaded.problem();
            }
        } else {
            const Loaded<IntakeRateTable> loaded = load_intake_rates(path, shown);
            if (loaded) {
                EXPECT_EQ(loaded->diet_female, read_intake_rates(path).diet_female) << c.what;
            } else {
                problem = *loaded.problem();
            }
        }
        EXPECT_EQ(!problem, c.ok) << c.what << ": " << (problem ? problem->message : "");
        if (!problem) continue;
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the message begins with the shown name.
        EXPECT_EQ(problem->message.rfind(std::string(shown) + ": ", 0), 0u) << problem->message;
        for (const auto& part : c.mentions)
            EXPECT_NE(problem->message.find(part), std::string::npos)
                << c.what << ": " << problem->message;
        // The message may take at most 255 characters and, by the next check, must be a single
        // line.
        EXPECT_LE(problem->message.size(), 3u * 85) << problem->message;
        EXPECT_EQ(problem->message.find('\n'), std::string::npos) << problem->message;
    }
}

TEST(CheckLifeTable, LineCountLineEndsAndRisingAges) {
    const auto lines = fixture::life_table_lines();
    auto short_lines = lines;
    short_lines.resize(3 + 110);
    auto repeated = lines;
    repeated[3 + 9] = fixture::life_table_line(8, "99910", "99955");  // row 10 repeats age 8
    auto falling = lines;
    falling[3 + 110] = fixture::life_table_line(50, "1", "1");
    std::string no_last_end = join(lines, "\r\n");
    no_last_end.resize(no_last_end.size() - 2);

    // Text after row 111 is accepted, while 110 rows are refused. The line totals in the messages
    // include the three header lines, hence 113 for 110 rows.
    run_checks(
        {
            {"valid", join(lines, "\r\n"), true, {}},
            {"CR only", join(lines, "\r"), true, {}},
            {"last line without CR", no_last_end, true, {}},
            {"longer file", join(lines, "\r\n") + "more\r\n", true, {}},
            {"110 data lines", join(short_lines, "\r\n"), false, {"113 lines", "111 data lines"}},
            {"empty", "", false, {"0 lines"}},
            {"LF only", join(lines, "\n"), false, {"1 line;", "carriage returns"}},
            {"repeated age", join(repeated, "\r\n"), false, {"line 13", "age 8", "line 12"}},
            {"falling age", join(falling, "\r\n"), false, {"line 114", "age 50", "109"}},
        },
        true);
}

TEST(CheckIntakeRates, LineCountAndLineEnds) {
    const auto lines = fixture::intake_lines();
    auto short_lines = lines;
    // Four header lines and 100 rows make the 104 lines named in the messages. The Ctrl-Z case
    // appends a complete file after the mark, and the count must still be 104.
    short_lines.resize(4 + 100);
    run_checks(
        {
            {"valid", join(lines, "\r\n"), true, {}},
            {"CR only", join(lines, "\r"), true, {}},
            {"100 data lines", join(short_lines, "\r\n"), false, {"104 lines", "4 header"}},
            {"LF only", join(lines, "\n"), false, {"carriage returns"}},
            {"Ctrl-Z early",
             join(short_lines, "\r\n") + "\x1A" + join(lines, "\r\n"),
             false,
             {"104 lines"}},
        },
        false);
}

TEST(CheckLifeTable, UnreadableFileIsNamed) {
    TempDir dir;
    const Loaded<LifeTable> loaded = load_life_table(dir / "absent.dat", "data/Surv90e.dat");
    // The pointer is null when the load succeeded, so it is asserted before the message is read.
    const DataProblem* problem = loaded.problem();
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->message.rfind("data/Surv90e.dat: ", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir / "absent.dat"));
}

}  // namespace
}  // namespace pellion
