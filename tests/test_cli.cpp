// The command-line mode: the report format against the dialogue's report, the
// full-precision CSV and JSON, the other commands, and every error path.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <variant>
#include <vector>

#include "app/cli.h"
#include "app/dialogue.h"
#include "calc/intake.h"
#include "calc/risk_table.h"
#include "cli_harness.h"
#include "refdata/data_folder.h"
#include "refdata/nuclide_index.h"
#include "refdata/population.h"
#include "refdata/risk_file.h"
#include "reference_tables.h"
#include "small_data_set.h"
#include "test_files.h"
#include "test_system.h"
#include "textio/codepage.h"
#include "textio/scripted_backend.h"

namespace pellion {
namespace {

using namespace cli_test;

// Runs whole command lines in process through the harness's pellion() and checks the exit status
// and the text on both streams. Expected numbers come from a separate calculation in the reference
// namespace, and expected reports from the dialogue itself, driven by scripted keys with this
// desktop in place of a real one. Tests that only read large data share SampleData::folder, which
// has to stay unchanged. Tests that need damaged or tiny data build a fixture in a temporary
// folder, alter it before the run and delete it at the end.
class NullDesktop final : public Desktop {
  public:
    // Ignores the path, so a report the dialogue asks to have opened starts no other program
    // during the tests.
    void open(const fs::path&) override {}
};

// Registered while statics are initialised, which is before the tests run, as GoogleTest requires.
// GoogleTest owns the object from then on and deletes it, so nothing here may. What its set-up
// prepares is there for test bodies, not for other static initialisers.
const auto* const sample_environment = ::testing::AddGlobalTestEnvironment(new SampleData);

// The report the dialogue writes for one nuclide, route and ranges.
std::string dialogue_report(const fs::path& base, std::string_view nuclide, char route,
                            const std::vector<std::string>& ranges, int pauses_per_range) {
    ScriptedBackend keys;
    Console console(keys);
    FixedClock clock;
    NullDesktop desktop;
    // All keys are typed ahead, before the dialogue starts. For H-3, route h, the ranges "5, 25"
    // and "0, 110" and 6 pauses, the script is H-3, return, h, return, then the first range,
    // return, six spaces, y, return, then the second range, return, six spaces, n, return, and one
    // more space.
    std::string script = std::string(nuclide) + "\r" + route + "\r";
    for (std::size_t r = 0; r < ranges.size(); ++r) {
        script += ranges[r] + "\r" + std::string(static_cast<std::size_t>(pauses_per_range), ' ');
        // The answer to whether another range follows: y after all but the last range, n after
        // that one.
        script += r + 1 < ranges.size() ? "y\r" : "n\r";
    }
    keys.type(script + " ");
    const DialogueResult result = run_dialogue(console, clock, desktop, base);
    // Keys left over mean that the dialogue paused less often than pauses_per_range says, or ended
    // early; the report could then be one for other ranges than those asked for.
    EXPECT_EQ(keys.pending(), 0u);
    // Dereferencing an empty optional is undefined, so a text that no report equals is returned
    // instead and the caller's comparison fails.
    if (!result.report) return "no report";
    const std::string bytes = read_file(base / *result.report);
    // The report lies in the shared sample folder, so it is read first and then removed, leaving
    // that folder as it was for the other tests.
    fs::remove(base / *result.report);
    return bytes;
}

// The dialogue handles one nuclide per run while the command line takes several, so the expected
// file is the dialogue's reports joined in the order the nuclides are named on the command line.
// The lower-case h-3 shows that the typed spelling makes no difference between the two.
TEST(CliReport, IsByteForByteTheDialoguesReport) {
    const fs::path base = SampleData::folder;
    const fs::path out = base / "cli_report.txt";
    struct Case {
        std::vector<std::string> nuclides;
        char route;
        // One pause per table shown, that is forms times media, with one medium for inhalation and
        // two for ingestion: Hg-203 by ingestion has 3 forms x 2 media = 6, Am-241 has 1 x 2 = 2
        // by ingestion and 3 x 1 = 3 by inhalation. The entries run parallel to nuclides.
        std::vector<int> pauses;  // per nuclide, per range
    };
    // H-3 has 6 absorption types, Hg-203 3 ingestion forms, Am-241 1 and 3.
    const std::vector<Case> cases = {
        {{"H-3"}, 'h', {6}},
        {{"Hg-203", "Am-241"}, 'g', {6, 2}},
        {{"Am-241", "h-3"}, 'h', {3, 6}},
    };
    // Only ranges that both parsers read alike can stand here. The dialogue repairs a line such as
    // "25, 5", which --ages refuses. "4.5, 10.5" becomes 4 to 10 in both.
    const std::vector<std::string> ranges = {"5, 25", "0, 110", "4.5, 10.5"};
    for (const Case& c : cases) {
        std::string expected;
        for (std::size_t n = 0; n < c.nuclides.size(); ++n) {
            expected += dialogue_report(base, c.nuclides[n], c.route, ranges, c.pauses[n]);
        }
        std::vector<std::string> args = {"tabulate"};
        args.insert(args.end(), c.nuclides.begin(), c.nuclides.end());
        // The cases share one output file that is removed only after the loop, so from the second
        // case on it exists already and would be refused without --force.
        args.insert(args.end(), {"--route", std::string(1, c.route), "--data", base.string(),
                                 "--output", out.string(), "--force"});
        for (const std::string& r : ranges) args.insert(args.end(), {"--ages", r});
        const Outcome run = pellion(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "");
        // Compared inside EXPECT_TRUE so that a difference does not print two whole reports.
        EXPECT_TRUE(read_file(out) == expected) << c.nuclides[0] << " " << c.route;
        // Makes sure that the expected text holds a dated report with CRLF line ends, so the
        // comparison above covers the date and the line ends as well.
        EXPECT_NE(expected.find("January 05, 2013\r\n"), std::string::npos);
    }
    fs::remove(out);
}

// Works out every value again from the same data files and compares with EXPECT_EQ, with no
// tolerance: the CSV must carry enough digits for a double to survive the trip through text
// unchanged.
TEST(CliCsv, EveryValueReadsBackAsTheComputedDouble) {
    const fs::path base = SampleData::folder;
    for (const auto& [route_word, route] : {std::pair{"inhalation", IntakeRoute::Inhalation},
                                            {"ingestion", IntakeRoute::Ingestion}}) {
        const Outcome run =
            pellion({"tabulate", "Hg-203", "--route", route_word, "--ages", "5,25", "--ages",
                     "30,40", "--data", base.string(), "--format", "csv"});
        ASSERT_EQ(run.status, 0) << run.err;
        const auto rows = parse_csv(run.out);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0], (std::vector<std::string>{"nuclide", "route", "medium", "form_index",
                                                     "form_label", "f1_value", "absorption_type",
                                                     "initial_age", "final_age", "site", "quantity",
                                                     "sex", "value", "unit"}));
        const Reference ref(base, "Hg-203", route);
        // Inhalation has air alone, ingestion has water and diet. For Hg-203 by ingestion, with 3
        // forms, the count below is 1 header + 2 ranges x (3 x 2 intake rows + 90 x 2 x 3 risk
        // rows) = 1 + 2 x 546 = 1093.
        const int media = route == IntakeRoute::Inhalation ? 1 : 2;
        // Per range: 3 intake values per medium, 15 sites x 6 values per medium and form.
        EXPECT_EQ(rows.size(), 1u + 2u * (3u * media + 90u * media * ref.forms));
        int risk_rows = 0;
        for (std::size_t i = 1; i < rows.size(); ++i) {
            const auto& row = rows[i];
            // An ASSERT, because the columns below are read by fixed index up to 13 and a short
            // row would be read past its end.
            ASSERT_EQ(row.size(), 14u) << i;
            EXPECT_EQ(row[0], "Hg-203");
            EXPECT_EQ(row[1], route_word);
            const int a = std::stoi(row[7]);
            const int b = std::stoi(row[8]);
            const auto [male, female] = ref.rates(row[2]);
            const double value = exact(row[12]);
            // Intake depends on the medium, sex and ages but not on the form or the site, so those
            // columns are empty, and the row must be dealt with before form_index is converted:
            // std::stoi throws on an empty string.
            if (row[10] == "intake") {
                EXPECT_EQ(row[3], "");
                EXPECT_EQ(row[9], "");
                const char* unit = row[2] == "air"     ? "Bq per Bq/m3"
                                   : row[2] == "water" ? "Bq per Bq/L"
                                                       : "Bq per Bq/kcal";
                EXPECT_EQ(row[13], unit) << i;
                const IntakeFactors f =
                    reference::intake_factors(ref.population, male, female, a, b);
                // Listed in the order that sex_index counts: male 0, female 1, both 2.
                const double expected[] = {f.male, f.female, f.both};
                EXPECT_EQ(value, expected[sex_index(row[11])]) << i;
                continue;
            }
            ++risk_rows;
            EXPECT_EQ(row[13], "per Bq") << i;
            const int form = std::stoi(row[3]);
            const RiskTable table =
                reference::risk_table(ref.block, form, ref.population, male, female, a, b);
            // 15 stands for the Total until a site name matches. A name that matches none of the
            // 14 sites also stays at 15 and is then caught by the check that the column reads
            // "Total".
            int site = 15;
            for (int s = 1; s <= 14; ++s) {
                // The risk file's names are put into mixed case first, since the output shows them
                // that way.
                if (row[9] == mixed_case(ref.block.site_names[s])) site = s;
            }
            if (site == 15) {
                EXPECT_EQ(row[9], "Total");
            }
            const RiskRow& r = site == 15 ? table.total : table.sites[site];
            const int q = row[10] == "mortality" ? 0 : 1;
            // Any word other than mortality gives q = 1 above, so a misspelt quantity has to be
            // stopped here before it passes for morbidity.
            ASSERT_TRUE(q == 0 || row[10] == "morbidity");
            // columns() runs male, female, both, with mortality before morbidity in each pair.
            // Female morbidity is thus 2 x 1 + 1 = column 3, and mortality for both sexes 2 x 2 +
            // 0 = column 4.
            EXPECT_EQ(value, r.columns()[2 * sex_index(row[11]) + q]) << i;
        }
        // Together with the total number of rows this shows that the split between intake and risk
        // rows is right too: 2 x 90 x 2 x 3 = 1080 risk rows for the ingestion forms of Hg-203.
        EXPECT_EQ(risk_rows, 2 * 90 * media * ref.forms);
    }
}

TEST(CliCsv, FormFactsAndQuotedEightBitSiteNames) {
    const fs::path base = temporary_folder("fixture");
    make_fixture(base);
    const Outcome run = pellion({"tabulate", "Am-241", "--route", "h", "--ages", "5,25", "--data",
                                 base.string(), "--format", "csv"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto rows = parse_csv(run.out);
    // Row 4 is the first risk row: Organ1, mortality, male.
    ASSERT_GT(rows.size(), 4u);
    // Row 0 is the header and rows 1 to 3 are the intakes of air for male, female and both. The f1
    // value stays text as the data spell it, 5.0E-04, while the computed value is written in short
    // form, 1e-10.
    EXPECT_EQ(rows[4],
              (std::vector<std::string>{"Am-241", "inhalation", "air", "1", "", "5.0E-04", "F", "5",
                                        "25", "Organ1", "mortality", "male", "1e-10", "per Bq"}));
    // The name holds a comma and quotes, so the whole field is quoted and each inner quote
    // doubled, as CSV readers expect.
    EXPECT_NE(run.out.find(",\"Gut, \"\"Upper\"\"\",mortality,"), std::string::npos);
    // Site names in mixed case, as in the report; the e-acute in UTF-8.
    EXPECT_NE(run.out.find(",Os \xC3\xA9Tal,"), std::string::npos);
    // Constant coefficients average to themselves; the Total is their sum.
    for (const auto& row : rows) {
        if (row[9] == "Organ2" && row[10] == "morbidity" && row[11] == "female") {
            // EXPECT_DOUBLE_EQ allows a few units in the last place, as an average formed from
            // integrals may be rounded even when the coefficients are constant.
            EXPECT_DOUBLE_EQ(exact(row[12]), 8e-10);
        }
        if (row[9] == "Total" && row[10] == "mortality" && row[11] == "male") {
            EXPECT_DOUBLE_EQ(exact(row[12]), 105e-10);  // (1 + ... + 14) * 1e-10
        }
    }
    fs::remove_all(base);
}

TEST(CliJson, NestedValuesReadBackAsTheComputedDoubles) {
    const fs::path base = SampleData::folder;
    const Outcome run = pellion({"tabulate", "Hg-203", "am-241", "--route", "g", "--ages", "5,25",
                                 "--data", base.string(), "--format", "json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json doc = JsonReader(run.out).document();
    const JsonArray& nuclides = doc["nuclides"].array();
    ASSERT_EQ(nuclides.size(), 2u);
    // Typed as am-241 on the command line; the output carries the spelling of the index.
    EXPECT_EQ(nuclides[1]["nuclide"].text(), "Am-241");
    for (const Json& n : nuclides) {
        // Built from the name in the output, so the values are checked against the nuclide they
        // claim to be for.
        const Reference ref(base, n["nuclide"].text(), IntakeRoute::Ingestion);
        EXPECT_EQ(n["route"].text(), "ingestion");
        const Json& range = n["ranges"].array().at(0);
        EXPECT_EQ(range["initial_age"].number(), 5);
        EXPECT_EQ(range["final_age"].number(), 25);
        const JsonArray& media = range["media"].array();
        ASSERT_EQ(media.size(), 2u);
        for (const Json& m : media) {
            const auto [male, female] = ref.rates(m["medium"].text());
            const IntakeFactors f = reference::intake_factors(ref.population, male, female, 5, 25);
            EXPECT_EQ(m["intake"]["male"].number(), f.male);
            EXPECT_EQ(m["intake"]["female"].number(), f.female);
            EXPECT_EQ(m["intake"]["both"].number(), f.both);
            // Air needs no unit here, because the run is for ingestion, whose media are water and
            // diet.
            EXPECT_EQ(m["intake"]["unit"].text(),
                      m["medium"].text() == "water" ? "Bq per Bq/L" : "Bq per Bq/kcal");
            const JsonArray& forms = m["forms"].array();
            // Stops before the loop if a form is missing or extra; a loop over too few forms would
            // otherwise pass unnoticed.
            ASSERT_EQ(static_cast<int>(forms.size()), ref.forms);
            for (const Json& form : forms) {
                // Forms are numbered from 1, and the reference calculation takes that same number,
                // so nothing is added or subtracted.
                const int j = static_cast<int>(form["form_index"].number());
                // Absorption types belong to inhalation. For an ingestion form the JSON holds
                // null, not an empty string, so a reader can tell that there is none.
                EXPECT_TRUE(std::holds_alternative<std::nullptr_t>(form["absorption_type"].v));
                EXPECT_EQ(form["unit"].text(), "per Bq");
                const RiskTable table =
                    reference::risk_table(ref.block, j, ref.population, male, female, 5, 25);
                const JsonArray& sites = form["sites"].array();
                ASSERT_EQ(sites.size(), 15u);
                for (int s = 0; s < 15; ++s) {
                    // The JSON array counts from 0 and table.sites from 1: entry 0 is sites[1],
                    // entry 13 is sites[14], and entry 14 is the total.
                    const RiskRow& r = s < 14 ? table.sites[s + 1] : table.total;
                    const std::string name =
                        s < 14 ? mixed_case(ref.block.site_names[s + 1]) : "Total";
                    EXPECT_EQ(sites[s]["site"].text(), name);
                    EXPECT_EQ(sites[s]["mortality"]["male"].number(), r.male_mortality);
                    EXPECT_EQ(sites[s]["morbidity"]["male"].number(), r.male_morbidity);
                    EXPECT_EQ(sites[s]["mortality"]["female"].number(), r.female_mortality);
                    EXPECT_EQ(sites[s]["morbidity"]["female"].number(), r.female_morbidity);
                    EXPECT_EQ(sites[s]["mortality"]["both"].number(), r.both_mortality);
                    EXPECT_EQ(sites[s]["morbidity"]["both"].number(), r.both_morbidity);
                }
            }
        }
    }
    // The Hg forms carry their labels.
    const Json& hg_forms = nuclides[0]["ranges"].array()[0]["media"].array()[0]["forms"];
    EXPECT_EQ(hg_forms.array()[0]["form_label"].text(), "Inorganic");
    EXPECT_EQ(hg_forms.array()[1]["form_label"].text(), "Methyl");
}

TEST(CliJson, EightBitNamesBecomeUtf8AndQuotesAreEscaped) {
    const fs::path base = temporary_folder("fixture");
    make_fixture(base);
    const Outcome run = pellion({"tabulate", "Am-241", "--route", "h", "--ages", "5,25", "--data",
                                 base.string(), "--format", "json"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\"Os \xC3\xA9Tal\""), std::string::npos);
    // JSON escapes an inner quote with a backslash, where the CSV doubles it.
    EXPECT_NE(run.out.find("\"Gut, \\\"Upper\\\"\""), std::string::npos);
    const Json doc = JsonReader(run.out).document();
    const Json& form = doc["nuclides"].array()[0]["ranges"].array()[0]["media"].array()[0]["forms"];
    EXPECT_EQ(form.array()[0]["absorption_type"].text(), "F");
    // Held as a string, not a number, so the notation of the data is kept.
    EXPECT_EQ(form.array()[0]["f1_value"].text(), "5.0E-04");
    fs::remove_all(base);
}

// Status 2 goes with a command line that asks for something impossible, such as an unknown option,
// nuclide or range, and status 1 with data that cannot be read. A range of ages that is well
// formed but has nobody alive at its start, such as 106,108, counts as the former.
TEST(CliErrors, EachNamesItsCulpritWithItsStatus) {
    const fs::path base = temporary_folder("fixture");
    make_fixture(base);
    const std::string data = base.string();
    struct Case {
        std::vector<std::string> args;
        int status;
        // Parts that must all occur in the error text, in whatever order; the rest of the wording
        // is left open.
        std::vector<std::string> in_err;
    };
    const std::vector<Case> cases = {
        {{"--bogus"}, 2, {"--bogus"}},
        {{"frobnicate"}, 2, {"frobnicate"}},
        {{"tabulate", "Am-241", "--route", "h", "--ages", "5,25", "--bogus"}, 2, {"--bogus"}},
        {{"tabulate", "Am-241", "--route", "x", "--ages", "5,25"},
         2,
         {"--route: x not in {inhalation,ingestion,h,g}"}},
        // The words only, not the numbers the enumerations are held as.
        {{"tabulate", "Am-241", "--route", "1", "--ages", "5,25"}, 2, {"--route: 1 not in"}},
        {{"tabulate", "Am-241", "--route", "h", "--ages", "5,25", "--format", "2"},
         2,
         {"--format: 2 not in {report,csv,json}"}},
        {{"tabulate", "Am-241", "--ages", "5,25"}, 2, {"--route"}},
        {{"tabulate", "Am-241", "--route", "h"}, 2, {"--ages"}},
        {{"tabulate", "Am-241", "--route", "h", "--ages", "5,25", "--format", "xml"}, 2, {"xml"}},
        {{"tabulate", "Am-241", "--route", "h", "--ages", "5,25", "--jobs", "0"},
         2,
         {"--jobs: Value 0 not in range 1 to 256"}},
        {{"tabulate", "Am-241", "--route", "h", "--ages", "5,25", "--jobs", "257"},
         2,
         {"--jobs: Value 257 not in range"}},
        {{"tabulate", "Am-241", "--route", "h", "--ages", "5,25", "--jobs", "two"},
         2,
         {"--jobs: Value two not in range"}},
        {{"tabulate", "--route", "h", "--ages", "5,25", "--data", data}, 2, {"--all"}},
        {{"tabulate", "Am-241", "--all", "--route", "h", "--ages", "5,25", "--data", data},
         2,
         {"--all"}},
        {{"tabulate", "am241", "--route", "h", "--ages", "5,25", "--data", data},
         2,
         {"\"am241\"", "did you mean Am-241?"}},
        {{"tabulate", "Am-241", "Xx-1", "--route", "h", "--ages", "5,25", "--data", data},
         2,
         {"\"Xx-1\" is not a nuclide"}},
        {{"tabulate", "Am-241", "--route", "h", "--ages", "5 25", "--data", data},
         2,
         {"\"5 25\"", "comma missing"}},
        {{"tabulate", "Am-241", "--route", "h", "--ages", "5,111", "--data", data},
         2,
         {"\"5,111\"", "between 0 and 110"}},
        {{"tabulate", "Am-241", "--route", "h", "--ages", "25,5", "--data", data},
         2,
         {"--ages \"25,5\": The final age (5) must be above the initial age (25)"}},
        {{"tabulate", "Am-241", "--route", "h", "--ages", "5,25", "--ages", "110,", "--data", data},
         2,
         {"--ages \"110,\": The final age is missing"}},
        {{"tabulate", "Am-241", "--route", "g", "--ages", "106,108", "--data", data},
         2,
         {"\"106,108\"", "No males alive at age 106"}},
        {{"tabulate", "Am-241", "--route", "h", "--ages", "5,25", "--data", data + "/nowhere"},
         1,
         {"DATA", "nowhere"}},
        {{"tabulate", "Zz-9", "--route", "h", "--ages", "5,25", "--data", data},
         1,
         {"Zz-9", "DATA/KARVOINH.RSK", "past the end"}},
        {{"tabulate", "Am-241", "--route", "h", "--ages", "5,25", "--data", data, "--output",
          data + "/no/such/folder/out.txt"},
         2,
         {"no/such/folder/out.txt"}},
        {{"tabulate", "Am-241", "--route", "h", "--ages", "5,25", "--data", data, "--output",
          data + "/Output"},
         2,
         {"/Output: is a folder"}},
        {{"list", "--data", data + "/nowhere"}, 1, {"does not exist"}},
        {{"check-data", "--data", data, "--extra"}, 2, {"--extra"}},
    };
    for (const Case& c : cases) {
        const Outcome run = pellion(c.args);
        // The first two arguments label a failure. Some rows have just one argument, so the second
        // is read only if it is there.
        const std::string where = c.args.size() > 1 ? c.args[0] + " " + c.args[1] : c.args[0];
        EXPECT_EQ(run.status, c.status) << where << "\n" << run.err;
        for (const std::string& part : c.in_err) {
            EXPECT_NE(run.err.find(part), std::string::npos) << where << ": " << run.err;
        }
    }
    fs::remove_all(base);
}

TEST(CliOptions, RouteAndFormatInAnyCaseAndAsLetters) {
    const fs::path base = temporary_folder("fixture");
    make_fixture(base);
    // Everything but the spelling of the route and the format stays fixed, so outputs from two
    // calls can be compared byte for byte.
    const auto tables = [&](const char* route, const char* format) {
        return pellion({"tabulate", "Am-241", "--route", route, "--ages", "5,25", "--data",
                        base.string(), "--format", format});
    };
    const Outcome lower = tables("ingestion", "csv");
    ASSERT_EQ(lower.status, 0) << lower.err;
    EXPECT_TRUE(lower.out.starts_with("nuclide,route,"));
    // Only the first element has to spell std::pair; the type of the list is deduced from it, and
    // the bare braces after it are converted to that type.
    for (const auto& [route, format] :
         {std::pair{"INGESTION", "CSV"}, {"G", "Csv"}, {"g", "cSv"}}) {
        const Outcome other = tables(route, format);
        EXPECT_EQ(other.status, 0) << other.err;
        // The route is also a column of the CSV, so equal output shows that G is written out as
        // ingestion and not repeated as typed.
        EXPECT_EQ(other.out, lower.out) << route << " " << format;
    }
    const std::string json = tables("H", "JSON").out;
    EXPECT_TRUE(json.starts_with("{\"program\":\"pellion\",")) << json.substr(0, 40);
    // The head gives the route and the ranges once for the whole run, before the nuclides, and a
    // line break comes before the nuclide's object.
    EXPECT_NE(
        json.find(",\"route\":\"inhalation\",\"ranges\":[{\"initial_age\":5,\"final_age\":25}],"
                  "\"nuclides\":[\n{\"nuclide\":\"Am-241\",\"route\":\"inhalation\""),
        std::string::npos);
    fs::remove_all(base);
}

// The damaged nuclide is named first, so the run has to carry on past the failure to reach Am-241.
// Status 1 still tells the caller that the output is incomplete.
TEST(CliErrors, ADamagedBlockIsLeftOutAndTheRestWritten) {
    const fs::path base = temporary_folder("fixture");
    make_fixture(base);
    const Outcome run = pellion({"tabulate", "Zz-9", "Am-241", "--route", "h", "--ages", "5,25",
                                 "--data", base.string(), "--format", "csv"});
    EXPECT_EQ(run.status, 1);
    // Not even a row with the name may appear: the nuclide is left out whole, not cut off at the
    // point of failure.
    EXPECT_EQ(run.out.find("Zz-9"), std::string::npos);
    EXPECT_NE(run.out.find("\nAm-241,inhalation,"), std::string::npos);
    fs::remove_all(base);
}

// The sample data with the index damaged for a few nuclides spread over it,
// each refused when its block is read: 11 forms, a block starting at record
// 0, and one past the end of the risk file, for both routes. The risk files
// are links to the sample's.
fs::path damaged_sample() {
    const fs::path base = temporary_folder("damaged");
    fs::create_directories(base / "DATA");
    for (const char* name : {"KARVOINH.RSK", "KARVOING.RSK"}) {
        // Where the system lets the tests create no links the files are copied, which gives the
        // same data at the cost of space and time.
        if (test_system::symbolic_links) {
            fs::create_symlink(SampleData::folder / "DATA" / name, base / "DATA" / name);
        } else {
            fs::copy_file(SampleData::folder / "DATA" / name, base / "DATA" / name);
        }
    }
    for (const char* name : {"Surv90e.dat", "usage.dat"}) {
        fs::copy_file(SampleData::folder / "DATA" / name, base / "DATA" / name);
    }
    std::string index = read_file(SampleData::folder / "DATA" / "RskInd.NDX");
    // Ingestion first record and form count at 17 and 25, inhalation at 27 and 35.
    const struct {
        const char* nuclide;
        std::size_t field;
        // The length of the text is also the width of the field it replaces: 2 characters for a
        // form count, 8 for a first record, padded on the left.
        std::string text;
    } damage[] = {{"Ac-227", 35, "11"},       {"Ac-227", 25, "11"},      {"Cs-137", 27, "       0"},
                  {"Cs-137", 17, "       0"}, {"Zr-96", 27, "99999999"}, {"Zr-96", 17, "99999999"}};
    for (const auto& d : damage) {
        std::string name = d.nuclide;
        // Names fill 7 characters in the index, and a comparison of 7 characters can never equal a
        // shorter string. The added blank also keeps Cs-137 apart from a name that goes on after
        // the same six characters.
        name.resize(7, ' ');
        // Steps through whole records of 39 bytes, so a match can only be found at the start of a
        // record and not inside another field.
        std::size_t at = 0;
        while (at < index.size() && index.compare(at, 7, name) != 0) at += 39;
        // EXPECT and not ASSERT, since ASSERT needs a function that returns void. If the name is
        // missing, the replace below throws, as its position lies past the end.
        EXPECT_LT(at, index.size()) << d.nuclide;
        // As many characters go in as come out, so the records after this one keep their offsets.
        index.replace(at + d.field, d.text.size(), d.text);
    }
    write_file(base / "DATA" / "RskInd.NDX", index);
    return base;
}

// Whatever the number of threads, the same bytes on both streams and the same
// status: nuclides are written in index order, and damaged ones are named in
// that order too, between the lines of progress.
TEST(CliJobs, AnyNumberOfJobsGivesTheSameOutputErrorsAndStatus) {
    const fs::path damaged = damaged_sample();
    const struct {
        fs::path data;
        const char* route;
        const char* format;
        bool progress;
        int status;
    } cases[] = {
        {SampleData::folder, "h", "csv", false, 0},
        {SampleData::folder, "g", "json", true, 0},
        {damaged, "h", "report", true, 1},
        {damaged, "g", "csv", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.data << " " << c.route << " " << c.format);
        // Only the number of jobs varies between calls. The run with one job sets the standard for
        // the others.
        const auto run = [&](const char* jobs) {
            return pellion(
                {"tabulate", "--all", "--route", c.route, "--ages", "0,110", "--ages", "5,25",
                 "--format", c.format, "--data", c.data.string(), "--jobs", jobs},
                c.progress);
        };
        const Outcome one = run("1");
        EXPECT_EQ(one.status, c.status) << one.err;
        if (c.status != 0) {
            // Each damaged nuclide has one entry per route in the damage table, so a run for one
            // route meets 3 of the 6 and names 3 nuclides. With progress shown a message accounts
            // for two line ends instead of one, which makes 6.
            EXPECT_EQ(std::count(one.err.begin(), one.err.end(), '\n'), c.progress ? 2 * 3 : 3);
        }
        for (const char* jobs : {"2", "8"}) {
            const Outcome many = run(jobs);
            EXPECT_EQ(many.status, one.status) << jobs << " jobs";
            // EXPECT_TRUE keeps a difference from printing the tables of all nuclides twice.
            EXPECT_TRUE(many.out == one.out) << jobs << " jobs: the output differs";
            // Includes the progress text where it is shown, so the progress has to advance in
            // index order as well, not in the order the threads finish.
            EXPECT_EQ(many.err, one.err) << jobs << " jobs";
        }
    }
    fs::remove_all(damaged);
}

TEST(CliOutput, ProgressLineOnlyForAllOnATerminal) {
    const fs::path base = temporary_folder("fixture");
    make_fixture(base);
    const std::vector<std::string> all = {"tabulate", "--all",  "--route",     "g",        "--ages",
                                          "5,25",     "--data", base.string(), "--format", "csv"};
    // The second argument tells the program that its error stream is a terminal, the first
    // condition for progress; --all is the second.
    const Outcome shown = pellion(all, true);
    EXPECT_EQ(shown.status, 0) << shown.err;
    // The carriage return takes the cursor back to the start of the line, so each count overwrites
    // the one before.
    EXPECT_NE(shown.err.find("\rpellion: 733 of 733 nuclides"), std::string::npos);
    EXPECT_TRUE(shown.err.ends_with("\r")) << "the line is cleared at the end";
    EXPECT_EQ(pellion(all, false).err, "");
    std::vector<std::string> named = all;
    // Replaces --all by one name and keeps the rest, so this run differs from the first only in
    // what it tabulates.
    named[1] = "Am-241";
    EXPECT_EQ(pellion(named, true).err, "");
    fs::remove_all(base);
}

TEST(CliOutput, AnExistingFileIsKeptUnlessForced) {
    const fs::path base = temporary_folder("fixture");
    make_fixture(base);
    const fs::path file = base / "tables.csv";
    write_file(file, "keep me");
    const std::vector<std::string> args = {"tabulate", "Am-241", "--route",  "h",
                                           "--ages",   "5,25",   "--data",   base.string(),
                                           "--format", "csv",    "--output", file.string()};
    Outcome run = pellion(args);
    // Refused as a mistake on the command line, hence 2, and the message has to mention the option
    // that would allow it.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--force"), std::string::npos);
    EXPECT_EQ(read_file(file), "keep me");

    std::vector<std::string> forced = args;
    forced.push_back("--force");
    run = pellion(forced);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(read_file(file).starts_with("nuclide,route,"));

    // A run that fails on the data leaves the old file and no half-written one.
    std::vector<std::string> damaged = forced;
    // Element 1 is the nuclide. No nuclide of this name is in the index, so the run fails although
    // --force is given, and the earlier tables must survive.
    damaged[1] = "Xx-1";
    EXPECT_EQ(pellion(damaged).status, 2);
    EXPECT_TRUE(read_file(file).starts_with("nuclide,route,"));
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(base)) ++entries;
    // Counts the entries directly in the folder; a temporary file left beside tables.csv would be
    // a fourth.
    EXPECT_EQ(entries, 3);  // DATA, Output, tables.csv
    EXPECT_TRUE(fs::is_empty(base / "Output"));
    fs::remove_all(base);
}

// No --output reaches into DATA, by its name, a link or "..", with --force or
// without, for any command; the message names the file and the folder.
TEST(CliOutput, NothingIsWrittenIntoTheData) {
    const fs::path base = temporary_folder("data_guard");
    make_fixture(base);
    const fs::path data = base / "DATA";
    // A folder below DATA, to show that the guard covers whatever lies deeper and not just the
    // direct children.
    fs::create_directory(data / "sub");
    if (test_system::symbolic_links) {
        // Both links lie outside DATA and lead into it, one through its folder and one straight to
        // a file, so comparing the path as typed would miss them.
        fs::create_directory_symlink(data, base / "link");
        fs::create_symlink(data / "usage.dat", base / "usage-link.csv");
    }
    // Takes names and contents, so a file added, removed or altered under DATA shows up in one
    // comparison. The order in which directories are walked is unspecified, so the list is sorted.
    const auto listing = [&] {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(data)) {
            files.push_back(entry.path().string() + " " +
                            (entry.is_regular_file() ? read_file(entry.path()) : "folder"));
        }
        std::sort(files.begin(), files.end());
        return files;
    };
    const std::vector<std::string> before = listing();
    const std::vector<std::string> tabulate = {"tabulate", "Am-241", "--route", "h",
                                               "--ages",   "5,25",   "--data",  base.string()};
    const std::vector<std::string> risk = {"risk", "Am-241", "--route", "h",      "--ages",
                                           "5,25", "--air",  "1",       "--data", base.string()};
    const std::vector<std::string> plot = {"plot", "Am-241", "--route",
                                           "h",    "--data", base.string()};
    struct Case {
        std::vector<std::string> command;
        fs::path output;
        bool force;
    };
    // Files that exist are tried with --force: without it the refusal could come from the rule on
    // existing files and the guard would go untested. New names need no --force, as nothing else
    // stands in their way.
    const Case cases[] = {
        {tabulate, data / "RskInd.NDX", true},
        {tabulate, data / "new.TXT", false},
        {tabulate, data / "sub" / "new.TXT", false},
        {tabulate, base / "Output" / ".." / "DATA" / "new.TXT", false},
        {tabulate, base / "link" / "KARVOINH.RSK", true},
        {tabulate, base / "usage-link.csv", true},
        {risk, data / "risk.csv", false},
        {plot, data / "Surv90e.dat", true},
    };
    for (const Case& c : cases) {
        // Rows that go through a link have "link" in their path. Where none could be created they
        // are reported and passed over, as the path would otherwise lead nowhere near DATA.
        if (!test_system::symbolic_links && c.output.string().find("link") != std::string::npos) {
            std::printf("not tried: %s (%s)\n", c.output.string().c_str(),
                        test_system::NoSymbolicLinks);
            continue;
        }
        std::vector<std::string> args = c.command;
        args.insert(args.end(), {"--output", c.output.string()});
        if (c.force) args.push_back("--force");
        SCOPED_TRACE(args[0] + " --output " + c.output.string());
        const Outcome run = pellion(args);
        EXPECT_EQ(run.status, 2);
        // The path appears as typed, with its link or "..", so users recognise their own argument,
        // and the folder it really leads into follows.
        EXPECT_NE(run.err.find(c.output.string() + ": lies in the folder of reference data " +
                               data.string()),
                  std::string::npos)
            << run.err;
        // Checked after each case, so a write is blamed on the command that made it.
        EXPECT_EQ(listing(), before);
    }
    // Beside DATA is fine.
    std::vector<std::string> args = tabulate;
    // The counterpart to the refusals: a folder beside DATA takes the file, so the guard does not
    // simply refuse everything under the --data folder.
    args.insert(args.end(), {"--output", (base / "Output" / "tables.TXT").string()});
    EXPECT_EQ(pellion(args).status, 0);
    EXPECT_TRUE(fs::exists(base / "Output" / "tables.TXT"));
    fs::remove_all(base);
}

TEST(CliCheckData, SoundSampleDataPass) {
    const Outcome run = pellion({"check-data", "--data", SampleData::folder.string()});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("no problems in 733 index records"), std::string::npos) << run.out;
}

TEST(CliCheckData, EveryFindingIsOneLineNamingFileAndRecord) {
    const fs::path base = temporary_folder("fixture");
    make_fixture(base);
    // Unsorted names, a form count of 11, and a life table cut short.
    write_file(base / "DATA" / "RskInd.NDX", index_bytes({{"Zz-9", 1, 1, 1 + RecordsPerBlock, 1},
                                                          {"Am-241", 1, 1, 1, 1},
                                                          {"Bk-1", 1, 11, 1, 1}},
                                                         false));
    // Read before it is overwritten, and cut to half its bytes so that the file exists but lacks
    // part of the table; usage.dat is removed altogether, the other kind of loss.
    const std::string life = read_file(base / "DATA" / "Surv90e.dat");
    write_file(base / "DATA" / "Surv90e.dat", life.substr(0, life.size() / 2));
    fs::remove(base / "DATA" / "usage.dat");

    const Outcome run = pellion({"check-data", "--data", base.string()});
    EXPECT_EQ(run.status, 1);
    // The inhalation block of Zz-9 starts one whole block after the first, past the end of the
    // fixture's file. Am-241 sorts before the Zz-9 of record 1. Bk-1 follows Am-241 correctly, so
    // only its 11 forms are reported. With the two damaged tables that makes 5.
    const std::vector<std::string> expected = {
        "DATA/RskInd.NDX: record 1 (Zz-9): DATA/KARVOINH.RSK: the nuclide's block",
        "DATA/RskInd.NDX: record 2 (Am-241): out of order",
        "DATA/RskInd.NDX: record 3 (Bk-1): DATA/KARVOING.RSK: the nuclide's block has 11 forms",
        "DATA/Surv90e.dat",
        "DATA/usage.dat",
        "5 problems found.",
    };
    for (const std::string& part : expected) {
        EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
    }
    // Five findings and the closing summary: a finding that took two lines, or was reported twice,
    // would show here.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 6) << run.out;
    fs::remove_all(base);
}

// The records a short index lacks are the one size problem, not each a blank
// name out of order; the records it holds are still checked.
TEST(CliCheckData, AShortIndexIsOneFindingForWhatItLacks) {
    const fs::path base = temporary_folder("short");
    make_fixture(base);
    const std::string index = index_bytes({{"Zz-9", 1, 1, 1, 1}, {"Am-241", 1, 1, 1, 1}}, false);
    // Ten whole records and 5 bytes of the eleventh, 10 x 39 + 5 = 395 bytes, against the full 733
    // x 39 = 28587. The cut leaves both named records intact.
    write_file(base / "DATA" / "RskInd.NDX", index.substr(0, 10 * 39 + 5));
    const Outcome run = pellion({"check-data", "--data", base.string()});
    EXPECT_EQ(run.status, 1);
    // The whole output is compared, so a further finding, for a record past the cut or for the
    // stray 5 bytes, would fail the test.
    EXPECT_EQ(run.out,
              "DATA/RskInd.NDX: holds 395 bytes; expected 733 records of 39 bytes (28587 "
              "bytes).\n"
              "DATA/RskInd.NDX: record 2 (Am-241): out of order; it must sort after \"Zz-9\" of "
              "record 1.\n"
              "pellion check-data: " +
                  base.string() + ": 2 problems found.\n");
    fs::remove_all(base);
}

TEST(CliCheckData, MissingFolderIsOneFinding) {
    const Outcome run = pellion({"check-data", "--data", "/nonexistent/pellion"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("The folder does not exist; give the folder that holds DATA."),
              std::string::npos)
        << run.out;
    // The summary uses the singular for one finding, and a missing folder must not be followed by
    // a complaint about each file that is missing with it.
    EXPECT_NE(run.out.find("1 problem found."), std::string::npos) << run.out;
}

// What --data names, told by what it is, once, by every command that reads the data.
TEST(CliCheckData, DataFolderProblemsNameWhatIsThere) {
    const fs::path base = temporary_folder("folders");
    make_fixture(base / "good");
    fs::create_directories(base / "file_data");
    // A plain file under the name DATA: the name exists, so checking for existence alone would not
    // be enough.
    write_file(base / "file_data" / "DATA", "x");
    write_file(base / "plain_file", "x");
    fs::create_directories(base / "empty");
    if (test_system::symbolic_links) {
        fs::create_directories(base / "dangling");
        // A relative target is resolved from the folder the link lies in, where nothing has this
        // name.
        fs::create_symlink("nowhere", base / "dangling" / "DATA");
        fs::create_directories(base / "dangling_file");
        // A complete copy in which just one file is then swapped for a link, so the only finding
        // can be the one about that file.
        fs::copy(base / "good" / "DATA", base / "dangling_file" / "DATA",
                 fs::copy_options::recursive);
        fs::remove(base / "dangling_file" / "DATA" / "KARVOINH.RSK");
        fs::create_symlink("nowhere", base / "dangling_file" / "DATA" / "KARVOINH.RSK");
    }
    struct Case {
        std::string data;
        std::string message;
    };
    // The first row is a name that was never created. good/DATA is a complete data folder given
    // one level too deep, which gets its own advice instead of a message about a missing DATA
    // inside it.
    const std::vector<Case> cases = {
        {"nowhere", "The folder does not exist; give the folder that holds DATA."},
        {"plain_file", "This is a file, not a folder; give the folder that holds DATA."},
        {"good/DATA",
         "This is the DATA folder itself; give its parent, the folder that holds DATA."},
        {"file_data", "DATA: is a file, not a folder; it must hold RskInd.NDX"},
        {"dangling", "DATA: is a link that leads nowhere; it must hold RskInd.NDX"},
        {"dangling_file",
         "DATA/KARVOINH.RSK: is a link that leads nowhere; expected the inhalation risk"},
        {"empty", "DATA: the folder of reference data is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        if (!test_system::symbolic_links && c.data.starts_with("dangling")) {
            std::printf("not tried: %s (%s)\n", c.data.c_str(), test_system::NoSymbolicLinks);
            continue;
        }
        const std::string data = (base / c.data).string();
        const Outcome check = pellion({"check-data", "--data", data});
        EXPECT_EQ(check.status, 1);
        // Position 0, not merely somewhere: the finding has to open the output, with nothing
        // before it.
        EXPECT_EQ(check.out.find(c.message), 0u) << check.out;
        // One line for the finding and one for the summary.
        EXPECT_EQ(std::count(check.out.begin(), check.out.end(), '\n'), 2) << check.out;
        EXPECT_NE(check.out.find(": 1 problem found."), std::string::npos) << check.out;
        // The same words from a command that only reads the data, but on the error stream, since
        // its standard output is for results.
        const Outcome list = pellion({"list", "--data", data});
        EXPECT_EQ(list.status, 1);
        EXPECT_NE(list.err.find(c.message), std::string::npos) << list.err;
    }
    fs::remove_all(base);
}

// The lookup halves the index, so a name out of order is missed while list shows it.
TEST(CliTabulate, NameOutOfOrderInTheIndexIsCalledThat) {
    const fs::path base = temporary_folder("unsorted");
    make_fixture(base);
    std::vector<small_data_set::IndexEntry> entries;
    // Gives Q100 to Q831, whose numbers all have three digits, so the order as text is the order
    // as numbers and these 732 records are sorted. Am-241 then comes last although it sorts before
    // all of them: a search by halves moves towards the front and never meets record 733.
    for (int n = 0; n < 732; ++n) entries.push_back({"Q" + std::to_string(100 + n), 0, 0, 0, 0});
    entries.push_back({"Am-241", 1, 1, 1, 1});
    write_file(base / "DATA" / "RskInd.NDX", index_bytes(entries, false));
    const Outcome listed = pellion({"list", "--data", base.string()});
    EXPECT_NE(listed.out.find("Am-241"), std::string::npos);
    const Outcome run =
        pellion({"tabulate", "am-241", "--route", "h", "--ages", "5,25", "--data", base.string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // Quotes the name as typed, and tells this case apart from a name that is nowhere in the
    // index, which would be called not a nuclide.
    EXPECT_EQ(run.err,
              "pellion tabulate: \"am-241\" is record 733 of the index but out of order there, so "
              "it cannot be looked up (see pellion check-data)\n");
    fs::remove_all(base);
}

TEST(CliList, OneLinePerNuclideWithItsCounts) {
    const fs::path base = temporary_folder("fixture");
    make_fixture(base);
    const Outcome run = pellion({"list", "--data", base.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 733);
    // The counts stand in fixed columns whatever the length of the name: the first ends at column
    // 11 and the second at column 15, for Am-241 as for the shorter Zz-9 below.
    EXPECT_TRUE(run.out.starts_with("Am-241    1   1\n")) << run.out.substr(0, 40);
    EXPECT_NE(run.out.find("\nZz-9      1   1\n"), std::string::npos);
    fs::remove_all(base);
}

// The JSON head names the program, the folder and each reference file as found
// on disk with its size and modification time, the route and the ranges.
TEST(CliJson, HeadCarriesTheProvenanceOfTheRun) {
    const fs::path base = temporary_folder("provenance");
    make_fixture(base);
    // The file now has another spelling on disk than the program uses elsewhere, so the head can
    // show only by looking at the folder that it is USAGE.DAT.
    test_system::respell(base / "DATA" / "usage.dat", "USAGE.DAT");
    const auto written =
        std::chrono::sys_seconds(std::chrono::seconds(1357376820));  // 2013-01-05T09:07:00Z
    // Set before the run, which reads it. The epoch of file_clock differs between systems, so the
    // time is converted from the system clock and not built from a count of seconds.
    fs::last_write_time(base / "DATA" / "RskInd.NDX", std::chrono::file_clock::from_sys(written));

    const Outcome run = pellion({"tabulate", "Am-241", "--route", "g", "--ages", "5,25", "--ages",
                                 "30.5,40", "--data", base.string(), "--format", "json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json doc = JsonReader(run.out).document();
    EXPECT_EQ(doc["program"].text(), "pellion");
    // The version is compared with what --version prints rather than with a literal, so a new
    // version needs no change here.
    EXPECT_EQ("pellion " + doc["version"].text() + "\n", pellion({"--version"}).out);
    // Compared as paths, so a different but equivalent separator does not count as a difference.
    EXPECT_EQ(fs::path(doc["data_folder"].text()), fs::absolute(base).lexically_normal());
    const JsonArray& files = doc["files"].array();
    const std::vector<std::string> names = {"DATA/RskInd.NDX", "DATA/KARVOINH.RSK",
                                            "DATA/KARVOING.RSK", "DATA/Surv90e.dat",
                                            "DATA/USAGE.DAT"};
    ASSERT_EQ(files.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(files[i]["name"].text(), names[i]);
        EXPECT_EQ(files[i]["size"].number(), static_cast<double>(fs::file_size(base / names[i])));
        // Only the index was given a known time, so for the other files just the length of the
        // form 2013-01-05T09:07:00Z, 20 characters, is checked.
        EXPECT_EQ(files[i]["modified"].text().size(), 20u) << files[i]["modified"].text();
    }
    EXPECT_EQ(files[0]["modified"].text(), "2013-01-05T09:07:00Z");
    EXPECT_EQ(doc["route"].text(), "ingestion");
    const JsonArray& ranges = doc["ranges"].array();
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[1]["initial_age"].number(), 30);  // 30.5 rounds half to even
    EXPECT_EQ(ranges[1]["final_age"].number(), 40);
    EXPECT_EQ(doc["nuclides"].array().size(), 1u);
    fs::remove_all(base);
}

// "-" names the standard output, not a file called "-".
TEST(CliOutput, ADashIsTheStandardOutput) {
    const fs::path base = temporary_folder("dash");
    make_fixture(base);
    const fs::path before = fs::current_path();
    // A file called "-" would be created in the current folder, so the test moves into its own,
    // where one could not have been there before; "--data ." then means this folder too.
    fs::current_path(base);
    const std::vector<std::string> args = {"tabulate", "Am-241",   "--route", "h",      "--ages",
                                           "5,25",     "--format", "csv",     "--data", "."};
    const Outcome plain = pellion(args);
    std::vector<std::string> dashed = args;
    dashed.insert(dashed.end(), {"--output", "-"});
    const Outcome dash = pellion(dashed);
    // Looked up while the test is still in that folder, as the name is relative.
    const bool made = fs::exists("-");
    // Moved back before the checks and before the folder is deleted, since some systems refuse to
    // delete the current folder and later tests rely on the old one.
    fs::current_path(before);
    EXPECT_EQ(dash.status, 0) << dash.err;
    EXPECT_EQ(dash.out, plain.out);
    EXPECT_TRUE(dash.out.starts_with("nuclide,route,"));
    EXPECT_FALSE(made);
    fs::remove_all(base);
}

// A standard output that takes nothing, as a full disk does.
class RefusingBuffer final : public std::streambuf {
  protected:
    // Single characters come through here and whole strings through xsputn, so both must refuse.
    // The stream then sets its bad state instead of throwing, and the program learns of the
    // failure only if it looks at that state.
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(CliOutput, AFailedWriteToTheStandardOutputIsAFailureWithAMessage) {
    const fs::path base = temporary_folder("full");
    make_fixture(base);
    const std::string data = base.string();
    // Includes the help and version texts, which are easily written on a path of their own without
    // a look at the state of the stream.
    const std::vector<std::vector<std::string>> commands = {
        {"check-data", "--data", data},
        {"list", "--data", data},
        {"tabulate", "Am-241", "--route", "h", "--ages", "5,25", "--data", data},
        {"tabulate", "Am-241", "--route", "h", "--ages", "5,25", "--format", "csv", "--data", data},
        {"risk", "Am-241", "--route", "h", "--ages", "5,25", "--air", "1", "--data", data},
        {"plot", "Am-241", "--route", "h", "--output", "-", "--data", data},
        {"--help"},
        {"list", "--help"},
        {"--version"},
    };
    for (std::vector<std::string> args : commands) {
        // Messages name the command after the program: "pellion list: cannot write" for both list
        // rows, but "pellion: cannot write" for --help and --version alone. Worked out before the
        // program name is inserted and args[0] changes.
        const std::string command = args[0].starts_with("--") ? "" : " " + args[0];
        args.insert(args.begin(), "pellion");
        std::vector<const char*> argv;
        // The pointers are taken only after the insertion above, which moves the strings and would
        // leave earlier pointers dangling. args must stay unchanged until the run is over.
        for (const std::string& a : args) argv.push_back(a.c_str());
        RefusingBuffer refusing;
        std::ostream out(&refusing);
        std::ostringstream err;
        FixedClock clock;
        // Called directly and not through pellion(), because the test has to supply its own output
        // stream.
        const int status =
            run_command_line(static_cast<int>(argv.size()), argv.data(), clock, out, err, false);
        EXPECT_EQ(status, 1) << args[1];
        // The whole error text is compared, so the failure is reported once and nothing else is
        // said.
        EXPECT_EQ(err.str(), "pellion" + command + ": cannot write to the standard output\n")
            << args[1];
    }
    fs::remove_all(base);
}

TEST(CliHelp, EveryCommandHasHelpAndTheProgramAVersion) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                                 {"tabulate", "--help"},
                                                 {"check-data", "--help"},
                                                 {"list", "--help"},
                                                 {"risk", "--help"},
                                                 {"plot", "--help"}}) {
        const Outcome run = pellion(args);
        EXPECT_EQ(run.status, 0) << args[0];
        EXPECT_NE(run.out.find("Usage:"), std::string::npos) << args[0];
        // A single argument means the help of the program, which must list the commands,
        // check-data among them; the help of a command must list its --data option instead.
        EXPECT_NE(run.out.find(args.size() == 1 ? "check-data" : "--data"), std::string::npos)
            << args[0];
    }
    const Outcome version = pellion({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("pellion ")) << version.out;
}

}  // namespace
}  // namespace pellion
