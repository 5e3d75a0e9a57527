// Finding the data folder, its five files and the report folder on a file
// system that distinguishes case, the checks run when the data are opened,
// and the loaders over the generated sample data.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "refdata/data_folder.h"
#include "refdata/nuclide_index.h"
#include "refdata/population.h"
#include "refdata/risk_file.h"
#include "test_refdata_fixtures.h"
#include "test_system.h"

namespace pellion {
namespace {

namespace fs = std::filesystem;
using fixture::TempDir;

// Checks that a problem message holds at most 3 * 85 = 255 bytes and no line feed. The checks are
// EXPECT ones, so a message that is too long fails the test but still lets the loop in the damage
// test go on to its next case.
void expect_fits_the_screen(const std::string& message) {
    EXPECT_LE(message.size(), 3u * 85) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
}

TEST(LocateDataFiles, ValidFolderGivesTheFivePaths) {
    TempDir dir;
    fixture::write_data_folder(dir.path());
    const auto result = locate_data_files(dir.path());
    // The text after << is evaluated only when the check fails, and then problem is set, so
    // reading its message here never touches an empty value. The same pattern is used throughout
    // the tests below.
    EXPECT_FALSE(result.problem) << result.problem->message;
    EXPECT_EQ(result.files.index, dir / "DATA/RskInd.NDX");
    EXPECT_EQ(result.files.inhalation, dir / "DATA/KARVOINH.RSK");
    EXPECT_EQ(result.files.ingestion, dir / "DATA/KARVOING.RSK");
    EXPECT_EQ(result.files.life_table, dir / "DATA/Surv90e.dat");
    EXPECT_EQ(result.files.intake_rates, dir / "DATA/usage.dat");
}

// One way to spoil a complete data folder. The damage function gets the path of DATA itself, every
// text in mentions has to appear in the message, and needs_links marks cases that cannot be set up
// where symbolic links are unavailable.
struct DamageCase {
    const char* what;
    std::function<void(const fs::path& data)> damage;
    std::vector<std::string> mentions;  // empty: no problem expected
    // Looked for only when it is not empty, because a search for an empty text succeeds at
    // position 0 and would fail each case that leaves this out.
    std::string absent = {};            // a hint that does not apply
    bool needs_links = false;
};

TEST(LocateDataFiles, EachMissingOrDamagedFileIsNamedWithWhatWasExpected) {
    // 733 records of 39 bytes make 28587 bytes, the size that the short index case expects in its
    // message. The lambdas below hold this string and the line lists by reference, which works
    // because they run before this test returns.
    const std::string index_bytes = fixture::index_bytes(fixture::index_names());
    auto life_lines = fixture::life_table_lines();
    auto repeated_age = life_lines;
    repeated_age[3 + 20] = repeated_age[3 + 19];

    const std::vector<DamageCase> cases = {
        {"no DATA folder", [](const fs::path& d) { fs::remove_all(d); }, {"DATA", "missing"}},
        {"DATA is a file",
         [](const fs::path& d) {
             // The folder has to go first, since a file cannot be written at a path that a folder
             // still occupies.
             fs::remove_all(d);
             fixture::write_file(d, "x");
         },
         {"DATA: is a file, not a folder", "RskInd.NDX"}},
        {"DATA a link that leads nowhere",
         [](const fs::path& d) {
             fs::remove_all(d);
             // A relative link target is resolved from the folder that holds the link, here the
             // temporary folder, where nothing is called "nowhere". The link itself exists while
             // its target does not, and the message must say so instead of calling DATA missing.
             fs::create_symlink("nowhere", d);
         },
         {"DATA: is a link that leads nowhere"},
         "",
         true},
        {"index a link that leads nowhere",
         [](const fs::path& d) {
             fs::remove(d / "RskInd.NDX");
             // The name is freed by the remove above, as a link cannot be created over an existing
             // file. The message still has to say what was expected there, the 733 records.
             fs::create_symlink("nowhere", d / "RskInd.NDX");
         },
         {"DATA/RskInd.NDX: is a link that leads nowhere", "733 records"},
         "",
         true},
        {"no index",
         [](const fs::path& d) { fs::remove(d / "RskInd.NDX"); },
         {"DATA/RskInd.NDX: not found", "733 records of 39 bytes"}},
        {"no inhalation file",
         [](const fs::path& d) { fs::remove(d / "KARVOINH.RSK"); },
         {"DATA/KARVOINH.RSK: not found", "inhalation"}},
        {"no ingestion file",
         [](const fs::path& d) { fs::remove(d / "KARVOING.RSK"); },
         {"DATA/KARVOING.RSK: not found", "ingestion"}},
        {"no life table",
         [](const fs::path& d) { fs::remove(d / "Surv90e.dat"); },
         {"DATA/Surv90e.dat: not found", "life table"}},
        {"no intake rates",
         [](const fs::path& d) { fs::remove(d / "usage.dat"); },
         {"DATA/usage.dat: not found", "intake rates"}},
        {"folder in place of a file",
         [](const fs::path& d) {
             fs::remove(d / "KARVOING.RSK");
             // The name exists and matches, so a check for existence alone would accept it; the
             // message must say that it is a folder.
             fs::create_directory(d / "KARVOING.RSK");
         },
         {"DATA/KARVOING.RSK: is a folder"}},
        {"short index",
         [&](const fs::path& d) {
             // One byte less than the full size, 28587 - 1 = 28586, must be refused. The next case
             // adds a byte instead and expects no problem, so the size is a lower limit and not an
             // exact match.
             fixture::write_file(d / "RskInd.NDX", index_bytes.substr(0, index_bytes.size() - 1));
         },
         {"DATA/RskInd.NDX: holds 28586 bytes", "28587"}},
        {"index with a trailing byte",
         [&](const fs::path& d) { fixture::write_file(d / "RskInd.NDX", index_bytes + "\x1A"); },
         {}},
        {"short life table with a stray line feed",
         [&](const fs::path& d) {
             auto lines = life_lines;
             lines.resize(100);
             // The 100 kept lines are followed by an empty line ended by CR LF and then a lone
             // line feed, which counts as one more line: 100 + 1 + 1 = 102. As the file does have
             // carriage returns, the hint about them must not appear.
             fixture::write_file(d / "Surv90e.dat", fixture::join(lines, "\r\n") + "\r\n\n");
         },
         {"DATA/Surv90e.dat: has 102 lines"},
         "carriage returns"},
        {"short life table",
         [&](const fs::path& d) {
             auto lines = life_lines;
             // Keeps the 3 header lines and the ages 0 to 96, 100 lines in place of the 114 that
             // the fixture writes.
             lines.resize(100);
             fixture::write_file(d / "Surv90e.dat", fixture::join(lines, "\r\n"));
         },
         {"DATA/Surv90e.dat: has 100 lines", "111 data lines"}},
        {"intake rates with LF line ends",
         [](const fs::path& d) {
             // Lines are ended by carriage returns as far as the count goes, so all 115 lines
             // joined by bare line feeds count as a single one. The message has to add the hint
             // about carriage returns, as "1 line" alone would puzzle a user whose editor shows
             // 115.
             fixture::write_file(d / "usage.dat", fixture::join(fixture::intake_lines(), "\n"));
         },
         {"DATA/usage.dat: has 1 line", "carriage returns"}},
        {"repeated age",
         [&](const fs::path& d) {
             fixture::write_file(d / "Surv90e.dat", fixture::join(repeated_age, "\r\n"));
         },
         {"DATA/Surv90e.dat: line 24", "age 19"}},
    };
    for (const auto& c : cases) {
        if (c.needs_links && !test_system::symbolic_links) {
            // Prints a note and goes on, because GTEST_SKIP would return from the test and drop
            // the cases that follow.
            std::printf("not tried: %s (%s)\n", c.what, test_system::NoSymbolicLinks);
            continue;
        }
        // Each case gets a new folder, so the damage of one case cannot show up in the message of
        // the next.
        TempDir dir;
        fixture::write_data_folder(dir.path());
        c.damage(dir / "DATA");
        const auto result = locate_data_files(dir.path());
        // A case without mentions is a harmless change, and the folder must still be accepted.
        if (c.mentions.empty()) {
            EXPECT_FALSE(result.problem) << c.what << ": " << result.problem->message;
            continue;
        }
        // Fatal, because the lines below read the message and there would be none to read. It also
        // ends the test, so later cases are not tried after such a failure.
        ASSERT_TRUE(result.problem) << c.what;
        for (const auto& part : c.mentions)
            EXPECT_NE(result.problem->message.find(part), std::string::npos)
                << c.what << ": " << result.problem->message;
        if (!c.absent.empty()) {
            EXPECT_EQ(result.problem->message.find(c.absent), std::string::npos)
                << c.what << ": " << result.problem->message;
        }
        expect_fits_the_screen(result.problem->message);
    }
}

TEST(LocateDataFiles, UnreadableFileIsNamed) {
    // A process that is not bound by permission bits, such as one run by root, would open the file
    // regardless, so the test can only be made where the bits take effect.
    if (!test_system::permission_bits_protect()) GTEST_SKIP() << test_system::NoPermissionBits;
    TempDir dir;
    fixture::write_data_folder(dir.path());
    // The file keeps its name in a folder that can still be listed. It is therefore found, and the
    // failure comes only on opening it, which must read differently from "not found".
    fs::permissions(dir / "DATA/usage.dat", fs::perms::none);
    const auto result = locate_data_files(dir.path());
    ASSERT_TRUE(result.problem);
    EXPECT_NE(result.problem->message.find("DATA/usage.dat: cannot be opened"), std::string::npos)
        << result.problem->message;
}

TEST(LocateDataFiles, FolderAndFileNamesAreMatchedIgnoringCase) {
    {
        TempDir dir;
        // Only the folder is spelled differently here; the second block varies the file names as
        // well.
        fixture::write_data_folder(dir.path(), "data");
        const auto result = locate_data_files(dir.path());
        EXPECT_FALSE(result.problem) << result.problem->message;
        EXPECT_EQ(result.files.index, dir / "data/RskInd.NDX");
        EXPECT_EQ(result.files.life_table, dir / "data/Surv90e.dat");
    }
    {
        TempDir dir;
        fixture::write_data_folder(dir.path(), "Data");
        test_system::respell(dir / "Data/RskInd.NDX", "rskind.ndx");
        test_system::respell(dir / "Data/Surv90e.dat", "SURV90E.DAT");
        const auto result = locate_data_files(dir.path());
        EXPECT_FALSE(result.problem) << result.problem->message;
        // The paths returned carry the spelling on disk and not the one the program asks for,
        // since on a file system that distinguishes case only the former can be opened.
        // KARVOINH.RSK was not respelled and keeps its name.
        EXPECT_EQ(result.files.index, dir / "Data/rskind.ndx");
        EXPECT_EQ(result.files.inhalation, dir / "Data/KARVOINH.RSK");
        EXPECT_EQ(result.files.life_table, dir / "Data/SURV90E.DAT");

        // A message names the folder as it is spelled on disk.
        fs::remove(dir / "Data/usage.dat");
        const auto missing = locate_data_files(dir.path());
        ASSERT_TRUE(missing.problem);
        // Searching backwards from position 0 can only match at the start, so this tests that the
        // message begins with the text. A message that spelled the folder "DATA" or put words
        // before the path would fail.
        EXPECT_EQ(missing.problem->message.rfind("Data/usage.dat: not found", 0), 0u)
            << missing.problem->message;
    }
}

TEST(LocateDataFiles, EachGroupPrefersItsOwnSpellingWhenBothFoldersExist) {
    TempDir dir;
    // With case ignored, the second write_data_folder would land in the folder made by the first,
    // leaving no choice between two to test.
    if (test_system::file_system_ignores_case(dir.path())) {
        GTEST_SKIP() << "a file system that ignores case cannot hold both DATA and data";
    }
    fixture::write_data_folder(dir.path(), "DATA");
    fixture::write_data_folder(dir.path(), "data");
    // Both folders are complete, so no absent file forces the choice. The index and the risk files
    // prefer DATA, while the life table and the intake rates prefer data; one call can thus return
    // paths from two folders.
    const auto result = locate_data_files(dir.path());
    EXPECT_FALSE(result.problem) << result.problem->message;
    EXPECT_EQ(result.files.index, dir / "DATA/RskInd.NDX");
    EXPECT_EQ(result.files.ingestion, dir / "DATA/KARVOING.RSK");
    EXPECT_EQ(result.files.life_table, dir / "data/Surv90e.dat");
    EXPECT_EQ(result.files.intake_rates, dir / "data/usage.dat");
}

TEST(FindEntry, ExactSpellingFirstThenIgnoringAsciiCase) {
    TempDir dir;
    if (test_system::file_system_ignores_case(dir.path())) {
        // One file per name: whatever the spelling asked for, the one on disk.
        fixture::write_file(dir / "Surv90E.DAT", "c");
        EXPECT_EQ(test_system::names_in(dir.path()), std::vector<std::string>{"Surv90E.DAT"});
        for (const char* asked : {"Surv90E.DAT", "surv90e.dat", "SURV90E.dat"}) {
            const auto found = find_entry(dir.path(), asked);
            ASSERT_TRUE(found) << asked;
            EXPECT_EQ(found->filename().string(), "Surv90E.DAT") << asked;
        }
        // The whole name has to match: a name that is only the beginning of the one on disk is not
        // found.
        EXPECT_EQ(find_entry(dir.path(), "surv90e.da"), std::nullopt);
        // The checks below need usage.dat and USAGE.DAT side by side, which this file system
        // cannot hold.
        return;
    }
    fixture::write_file(dir / "usage.dat", "a");
    fixture::write_file(dir / "USAGE.DAT", "b");
    fixture::write_file(dir / "Surv90E.DAT", "c");
    fixture::write_file(dir / "\xC3\xA9t\xC3\xA9.dat", "d");  // é is not an ASCII letter
    // Both spellings are present and match each other when case is ignored, so these two checks
    // show that the exact spelling wins over any other match.
    EXPECT_EQ(find_entry(dir.path(), "usage.dat"), dir / "usage.dat");
    EXPECT_EQ(find_entry(dir.path(), "USAGE.DAT"), dir / "USAGE.DAT");
    // Neither file has this exact spelling. 'U' (0x55) sorts before 'u' (0x75), so USAGE.DAT is
    // taken, and the answer does not depend on the order in which the folder is listed, which is
    // unspecified.
    EXPECT_EQ(find_entry(dir.path(), "Usage.dat"), dir / "USAGE.DAT");  // the smaller name
    EXPECT_EQ(find_entry(dir.path(), "surv90e.dat"), dir / "Surv90E.DAT");
    // The bytes of the accented letters are equal on both sides and only the ASCII extension
    // differs in case. In the next check the capital has the byte 0x89 where the small letter has
    // 0xA9, and as such bytes are not folded there is no match.
    EXPECT_EQ(find_entry(dir.path(), "\xC3\xA9t\xC3\xA9.DAT"), dir / "\xC3\xA9t\xC3\xA9.dat");
    EXPECT_EQ(find_entry(dir.path(), "\xC3\x89t\xC3\x89.dat"), std::nullopt);
    EXPECT_EQ(find_entry(dir.path(), "usage.da"), std::nullopt);
    // A folder that does not exist gives an empty result and not an exception.
    EXPECT_EQ(find_entry(dir / "absent", "usage.dat"), std::nullopt);
}

TEST(LocateOutputFolder, OutputOrOutputInAnyCaseButOnlyAFolder) {
    // Folders and files are kept apart because a file must never be chosen, whatever its spelling.
    // An empty expected means that no output folder is found.
    struct Case {
        std::vector<std::string> folders;
        std::vector<std::string> files;
        std::optional<std::string> expected;
    };
    // The pairs fix the order of preference: "Output" first, then "output", then another spelling
    // such as "OUTPUT". A file named "Output" does not hide the folder "OUTPUT", and "Outputs"
    // shows that a longer name does not match.
    const std::vector<Case> cases = {
        {{"Output"}, {}, "Output"},
        {{"output"}, {}, "output"},
        {{"OUTPUT"}, {}, "OUTPUT"},
        {{"output", "Output"}, {}, "Output"},
        {{"OUTPUT", "output"}, {}, "output"},
        {{"OUTPUT"}, {"Output"}, "OUTPUT"},
        {{}, {"Output"}, std::nullopt},
        {{"Outputs"}, {}, std::nullopt},
        {{}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // Two names that differ only in case are one name there.
        if (c.folders.size() + c.files.size() > 1 &&
            test_system::file_system_ignores_case(dir.path())) {
            continue;
        }
        for (const auto& f : c.folders) fs::create_directory(dir / f);
        for (const auto& f : c.files) fixture::write_file(dir / f, "x");
        const auto found = locate_output_folder(dir.path());
        if (c.expected) {
            EXPECT_EQ(found, dir / *c.expected) << *c.expected;
        } else {
            EXPECT_EQ(found, std::nullopt) << (found ? found->string() : "");
        }
    }
}

// Names, sizes and modification times of every entry under a folder.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> listing(const fs::path& dir) {
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> entries;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        // Folders are entered with size 0, since file_size is not defined portably for anything
        // but files.
        const auto size = entry.is_regular_file() ? entry.file_size() : 0;
        // Keys are relative to dir, and the map sorts them, so two listings compare equal whatever
        // order the iterator visits the entries in.
        entries[entry.path().lexically_relative(dir).string()] = {size, entry.last_write_time()};
    }
    return entries;
}

// Opens and reads everything the program reads from a data folder.
void read_everything(const fs::path& base) {
    // The problem is not checked and no result below is used: the callers compare the folder
    // before and after. One of them runs this with usage.dat removed, where a check for success
    // would fail.
    const auto located = locate_data_files(base);
    NuclideIndex index(located.files.index);
    // K0367 is the middle record, so the first probe finds it. The fixture gives each record
    // ingestion block 1 with one form, which KARVOING.RSK does contain.
    const int found = index.find_nuclide("K0367");
    const auto location = block_location(index.read_record(found), IntakeRoute::Ingestion);
    RecordFile risk(located.files.ingestion, RiskRecordLength);
    load_risk_block(risk, "DATA/KARVOING.RSK", location);
    load_population(located.files, base);
    read_life_table(located.files.life_table);
    read_intake_rates(located.files.intake_rates);
    // Opening and reading names that do not exist is part of the test, because a file opened for
    // writing as well could be created by the attempt.
    NuclideIndex absent(base / "DATA" / "Absent.NDX");
    absent.find_nuclide("K0001");
    RecordFile absent_risk(base / "DATA" / "Absent.RSK", RiskRecordLength);
    read_risk_block(absent_risk, {1, 1});
}

TEST(DataFolder, NothingIsCreatedOrChangedInData) {
    TempDir dir;
    fixture::write_data_folder(dir.path());
    // Removed before the first listing, so that a reader that creates the file it cannot find
    // shows up as a new entry.
    fs::remove(dir / "DATA/usage.dat");
    const auto before = listing(dir / "DATA");

    read_everything(dir.path());
    // The loader has to report the absent file, while the plain reader on the next line merely has
    // to leave the folder alone.
    EXPECT_TRUE(load_intake_rates(dir / "DATA/usage.dat", "DATA/usage.dat").problem());
    read_intake_rates(dir / "DATA/usage.dat");
    EXPECT_TRUE(locate_data_files(dir.path()).problem);

    EXPECT_EQ(listing(dir / "DATA"), before);
    // The comparison above already covers new entries; these two checks name the likeliest ones,
    // so that a failure says which file was created.
    EXPECT_FALSE(fs::exists(dir / "DATA/usage.dat"));
    EXPECT_FALSE(fs::exists(dir / "DATA/Absent.NDX"));
}

TEST(DataFolder, ReadOnlyDataWorks) {
    TempDir dir;
    fixture::write_data_folder(dir.path());
    for (const auto& entry : fs::directory_iterator(dir / "DATA"))
        fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::group_read);
    // Without the write bit no entry can be added to or removed from the folder. The execute bit
    // stays, because without it the files inside could not be reached by their paths.
    fs::permissions(dir / "DATA", fs::perms::owner_read | fs::perms::owner_exec);
    const auto before = listing(dir / "DATA");

    const auto located = locate_data_files(dir.path());
    EXPECT_FALSE(located.problem) << located.problem->message;
    NuclideIndex index(located.files.index);
    ASSERT_TRUE(index.is_open());
    EXPECT_EQ(index.find_nuclide("K0367"), 367);
    const Loaded<PopulationTables> tables = load_population(located.files, dir.path());
    ASSERT_TRUE(tables) << tables.problem()->message;
    // Tables are indexed from 1, so row 111 is the last one and holds age 111 - 1 = 110.
    EXPECT_EQ(tables->age_grid[111], 110);
    RecordFile risk(located.files.ingestion, RiskRecordLength);
    // Asks for two forms starting at record 1, and the fixture writes exactly two blocks into
    // KARVOING.RSK. The label of form 2 is right only if the reader steps over the whole first
    // block: its label and, for each site, one text record and the age rows.
    const Loaded<RiskBlock> block = load_risk_block(risk, "DATA/KARVOING.RSK", {1, 2});
    ASSERT_TRUE(block) << block.problem()->message;
    EXPECT_EQ(block->form_labels[2], "Form 2 label");
    read_everything(dir.path());

    // Permission bits do not hold back root, so for such a run this comparison, not the bits,
    // shows that nothing was written.
    EXPECT_EQ(listing(dir / "DATA"), before);
}

// The generated sample data, made once for all the tests below.
class SampleData : public ::testing::Test {
  protected:
    // Runs once before the first test of the suite. The folder is held by a pointer so that it
    // outlives the single tests, each of which gets its own fixture object.
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        // Both paths are quoted because they may contain blanks, and the generator's output is
        // discarded to keep it out of the test log.
        const std::string command = test_system::shell_quoted(PELLION_SAMPLE_GENERATOR) + " " +
                                    test_system::shell_quoted(dir_->path().string()) + " >" +
                                    test_system::NullDevice;
        status_ = test_system::run_shell(command);
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    // A fatal failure here keeps the test body from running, so a failed generator is reported by
    // each test as such and not as a string of absent files.
    void SetUp() override { ASSERT_EQ(status_, 0) << "make_sample_data failed"; }

    // Valid only between SetUpTestSuite and TearDownTestSuite, as it dereferences dir_.
    static const fs::path& base() { return dir_->path(); }

  private:
    static inline TempDir* dir_ = nullptr;
    // Starts at -1 so that a generator that was never run counts as failed.
    static inline int status_ = -1;
};

TEST_F(SampleData, PassesTheChecksAndFindsEveryNuclideOfItsIndex) {
    const auto located = locate_data_files(base());
    ASSERT_FALSE(located.problem) << located.problem->message;
    EXPECT_TRUE(locate_output_folder(base()));

    NuclideIndex index(located.files.index);
    RecordFile inhalation(located.files.inhalation, RiskRecordLength);
    RecordFile ingestion(located.files.ingestion, RiskRecordLength);
    int blocks = 0;
    for (int n = 1; n <= IndexRecordCount; ++n) {
        // Kept in a string of its own, because the search on the next lines reads other records
        // through the same index.
        const std::string name = index.read_record(n).nuclide_name();
        ASSERT_FALSE(name.empty()) << "record " << n;
        // Finding each name at its own number also shows that the names are sorted and distinct:
        // of two equal names the search could return only one number, and the other record would
        // fail.
        ASSERT_EQ(index.find_nuclide(name), n) << name;
        const auto& record = index.read_record(n);
        for (const auto route : {IntakeRoute::Inhalation, IntakeRoute::Ingestion}) {
            const auto at = block_location(record, route);
            const bool inh = route == IntakeRoute::Inhalation;
            // Checked for records without forms too, so a count of 0 must not be reported as a
            // problem.
            const auto problem = check_risk_block(
                inh ? inhalation : ingestion, inh ? "DATA/KARVOINH.RSK" : "DATA/KARVOING.RSK", at);
            ASSERT_FALSE(problem) << name << ": " << problem->message;
            // Adds 1 for a location that has forms and 0 for one that has none. The total keeps
            // the test from passing on an index in which no record points to a block.
            blocks += at.form_count > 0;
        }
    }
    EXPECT_GT(blocks, 0);
}

TEST_F(SampleData, LoadsTablesAndABlockOfEachRoute) {
    const auto located = locate_data_files(base());
    ASSERT_FALSE(located.problem) << located.problem->message;

    const Loaded<PopulationTables> loaded = load_population(located.files, base());
    ASSERT_TRUE(loaded) << loaded.problem()->message;
    const PopulationTables& tables = *loaded;
    const IntakeRateTable& r = tables.rates;
    for (int k = 1; k <= AgeRowCount; ++k) {
        // Rows count from 1 and ages from 0, so row 1 is age 0 and row 111 is age 110.
        ASSERT_EQ(tables.age_grid[k], k - 1) << k;
        ASSERT_GT(tables.survival_male[k], 0) << k;
        ASSERT_GT(tables.survival_female[k], 0) << k;
        for (const AgeTable* column : {&r.inhalation_male, &r.inhalation_female, &r.water_male,
                                       &r.water_female, &r.diet_male, &r.diet_female})
            ASSERT_GT((*column)[k], 0) << k;
    }

    NuclideIndex index(located.files.index);
    for (const auto route : {IntakeRoute::Inhalation, IntakeRoute::Ingestion}) {
        // The nuclide with the most forms of this route.
        BlockLocation widest;
        for (int n = 1; n <= IndexRecordCount; ++n) {
            const auto at = block_location(index.read_record(n), route);
            // The strict comparison keeps the first of several records with the same count.
            if (at.form_count > widest.form_count) widest = at;
        }
        // Fatal, together with the upper limit, because the count is used below as a subscript of
        // form_labels and as a form number.
        ASSERT_GT(widest.form_count, 0);
        ASSERT_LE(widest.form_count, MaxForms);
        RecordFile file(
            route == IntakeRoute::Inhalation ? located.files.inhalation : located.files.ingestion,
            RiskRecordLength);
        const Loaded<RiskBlock> block = load_risk_block(
            file, route == IntakeRoute::Inhalation ? "DATA/KARVOINH.RSK" : "DATA/KARVOING.RSK",
            widest);
        ASSERT_TRUE(block) << block.problem()->message;
        for (int f = 1; f <= widest.form_count; ++f) {
            EXPECT_FALSE(block->form_labels[f].empty()) << f;
            EXPECT_EQ(block->form_labels[f].find('\0'), std::string::npos) << f;
        }
        for (int s = 1; s <= SiteCount; ++s) {
            EXPECT_FALSE(block->site_names[s].empty()) << s;
            // The length 4 is given because the set starts with a NUL, which would otherwise end
            // the literal at once and leave an empty set that matches nothing.
            EXPECT_EQ(block->site_names[s].find_first_of(std::string("\0\r\n:", 4)),
                      std::string::npos)
                << block->site_names[s];
        }
        // Coefficients are risks per Bq: positive and far below 1.
        for (int k = 1; k <= AgeRowCount; ++k)
            for (int g = Male; g <= Female; ++g) {
                // Site 1 of the last form is read, which lies furthest into the block among the
                // forms and so would show an error in the step from form to form.
                const double m = block->mortality.at(k, 1, widest.form_count, g);
                ASSERT_GT(m, 0) << k;
                ASSERT_LT(m, 1) << k;
                // Cases of a disease include the fatal ones, so morbidity can equal mortality but
                // not fall below it.
                ASSERT_GE(block->morbidity.at(k, 1, widest.form_count, g), m) << k;
            }
    }
}

}  // namespace
}  // namespace pellion
