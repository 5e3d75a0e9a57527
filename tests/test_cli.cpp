// The command-line mode: the report format against the dialogue's report, the
// full-precision CSV and JSON, the other commands, and every error path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/cli.h"
#include "app/dialogue.h"
#include "calc/intake.h"
#include "calc/risk_table.h"
#include "refdata/data_folder.h"
#include "refdata/nuclide_index.h"
#include "refdata/population.h"
#include "refdata/risk_file.h"
#include "small_data_set.h"
#include "test_files.h"
#include "textio/codepage.h"
#include "textio/scripted_backend.h"

namespace pellion {
namespace {

namespace fs = std::filesystem;
using small_data_set::index_bytes;
using small_data_set::organ_name;
using small_data_set::RecordsPerBlock;
using small_data_set::write_population;
using test_files::read_file;
using test_files::write_file;

fs::path temporary_folder(const char* tag) {
    std::string pattern = std::string("/tmp/pellion_cli_") + tag + "_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    return pattern;
}

// Site 3's name holds a comma and a quote, site 4's an 8-bit e-acute, for the
// CSV and JSON escapes.
std::string escaped_site_name(int site) {
    if (site == 3) return "Gut, \"upper\"";
    if (site == 4) return "Os \xE9tal";
    return organ_name(site);
}

std::string risk_block(std::string_view label) {
    return small_data_set::risk_block(label, escaped_site_name);
}

// DATA with Am-241 (one form each route, constant coefficients), Zz-9 whose
// inhalation block runs past the end of the file, a life table in which nobody
// lives past 104, and constant intake rates.
void make_fixture(const fs::path& base) {
    fs::create_directories(base / "DATA");
    fs::create_directories(base / "Output");
    write_file(base / "DATA" / "RskInd.NDX",
               index_bytes({{"Am-241", 1, 1, 1, 1}, {"Zz-9", 1, 1, 1 + RecordsPerBlock, 1}}, true));
    write_file(base / "DATA" / "KARVOINH.RSK", risk_block("Inhalation - F   5.0E-04"));
    write_file(base / "DATA" / "KARVOING.RSK", risk_block("Form 1:  5.0E-04"));

    write_population(base);
}

class FixedClock final : public Clock {
  public:
    LocalDateTime now() override { return {2013, 1, 5, 9, 7}; }
};

class NullDesktop final : public Desktop {
  public:
    void open(const fs::path&) override {}
};

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

Outcome pellion(std::vector<std::string> args, bool progress = false) {
    args.insert(args.begin(), "pellion");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    FixedClock clock;
    Outcome run;
    run.status =
        run_command_line(static_cast<int>(argv.size()), argv.data(), clock, out, err, progress);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// The sample data set, made once for the whole program: it is large.
class SampleData : public ::testing::Environment {
  public:
    void SetUp() override {
        folder = temporary_folder("sample");
        const std::string command =
            std::string(PELLION_SAMPLE_GENERATOR) + " " + folder.string() + " >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    void TearDown() override { fs::remove_all(folder); }
    static inline fs::path folder;
};
const auto* const sample_environment = ::testing::AddGlobalTestEnvironment(new SampleData);

// The report the dialogue writes for one nuclide, route and ranges.
std::string dialogue_report(const fs::path& base, std::string_view nuclide, char route,
                            const std::vector<std::string>& ranges, int pauses_per_range) {
    ScriptedBackend keys;
    Console console(keys);
    FixedClock clock;
    NullDesktop desktop;
    std::string script = std::string(nuclide) + "\r" + route + "\r";
    for (std::size_t r = 0; r < ranges.size(); ++r) {
        script += ranges[r] + "\r" + std::string(static_cast<std::size_t>(pauses_per_range), ' ');
        script += r + 1 < ranges.size() ? "y\r" : "n\r";
    }
    keys.type(script + " ");
    const DialogueResult result = run_dialogue(console, clock, desktop, base);
    EXPECT_EQ(keys.pending(), 0u);
    if (!result.report) return "no report";
    const std::string bytes = read_file(base / *result.report);
    fs::remove(base / *result.report);
    return bytes;
}

TEST(CliReport, IsByteForByteTheDialoguesReport) {
    const fs::path base = SampleData::folder;
    const fs::path out = base / "cli_report.txt";
    struct Case {
        std::vector<std::string> nuclides;
        char route;
        std::vector<int> pauses;  // per nuclide, per range
    };
    // H-3 has 6 absorption types, Hg-203 3 ingestion forms, Am-241 1 and 3.
    const std::vector<Case> cases = {
        {{"H-3"}, 'h', {6}},
        {{"Hg-203", "Am-241"}, 'g', {6, 2}},
        {{"Am-241", "h-3"}, 'h', {3, 6}},
    };
    const std::vector<std::string> ranges = {"5, 25", "0, 110", "4.5, 10.5"};
    for (const Case& c : cases) {
        std::string expected;
        for (std::size_t n = 0; n < c.nuclides.size(); ++n) {
            expected += dialogue_report(base, c.nuclides[n], c.route, ranges, c.pauses[n]);
        }
        std::vector<std::string> args = {"tabulate"};
        args.insert(args.end(), c.nuclides.begin(), c.nuclides.end());
        args.insert(args.end(), {"--route", std::string(1, c.route), "--data", base.string(),
                                 "--output", out.string(), "--force"});
        for (const std::string& r : ranges) args.insert(args.end(), {"--ages", r});
        const Outcome run = pellion(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(read_file(out) == expected) << c.nuclides[0] << " " << c.route;
        EXPECT_NE(expected.find("January 05, 2013\r\n"), std::string::npos);
    }
    fs::remove(out);
}

// A small CSV reader (RFC 4180, LF records).
std::vector<std::vector<std::string>> parse_csv(std::string_view text) {
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().push_back(std::exchange(field, {}));
        } else if (c == '\n') {
            rows.back().push_back(std::exchange(field, {}));
            rows.emplace_back();
        } else {
            field += c;
        }
    }
    if (rows.back().empty()) rows.pop_back();
    return rows;
}

double exact(std::string_view text) {
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(result.ec == std::errc() && result.ptr == text.data() + text.size()) << text;
    return value;
}

// The values computed straight from refdata and calc, to hold the text against.
struct Reference {
    PopulationTables population;
    RiskBlock block;
    int forms = 0;

    Reference(const fs::path& base, std::string_view nuclide, IntakeRoute route) {
        const DataFolderResult data = locate_data_files(base);
        population = *load_population(data.files, base);
        NuclideIndex index(data.files.index);
        const BlockLocation location =
            block_location(index.read_record(index.find_nuclide(nuclide)), route);
        RecordFile file(
            route == IntakeRoute::Inhalation ? data.files.inhalation : data.files.ingestion,
            RiskRecordLength);
        block = *load_risk_block(file, "risk file", location);
        forms = block.form_count;
    }
    std::pair<const AgeTable&, const AgeTable&> rates(std::string_view medium) const {
        const IntakeRateTable& r = population.rates;
        if (medium == "air") return {r.inhalation_male, r.inhalation_female};
        if (medium == "water") return {r.water_male, r.water_female};
        return {r.diet_male, r.diet_female};
    }
};

int sex_index(std::string_view sex) {
    return sex == "male" ? 0 : sex == "female" ? 1 : 2;
}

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
                                                     "sex", "value"}));
        const Reference ref(base, "Hg-203", route);
        const int media = route == IntakeRoute::Inhalation ? 1 : 2;
        // Per range: 3 intake values per medium, 15 sites x 6 values per medium and form.
        EXPECT_EQ(rows.size(), 1u + 2u * (3u * media + 90u * media * ref.forms));
        int risk_rows = 0;
        for (std::size_t i = 1; i < rows.size(); ++i) {
            const auto& row = rows[i];
            ASSERT_EQ(row.size(), 13u) << i;
            EXPECT_EQ(row[0], "Hg-203");
            EXPECT_EQ(row[1], route_word);
            const int a = std::stoi(row[7]);
            const int b = std::stoi(row[8]);
            const auto [male, female] = ref.rates(row[2]);
            const double value = exact(row[12]);
            if (row[10] == "intake") {
                EXPECT_EQ(row[3], "");
                EXPECT_EQ(row[9], "");
                const IntakeFactors f = intake_factors(ref.population, male, female, a, b);
                const double expected[] = {f.male, f.female, f.both};
                EXPECT_EQ(value, expected[sex_index(row[11])]) << i;
                continue;
            }
            ++risk_rows;
            const int form = std::stoi(row[3]);
            const RiskTable table = risk_table(ref.block, form, ref.population, male, female, a, b);
            int site = 15;
            for (int s = 1; s <= 14; ++s) {
                if (row[9] == mixed_case(ref.block.site_names[s])) site = s;
            }
            if (site == 15) {
                EXPECT_EQ(row[9], "Total");
            }
            const RiskRow& r = site == 15 ? table.total : table.sites[site];
            const int q = row[10] == "mortality" ? 0 : 1;
            ASSERT_TRUE(q == 0 || row[10] == "morbidity");
            EXPECT_EQ(value, r.columns()[2 * sex_index(row[11]) + q]) << i;
        }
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
    EXPECT_EQ(rows[4],
              (std::vector<std::string>{"Am-241", "inhalation", "air", "1", "", "5.0E-04", "F", "5",
                                        "25", "Organ1", "mortality", "male", "1e-10"}));
    EXPECT_NE(run.out.find(",\"Gut, \"\"Upper\"\"\",mortality,"), std::string::npos);
    // Site names in mixed case, as in the report; the e-acute in UTF-8.
    EXPECT_NE(run.out.find(",Os \xC3\xA9Tal,"), std::string::npos);
    // Constant coefficients average to themselves; the Total is their sum.
    for (const auto& row : rows) {
        if (row[9] == "Organ2" && row[10] == "morbidity" && row[11] == "female") {
            EXPECT_DOUBLE_EQ(exact(row[12]), 8e-10);
        }
        if (row[9] == "Total" && row[10] == "mortality" && row[11] == "male") {
            EXPECT_DOUBLE_EQ(exact(row[12]), 105e-10);  // (1 + ... + 14) * 1e-10
        }
    }
    fs::remove_all(base);
}

// A minimal JSON reader: enough to walk the output and check its syntax.
struct Json;
using JsonObject = std::vector<std::pair<std::string, Json>>;
using JsonArray = std::vector<Json>;
struct Json {
    std::variant<std::nullptr_t, double, std::string, JsonObject, JsonArray> v;
    const Json& operator[](std::string_view key) const {
        for (const auto& [k, value] : std::get<JsonObject>(v)) {
            if (k == key) return value;
        }
        throw std::runtime_error("no key " + std::string(key));
    }
    const JsonArray& array() const { return std::get<JsonArray>(v); }
    double number() const { return std::get<double>(v); }
    const std::string& text() const { return std::get<std::string>(v); }
};

class JsonReader {
  public:
    explicit JsonReader(std::string_view text) : t_(text) {}
    Json document() {
        Json j = value();
        skip();
        if (i_ != t_.size()) throw std::runtime_error("trailing text");
        return j;
    }

  private:
    void skip() {
        while (i_ < t_.size() && std::string_view(" \n\r\t").find(t_[i_]) != std::string_view::npos)
            ++i_;
    }
    void expect(char c) {
        skip();
        if (i_ >= t_.size() || t_[i_] != c) throw std::runtime_error(std::string("expected ") + c);
        ++i_;
    }
    Json value() {
        skip();
        if (i_ >= t_.size()) throw std::runtime_error("end of text");
        const char c = t_[i_];
        if (c == '{') {
            ++i_;
            JsonObject o;
            skip();
            if (t_[i_] == '}') return ++i_, Json{o};
            for (;;) {
                skip();
                std::string key = string();
                expect(':');
                o.emplace_back(std::move(key), value());
                skip();
                if (t_[i_++] == '}') return Json{o};
                if (t_[i_ - 1] != ',') throw std::runtime_error("expected ,");
            }
        }
        if (c == '[') {
            ++i_;
            JsonArray a;
            skip();
            if (t_[i_] == ']') return ++i_, Json{a};
            for (;;) {
                a.push_back(value());
                skip();
                if (t_[i_++] == ']') return Json{a};
                if (t_[i_ - 1] != ',') throw std::runtime_error("expected ,");
            }
        }
        if (c == '"') return Json{string()};
        if (t_.substr(i_, 4) == "null") return i_ += 4, Json{nullptr};
        std::size_t end = i_;
        while (end < t_.size() &&
               std::string_view("+-.eE0123456789").find(t_[end]) != std::string_view::npos)
            ++end;
        const double d = exact(t_.substr(i_, end - i_));
        i_ = end;
        return Json{d};
    }
    std::string string() {
        if (t_[i_] != '"') throw std::runtime_error("expected string");
        ++i_;
        std::string s;
        while (t_[i_] != '"') {
            const auto byte = static_cast<unsigned char>(t_[i_]);
            if (byte < 0x20) throw std::runtime_error("raw control character in string");
            if (t_[i_] == '\\') {
                ++i_;
                const char e = t_[i_];
                if (e == 'u') {
                    s += static_cast<char>(
                        std::stoi(std::string(t_.substr(i_ + 1, 4)), nullptr, 16));
                    i_ += 4;
                } else {
                    s += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
                }
            } else {
                s += t_[i_];
            }
            ++i_;
        }
        ++i_;
        return s;
    }
    std::string_view t_;
    std::size_t i_ = 0;
};

TEST(CliJson, NestedValuesReadBackAsTheComputedDoubles) {
    const fs::path base = SampleData::folder;
    const Outcome run = pellion({"tabulate", "Hg-203", "am-241", "--route", "g", "--ages", "5,25",
                                 "--data", base.string(), "--format", "json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json doc = JsonReader(run.out).document();
    const JsonArray& nuclides = doc["nuclides"].array();
    ASSERT_EQ(nuclides.size(), 2u);
    EXPECT_EQ(nuclides[1]["nuclide"].text(), "Am-241");
    for (const Json& n : nuclides) {
        const Reference ref(base, n["nuclide"].text(), IntakeRoute::Ingestion);
        EXPECT_EQ(n["route"].text(), "ingestion");
        const Json& range = n["ranges"].array().at(0);
        EXPECT_EQ(range["initial_age"].number(), 5);
        EXPECT_EQ(range["final_age"].number(), 25);
        const JsonArray& media = range["media"].array();
        ASSERT_EQ(media.size(), 2u);
        for (const Json& m : media) {
            const auto [male, female] = ref.rates(m["medium"].text());
            const IntakeFactors f = intake_factors(ref.population, male, female, 5, 25);
            EXPECT_EQ(m["intake"]["male"].number(), f.male);
            EXPECT_EQ(m["intake"]["female"].number(), f.female);
            EXPECT_EQ(m["intake"]["both"].number(), f.both);
            const JsonArray& forms = m["forms"].array();
            ASSERT_EQ(static_cast<int>(forms.size()), ref.forms);
            for (const Json& form : forms) {
                const int j = static_cast<int>(form["form_index"].number());
                EXPECT_TRUE(std::holds_alternative<std::nullptr_t>(form["absorption_type"].v));
                const RiskTable table =
                    risk_table(ref.block, j, ref.population, male, female, 5, 25);
                const JsonArray& sites = form["sites"].array();
                ASSERT_EQ(sites.size(), 15u);
                for (int s = 0; s < 15; ++s) {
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
    EXPECT_NE(run.out.find("\"Gut, \\\"Upper\\\"\""), std::string::npos);
    const Json doc = JsonReader(run.out).document();
    const Json& form = doc["nuclides"].array()[0]["ranges"].array()[0]["media"].array()[0]["forms"];
    EXPECT_EQ(form.array()[0]["absorption_type"].text(), "F");
    EXPECT_EQ(form.array()[0]["f1_value"].text(), "5.0E-04");
    fs::remove_all(base);
}

TEST(CliErrors, EachNamesItsCulpritWithItsStatus) {
    const fs::path base = temporary_folder("fixture");
    make_fixture(base);
    const std::string data = base.string();
    struct Case {
        std::vector<std::string> args;
        int status;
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
        {{"list", "--data", data + "/nowhere"}, 1, {"DATA"}},
        {{"check-data", "--data", data, "--extra"}, 2, {"--extra"}},
    };
    for (const Case& c : cases) {
        const Outcome run = pellion(c.args);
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
    const auto tables = [&](const char* route, const char* format) {
        return pellion({"tabulate", "Am-241", "--route", route, "--ages", "5,25", "--data",
                        base.string(), "--format", format});
    };
    const Outcome lower = tables("ingestion", "csv");
    ASSERT_EQ(lower.status, 0) << lower.err;
    EXPECT_TRUE(lower.out.starts_with("nuclide,route,"));
    for (const auto& [route, format] :
         {std::pair{"INGESTION", "CSV"}, {"G", "Csv"}, {"g", "cSv"}}) {
        const Outcome other = tables(route, format);
        EXPECT_EQ(other.status, 0) << other.err;
        EXPECT_EQ(other.out, lower.out) << route << " " << format;
    }
    EXPECT_TRUE(
        tables("H", "JSON")
            .out.starts_with("{\"nuclides\":[\n{\"nuclide\":\"Am-241\",\"route\":\"inhalation\""));
    fs::remove_all(base);
}

TEST(CliErrors, ADamagedBlockIsLeftOutAndTheRestWritten) {
    const fs::path base = temporary_folder("fixture");
    make_fixture(base);
    const Outcome run = pellion({"tabulate", "Zz-9", "Am-241", "--route", "h", "--ages", "5,25",
                                 "--data", base.string(), "--format", "csv"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out.find("Zz-9"), std::string::npos);
    EXPECT_NE(run.out.find("\nAm-241,inhalation,"), std::string::npos);
    fs::remove_all(base);
}

TEST(CliOutput, ProgressLineOnlyForAllOnATerminal) {
    const fs::path base = temporary_folder("fixture");
    make_fixture(base);
    const std::vector<std::string> all = {"tabulate", "--all",  "--route",     "g",        "--ages",
                                          "5,25",     "--data", base.string(), "--format", "csv"};
    const Outcome shown = pellion(all, true);
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.err.find("\rpellion: 733 of 733 nuclides"), std::string::npos);
    EXPECT_TRUE(shown.err.ends_with("\r")) << "the line is cleared at the end";
    EXPECT_EQ(pellion(all, false).err, "");
    std::vector<std::string> named = all;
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
    damaged[1] = "Xx-1";
    EXPECT_EQ(pellion(damaged).status, 2);
    EXPECT_TRUE(read_file(file).starts_with("nuclide,route,"));
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(base)) ++entries;
    EXPECT_EQ(entries, 3);  // DATA, Output, tables.csv
    EXPECT_TRUE(fs::is_empty(base / "Output"));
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
    const std::string life = read_file(base / "DATA" / "Surv90e.dat");
    write_file(base / "DATA" / "Surv90e.dat", life.substr(0, life.size() / 2));
    fs::remove(base / "DATA" / "usage.dat");

    const Outcome run = pellion({"check-data", "--data", base.string()});
    EXPECT_EQ(run.status, 1);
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
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 6) << run.out;
    fs::remove_all(base);
}

TEST(CliCheckData, MissingFolderIsOneFinding) {
    const Outcome run = pellion({"check-data", "--data", "/nonexistent/pellion"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("DATA: the folder of reference data is missing"), std::string::npos);
    EXPECT_NE(run.out.find("1 problem found."), std::string::npos) << run.out;
}

TEST(CliList, OneLinePerNuclideWithItsCounts) {
    const fs::path base = temporary_folder("fixture");
    make_fixture(base);
    const Outcome run = pellion({"list", "--data", base.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 733);
    EXPECT_TRUE(run.out.starts_with("Am-241    1   1\n")) << run.out.substr(0, 40);
    EXPECT_NE(run.out.find("\nZz-9      1   1\n"), std::string::npos);
    fs::remove_all(base);
}

TEST(CliHelp, EveryCommandHasHelpAndTheProgramAVersion) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                                 {"tabulate", "--help"},
                                                 {"check-data", "--help"},
                                                 {"list", "--help"}}) {
        const Outcome run = pellion(args);
        EXPECT_EQ(run.status, 0) << args[0];
        EXPECT_NE(run.out.find("Usage:"), std::string::npos) << args[0];
        EXPECT_NE(run.out.find(args.size() == 1 ? "check-data" : "--data"), std::string::npos)
            << args[0];
    }
    const Outcome version = pellion({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("pellion ")) << version.out;
}

}  // namespace
}  // namespace pellion
