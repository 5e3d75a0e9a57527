// What the command-line tests share: running a command in the process, a
// small fixture DATA folder and the sample data, and small CSV and JSON
// readers to hold the output against values computed straight from refdata
// and calc.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/cli.h"
#include "refdata/data_folder.h"
#include "refdata/nuclide_index.h"
#include "refdata/population.h"
#include "refdata/record_file.h"
#include "refdata/risk_file.h"
#include "small_data_set.h"
#include "test_files.h"
#include "test_system.h"

namespace pellion::cli_test {

namespace fs = std::filesystem;
using small_data_set::index_bytes;
using small_data_set::organ_name;
using small_data_set::RecordsPerBlock;
using small_data_set::write_population;
using test_files::read_file;
using test_files::write_file;

// Runs commands through run_command_line inside the test process and gives tests an independent
// set of values to judge the output by. make_fixture writes a small DATA folder and SampleData has
// a generator program write a large one; either must be on disk before pellion() or Reference is
// pointed at it. The CSV and JSON readers turn captured text back into fields and values, while
// Reference loads the same folder through refdata, without the command line. JSON numbers go
// through exact(), which fails the test on anything not wholly a number.
inline fs::path temporary_folder(const char* tag) {
    return test_system::fresh_folder(std::string("cli_") + tag);
}

// Site 3's name holds a comma and a quote, site 4's an 8-bit e-acute, for the
// CSV and JSON escapes.
inline std::string escaped_site_name(int site) {
    if (site == 3) return "Gut, \"upper\"";
    if (site == 4) return "Os \xE9tal";
    return organ_name(site);
}

inline std::string risk_block(std::string_view label) {
    return small_data_set::risk_block(label, escaped_site_name);
}

// DATA with Am-241 (one form each route, constant coefficients), Zz-9 whose
// inhalation block runs past the end of the file, a life table in which nobody
// lives past 104, and constant intake rates.
inline void make_fixture(const fs::path& base) {
    fs::create_directories(base / "DATA");
    fs::create_directories(base / "Output");
    // RecordsPerBlock is 1 + 14 * 112 = 1569 and KARVOINH.RSK gets a single block, so Zz-9's
    // inhalation block would start at record 1570, just past the end. Its ingestion block starts
    // at record 1, the same as Am-241's.
    write_file(base / "DATA" / "RskInd.NDX",
               index_bytes({{"Am-241", 1, 1, 1, 1}, {"Zz-9", 1, 1, 1 + RecordsPerBlock, 1}}, true));
    write_file(base / "DATA" / "KARVOINH.RSK", risk_block("Inhalation - F   5.0E-04"));
    write_file(base / "DATA" / "KARVOING.RSK", risk_block("Form 1:  5.0E-04"));

    write_population(base);
}

class FixedClock final : public Clock {
  public:
    // The time never moves, so output that prints it is the same on each run.
    LocalDateTime now() override { return {2013, 1, 5, 9, 7}; }
};

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

inline Outcome pellion(std::vector<std::string> args, bool progress = false) {
    // Callers pass only the arguments; the program name goes in front as argv[0]. This must come
    // before argv is filled, since argv points into the strings of args and inserting would move
    // them.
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

// The sample data set, made once for the whole program (it is large): a test
// program registers it with ::testing::AddGlobalTestEnvironment.
class SampleData : public ::testing::Environment {
  public:
    void SetUp() override {
        folder = temporary_folder("sample");
        const std::string command = test_system::shell_quoted(PELLION_SAMPLE_GENERATOR) + " " +
                                    test_system::shell_quoted(folder.string()) + " >" +
                                    test_system::NullDevice;
        // A fatal failure in a global environment's SetUp makes GoogleTest skip the tests, so none
        // runs on half-made data.
        ASSERT_EQ(test_system::run_shell(command), 0);
    }
    void TearDown() override { fs::remove_all(folder); }
    static inline fs::path folder;
};

// A small CSV reader (RFC 4180, LF records).
inline std::vector<std::vector<std::string>> parse_csv(std::string_view text) {
    // One row is open from the start, so rows.back() is always valid. A field is stored only at a
    // comma or LF, so the last record must end in LF too.
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // The doubled quote must be tested before the single one, or the first of the pair
            // would end the quoted part and a later comma could split the field.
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
    // The LF of the last record has already opened another row; it has no fields and is dropped. A
    // blank line inside the text stays, as a row with one empty field.
    if (rows.back().empty()) rows.pop_back();
    return rows;
}

inline double exact(std::string_view text) {
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both checks are needed: from_chars reads 12x as 12 without an error, and only the end
    // pointer shows the leftover. The expectation is not fatal, so the caller still gets a value,
    // 0 if nothing was parsed.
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
        // The location counts records within one route's file, so the file has to be chosen by the
        // same route.
        RecordFile file(
            route == IntakeRoute::Inhalation ? data.files.inhalation : data.files.ingestion,
            RiskRecordLength);
        block = *load_risk_block(file, "risk file", location);
        forms = block.form_count;
    }
    // Male comes first. The references point into population, so they last only as long as this
    // Reference. Any medium but air and water gets the diet tables.
    std::pair<const AgeTable&, const AgeTable&> rates(std::string_view medium) const {
        const IntakeRateTable& r = population.rates;
        if (medium == "air") return {r.inhalation_male, r.inhalation_female};
        if (medium == "water") return {r.water_male, r.water_female};
        return {r.diet_male, r.diet_female};
    }
};

inline int sex_index(std::string_view sex) {
    return sex == "male" ? 0 : sex == "female" ? 1 : 2;
}

// A minimal JSON reader: enough to walk the output and check its syntax.
struct Json;
using JsonObject = std::vector<std::pair<std::string, Json>>;
using JsonArray = std::vector<Json>;
struct Json {
    std::variant<std::nullptr_t, double, std::string, JsonObject, JsonArray> v;
    const Json& operator[](std::string_view key) const {
        // Searches in file order, so the first of two equal keys wins. On a value that is not an
        // object, std::get throws std::bad_variant_access.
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
    // Keeps a view, so the text must outlive the reader. Nothing resets i_, so one reader serves
    // one document() call.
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
            // The empty object is settled here because the loop insists on a key; a closing brace
            // after a comma therefore throws.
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
        // Gathers characters loosely and leaves the form to exact(): 1-2 is taken whole,
        // from_chars stops after the 1 and the test fails.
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
            // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed
            // and be refused as control characters.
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

}  // namespace pellion::cli_test
