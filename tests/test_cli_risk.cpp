// pellion risk: its values against the products of tabulate's, its three
// formats with their units, and every error with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "cli_harness.h"
#include "textio/codepage.h"

namespace pellion {
namespace {

using namespace cli_test;

const auto* const sample_environment = ::testing::AddGlobalTestEnvironment(new SampleData);

using Key = std::tuple<std::string, std::string, std::string, std::string>;  // form, site, q, sex

// tabulate's CSV as intake[medium][sex] and per-Bq risk[medium][form, site, quantity, sex].
struct Tabulated {
    // The intake depends on medium and sex alone; form and site do not enter into it.
    std::map<std::string, std::map<std::string, double>> intake;
    std::map<std::string, std::map<Key, double>> risk;
};

// Sorts the rows into the two maps by their quantity column. The ages are not part of a key, so
// the CSV must come from a single range; a second one would overwrite the first.
Tabulated tabulated(const std::string& csv) {
    Tabulated t;
    const auto rows = parse_csv(csv);
    // Row 0 holds the headings.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto& r = rows[i];
        // The columns used are 2 medium, 3 form, 9 site, 10 quantity, 11 sex and 12 value.
        if (r[10] == "intake") {
            t.intake[r[2]][r[11]] = exact(r[12]);
        } else {
            t.risk[r[2]][Key{r[3], r[9], r[10], r[11]}] = exact(r[12]);
        }
    }
    return t;
}

TEST(CliRisk, AgreesWithTheProductsOfTabulateToTheLastBit) {
    const fs::path base = SampleData::folder;
    // The typed text goes to the command unchanged and is converted again for the expected value,
    // so different ways of writing a number are covered, such as 3e-1.
    const struct {
        std::string nuclide, route, ages;
        std::vector<std::pair<std::string, std::string>> given;  // medium key, typed
    } cases[] = {
        {"Hg-203", "ingestion", "5,25", {{"water", "2.5"}, {"diet", "0.013"}}},
        {"Hg-203", "ingestion", "60,80", {{"diet", "3e-1"}}},
        {"H-3", "inhalation", "0,110", {{"air", "100"}}},
    };
    for (const auto& c : cases) {
        // The same nuclide, route and ages as the risk command below, since the intakes and
        // coefficients must belong to the same range.
        const Outcome table = pellion({"tabulate", c.nuclide, "--route", c.route, "--ages", c.ages,
                                       "--data", base.string(), "--format", "csv"});
        ASSERT_EQ(table.status, 0) << table.err;
        std::vector<std::string> args = {"risk", c.nuclide, "--route",     c.route,    "--ages",
                                         c.ages, "--data",  base.string(), "--format", "csv"};
        for (const auto& [medium, typed] : c.given) {
            // The medium's name in the CSV decides which option carries its concentration.
            args.push_back(medium == "air" ? "--air" : medium == "water" ? "--water" : "--diet");
            args.push_back(typed);
        }
        const Outcome risk = pellion(args);
        ASSERT_EQ(risk.status, 0) << risk.err;

        const Tabulated t = tabulated(table.out);
        const Reference ref(
            base, c.nuclide,
            c.route == "inhalation" ? IntakeRoute::Inhalation : IntakeRoute::Ingestion);
        // std::stoi stops at the comma, so "5,25" gives 5, the initial age; age 0 is at index 1 of
        // the survival tables, so the index is 6.
        const int i0 = std::stoi(c.ages) + 1;
        // The same float factor widened to double as in the weighting under test; the double 1.05
        // would change the last bits.
        const double males = static_cast<double>(1.05f) * ref.population.survival_male[i0];
        const double females = ref.population.survival_female[i0];
        const auto rows = parse_csv(risk.out);
        std::map<Key, double> risks;
        int risk_rows = 0;
        for (std::size_t i = 1; i < rows.size(); ++i) {
            const auto& r = rows[i];
            ASSERT_EQ(r.size(), 14u);
            // The rows that repeat the given concentrations have no risk in them and are not
            // counted.
            if (r[10] == "concentration") continue;
            ++risk_rows;
            // A risk is a probability, so its unit is 1.
            EXPECT_EQ(r[13], "1");
            risks[Key{r[3], r[9], r[10], r[11]}] = exact(r[12]);
        }
        // 14 sites and their total, times six values: mortality and morbidity, each for male,
        // female and both.
        EXPECT_EQ(risk_rows, ref.forms * 15 * 6);
        // Goes through what the command printed; the count above ensures that rows are not missing
        // unnoticed.
        for (const auto& [key, value] : risks) {
            const auto& [form, site, quantity, sex] = key;
            // The value for both sexes is checked against the printed male and female values,
            // weighted by the number alive at the initial age. Exposure is not weighted again, as
            // it is already in the two risks.
            if (sex == "both") {
                const double male = risks.at(Key{form, site, quantity, "male"});
                const double female = risks.at(Key{form, site, quantity, "female"});
                EXPECT_EQ(value, (males * male + females * female) / (males + females));
                continue;
            }
            // Summed in the order of the route's media, whatever the order given.
            double expected = 0;
            for (const char* medium : {"air", "water", "diet"}) {
                const auto given = std::find_if(c.given.begin(), c.given.end(),
                                                [&](const auto& g) { return g.first == medium; });
                // A medium that was not given adds nothing, as with diet alone in the second case.
                if (given == c.given.end()) continue;
                // Multiplied from left to right, concentration by intake and then by risk. Another
                // grouping can round differently, and the comparison below allows no tolerance.
                // at() throws if tabulate lacks the medium or the key, which fails the test
                // instead of adding a silent 0.
                expected +=
                    exact(given->second) * t.intake.at(medium).at(sex) * t.risk.at(medium).at(key);
            }
            EXPECT_EQ(value, expected) << c.nuclide << " " << form << " " << site << " " << sex;
        }
    }
}

TEST(CliRisk, CsvAndJsonCarryTheConcentrationsUnitsAndHead) {
    const fs::path base = temporary_folder("risk_formats");
    make_fixture(base);
    // The nuclide is typed in lower case and the diet before the water. The output must show the
    // name as in the index and the media in the order of the route.
    const std::vector<std::string> args = {"risk",    "am-241", "--route", "g",
                                           "--ages",  "5,25",   "--diet",  "0.5",
                                           "--water", "2",      "--data",  base.string()};
    std::vector<std::string> csv_args = args;
    csv_args.insert(csv_args.end(), {"--format", "csv"});
    const Outcome csv = pellion(csv_args);
    ASSERT_EQ(csv.status, 0) << csv.err;
    const auto rows = parse_csv(csv.out);
    // The heading, one row for each of the two concentrations, and 1 form x 15 sites x 6 values.
    ASSERT_EQ(rows.size(), 1u + 2u + 90u);
    EXPECT_EQ(rows[0].back(), "unit");
    // A concentration belongs to no form, site or sex, so those cells stay empty while the columns
    // remain in place.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"Am-241", "ingestion", "water", "", "", "", "",
                                                 "5", "25", "", "concentration", "", "2", "Bq/L"}));
    EXPECT_EQ(rows[2][2], "diet");
    EXPECT_EQ(rows[2][13], "Bq/kcal");
    // One risk covers the media together, hence water+diet. The value cell is taken from the row
    // itself, so this compares the cells around it; the value is compared with the JSON below.
    EXPECT_EQ(rows[3], (std::vector<std::string>{"Am-241", "ingestion", "water+diet", "1", "",
                                                 "5.0E-04", "", "5", "25", "Organ1", "mortality",
                                                 "male", rows[3][12], "1"}));

    std::vector<std::string> json_args = args;
    json_args.insert(json_args.end(), {"--format", "json"});
    const Outcome json = pellion(json_args);
    ASSERT_EQ(json.status, 0) << json.err;
    const Json doc = JsonReader(json.out).document();
    EXPECT_EQ(doc["program"].text(), "pellion");
    EXPECT_EQ(doc["files"].array().size(), 5u);
    EXPECT_EQ(doc["route"].text(), "ingestion");
    EXPECT_EQ(doc["ranges"].array()[0]["final_age"].number(), 25);
    // The same order as in the CSV: water first, then diet.
    const JsonArray& given = doc["concentrations"].array();
    ASSERT_EQ(given.size(), 2u);
    EXPECT_EQ(given[0]["medium"].text(), "water");
    EXPECT_EQ(given[0]["value"].number(), 2);
    EXPECT_EQ(given[0]["unit"].text(), "Bq/L");
    EXPECT_EQ(given[1]["unit"].text(), "Bq/kcal");
    EXPECT_EQ(doc["nuclide"].text(), "Am-241");
    const Json& form = doc["forms"].array().at(0);
    EXPECT_EQ(form["unit"].text(), "1");
    // A form without a label has a null here, not an empty string.
    EXPECT_TRUE(std::holds_alternative<std::nullptr_t>(form["form_label"].v));
    const JsonArray& sites = form["sites"].array();
    // The total is the last entry, after the 14 sites, so index 14.
    ASSERT_EQ(sites.size(), 15u);
    EXPECT_EQ(sites[14]["site"].text(), "Total");
    // Row 3 of the CSV is male mortality for Organ1, the first site here. The two formats must
    // give the same double, not just similar digits.
    EXPECT_EQ(sites[0]["mortality"]["male"].number(), exact(rows[3][12]));
    fs::remove_all(base);
}

// The fixture's coefficients do not vary with age and its rates are constant,
// so each value is the concentration x 365.25 x rate x the mean survival over
// the range / the survival at its start x the coefficient.
TEST(CliRisk, TextHasTheUnitsInItsHeadAndOneAlignedBlockPerForm) {
    const fs::path base = temporary_folder("risk_text");
    make_fixture(base);
    const Outcome run = pellion({"risk", "Am-241", "--route", "h", "--ages", "5,25", "--air", "0.2",
                                 "--data", base.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines;
    std::string line;
    // Split by hand so that text after the last LF stays behind in line, where the assertion after
    // the loop finds it.
    for (const char c : run.out) {
        if (c != '\n') {
            line += c;
            continue;
        }
        // The accented letter in one site name takes two bytes in UTF-8. With one byte for each
        // character, sizes and positions in a line are columns, as the checks of the alignment
        // need. The exchange also empties line for the next one.
        lines.push_back(eight_bit_of(std::exchange(line, {})));  // a character a byte
    }
    ASSERT_EQ(line, "") << "every line ends with LF";
    // Six lines of head, a blank one, three that open the block of the form, and 15 rows: the 14
    // sites and the total.
    ASSERT_EQ(lines.size(), 6u + 1u + 3u + 15u);
    EXPECT_EQ(lines[0], "Lifetime cancer risk from Am-241 by inhalation, ages 5 to 25");
    EXPECT_EQ(lines[1], "For a person alive at age 5 and exposed until age 25 to:");
    EXPECT_EQ(lines[2], "  air  0.2 Bq/m3");
    EXPECT_NE(lines[3].find("probability (unit 1)"), std::string::npos);
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], "Absorption type 1 of 1: F, f1 value 5.0E-04");
    const std::string& head = lines[9];
    EXPECT_TRUE(head.starts_with("Site ")) << head;
    // "Organ1" rows: male mortality 1e-10 per Bq; 0.2 Bq/m3 x 365.25 x 15 m3/d
    // over 20 years at a mean survival of (96000 + 80000) / 2 of 96000 alive at 5.
    const double male = 0.2 * 365.25 * 15 * 20 * (96000.0 + 80000.0) / 2 / 96000.0 * 1e-10;
    char expected[16];
    // 0.2 x 365.25 x 15 x 20 is 21915, times 88000 / 96000 is 20088.75, times 1e-10 is
    // 2.008875E-06, which prints as 2.01E-06.
    std::snprintf(expected, sizeof expected, "%.2E", male);
    // The blanks on both sides make the whole number match, not a part of a longer one.
    EXPECT_NE(lines[10].find(std::string(" ") + expected + " "), std::string::npos)
        << lines[10] << " " << expected;
    // The numbers end where their headings end.
    for (std::size_t row = 10; row < lines.size(); ++row) {
        // Equal lengths mean that the last column ends in the same place in each row.
        EXPECT_EQ(lines[row].size(), head.size()) << lines[row];
        for (std::size_t at = head.find("Mortality"); at != std::string::npos;
             at = head.find("Mortality", at + 1)) {
            // "Mortality" has nine letters, so at + 8 is its last one. The number must have its
            // final digit there and a blank after it.
            EXPECT_NE(lines[row][at + 8], ' ') << lines[row];
            EXPECT_EQ(lines[row][at + 9], ' ') << lines[row];
        }
    }
    EXPECT_TRUE(lines.back().starts_with("Total "));
    EXPECT_NE(run.out.find("Gut, \"Upper\""), std::string::npos);
    // Looked for in the raw output, because lines holds the converted text, where the letter is a
    // single byte.
    EXPECT_NE(run.out.find("Os \xC3\xA9Tal"), std::string::npos) << "in UTF-8";
    fs::remove_all(base);
}

TEST(CliRisk, EachErrorNamesItsCulpritWithItsStatus) {
    const fs::path base = temporary_folder("risk_errors");
    make_fixture(base);
    write_file(base / "exists.txt", "keep");
    const std::string data = base.string();
    // Puts the command, nuclide and data folder in front of the options of a case. Route and ages
    // are left to the case, so that their absence can be tested too.
    auto risk = [&](std::vector<std::string> more) {
        std::vector<std::string> args = {"risk", "Am-241", "--data", data};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    // Status 2 covers mistakes on the command line, including ages that leave nobody alive to
    // start with. Status 1 is kept for the data: a block past the end of its file, or a folder
    // that is not there. A concentration must be a finite number, so nan, inf and 1e999, which
    // overflows a double, are refused like plain text; so are a decimal comma and an empty value.
    // A medium given twice is an error as well.
    const struct {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> in_err;
    } cases[] = {
        {risk({"--route", "h", "--ages", "5,25"}),
         2,
         {"give the concentration of at least one medium: --air (Bq/m3)"}},
        {risk({"--route", "g", "--ages", "5,25"}), 2, {"--water (Bq/L) or --diet (Bq/kcal)"}},
        {risk({"--route", "g", "--ages", "5,25", "--water", "1", "--air", "3"}),
         2,
         {"--air is a medium of inhalation; for ingestion give --water (Bq/L) or --diet"}},
        {risk({"--route", "h", "--ages", "5,25", "--diet", "3"}),
         2,
         {"--diet is a medium of ingestion; for inhalation give --air (Bq/m3)"}},
        {risk({"--route", "h", "--ages", "5,25", "--air", "-1"}),
         2,
         {"--air \"-1\": a concentration cannot be negative"}},
        {risk({"--route", "g", "--ages", "5,25", "--diet", "-1e-3"}), 2, {"cannot be negative"}},
        {risk({"--route", "h", "--ages", "5,25", "--air", "nan"}),
         2,
         {"--air \"nan\": not a number of Bq/m3"}},
        {risk({"--route", "g", "--ages", "5,25", "--water", "abc"}),
         2,
         {"--water \"abc\": not a number of Bq/L"}},
        {risk({"--route", "g", "--ages", "5,25", "--water", "inf"}), 2, {"not a number"}},
        {risk({"--route", "g", "--ages", "5,25", "--water", "1e999"}), 2, {"not a number"}},
        {risk({"--route", "g", "--ages", "5,25", "--water", "2,5"}), 2, {"not a number"}},
        {risk({"--route", "g", "--ages", "5,25", "--water", ""}), 2, {"not a number"}},
        {risk({"--route", "g", "--ages", "5,25", "--water", "1", "--water", "2"}), 2, {"--water"}},
        {risk({"--route", "h", "--ages", "5 25", "--air", "1"}), 2, {"\"5 25\"", "comma missing"}},
        {risk({"--route", "h", "--ages", "5,111", "--air", "1"}), 2, {"between 0 and 110"}},
        {risk({"--route", "h", "--ages", "abc,def", "--air", "1"}),
         2,
         {"--ages \"abc,def\": The initial age \"abc\" is not a number"}},
        {risk({"--route", "h", "--ages", "110,110", "--air", "1"}),
         2,
         {"The final age (110) must be above the initial age (110)"}},
        {risk({"--route", "g", "--ages", "106,108", "--water", "1"}),
         2,
         {"\"106,108\"", "No males alive at age 106"}},
        {risk({"--route", "h", "--air", "1"}), 2, {"--ages"}},
        {risk({"--ages", "5,25", "--air", "1"}), 2, {"--route"}},
        {risk({"--route", "h", "--ages", "5,25", "--air", "1", "--format", "report"}),
         2,
         {"--format: report not in {text,csv,json}"}},
        {{"risk", "--route", "h", "--ages", "5,25", "--air", "1", "--data", data}, 2, {"NUCLIDE"}},
        {{"risk", "Xx-1", "--route", "h", "--ages", "5,25", "--air", "1", "--data", data},
         2,
         {"\"Xx-1\" is not a nuclide of the index"}},
        {{"risk", "Q001", "--route", "h", "--ages", "5,25", "--air", "1", "--data", data},
         2,
         {"Q001 has no coefficients for inhalation"}},
        {{"risk", "Zz-9", "--route", "h", "--ages", "5,25", "--air", "1", "--data", data},
         1,
         {"Zz-9: DATA/KARVOINH.RSK", "past the end"}},
        {{"risk", "Am-241", "--route", "h", "--ages", "5,25", "--air", "1", "--data",
          data + "/nowhere"},
         1,
         {"the reference data cannot be used", "nowhere"}},
        {risk({"--route", "h", "--ages", "5,25", "--air", "1", "--output",
               (base / "exists.txt").string()}),
         2,
         {"exists.txt: exists; give --force"}},
    };
    for (const auto& c : cases) {
        const Outcome run = pellion(c.args);
        std::string where;
        for (const std::string& a : c.args) where += a + " ";
        EXPECT_EQ(run.status, c.status) << where << "\n" << run.err;
        // Errors go to the error stream alone; a script that reads the output must not find half a
        // result in it.
        EXPECT_EQ(run.out, "") << where;
        for (const std::string& part : c.in_err) {
            EXPECT_NE(run.err.find(part), std::string::npos) << where << ": " << run.err;
        }
    }
    // The refused case without --force must have left the file as it was.
    EXPECT_EQ(read_file(base / "exists.txt"), "keep");
    fs::remove_all(base);
}

TEST(CliRisk, WritesAFileOrWithADashTheStandardOutput) {
    const fs::path base = temporary_folder("risk_output");
    make_fixture(base);
    const std::vector<std::string> args = {"risk",   "Am-241",      "--route",  "h",
                                           "--ages", "5,25",        "--air",    "1",
                                           "--data", base.string(), "--format", "csv"};
    // Without --output the result goes to the standard output; this run is the measure for the
    // other two.
    const Outcome plain = pellion(args);
    std::vector<std::string> dashed = args;
    dashed.insert(dashed.end(), {"--output", "-"});
    // A dash must give the same bytes as leaving the option out.
    EXPECT_EQ(pellion(dashed).out, plain.out);
    std::vector<std::string> filed = args;
    filed.insert(filed.end(), {"--output", (base / "risk.csv").string()});
    const Outcome to_file = pellion(filed);
    EXPECT_EQ(to_file.status, 0) << to_file.err;
    EXPECT_EQ(to_file.out, "");
    // The file holds the same bytes as the standard output would, line ends included.
    EXPECT_EQ(read_file(base / "risk.csv"), plain.out);
    fs::remove_all(base);
}

}  // namespace
}  // namespace pellion
