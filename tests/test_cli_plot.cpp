// pellion plot: the SVG rendered to a PNG of its size, its polylines against
// the coefficients mapped to its axes, and every error with its reason.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "calc/intake.h"
#include "cli_harness.h"

namespace pellion {
namespace {

using namespace cli_test;

// Initialised before main, so the environment is registered before the tests start. GoogleTest
// owns the object and deletes it; the pointer only gives the call a place at namespace scope.
const auto* const sample_environment = ::testing::AddGlobalTestEnvironment(new SampleData);

// The value of attribute name in the tag that starts at text[at].
std::string attribute(std::string_view text, std::size_t at, std::string_view name) {
    // Bounds the search to one tag, which requires that no '>' stands inside an attribute value
    // ahead of the one wanted.
    const std::size_t end = text.find('>', at);
    // The blank in front and the =" behind make the whole name match: "width" does not find
    // stroke-width, nor "x1" a name that ends in x1.
    const std::string key = " " + std::string(name) + "=\"";
    const std::size_t start = text.find(key, at);
    // An attribute found only in a later tag counts as missing. If at is npos, because the tag
    // itself was not found, the result is empty too.
    if (start == std::string_view::npos || start > end) return {};
    const std::size_t value = start + key.size();
    // The value is returned as it is written, with no character entities decoded.
    return std::string(text.substr(value, text.find('"', value) - value));
}

// Returns the positions of the opening in rising order, or an empty vector. It compares plain
// text, so it serves for an attribute as well as for the start of a tag.
std::vector<std::size_t> tags(std::string_view text, std::string_view opening) {
    std::vector<std::size_t> found;
    for (std::size_t at = text.find(opening); at != std::string_view::npos;
         at = text.find(opening, at + 1)) {
        found.push_back(at);
    }
    return found;
}

// Reads the four bytes from the most significant down: 00 00 03 84 gives 3 x 256 + 132 = 900. The
// caller makes sure that at + 4 lies within bytes.
std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    // The cast matters where char is signed: 0x84 would become a negative number and its sign bits
    // would overwrite the higher bytes.
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

TEST(CliPlot, Am241IngestionRendersToAPngOfItsSize) {
    // A missing renderer skips the test on Windows only; elsewhere the assertion below makes it a
    // failure.
    if (test_system::on_windows && std::string_view(PELLION_RSVG_CONVERT).empty()) {
        GTEST_SKIP() << "no SVG renderer that the Windows test programs can start";
    }
    ASSERT_STRNE(PELLION_RSVG_CONVERT, "") << "rsvg-convert is missing: run tools/install-deps";
    const fs::path folder = temporary_folder("plot_png");
    const fs::path svg = folder / "Am-241.svg";
    const fs::path png = folder / "Am-241.png";
    const Outcome run = pellion({"plot", "Am-241", "--route", "ingestion", "--ages", "5,25",
                                 "--data", SampleData::folder.string(), "--output", svg.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // With a file as output, nothing may go to the standard output.
    EXPECT_EQ(run.out, "");
    const std::string document = read_file(svg);
    EXPECT_EQ(attribute(document, document.find("<svg"), "width"), "900");
    EXPECT_EQ(attribute(document, document.find("<svg"), "height"), "880");
    // The paths are in single quotes for the shell, and messages of the renderer join the test's
    // own output.
    const std::string command = std::string(PELLION_RSVG_CONVERT) + " --format=png -o '" +
                                png.string() + "' '" + svg.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string bytes = read_file(png);
    // The checks below read up to byte 24: 8 of signature, 4 of chunk length, 4 of chunk type,
    // then width and height with 4 each.
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    EXPECT_EQ(big_endian(bytes, 16), 900u);
    EXPECT_EQ(big_endian(bytes, 20), 880u);
    // A few kilobytes at least: the image has the curves, not only a blank page.
    EXPECT_GT(bytes.size(), 20000u);
    fs::remove_all(folder);
}

// The coefficient at each age, as the plot should show it: a site or the sum
// of the 14, and both sexes weighted by 1.05 Sm Sm rm and Sf Sf rf.
double coefficient(const Reference& ref, std::string_view panel, std::string_view curve, int form,
                   int site, int age_index, const AgeTable& rate_male,
                   const AgeTable& rate_female) {
    // Any panel name other than mortality selects morbidity, so a wrong name in the SVG shows up
    // as wrong values.
    const RiskCoefficientSet& set =
        panel == "mortality" ? ref.block.mortality : ref.block.morbidity;
    // Site numbers start at 1, which leaves 0 free to ask for the sum over the sites.
    auto value = [&](Gender g) {
        if (site > 0) return set.at(age_index, site, form, g);
        double sum = 0;
        for (int s = 1; s <= SiteCount; ++s) sum += set.at(age_index, s, form, g);
        return sum;
    };
    if (curve == "male") return value(Male);
    if (curve == "female") return value(Female);
    const double sm = ref.population.survival_male[age_index];
    const double sf = ref.population.survival_female[age_index];
    // The factor is the float 1.05 widened to double, slightly different from the double 1.05.
    // Survival comes in squared, together with the intake rate of the sex.
    const double wm = static_cast<double>(1.05f) * sm * sm * rate_male[age_index];
    const double wf = sf * sf * rate_female[age_index];
    // A weighted mean: with equal survival and rates, 2 for males and 1 for females give (1.05 x 2
    // + 1) / 2.05 = 1.51. It needs someone alive at that age, or it divides 0 by 0.
    return (wm * value(Male) + wf * value(Female)) / (wm + wf);
}

TEST(CliPlot, PolylinePointsAreTheCoefficientsOnTheAxes) {
    const fs::path base = SampleData::folder;
    // The cases cover both routes, the sum and single sites, and a site typed in capitals with
    // blanks around it.
    const struct {
        std::string nuclide, route, site;
        int form, site_number;  // 0: the sum
    } cases[] = {
        {"Am-241", "g", "", 1, 0},
        {"H-3", "h", "lung", 4, 5},
        {"Hg-203", "g", " RESIDUAL ", 3, 14},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {
            "plot",   c.nuclide,     "--route",  c.route, "--form", std::to_string(c.form),
            "--data", base.string(), "--output", "-"};
        // The option is left out for the sum, because an empty --site is an error and not a
        // request for the total.
        if (!c.site.empty()) args.insert(args.end(), {"--site", c.site});
        const Outcome run = pellion(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string& svg = run.out;
        const bool inhalation = c.route == "h";
        // The expected values come from the reference data by this separate path; the SVG supplies
        // only the axes and the points under test.
        const Reference ref(base, c.nuclide,
                            inhalation ? IntakeRoute::Inhalation : IntakeRoute::Ingestion);
        const IntakeRateTable& rates = ref.population.rates;
        // The both-sexes curve is weighted with the rates of one medium: air for inhalation, and
        // the diet, not water, for ingestion.
        const AgeTable& rate_male = inhalation ? rates.inhalation_male : rates.diet_male;
        const AgeTable& rate_female = inhalation ? rates.inhalation_female : rates.diet_female;

        const std::vector<std::size_t> panels = tags(svg, "<g class=\"panel\"");
        ASSERT_EQ(panels.size(), 2u);
        int points = 0;
        for (std::size_t p = 0; p < panels.size(); ++p) {
            const std::string panel_key = attribute(svg, panels[p], "data-panel");
            // Cuts the document at the start of the next panel, so that the lines and curves found
            // belong to this panel alone. The last panel runs to the end of the text.
            const std::string_view panel = std::string_view(svg).substr(
                panels[p], p + 1 < panels.size() ? panels[p + 1] - panels[p] : std::string::npos);
            // The axes as drawn: the grid lines of ages 0 and 110, and of the lowest
            // and highest decade.
            std::map<int, double> age_x;
            std::map<int, double> decade_y;
            // A grid line belongs to the age axis or the decade axis according to the attribute it
            // carries; the other one comes back empty and is passed over.
            for (const std::size_t at : tags(panel, "<line class=\"grid\"")) {
                const std::string age = attribute(panel, at, "data-age");
                const std::string decade = attribute(panel, at, "data-decade");
                if (!age.empty()) age_x[std::stoi(age)] = exact(attribute(panel, at, "x1"));
                if (!decade.empty())
                    decade_y[std::stoi(decade)] = exact(attribute(panel, at, "y1"));
            }
            // Twelve different ages, as a line every ten years from 0 to 110 gives.
            ASSERT_EQ(age_x.size(), 12u);
            // With a single decade, high - low would be 0 and the mapping of y below would divide
            // by it.
            ASSERT_GE(decade_y.size(), 2u);
            // A map is sorted by key, so its first entry is the lowest decade and its last the
            // highest.
            const auto [low, y_low] = *decade_y.begin();
            const auto [high, y_high] = *decade_y.rbegin();
            for (const std::size_t at : tags(panel, "<polyline ")) {
                const std::string curve = attribute(panel, at, "data-curve");
                // A curve can be drawn in pieces, so each polyline states the age of its first
                // point; the points after it follow year by year.
                int age = std::stoi(attribute(panel, at, "data-first-age"));
                std::istringstream list(attribute(panel, at, "points"));
                std::string point;
                while (list >> point) {
                    const std::size_t comma = point.find(',');
                    const double x = exact(point.substr(0, comma));
                    const double y = exact(point.substr(comma + 1));
                    // The tables have age 0 at index 1, hence age + 1.
                    const double value = coefficient(ref, panel_key, curve, c.form, c.site_number,
                                                     age + 1, rate_male, rate_female);
                    // Linear between the two end lines: age 55 lies halfway.
                    const double expected_x = age_x[0] + age * (age_x[110] - age_x[0]) / 110;
                    // Linear in the logarithm. With decades -12 to -9, a value of 1E-10 lies two
                    // thirds of the way from the lowest line to the highest. The signed difference
                    // of the y values takes care of SVG's y axis pointing down.
                    const double expected_y =
                        y_low + (std::log10(value) - low) / (high - low) * (y_high - y_low);
                    // Coordinates carry two decimals.
                    EXPECT_NEAR(x, expected_x, 0.02) << c.nuclide << " " << curve << " " << age;
                    EXPECT_NEAR(y, expected_y, 0.02) << c.nuclide << " " << curve << " " << age;
                    ++age;
                    ++points;
                }
            }
        }
        // The sample data have no zero coefficient: every curve is whole.
        EXPECT_EQ(points, 2 * 3 * AgeRowCount) << c.nuclide;
        EXPECT_NE(svg.find(c.site_number == 0 ? "sum of the 14 sites" : "; site "),
                  std::string::npos);
        EXPECT_NE(svg.find(c.nuclide + " by " + (inhalation ? "inhalation" : "ingestion")),
                  std::string::npos);
        // The word for a form depends on the route: absorption type for inhalation, form for
        // ingestion.
        EXPECT_NE(
            svg.find((inhalation ? "Absorption type " : "Form ") + std::to_string(c.form) + " of "),
            std::string::npos);
    }
}

TEST(CliPlot, EachErrorNamesItsCulpritWithItsStatus) {
    const fs::path base = temporary_folder("plot_errors");
    make_fixture(base);
    // Known content, so that the refused overwrite can be checked after the runs.
    write_file(base / "exists.svg", "keep");
    const std::string data = base.string();
    const std::string out = (base / "out.svg").string();
    // Status 2 stands for a mistake on the command line, status 1 for reference data that cannot
    // be used, here Zz-9's inhalation block. The parts in in_err are looked for independently of
    // each other, so a long message can be checked without its middle.
    const struct {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> in_err;
    } cases[] = {
        {{"plot", "Am-241", "--route", "h", "--site", "Lungs", "--data", data, "--output", out},
         2,
         {"--site \"Lungs\": not a site of Am-241; the sites are Organ1, Organ2, Gut, \"Upper\", "
          "Os \xC3\xA9Tal, Organ5",
          "Organ14 (Total, or no --site, for their sum)"}},
        {{"plot", "Am-241", "--route", "h", "--form", "2", "--data", data, "--output", out},
         2,
         {"--form 2: Am-241 has 1 absorption type by inhalation; give 1 to 1"}},
        {{"plot", "Am-241", "--route", "g", "--form", "0", "--data", data, "--output", out},
         2,
         {"--form 0: Am-241 has 1 form by ingestion; give 1 to 1"}},
        {{"plot", "Am-241", "--route", "g", "--form", "x", "--data", data, "--output", out},
         2,
         {"--form"}},
        {{"plot", "Am-421", "--route", "g", "--data", data, "--output", out},
         2,
         {"\"Am-421\" is not a nuclide of the index"}},
        {{"plot", "Am-241", "--route", "g", "--data", data}, 2, {"--output is required"}},
        {{"plot", "Am-241", "--route", "g", "--data", data, "--output", ""},
         2,
         {"--output is required"}},
        {{"plot", "Am-241", "--data", data, "--output", out}, 2, {"--route"}},
        {{"plot", "--route", "g", "--data", data, "--output", out}, 2, {"NUCLIDE"}},
        {{"plot", "Am-241", "--route", "g", "--ages", "5", "--data", data, "--output", out},
         2,
         {"--ages \"5\": Incorrect input - comma missing"}},
        {{"plot", "Am-241", "--route", "g", "--ages", "", "--data", data, "--output", out},
         2,
         {"--ages \"\": Incorrect input - comma missing"}},
        {{"plot", "Am-241", "--route", "g", "--ages", "nan,5", "--data", data, "--output", out},
         2,
         {"--ages \"nan,5\": The initial age \"nan\" is not a number"}},
        {{"plot", "Am-241", "--route", "g", "--site", "", "--data", data, "--output", out},
         2,
         {"--site \"\": not a site of Am-241"}},
        {{"plot", "Am-241", "--route", "g", "--data", data, "--output",
          (base / "exists.svg").string()},
         2,
         {"exists.svg: exists; give --force"}},
        {{"plot", "Zz-9", "--route", "h", "--data", data, "--output", out},
         1,
         {"Zz-9: DATA/KARVOINH.RSK"}},
    };
    for (const auto& c : cases) {
        const Outcome run = pellion(c.args);
        std::string where;
        // Joins the arguments so that a failure shows which command it belongs to.
        for (const std::string& a : c.args) where += a + " ";
        EXPECT_EQ(run.status, c.status) << where << "\n" << run.err;
        for (const std::string& part : c.in_err) {
            EXPECT_NE(run.err.find(part), std::string::npos) << where << ": " << run.err;
        }
    }
    // Checked once after the loop: the file must be absent after the whole series of refused
    // commands that named it.
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(read_file(base / "exists.svg"), "keep");

    // The fixture's constant coefficients, a dash for the standard output, a
    // site by its name in any case.
    const Outcome run = pellion({"plot", "am-241", "--route", "h", "--site", "organ2", "--ages",
                                 "30,31", "--data", data, "--output", "-"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The document itself goes to the standard output, from its first byte.
    EXPECT_TRUE(run.out.starts_with("<?xml ")) << run.out.substr(0, 40);
    EXPECT_NE(run.out.find("; site Organ2</text>"), std::string::npos);
    EXPECT_NE(run.out.find("Exposure, ages 30 to 31"), std::string::npos);
    // Nobody lives past 104 in the fixture: the both-sexes curve stops there.
    EXPECT_EQ(tags(run.out, "data-curve=\"both\"").size(), 2u);
    // An age without a value cannot be placed on a logarithmic axis, so the plot has to explain
    // the break in the curve.
    EXPECT_NE(run.out.find("Gaps: ages with a value of 0"), std::string::npos);
    fs::remove_all(base);
}

}  // namespace
}  // namespace pellion
