// The command line's formats from a tables value: the order of the walk, and
// the text of a nuclide made on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
#include <vector>

#include "app/provenance.h"
#include "app/table_writers.h"

namespace pellion {
namespace {

// Builds a tables value by hand, with one form and two ranges, so the writers can be checked
// without computing anything. Each figure of site s is s times a step of its own: site 2 has a
// male morbidity of 2 * 2e-10 = 4e-10 and a female one of 2 * 4e-10 = 8e-10, so swapped columns
// would show in the text.
NuclideTables fixture(std::string nuclide, IntakeRoute route) {
    NuclideTables tables;
    tables.facts.nuclide = std::move(nuclide);
    tables.facts.route = route;
    // The f1 value starts with a blank, which the CSV test expects to be gone from the field. An
    // absorption type is given for inhalation alone, so ingestion rows leave that field empty.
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
            // All media share one table and the same intakes (1000 male, 900 female, 950 both), so
            // the rows of two media differ in their labels and units, not in their values.
            range.media.push_back({medium, {1000, 900, 950}, {table}});
        }
        tables.ranges.push_back(range);
    }
    return tables;
}

// Turns each callback of the walk into a short string, so nesting and order can be compared as one
// list. A slash marks the end calls and shows where a level closes.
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
        // The first site and the total stand for all rows. Those between them leave no entry,
        // which keeps the expected list short.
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
            // Ingestion has two media and the fixture one form, so a range adds 1 + 2 * 6 + 1 = 14
            // entries and the whole list has 1 + 2 * 14 + 1 = 30. Site 15 is the total, which
            // comes after the sites and before the form closes.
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
        // The length before the second nuclide is added marks where its text begins, so the
        // comparison leaves the first one out.
        const std::size_t first_size = after.size();
        append_nuclide_text(after, format, second, "January 05, 2013");
        // Without this a writer that appended nothing would pass, as two empty texts are equal.
        EXPECT_FALSE(alone.empty());
        EXPECT_EQ(after.substr(first_size), alone) << int(format);
    }
}

TEST(NuclideText, CsvRowsCarryTheirUnits) {
    const NuclideTables tables = fixture("Cs-137", IntakeRoute::Ingestion);
    // The header is not part of a nuclide's text, so it goes in first and is the 1 in the line
    // count: 1 + 2 * (6 + 180) = 373.
    std::string csv(csv_header());
    append_nuclide_text(csv, TableFormat::Csv, tables, "");
    // The header, then per range 3 intake rows per medium and 15 sites x 6
    // values per medium and form.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 2 * (2 * 3 + 2 * 90));
    EXPECT_TRUE(
        csv.starts_with("nuclide,route,medium,form_index,form_label,f1_value,"
                        "absorption_type,initial_age,final_age,site,quantity,sex,value,"
                        "unit\n"));
    // Each pattern runs from line end to line end and so matches a whole row. Intake rows leave
    // the form and site fields empty, and their unit follows the medium.
    for (const char* row : {
             "\nCs-137,ingestion,water,,,,,5,25,,intake,male,1000,Bq per Bq/L\n",
             "\nCs-137,ingestion,diet,,,,,30,31,,intake,both,950,Bq per Bq/kcal\n",
             "\nCs-137,ingestion,water,1,Organic,1.0E-02,,5,25,Site 2,morbidity,female,8e-10,"
             "per Bq\n",
         }) {
        EXPECT_NE(csv.find(row), std::string::npos) << row;
    }
    const NuclideTables air = fixture("Cs-137", IntakeRoute::Inhalation);
    std::string json;
    append_nuclide_text(json, TableFormat::Json, air, "");
    EXPECT_NE(json.find("\"medium\":\"air\",\"intake\":{\"unit\":\"Bq per Bq/m3\",\"male\":1000,"),
              std::string::npos);
    EXPECT_NE(json.find("\"absorption_type\":\"F\",\"unit\":\"per Bq\",\"sites\":["),
              std::string::npos);
}

// What the data do not give and what could not be computed are absent alike
// in both formats: an empty CSV field, a JSON null.
TEST(NuclideText, AbsentValuesAreEmptyInCsvAndNullInJson) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    NuclideTables tables = fixture("Cs-137", IntakeRoute::Inhalation);
    tables.facts.forms[0] = {"", "", ""};  // no f1 value, absorption type or form name
    tables.ranges[0].media[0].intake.both = nan;
    tables.ranges[0].media[0].forms[0].sites[2].female_morbidity = inf;

    std::string csv;
    append_nuclide_text(csv, TableFormat::Csv, tables, "");
    EXPECT_NE(csv.find("\nCs-137,inhalation,air,,,,,5,25,,intake,both,,Bq per Bq/m3\n"),
              std::string::npos);
    // The row stays, with its form index, site and unit; the value and the three fields that
    // describe the form are empty.
    EXPECT_NE(csv.find("\nCs-137,inhalation,air,1,,,,5,25,Site 2,morbidity,female,,per Bq\n"),
              std::string::npos);
    EXPECT_EQ(csv.find("nan"), std::string::npos);
    EXPECT_EQ(csv.find("inf"), std::string::npos);

    std::string json;
    append_nuclide_text(json, TableFormat::Json, tables, "");
    EXPECT_NE(json.find("\"male\":1000,\"female\":900,\"both\":null}"), std::string::npos);
    EXPECT_NE(json.find("{\"form_index\":1,\"form_label\":null,\"f1_value\":null,"
                        "\"absorption_type\":null,"),
              std::string::npos);
    EXPECT_NE(json.find("\"morbidity\":{\"male\":4e-10,\"female\":null,"), std::string::npos);
    EXPECT_EQ(json.find("\"\""), std::string::npos) << "no empty string anywhere";
    // The four pairs close the sites, forms, media and ranges. Nothing follows them, as the
    // separator and the tail come from the output frame.
    EXPECT_TRUE(json.ends_with("]}]}]}]}"));
}

TEST(OutputFrame, JsonOpensWithTheProvenanceHead) {
    Provenance provenance;
    // The quotes in the folder name must come out escaped, or the head would not be valid JSON.
    provenance.data_folder = "/data/\"set\" 1";
    // The second file has neither size nor time: both become null and its entry stays in the list.
    provenance.files = {{"DATA/RskInd.NDX", 28587,
                         std::chrono::sys_days{std::chrono::year{2013} / 1 / 5} +
                             std::chrono::hours{9} + std::chrono::minutes{7}},
                        {"DATA/usage.dat", std::nullopt, std::nullopt}};
    provenance.route = IntakeRoute::Ingestion;
    provenance.ranges = {{5, 25}, {0, 110}};
    const OutputFrame frame = output_frame(TableFormat::Json, provenance);
    EXPECT_EQ(
        frame.head,
        "{\"program\":\"pellion\",\"version\":\"" + std::string(program_version()) +
            "\",\"data_folder\":\"/data/\\\"set\\\" 1\",\"files\":["
            "{\"name\":\"DATA/RskInd.NDX\",\"size\":28587,\"modified\":\"2013-01-05T09:07:00Z\"},"
            "{\"name\":\"DATA/usage.dat\",\"size\":null,\"modified\":null}],"
            "\"route\":\"ingestion\",\"ranges\":[{\"initial_age\":5,\"final_age\":25},"
            "{\"initial_age\":0,\"final_age\":110}],\"nuclides\":[\n");
    // Head, nuclide texts joined by the separator, and tail make one JSON document: the head
    // leaves the nuclides array open, and the tail closes the array and the object.
    EXPECT_EQ(frame.separator, ",\n");
    EXPECT_EQ(frame.tail, "\n]}\n");
    EXPECT_EQ(output_frame(TableFormat::Csv, provenance).head, csv_header());
    EXPECT_EQ(output_frame(TableFormat::Report, provenance).head, "");
}

TEST(Provenance, IsoTimesInUtcToTheSecond) {
    using namespace std::chrono;
    // Fractions are dropped, not rounded, so 23:59:59.999 on a leap day stays on that day. The
    // third case has a negative count of seconds, and the last lies 2^31 seconds after the epoch,
    // one more than a signed 32-bit count can hold.
    const struct {
        system_clock::time_point time;
        const char* text;
    } cases[] = {
        {system_clock::time_point{}, "1970-01-01T00:00:00Z"},
        {sys_days{year{2000} / 2 / 29} + hours{23} + minutes{59} + seconds{59} + milliseconds{999},
         "2000-02-29T23:59:59Z"},
        {system_clock::time_point{} - seconds{1}, "1969-12-31T23:59:59Z"},
        {sys_days{year{2038} / 1 / 19} + hours{3} + minutes{14} + seconds{8},
         "2038-01-19T03:14:08Z"},
    };
    for (const auto& c : cases) EXPECT_EQ(iso_utc(c.time), c.text);
}

}  // namespace
}  // namespace pellion
