// The sample-data generator, checked byte by byte without the program's readers:
// the layouts the readers rely on, the order of the index, the block arithmetic,
// the plausibility of the numbers, determinism and what it leaves alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "test_files.h"
#include "test_system.h"

namespace {

namespace fs = std::filesystem;
using pellion::test_files::read_file;
using pellion::test_files::write_file;

// Both binary formats are fixed-length records that end in CR LF, so a record is found by
// arithmetic and not by searching for line ends. An index record is 37 characters and the line
// end, a risk record 59 and the line end. The index file is therefore 733 * 39 = 28587 bytes. The
// helpers below cut fields out by column, and the tests compare what they find with these counts,
// so a change of layout has to be made here and in the column numbers together.
constexpr int IndexRecords = 733;
constexpr int IndexRecordLength = 39;
constexpr int RiskRecordLength = 61;
constexpr int Sites = 14;
constexpr int Ages = 111;
// One form takes a label record, then for each site a heading record and one record for each age
// from 0 to 110: 1 + 14 * 112 = 1569.
constexpr int RecordsPerForm = 1 + Sites * (1 + Ages);  // 1569

// Condenses a file to one number, so that two generated sets can be compared as small maps. The
// loop takes unsigned char because a signed one would spread its sign bit over the upper bits for
// bytes above 127. The multiplication wraps modulo 2^64.
std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ULL;
    return h;
}

// Strips spaces but no tabs or line ends. The result points into the caller's bytes, which must
// outlive it; a field of spaces alone becomes empty.
std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// A field that is one number and nothing else, with E or D as exponent letter.
std::optional<double> number_in(std::string_view field) {
    std::string text(trim(field));
    // from_chars knows no D exponent, so "1.5D-09" is read as "1.5E-09". The change is made in a
    // copy, as the field is a view of the file's bytes.
    std::replace(text.begin(), text.end(), 'D', 'E');
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Reaching the end of the text is part of the test: "1.2 3" stops at the space and gives no
    // value, which shows up a column cut in the wrong place.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The counterpart for counts, record numbers and ages. A decimal point stops the parse, so "12.0"
// is refused, and a number too large for long gives no value either.
std::optional<long> whole_in(std::string_view field) {
    const std::string_view text = trim(field);
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Unsigned byte order, a prefix first: the order the index is searched in.
bool bytes_less(std::string_view a, std::string_view b) {
    // memcmp compares bytes as unsigned and stops at the shorter length. When that part is equal
    // the length decides, so "Tc-99" comes before "Tc-99M". Equal names give false in both
    // directions.
    const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    return c < 0 || (c == 0 && a.size() < b.size());
}

// Accepts a capital, an optional small letter, a hyphen, one to three digits without a leading
// zero, and an optional M. "Tc-99M" passes; "Tc-099", "TC-99" and "Tc-99m" do not. The index i
// moves over each part in turn, and the name is good when it ends exactly at the end.
bool is_nuclide_name(std::string_view name) {
    std::size_t i = 0;
    if (name.empty() || name[0] < 'A' || name[0] > 'Z') return false;
    ++i;
    if (i < name.size() && name[i] >= 'a' && name[i] <= 'z') ++i;
    if (i >= name.size() || name[i++] != '-') return false;
    const std::size_t digits_from = i;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
    const std::size_t digits = i - digits_from;
    // The digit count is tested first, so the first digit is read only when there is one.
    if (digits < 1 || digits > 3 || name[digits_from] == '0') return false;
    if (i < name.size() && name[i] == 'M') ++i;
    return i == name.size();
}

// Changes A to Z alone, whatever the locale, which is enough for the file names and marker words
// compared here.
std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Splits strictly at CR LF, so a lone LF stays inside its line and tends to upset the line count
// the caller checks. Text after the last CR LF is reported as a failure and left out of the
// result; an empty text gives no lines.
std::vector<std::string> crlf_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(text.substr(from, at - from));
    EXPECT_EQ(from, text.size()) << "text after the last CR LF";
    return lines;
}

// Owns a folder for the length of a scope. The process id in the name keeps test programs running
// at the same time apart; within one program, two living objects must not share a name, as the
// second would empty the folder of the first.
class TempFolder {
  public:
    explicit TempFolder(const std::string& name)
        : path_(fs::temp_directory_path() /
                ("pellion-sample-" + std::to_string(pellion::test_system::process_id()) + "-" +
                 name)) {
        // An earlier process with the same id may have left a folder behind, and its files would
        // spoil the checks of what a folder holds.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        // A destructor must not throw, so a folder that cannot be removed is left without a word.
        fs::remove_all(path_, ec);
    }
    // A copy would remove the same folder a second time, perhaps while the other object still uses
    // it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

struct RunResult {
    int exit_code = -1;
    std::string output_text;
    std::string error_text;
};

// Runs the generator through the shell as a user would and gathers its exit code and both streams.
// The streams go to files named by process id and run number, which are read and removed before
// the return. They lie beside the test folders and not in them, so they don't appear when a test
// lists what the generator wrote.
RunResult run_generator(const std::vector<std::string>& args) {
    static int runs = 0;
    const fs::path base = fs::temp_directory_path() /
                          ("pellion-sample-" + std::to_string(pellion::test_system::process_id()) +
                           "-" + std::to_string(++runs));
    const fs::path out = base.string() + "-stdout";
    const fs::path err = base.string() + "-stderr";
    using pellion::test_system::shell_quoted;
    std::string command = shell_quoted(PELLION_SAMPLE_GENERATOR);
    // Each argument is quoted by itself, so a path with spaces stays one argument and the
    // redirections added next remain outside the quotes.
    for (const auto& arg : args) command += " " + shell_quoted(arg);
    command += " >" + shell_quoted(out.string()) + " 2>" + shell_quoted(err.string());
    RunResult result;
    result.exit_code = pellion::test_system::run_shell(command);
    result.output_text = read_file(out);
    result.error_text = read_file(err);
    fs::remove(out);
    fs::remove(err);
    return result;
}

// One generated set per test program, made on first use.
const fs::path& sample_data() {
    // The statics are set up in this order on the first call: the folder must exist before the
    // run, and later calls reuse the result. The folder goes when the program ends. Tests share
    // this set, so they must read it and leave it unchanged; a test that alters files makes its
    // own folder.
    static TempFolder folder("set");
    static const int exit_code = run_generator({folder.path().string()}).exit_code;
    // Stands outside the statics, so a failed run is reported in each test that asks for the set
    // and not just in the first.
    EXPECT_EQ(exit_code, 0);
    static const fs::path data = folder.path() / "DATA";
    return data;
}

struct IndexEntry {
    std::string name;
    long ingestion_first, ingestion_forms, inhalation_first, inhalation_forms;
};

std::vector<IndexEntry> read_index(const std::string& bytes) {
    std::vector<IndexEntry> entries;
    // The bound leaves out an incomplete record at the end; callers check the file size or the
    // number of entries to notice one.
    for (std::size_t at = 0; at + IndexRecordLength <= bytes.size(); at += IndexRecordLength) {
        const std::string_view r(bytes.data() + at, IndexRecordLength);
        // The columns are 7 for the name, 10 of text that is skipped here, then a first record
        // number of 8 and a form count of 2 for ingestion, and the same for inhalation. A field
        // that is no whole number becomes -1, which the range checks on counts and first records
        // then refuse.
        entries.push_back(
            {std::string(trim(r.substr(0, 7))), whole_in(r.substr(17, 8)).value_or(-1),
             whole_in(r.substr(25, 2)).value_or(-1), whole_in(r.substr(27, 8)).value_or(-1),
             whole_in(r.substr(35, 2)).value_or(-1)});
    }
    return entries;
}

// Serves two tests: the index must hold these names, and their risk blocks have every age value
// checked.
const std::array<std::string_view, 25> RequiredNames = {
    "H-3",    "C-11",   "C-14",  "S-35",  "P-32",   "Co-60",  "Sr-90",  "Y-90",   "Tc-99M",
    "Tc-99",  "I-125",  "I-129", "I-131", "Cs-134", "Cs-137", "Hg-203", "Po-210", "Rn-222",
    "Ra-226", "Th-232", "U-235", "U-238", "Pu-238", "Pu-239", "Am-241"};

TEST(SampleIndex, HoldsSortedUniqueNamesWithTheirCounts) {
    const std::string bytes = read_file(sample_data() / "RskInd.NDX");
    // Fatal on purpose, since the loop below cuts all the records out of the bytes without looking
    // at the size again.
    ASSERT_EQ(bytes.size(), std::size_t{IndexRecords} * IndexRecordLength);

    for (int n = 0; n < IndexRecords; ++n) {
        const std::string_view r(bytes.data() + n * IndexRecordLength, IndexRecordLength);
        SCOPED_TRACE("record " + std::to_string(n + 1) + ": " + std::string(r.substr(0, 37)));
        EXPECT_EQ(r.substr(37), "\r\n");
        EXPECT_EQ(r.substr(0, 37).find_first_of("\r\n"), std::string_view::npos);
        EXPECT_NE(r.front(), ' ');
        EXPECT_TRUE(is_nuclide_name(trim(r.substr(0, 7))));
        EXPECT_NE(lower(r.substr(7, 10)).find("synthetic"), std::string::npos);
    }

    const auto entries = read_index(bytes);
    // Strict order between neighbours also proves that no name occurs twice, because equal names
    // are not less than each other.
    for (std::size_t i = 1; i < entries.size(); ++i)
        EXPECT_TRUE(bytes_less(entries[i - 1].name, entries[i].name))
            << entries[i - 1].name << " before " << entries[i].name;

    std::map<std::string, IndexEntry> by_name;
    for (const auto& e : entries) by_name.emplace(e.name, e);
    for (auto name : RequiredNames) EXPECT_TRUE(by_name.count(std::string(name))) << name;
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                            [](const auto& e) { return e.name.back() == 'M'; }));
    std::set<std::string> elements;
    // The part before the hyphen is the element, so "Tc-99" and "Tc-99M" count once.
    for (const auto& e : entries) elements.insert(e.name.substr(0, e.name.find('-')));
    EXPECT_GE(elements.size(), 60u);

    // The form counts that the label tables of the program are written for.
    struct Counts {
        const char* name;
        long ingestion, inhalation;
    };
    for (const auto& c : {Counts{"H-3", 2, 6}, Counts{"C-14", 1, 5}, Counts{"S-35", 2, 5},
                          Counts{"I-131", 1, 5}, Counts{"Hg-203", 3, 7}, Counts{"Po-210", 2, 3},
                          Counts{"Cs-137", 1, 3}, Counts{"Am-241", 1, 3}}) {
        // Must stop the test when the name is absent, because operator[] below would add an entry
        // with that name.
        ASSERT_TRUE(by_name.count(c.name)) << c.name;
        EXPECT_EQ(by_name[c.name].ingestion_forms, c.ingestion) << c.name;
        EXPECT_EQ(by_name[c.name].inhalation_forms, c.inhalation) << c.name;
    }
    for (const auto& e : entries) {
        EXPECT_TRUE(e.ingestion_forms >= 1 && e.ingestion_forms <= 10) << e.name;
        EXPECT_TRUE(e.inhalation_forms >= 1 && e.inhalation_forms <= 10) << e.name;
    }
}

TEST(SampleIndex, PointsAtContiguousBlocksThatFillTheRiskFiles) {
    const auto entries = read_index(read_file(sample_data() / "RskInd.NDX"));
    ASSERT_EQ(entries.size(), std::size_t{IndexRecords});
    // Pointers to members let one loop check both routes, each with its own file and its own pair
    // of index fields.
    struct Route {
        const char* file;
        long IndexEntry::*first;
        long IndexEntry::*forms;
    };
    for (const auto& route :
         {Route{"KARVOINH.RSK", &IndexEntry::inhalation_first, &IndexEntry::inhalation_forms},
          Route{"KARVOING.RSK", &IndexEntry::ingestion_first, &IndexEntry::ingestion_forms}}) {
        SCOPED_TRACE(route.file);
        const auto size = fs::file_size(sample_data() / route.file);
        ASSERT_EQ(size % RiskRecordLength, 0u);
        const long first = entries.front().*route.first;
        ASSERT_GE(first, 1);
        // Each block must start where the one before ends, without gap or overlap. With 6
        // inhalation forms for H-3, the next name starts 6 * 1569 = 9414 records further on.
        for (std::size_t i = 1; i < entries.size(); ++i)
            ASSERT_EQ(entries[i].*route.first,
                      entries[i - 1].*route.first + RecordsPerForm * entries[i - 1].*route.forms)
                << entries[i].name;
        // Records count from 1, so the last one is first - 1 + length: a single form that starts
        // at record 1 ends at record 1569. Equality with the file size rules out both missing and
        // surplus records.
        const long last_record =
            entries.back().*route.first - 1 + RecordsPerForm * entries.back().*route.forms;
        EXPECT_EQ(static_cast<long>(size / RiskRecordLength), last_record);

        // Records in front of the first block say what the file is.
        if (first > 1) {
            std::ifstream in(sample_data() / route.file, std::ios::binary);
            std::string head(static_cast<std::size_t>(first - 1) * RiskRecordLength, '\0');
            in.read(head.data(), static_cast<std::streamsize>(head.size()));
            EXPECT_NE(lower(head).find("synthetic"), std::string::npos);
        }
    }
}

// The order is that of the site blocks within a form. Names are in small letters and matched as
// prefixes, so a record may carry a longer name.
const std::array<std::string_view, Sites> SiteNames = {
    "esophagus", "stomach", "colon",   "liver",  "lung",    "bone",     "skin",
    "breast",    "ovary",   "bladder", "kidney", "thyroid", "leukemia", "residual"};

TEST(SampleRiskFiles, BlocksHaveLabelSiteAndAgeRecordsInPlace) {
    const auto entries = read_index(read_file(sample_data() / "RskInd.NDX"));
    ASSERT_EQ(entries.size(), std::size_t{IndexRecords});
    for (const bool inhalation : {true, false}) {
        const char* file = inhalation ? "KARVOINH.RSK" : "KARVOING.RSK";
        SCOPED_TRACE(file);
        const std::string bytes = read_file(sample_data() / file);
        ASSERT_EQ(bytes.size() % RiskRecordLength, 0u);
        // Turns a record number as the index gives it into a view of the 61 bytes, with record 1
        // at offset 0.
        const auto record = [&](long n) {  // numbered from 1
            return std::string_view(bytes).substr(
                static_cast<std::size_t>(n - 1) * RiskRecordLength, RiskRecordLength);
        };
        const long records = static_cast<long>(bytes.size() / RiskRecordLength);
        // Bad line ends are counted and reported once per file, as a shifted layout would
        // otherwise give a failure for nearly every record.
        long bad_ends = 0;
        for (long n = 1; n <= records; ++n) {
            const auto r = record(n);
            if (r.substr(59) != "\r\n" || r.substr(0, 59).find_first_of("\r\n") != r.npos)
                ++bad_ends;
        }
        EXPECT_EQ(bad_ends, 0);
        EXPECT_NE(bytes.find("D-"), std::string::npos) << "no coefficient with a D exponent";

        bool some_label_indented = false, long_site_name = false;
        std::size_t checked_values = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto& e = entries[i];
            const long first = inhalation ? e.inhalation_first : e.ingestion_first;
            const long forms = inhalation ? e.inhalation_forms : e.ingestion_forms;
            // Every age value of the named nuclides and of every 25th one.
            const bool check_values =
                i % 25 == 0 || std::find(RequiredNames.begin(), RequiredNames.end(), e.name) !=
                                   RequiredNames.end();
            for (long f = 0; f < forms; ++f) {
                const long label_at = first + f * RecordsPerForm;
                const auto raw_label = record(label_at).substr(0, 50);
                // Gathered over the whole file and required at the end: some labels must start
                // with a space, or the trimming that readers need would go untested.
                some_label_indented |= raw_label.front() == ' ';
                const std::string_view label = trim(raw_label);
                SCOPED_TRACE(e.name + " form " + std::to_string(f + 1) + ": " + std::string(label));
                // Character positions count from 1 on the trimmed label.
                if (inhalation) {
                    // Ensures that the letter at position 14 and the number from position 18 exist
                    // before they are read.
                    ASSERT_GE(label.size(), 18u);
                    EXPECT_NE(std::string_view("FMSVGO").find(label[13]), std::string_view::npos);
                    // The first three forms must be F, M and S in that order; from the fourth on,
                    // any of the six letters will do.
                    if (f < 3) {
                        EXPECT_EQ(label[13], "FMS"[f]);
                    }
                    const auto f1 = number_in(label.substr(17));
                    ASSERT_TRUE(f1);
                    EXPECT_TRUE(*f1 > 0 && *f1 <= 1) << *f1;
                } else {
                    ASSERT_GE(label.size(), 10u);
                    // Ingestion labels carry no type letter, and their number starts at position
                    // 10.
                    const auto f1 = number_in(label.substr(9));
                    ASSERT_TRUE(f1);
                    EXPECT_TRUE(*f1 > 0 && *f1 <= 1) << *f1;
                }
                for (int s = 0; s < Sites; ++s) {
                    // Skips the label and the s site blocks before this one, each 1 + 111 records
                    // long. For a label at record 1 the site records are 2, 114, 226 and so on.
                    const long site_at = label_at + 1 + s * (1 + Ages);
                    const auto site = record(site_at);
                    const auto colon = site.find(':');
                    ASSERT_NE(colon, site.npos) << "site record " << site_at;
                    const std::string name(trim(site.substr(colon + 1, 40)));
                    // rfind with position 0 looks for a match at the very start, so it is a test
                    // for a prefix.
                    EXPECT_EQ(lower(name).rfind(SiteNames[s], 0), 0u) << name;
                    long_site_name |= name.size() > 10;
                    for (int a = 0; a < Ages; ++a) {
                        const auto r = record(site_at + 1 + a);
                        // The first ten ages and the last are checked for every nuclide, which is
                        // enough to notice a block that is shifted or too short.
                        if (a < 10 || a == Ages - 1 || check_values) {
                            ASSERT_EQ(whole_in(r.substr(0, 3)), a) << "record " << site_at + 1 + a;
                        }
                        if (!check_values) continue;
                        // The four values stand at offsets 3, 13, 31 and 41, with widths 10, 9, 10
                        // and 9. Offsets 22 to 30 are not looked at.
                        const auto mm = number_in(r.substr(3, 10)), mf = number_in(r.substr(13, 9));
                        const auto bm = number_in(r.substr(31, 10)),
                                   bf = number_in(r.substr(41, 9));
                        ASSERT_TRUE(mm && mf && bm && bf) << std::string(r.substr(0, 59));
                        for (double v : {*mm, *mf, *bm, *bf})
                            EXPECT_TRUE(v >= 1e-13 && v <= 1e-7) << std::string(r.substr(0, 59));
                        // For each sex, the value in the second group of columns may equal the one
                        // in the first but not fall below it.
                        EXPECT_GE(*bm, *mm);
                        EXPECT_GE(*bf, *mf);
                        checked_values += 4;
                    }
                }
            }
        }
        EXPECT_TRUE(some_label_indented);
        EXPECT_TRUE(long_site_name);
        // Guards against the value checks being skipped unnoticed. A form gives 14 * 111 * 4 =
        // 6216 values, so at least 17 forms must have been checked.
        EXPECT_GT(checked_values, 100000u);
    }
}

TEST(SampleRiskFiles, CoefficientsFallWithAgeAtIntakeAfterChildhood) {
    // Cs-137 ingestion, colon, male mortality: one form, so its block is simple.
    const auto entries = read_index(read_file(sample_data() / "RskInd.NDX"));
    const auto cs = std::find_if(entries.begin(), entries.end(),
                                 [](const auto& e) { return e.name == "Cs-137"; });
    ASSERT_NE(cs, entries.end());
    std::ifstream in(sample_data() / "KARVOING.RSK", std::ios::binary);
    // Colon is the third site, so two whole site blocks of 112 records lie between the label and
    // its site record: first + 225, counted from 1.
    const long colon_site_record = cs->ingestion_first + 1 + 2 * (1 + Ages);
    // Record n starts at (n - 1) * 61, so seeking to n * 61 lands on the record after it, the one
    // for age 0.
    in.seekg(colon_site_record * RiskRecordLength);  // the record after the site record
    std::string block(std::size_t{Ages} * RiskRecordLength, '\0');
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    std::vector<double> male;
    // An unreadable value becomes -1. If the read failed, all values would be -1 and the strict
    // comparisons below would fail.
    for (int a = 0; a < Ages; ++a)
        male.push_back(
            number_in(std::string_view(block).substr(a * RiskRecordLength + 3, 10)).value_or(-1));
    EXPECT_GT(male[5], male[40]);
    EXPECT_GT(male[40], male[80]);
    EXPECT_GT(male[80], male[110]);
    // Equal neighbours are allowed, but no rise from age 19 on. Below that the course from year to
    // year is left open.
    for (int a = 20; a < Ages; ++a) EXPECT_LE(male[a], male[a - 1]) << "age " << a;
}

TEST(SamplePopulation, TablesHaveTheirHeadersAndEveryAge) {
    const auto life = crlf_lines(read_file(sample_data() / "Surv90e.dat"));
    ASSERT_EQ(life.size(), 3u + Ages);
    EXPECT_NE(lower(life[0] + life[1] + life[2]).find("synthetic"), std::string::npos);
    // Start values that the first row passes whatever it holds, so the comparisons need no special
    // case for age 0.
    double previous_age = -1, previous_male = 1e300, previous_female = 1e300;
    for (int k = 0; k < Ages; ++k) {
        const std::string& line = life[3 + k];
        SCOPED_TRACE("Surv90e.dat: " + line);
        // The last field read ends at column 28 + 11 = 39.
        ASSERT_GE(line.size(), 39u);
        const auto age = number_in(line.substr(0, 6));
        const auto male = number_in(line.substr(17, 11));
        const auto female = number_in(line.substr(28, 11));
        ASSERT_TRUE(age && male && female);
        EXPECT_EQ(*age, k);
        EXPECT_GT(*age, previous_age);
        EXPECT_GT(*male, 0);
        EXPECT_LE(*male, previous_male);
        EXPECT_LE(*female, previous_female);
        // Both columns start from 100000 at age 0, so the strict difference between them can be
        // asked for from age 1 on.
        if (k == 0) {
            EXPECT_EQ(*male, 100000);
            EXPECT_EQ(*female, 100000);
        } else {
            EXPECT_GT(*female, *male);
        }
        previous_age = *age;
        previous_male = *male;
        previous_female = *female;
    }

    const auto usage = crlf_lines(read_file(sample_data() / "usage.dat"));
    ASSERT_EQ(usage.size(), 4u + Ages);
    EXPECT_NE(lower(usage[0] + usage[1] + usage[2] + usage[3]).find("synthetic"),
              std::string::npos);
    for (int k = 0; k < Ages; ++k) {
        const std::string& line = usage[4 + k];
        SCOPED_TRACE("usage.dat: " + line);
        // An age of 7 columns and six fields of 10 make 67.
        ASSERT_GE(line.size(), 67u);
        EXPECT_EQ(number_in(line.substr(0, 7)), k);
        for (int field = 0; field < 6; ++field) {
            const auto v = number_in(line.substr(7 + 10 * field, 10));
            ASSERT_TRUE(v) << "field " << field;
            EXPECT_GT(*v, 0) << "field " << field;
        }
        // Adults breathe m3 by the ten, drink about a litre and eat about 2000 kcal.
        if (k == 30) {
            // These are the first, third and fifth of the six fields, at columns 7, 27 and 47.
            EXPECT_GT(*number_in(line.substr(7, 10)), 10);
            EXPECT_LT(*number_in(line.substr(27, 10)), 5);
            EXPECT_GT(*number_in(line.substr(47, 10)), 1000);
        }
    }
}

// Keys are in small letters, so a set whose files are spelt differently on disk still compares
// equal as long as names and contents agree.
std::map<std::string, std::uint64_t> hashes(const fs::path& data) {
    std::map<std::string, std::uint64_t> out;
    for (const auto& entry : fs::directory_iterator(data))
        out[lower(entry.path().filename().string())] = fnv1a(read_file(entry.path()));
    return out;
}

TEST(SampleGenerator, RerunGivesIdenticalBytesAndReplacesItsOwnFiles) {
    const auto first = hashes(sample_data());
    ASSERT_EQ(first.size(), 5u);

    // A second folder shows that the bytes don't depend on where the set is written.
    TempFolder folder("rerun");
    ASSERT_EQ(run_generator({folder.path().string()}).exit_code, 0);
    const fs::path data = folder.path() / "DATA";
    EXPECT_EQ(hashes(data), first);
    EXPECT_TRUE(fs::is_directory(folder.path() / "Output"));
    EXPECT_TRUE(fs::is_empty(folder.path() / "Output"));

    // An empty file (as the program leaves for a missing one) in another case,
    // and a cut-short file of an earlier run, are both replaced in place.
    fs::remove(data / "RskInd.NDX");
    write_file(data / "rskind.ndx", "");
    write_file(data / "KARVOING.RSK", "Pellion sample SYNTHETIC, cut short");
    ASSERT_EQ(run_generator({folder.path().string()}).exit_code, 0);
    EXPECT_EQ(hashes(data), first);
    // The spelling has to come from a listing, since asking whether a path exists can't tell the
    // two names apart where case is ignored.
    const std::vector<std::string> names = pellion::test_system::names_in(data);
    EXPECT_NE(std::find(names.begin(), names.end(), "rskind.ndx"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "RskInd.NDX"), names.end());
    // Nothing but DATA and Output is left behind.
    std::set<std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        entries.insert(entry.path().filename().string());
    EXPECT_EQ(entries, (std::set<std::string>{"DATA", "Output"}));
}

TEST(SampleGenerator, IfAbsentKeepsAnExistingDataFolder) {
    struct Case {
        const char* data;
        const char* output;  // folder made beforehand, or nullptr
        const char* expected_output;
    };
    // The data folder is recognised in any of these spellings and is then left alone, yet the
    // output folder is still made if absent. One that exists as "output" is used as it is, with no
    // second folder beside it.
    for (const auto& c : {Case{"DATA", nullptr, "Output"}, Case{"data", nullptr, "Output"},
                          Case{"DATA", "output", "output"}, Case{"Data", "Output", "Output"}}) {
        SCOPED_TRACE(std::string(c.data) + " " + (c.output ? c.output : "-"));
        // Made afresh on each pass; the one from the pass before is removed at the end of its
        // scope, so the same name can be used again.
        TempFolder folder("if-absent");
        fs::create_directory(folder.path() / c.data);
        write_file(folder.path() / c.data / "note.txt", "keep me");
        if (c.output) fs::create_directory(folder.path() / c.output);

        ASSERT_EQ(run_generator({folder.path().string(), "--if-absent"}).exit_code, 0);

        std::set<std::string> top, inside;
        for (const auto& entry : fs::directory_iterator(folder.path()))
            top.insert(entry.path().filename().string());
        for (const auto& entry : fs::directory_iterator(folder.path() / c.data))
            inside.insert(entry.path().filename().string());
        // Comparing whole sets catches extra entries as well as missing ones.
        EXPECT_EQ(top, (std::set<std::string>{c.data, c.expected_output}));
        EXPECT_EQ(inside, std::set<std::string>{"note.txt"});
        EXPECT_EQ(read_file(folder.path() / c.data / "note.txt"), "keep me");
    }

    // Where there is no DATA yet, --if-absent writes the set.
    TempFolder fresh("if-absent-fresh");
    // Neither "a" nor "b" exists, so the generator has to make the parents too. The option comes
    // before the folder here and after it above, so both orders are covered.
    const fs::path nested = fresh.path() / "a" / "b";
    ASSERT_EQ(run_generator({"--if-absent", nested.string()}).exit_code, 0);
    EXPECT_EQ(fs::file_size(nested / "DATA" / "RskInd.NDX"),
              std::uintmax_t{IndexRecords} * IndexRecordLength);
    EXPECT_TRUE(fs::is_directory(nested / "Output"));
}

TEST(SampleGenerator, FailsWithAMessageAndTouchesNoForeignData) {
    TempFolder folder("fail");
    write_file(folder.path() / "plain-file", "x");
    struct Case {
        const char* what;
        std::vector<std::string> args;
    };
    // Two kinds of failure share one outcome: arguments that make no sense, and a target where no
    // folder can be made because a plain file is in the way. Each must give exit code 1, a message
    // on standard error and nothing on standard output.
    const std::vector<Case> cases = {
        {"no folder", {}},
        {"unknown option", {folder.path().string(), "--force"}},
        {"two folders", {folder.path().string(), folder.path().string()}},
        {"folder is a file", {(folder.path() / "plain-file").string()}},
        {"below a file", {(folder.path() / "plain-file" / "x").string()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult result = run_generator(c.args);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_FALSE(result.error_text.empty());
        EXPECT_EQ(result.output_text, "");
    }

    // Real reference data (no marker) is never overwritten, and nothing else is written.
    const fs::path data = folder.path() / "DATA";
    fs::create_directory(data);
    // The name is in small letters, so the generator has to find a foreign file without regard to
    // case and name it in the message as it is spelt on disk.
    write_file(data / "karvoinh.rsk", "real coefficients");
    const RunResult result = run_generator({folder.path().string()});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.error_text.find("karvoinh.rsk"), std::string::npos) << result.error_text;
    EXPECT_EQ(read_file(data / "karvoinh.rsk"), "real coefficients");
    std::set<std::string> inside, top;
    for (const auto& entry : fs::directory_iterator(data))
        inside.insert(entry.path().filename().string());
    for (const auto& entry : fs::directory_iterator(folder.path()))
        top.insert(entry.path().filename().string());
    // One foreign file must stop the whole run: none of the other files appears in DATA, and no
    // Output folder is made.
    EXPECT_EQ(inside, std::set<std::string>{"karvoinh.rsk"});
    EXPECT_EQ(top, (std::set<std::string>{"DATA", "plain-file"}));

    // A DATA that is a file is reported, not written through.
    TempFolder odd("fail-data-file");
    write_file(odd.path() / "DATA", "not a folder");
    EXPECT_EQ(run_generator({odd.path().string()}).exit_code, 1);
    EXPECT_EQ(read_file(odd.path() / "DATA"), "not a folder");
}

// Asked for help, anywhere among its arguments, the generator prints its
// usage on standard output and writes nothing.
TEST(SampleGenerator, HelpPrintsTheUsageAndWritesNothing) {
    TempFolder folder("help");
    // Two of the cases name this folder along with the help option, so its absence shows that help
    // wins over a request to generate.
    const fs::path target = folder.path() / "not-made";
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"-h"}, {target.string(), "--help"}, {"--if-absent", "-h"}}) {
        SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args[1] : ""));
        const RunResult result = run_generator(args);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_TRUE(result.output_text.starts_with("usage: make_sample_data <folder>"))
            << result.output_text;
        EXPECT_EQ(result.error_text, "");
        EXPECT_FALSE(fs::exists(target));
    }
}

}  // namespace
