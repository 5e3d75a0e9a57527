// Whole runs of the dialogue on generated sample data that was then damaged:
// missing, empty, cut short, replaced by a folder, unreadable or looping files,
// and reference data that is wrong inside. Every run has a script that ends, so
// a hang shows as ScriptExhausted instead of a stuck test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialogue.h"
#include "test_files.h"
#include "test_system.h"
#include "textio/scripted_backend.h"

namespace pellion {
namespace {

namespace fs = std::filesystem;
using test_files::read_file;
using test_files::write_file;

constexpr int RecordsPerForm = 1 + 14 * (1 + 111);
constexpr std::size_t IndexRecordBytes = 39, RiskRecordBytes = 61;
constexpr std::string_view DataFileNames[] = {"RskInd.NDX", "KARVOINH.RSK", "KARVOING.RSK",
                                              "Surv90e.dat", "usage.dat"};

// Replaces a file (or the link to the shared copy) by new bytes, so that the
// shared sample set is never changed.
void replace_file(const fs::path& path, std::string_view bytes) {
    fs::remove(path);
    write_file(path, bytes);
}

// The first n bytes of a file, read without loading the rest.
std::string file_prefix(const fs::path& path, std::size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(n, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(n));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    for (std::size_t at = 0;;) {
        const std::size_t next = text.find(from, at);
        out.append(text.substr(at, next - at));
        if (next == std::string_view::npos) return out;
        out.append(to);
        at = next + from.size();
    }
}

class FakeClock final : public Clock {
  public:
    LocalDateTime now() override { return {2012, 12, 19, 14, 5}; }
};

class FakeDesktop final : public Desktop {
  public:
    void open(const fs::path& file) override { opened.push_back(file); }
    std::vector<fs::path> opened;
};

// One generated sample set for the whole suite; each case gets its own folder
// with copies of the small files and links to the two large risk files.
class DamagedDataTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        suite_folder_ = new fs::path(test_system::fresh_folder("damaged"));
        const std::string command = test_system::shell_quoted(PELLION_SAMPLE_GENERATOR) + " " +
                                    test_system::shell_quoted(sample().string());
        ASSERT_EQ(test_system::run_shell(command), 0) << command;
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(*suite_folder_, ignored);
        delete suite_folder_;
        suite_folder_ = nullptr;
    }
    static fs::path sample() { return *suite_folder_ / "sample"; }

    void SetUp() override { ASSERT_TRUE(suite_folder_ && fs::exists(sample() / "DATA")); }
    void TearDown() override {
        std::error_code ignored;
        for (const fs::path& base : bases_) {
            for (const auto name : DataFileNames) {
                const fs::path file = base / "DATA" / name;
                if (fs::is_regular_file(fs::symlink_status(file, ignored))) {
                    fs::permissions(file, fs::perms::owner_all, ignored);
                }
            }
            fs::remove_all(base, ignored);
        }
    }

    // A fresh folder with an intact data set and an empty Output; base() names it.
    void fresh_case() {
        base_ = *suite_folder_ / ("case_" + std::to_string(++cases_));
        bases_.push_back(base_);
        fs::create_directories(data());
        fs::create_directories(base_ / "Output");
        for (const auto name : DataFileNames) {
            const fs::path original = sample() / "DATA" / name;
            if (name.ends_with(".RSK") && test_system::symbolic_links) {
                fs::create_symlink(original, data() / name);
            } else {
                fs::copy_file(original, data() / name);
            }
        }
    }

  public:
    // Used by the damage of the cases below.
    fs::path data() const { return base_ / "DATA"; }

  protected:
    // Runs the dialogue with the keys typed ahead; false when it waited for a
    // key past the end of the script.
    bool run(std::string_view typed) {
        keys_ = std::make_unique<ScriptedBackend>();
        console_ = std::make_unique<Console>(*keys_);
        desktop_ = FakeDesktop{};
        result_ = DialogueResult{};
        keys_->type(typed);
        try {
            result_ = run_dialogue(*console_, clock_, desktop_, base_);
            return true;
        } catch (const ScriptExhausted&) {
            return false;
        }
    }

    // The rows run together, so that a message wrapped onto the next row reads whole.
    // The rows as one text, each without its trailing blanks, so that a message
    // broken over rows reads as one.
    std::string screen(int first_row, int last_row) const {
        std::string text;
        for (int r = first_row; r <= last_row; ++r) text += row(r);
        return text;
    }
    std::string row(int r) const {
        std::string text = console_->row_text(r);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }

  public:
    // The index record of a name in this case's index.
    std::size_t index_offset(std::string_view name) const {
        const std::string index = read_file(data() / "RskInd.NDX");
        for (std::size_t at = 0; at + IndexRecordBytes <= index.size(); at += IndexRecordBytes) {
            if (index.compare(at, 7, std::string(name) + std::string(7 - name.size(), ' ')) == 0) {
                return at;
            }
        }
        ADD_FAILURE() << name << " is not in the sample index";
        return 0;
    }
    void patch_index(std::string_view name, std::size_t field_offset, std::string_view text) {
        std::string index = read_file(data() / "RskInd.NDX");
        index.replace(index_offset(name) + field_offset, text.size(), text);
        replace_file(data() / "RskInd.NDX", index);
    }
    int index_number(std::string_view name, std::size_t field_offset, std::size_t width) const {
        const std::string index = read_file(data() / "RskInd.NDX");
        return std::stoi(index.substr(index_offset(name) + field_offset, width));
    }

  protected:
    static fs::path* suite_folder_;
    int cases_ = 0;
    std::vector<fs::path> bases_;
    fs::path base_;
    std::unique_ptr<ScriptedBackend> keys_;
    std::unique_ptr<Console> console_;
    FakeClock clock_;
    FakeDesktop desktop_;
    DialogueResult result_;
};

fs::path* DamagedDataTest::suite_folder_ = nullptr;

// Index fields of the sample's Am-241: ingestion first record and form count at
// 17 and 25, inhalation at 27 and 35.
constexpr std::size_t IngestionFirst = 17, InhalationFirst = 27, InhalationCount = 35;

// The life table with one data line (ages from 0) carrying the age of the line before.
std::string life_table_with_repeated_age(std::string life, int age) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < life.size();) {
        const std::size_t end = life.find("\r\n", at);
        lines.push_back(life.substr(at, end - at));
        at = end + 2;
    }
    const std::size_t line = 3 + std::size_t(age);
    lines[line].replace(0, 6, lines[line - 1].substr(0, 6));
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

struct StartCase {
    std::string what;
    std::function<void(const fs::path& data)> damage;
    std::string named;    // must appear on the screen
    std::string keyword;  // and this, where a word says what is wrong
    bool needs_modes = false;
    bool needs_links = false;
};

// Data the program refuses at start: the file is named, the exit prompt follows,
// no report is begun, and the exit status is 1.
TEST_F(DamagedDataTest, DataRefusedAtStartIsNamed) {
    std::vector<StartCase> cases = {
        {"no DATA folder", [](const fs::path& d) { fs::remove_all(d); }, "DATA", "missing"},
        {"DATA a symlink loop",
         [](const fs::path& d) {
             fs::remove_all(d);
             fs::create_symlink(d.filename(), d);
         },
         "DATA", "cannot be followed", false, true},
        {"index truncated mid-record",
         [](const fs::path& d) {
             replace_file(d / "RskInd.NDX", file_prefix(d / "RskInd.NDX", 733 * 39 - 20));
         },
         "RskInd.NDX", "bytes"},
        {"index with lines ended by LF only",
         [](const fs::path& d) {
             replace_file(d / "RskInd.NDX", replace_all(read_file(d / "RskInd.NDX"), "\r\n", "\n"));
         },
         "RskInd.NDX", "bytes"},
        {"life table truncated mid-line",
         [](const fs::path& d) {
             const std::string life = read_file(d / "Surv90e.dat");
             replace_file(d / "Surv90e.dat", life.substr(0, life.size() / 2 + 7));
         },
         "Surv90e.dat", "lines"},
        {"intake rates truncated mid-line",
         [](const fs::path& d) {
             const std::string usage = read_file(d / "usage.dat");
             replace_file(d / "usage.dat", usage.substr(0, usage.size() / 2 + 7));
         },
         "usage.dat", "lines"},
        {"life table with a repeated age",
         [](const fs::path& d) {
             replace_file(d / "Surv90e.dat",
                          life_table_with_repeated_age(read_file(d / "Surv90e.dat"), 50));
         },
         "Surv90e.dat", "increase"},
        {"life table with lines ended by LF only",
         [](const fs::path& d) {
             replace_file(d / "Surv90e.dat",
                          replace_all(read_file(d / "Surv90e.dat"), "\r\n", "\n"));
         },
         "Surv90e.dat", "line feeds"},
        {"intake rates with lines ended by LF only",
         [](const fs::path& d) {
             replace_file(d / "usage.dat", replace_all(read_file(d / "usage.dat"), "\r\n", "\n"));
         },
         "usage.dat", "line feeds"},
    };
    for (const auto name : DataFileNames) {
        const std::string file(name);
        cases.push_back({file + " missing", [file](const fs::path& d) { fs::remove(d / file); },
                         file, "not found"});
        cases.push_back({file + " is a folder",
                         [file](const fs::path& d) {
                             fs::remove(d / file);
                             fs::create_directory(d / file);
                         },
                         file, "folder"});
        cases.push_back({file + " unreadable",
                         [file](const fs::path& d) {
                             replace_file(d / file, file_prefix(d / file, 4096));
                             fs::permissions(d / file, fs::perms::none);
                         },
                         file, "cannot be opened", true});
        cases.push_back({file + " a symlink loop",
                         [file](const fs::path& d) {
                             fs::remove(d / file);
                             fs::create_symlink(file, d / file);
                         },
                         file, "cannot be opened", false, true});
        // An empty risk file is only found out once its route is chosen (below).
        if (!file.ends_with(".RSK")) {
            cases.push_back({file + " empty",
                             [file](const fs::path& d) { replace_file(d / file, ""); }, file, ""});
        }
    }

    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.what);
        const char* unusable =
            c.needs_modes && !test_system::permission_bits_protect() ? test_system::NoPermissionBits
            : c.needs_links && !test_system::symbolic_links          ? test_system::NoSymbolicLinks
                                                                     : nullptr;
        if (unusable != nullptr) {
            std::printf("not tried: %s (%s)\n", c.what.c_str(), unusable);
            continue;
        }
        fresh_case();
        c.damage(data());

        ASSERT_FALSE(run(""));
        const std::string shown = screen(9, 20);
        EXPECT_NE(shown.find(c.named), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.keyword), std::string::npos) << shown;
        EXPECT_NE(shown.find("Press any key to exit...."), std::string::npos) << shown;
        EXPECT_EQ(shown.find("Enter Nuclide"), std::string::npos) << shown;
        EXPECT_EQ(console_->cell(9, 2).attribute, 0x1E);

        ASSERT_TRUE(run(" ")) << "a second key was waited for";
        EXPECT_EQ(result_.exit_code, 1);
        EXPECT_FALSE(result_.report);
        EXPECT_TRUE(desktop_.opened.empty());
        EXPECT_TRUE(fs::is_empty(base_ / "Output"));
    }
}

struct RouteCase {
    std::string what;
    char route;
    std::function<void(DamagedDataTest&)> damage;
    std::string named;
    std::string keyword;
};

// Damage that only the chosen nuclide's block shows: told when the route is
// chosen, then the exit screen says no report was written, with status 1.
TEST_F(DamagedDataTest, BlockDamageIsToldAtTheRouteQuestion) {
    const std::vector<RouteCase> cases = {
        {"empty inhalation file", 'h',
         [](DamagedDataTest& t) { replace_file(t.data() / "KARVOINH.RSK", ""); }, "KARVOINH.RSK",
         "past the end"},
        {"empty ingestion file", 'g',
         [](DamagedDataTest& t) { replace_file(t.data() / "KARVOING.RSK", ""); }, "KARVOING.RSK",
         "past the end"},
        {"inhalation file truncated mid-record inside the block", 'h',
         [](DamagedDataTest& t) {
             const int first = t.index_number("Am-241", InhalationFirst, 8);
             const std::size_t cut = (std::size_t(first) + RecordsPerForm) * RiskRecordBytes + 30;
             replace_file(t.data() / "KARVOINH.RSK", file_prefix(t.data() / "KARVOINH.RSK", cut));
         },
         "KARVOINH.RSK", "past the end"},
        {"form count of 99", 'h',
         [](DamagedDataTest& t) { t.patch_index("Am-241", InhalationCount, "99"); }, "KARVOINH.RSK",
         "99 forms"},
        {"first record past the end of the risk file", 'g',
         [](DamagedDataTest& t) { t.patch_index("Am-241", IngestionFirst, "99999999"); },
         "KARVOING.RSK", "past the end"},
        {"first record 0", 'g',
         [](DamagedDataTest& t) { t.patch_index("Am-241", IngestionFirst, "       0"); },
         "KARVOING.RSK", "record 0"},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_case();
        c.damage(*this);
        const std::string to_message = std::string("Am-241\r") + c.route + "\r";

        ASSERT_FALSE(run(to_message));
        const std::string shown = screen(13, 20);
        EXPECT_NE(shown.find(c.named), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.keyword), std::string::npos) << shown;
        EXPECT_NE(shown.find("Am-241"), std::string::npos) << shown;
        EXPECT_EQ(console_->cell(13, 2).attribute, 0x1E);

        ASSERT_FALSE(run(to_message + " "));
        EXPECT_EQ(row(11).rfind(" No report was written: ", 0), 0u) << row(11);
        EXPECT_EQ(row(19), " Press any key to exit....");

        ASSERT_TRUE(run(to_message + "  ")) << "a third key was waited for";
        EXPECT_EQ(result_.exit_code, 1);
        EXPECT_FALSE(result_.report);
        EXPECT_TRUE(desktop_.opened.empty());
        EXPECT_TRUE(fs::is_empty(base_ / "Output"));
    }
}

// A whole ingestion run of Am-241 for ages 5 to 25 (one form: two tables).
constexpr std::string_view WholeRun = "Am-241\rg\r5, 25\r  n\r ";

TEST_F(DamagedDataTest, IndexOutOfOrderHidesOnlyTheNamesTheSearchCannotReach) {
    fresh_case();
    // Swap the first and the last record: the search for either name now walks
    // away from where it lies, while names it meets on its way stay found.
    std::string index = read_file(data() / "RskInd.NDX");
    const std::string first = index.substr(0, IndexRecordBytes);
    const std::string first_name = first.substr(0, first.find(' '));
    const std::size_t last_at = 732 * IndexRecordBytes;
    const std::string last = index.substr(last_at, IndexRecordBytes);
    const std::string last_name = last.substr(0, last.find(' '));
    index.replace(0, IndexRecordBytes, last);
    index.replace(last_at, IndexRecordBytes, first);
    replace_file(data() / "RskInd.NDX", index);

    for (const std::string& name : {first_name, last_name}) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(run(name + "\r"));
        EXPECT_EQ(row(11), " Entry is not a valid nuclide.");
        EXPECT_EQ(row(12), " Press any key to continue....");
    }

    ASSERT_TRUE(run(first_name + "\r " + std::string(WholeRun)));
    EXPECT_EQ(result_.exit_code, 0);
    ASSERT_TRUE(result_.report);
    EXPECT_EQ(*result_.report, fs::path("Output/Am-241_G121912_1405.TXT"));
    EXPECT_NE(read_file(base_ / *result_.report).find(" Age of Initial Exposure:  5 "),
              std::string::npos);
    EXPECT_EQ(desktop_.opened.size(), 1u);
    EXPECT_EQ(keys_->pending(), 0u);
}

TEST_F(DamagedDataTest, RiskFileCutAfterTheBlockStillServesTheNuclide) {
    fresh_case();
    const int first = index_number("Am-241", IngestionFirst, 8);
    const std::size_t cut = (std::size_t(first) + 2 * RecordsPerForm) * RiskRecordBytes + 17;
    replace_file(data() / "KARVOING.RSK", file_prefix(data() / "KARVOING.RSK", cut));

    ASSERT_TRUE(run(WholeRun));
    EXPECT_EQ(result_.exit_code, 0);
    ASSERT_TRUE(result_.report);
    EXPECT_EQ(desktop_.opened.size(), 1u);
    EXPECT_EQ(keys_->pending(), 0u);
}

// Lines ended by LF alone make 60-byte records, so every record after the
// first line is read shifted: labels, site names and coefficients come from the
// wrong bytes, and the tables show numbers that are not in the file (negative
// risks among them). Disabled until the block check can tell such a file.
TEST_F(DamagedDataTest, RiskFileWithLinesEndedByLfOnlyIsRefused) {
    fresh_case();
    replace_file(data() / "KARVOING.RSK",
                 replace_all(read_file(data() / "KARVOING.RSK"), "\r\n", "\n"));
    ASSERT_FALSE(run("Am-241\rg\r"));
    const std::string shown = screen(13, 20);
    EXPECT_NE(shown.find("KARVOING.RSK"), std::string::npos) << shown;
    ASSERT_TRUE(run("Am-241\rg\r  "));
    EXPECT_EQ(result_.exit_code, 1);
    EXPECT_FALSE(result_.report);
}

}  // namespace
}  // namespace pellion
