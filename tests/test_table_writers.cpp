// The command line's formats from a tables value: the order of the walk, and
// the text of a nuclide made on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "app/table_writers.h"

namespace pellion {
namespace {

NuclideTables fixture(std::string nuclide, IntakeRoute route) {
    NuclideTables tables;
    tables.facts.nuclide = std::move(nuclide);
    tables.facts.route = route;
    tables.facts.forms = {{" 1.0E-02", route == IntakeRoute::Inhalation ? "F" : "", "Organic"}};
    for (int s = 1; s <= SiteCount; ++s) tables.facts.site_names[s] = "SITE " + std::to_string(s);
    RiskTable table;
    for (int s = 1; s <= SiteCount; ++s) {
        table.sites[s] = {s * 1e-10, s * 2e-10, s * 3e-10, s * 4e-10, s * 5e-10, s * 6e-10};
        table.total += table.sites[s];
    }
    for (const AgeRange ages : {AgeRange{5, 25}, AgeRange{30, 31}}) {
        RangeTables range;
        range.ages = ages;
        range.initial_grid_age = ages.initial_age;
        range.final_grid_age = ages.final_age;
        for (const Medium medium : media_of(route)) {
            range.media.push_back({medium, {1000, 900, 950}, {table}});
        }
        tables.ranges.push_back(range);
    }
    return tables;
}

class Recorder final : public TablesWriter {
  public:
    std::vector<std::string> calls;
    void begin_nuclide(const NuclideTables& t) override { calls.push_back(t.facts.nuclide); }
    void begin_range(const RangeTables& r, std::size_t i) override {
        calls.push_back("range " + std::to_string(i) + " " + std::to_string(r.ages.initial_age));
    }
    void begin_medium(const MediumTables&, std::size_t i) override {
        calls.push_back("medium " + std::to_string(i));
    }
    void begin_form(int form, const FormFacts&) override {
        calls.push_back("form " + std::to_string(form));
    }
    void site_row(int site, const RiskRow&) override {
        if (site == 1 || site == TotalRow) calls.push_back("site " + std::to_string(site));
    }
    void end_form() override { calls.push_back("/form"); }
    void end_medium() override { calls.push_back("/medium"); }
    void end_range() override { calls.push_back("/range"); }
    void end_nuclide() override { calls.push_back("/nuclide"); }
};

TEST(WalkTables, RangesThenMediaThenFormsThenSitesAndTheTotal) {
    Recorder recorder;
    walk_tables(fixture("Po-210", IntakeRoute::Ingestion), recorder);
    std::vector<std::string> expected = {"Po-210"};
    for (const char* range : {"range 0 5", "range 1 30"}) {
        expected.push_back(range);
        for (const char* medium : {"medium 0", "medium 1"}) {
            expected.insert(expected.end(),
                            {medium, "form 1", "site 1", "site 15", "/form", "/medium"});
        }
        expected.push_back("/range");
    }
    expected.push_back("/nuclide");
    EXPECT_EQ(recorder.calls, expected);
}

// A nuclide's text depends on nothing written before it, so nuclides can be
// made apart (on other threads) and joined in order.
TEST(NuclideText, IsTheSameWhateverCameBefore) {
    const NuclideTables first = fixture("Am-241", IntakeRoute::Inhalation);
    const NuclideTables second = fixture("H-3", IntakeRoute::Inhalation);
    for (const TableFormat format : {TableFormat::Report, TableFormat::Csv, TableFormat::Json}) {
        std::string alone;
        append_nuclide_text(alone, format, second, "January 05, 2013");
        std::string after;
        append_nuclide_text(after, format, first, "January 05, 2013");
        const std::size_t first_size = after.size();
        append_nuclide_text(after, format, second, "January 05, 2013");
        EXPECT_FALSE(alone.empty());
        EXPECT_EQ(after.substr(first_size), alone) << int(format);
    }
}

TEST(NuclideText, CsvRowsAndJsonNullsForValuesThatAreNoNumbers) {
    NuclideTables tables = fixture("Cs-137", IntakeRoute::Ingestion);
    tables.ranges[0].media[1].intake.both = std::numeric_limits<double>::quiet_NaN();

    std::string csv(output_frame(TableFormat::Csv).head);
    append_nuclide_text(csv, TableFormat::Csv, tables, "");
    // The header, then per range 3 intake rows per medium and 15 sites x 6
    // values per medium and form.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 2 * (2 * 3 + 2 * 90));
    EXPECT_NE(csv.find("\nCs-137,ingestion,water,1,Organic,1.0E-02,,5,25,Site 2,morbidity,female,"
                       "8e-10\n"),
              std::string::npos);
    EXPECT_NE(csv.find("\nCs-137,ingestion,diet,,,,,5,25,,intake,both,nan\n"), std::string::npos);

    std::string json;
    append_nuclide_text(json, TableFormat::Json, tables, "");
    EXPECT_NE(json.find("\"medium\":\"diet\",\"intake\":{\"male\":1000,\"female\":900,"
                        "\"both\":null}"),
              std::string::npos);
    EXPECT_TRUE(json.starts_with("{\"nuclide\":\"Cs-137\",\"route\":\"ingestion\",\"ranges\":["));
    EXPECT_TRUE(json.ends_with("]}]}]}]}"));
    EXPECT_NE(json.find("\"absorption_type\":null"), std::string::npos);
}

}  // namespace
}  // namespace pellion
