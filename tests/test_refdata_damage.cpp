// The readers of reference data on damaged files and failing systems: every
// failed open or read, damaged number field, NUL byte or FIFO is a problem that
// names the file, never zeros passed on as data.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "refdata/nuclide_index.h"
#include "refdata/population.h"
#include "refdata/risk_file.h"
#include "refdata/source_file.h"
#include "refdata/text_lines.h"
#include "test_refdata_fixtures.h"
#include "test_system.h"

namespace pellion {
namespace {

using fixture::TempDir;
namespace fs = std::filesystem;

// Fails the Nth open or the Nth read of files whose name ends in suffix, as
// an I/O error would; counts the bytes read from them.
class FailingReading : public FileReading {
  public:
    // The counters are raised before they are compared, so 1 means the first open or read, and the
    // default 0 never fails and leaves an object that only counts bytes.
    explicit FailingReading(std::string suffix, int fail_open = 0, int fail_read = 0)
        : suffix_(std::move(suffix)), fail_open_(fail_open), fail_read_(fail_read) {}

    ReadHandle open(const fs::path& path, std::string& reason) override {
        const std::string name = path.filename().string();
        // The length is compared first, since the subtraction after it would wrap round for a name
        // shorter than the suffix.
        const bool watched =
            name.size() >= suffix_.size() &&
            name.compare(name.size() - suffix_.size(), suffix_.size(), suffix_) == 0;
        // Only watched files raise the counter, because && stops before the increment for others.
        // The failure returns before the real open, so no handle is left to close.
        if (watched && ++opens_ == fail_open_) {
            reason = "Input/output error";
            return NoReadHandle;
        }
        const ReadHandle handle = FileReading::open(path, reason);
        // A read is given a handle and no path, so the handles of watched files are remembered
        // here for read_at to recognise.
        if (watched && handle != NoReadHandle) watched_.insert(handle);
        return handle;
    }
    std::int64_t read_at(ReadHandle handle, std::uint64_t offset, std::span<char> out,
                         std::string& reason) override {
        if (watched_.count(handle) != 0) {
            // Exactly one read fails, without reaching the file; the counter then moves past
            // fail_read_ and later reads go through.
            if (++reads_ == fail_read_) {
                reason = "Input/output error";
                return -1;
            }
            const std::int64_t got = FileReading::read_at(handle, offset, out, reason);
            // A failed read returns -1, which would turn into a huge number in the unsigned total
            // if it were added.
            if (got > 0) bytes_ += std::uint64_t(got);
            return got;
        }
        return FileReading::read_at(handle, offset, out, reason);
    }
    std::uint64_t bytes() const { return bytes_; }

  private:
    std::string suffix_;
    int fail_open_, fail_read_;
    // These run over all files with the suffix together, not per file, so a second open of the
    // same file is open number 2.
    int opens_ = 0, reads_ = 0;
    std::uint64_t bytes_ = 0;
    std::set<ReadHandle> watched_;
};

// Loads one file by the reader that belongs to its name and returns the problem's text, or an
// empty string when it loaded. Names without a branch of their own are read as intake rates, so a
// test of another kind of file needs a new branch here.
std::string problem_of_loading(const fs::path& data, const std::string& file) {
    if (file == "RskInd.NDX") {
        NuclideIndex index(data / file);
        // The result is not needed: the lookup is made so that a read failing during it shows in
        // failure(), as a failed open does.
        index.find_nuclide("K0100");
        return index.failure();
    }
    if (file == "KARVOING.RSK") {
        RecordFile risk(data / file, RiskRecordLength);
        // The block {1, 2} starts at record 1 and covers two forms.
        const Loaded<RiskBlock> block = load_risk_block(risk, "DATA/" + file, {1, 2});
        return block ? "" : block.problem()->message;
    }
    const fs::path path = data / file;
    if (file == "Surv90e.dat") {
        const Loaded<LifeTable> table = load_life_table(path, "DATA/" + file);
        return table ? "" : table.problem()->message;
    }
    const Loaded<IntakeRateTable> rates = load_intake_rates(path, "DATA/" + file);
    return rates ? "" : rates.problem()->message;
}

TEST(ReadingFaults, AFailedOpenOrReadOfAnyFileIsAProblemWithTheSystemsReason) {
    TempDir dir;
    fixture::write_data_folder(dir.path());
    const fs::path data = dir / "DATA";
    for (const std::string file : {"RskInd.NDX", "KARVOING.RSK", "Surv90e.dat", "usage.dat"}) {
        SCOPED_TRACE(file);
        // The undamaged file must load first; otherwise a problem found below might not come from
        // the injected failure.
        EXPECT_EQ(problem_of_loading(data, file), "");
        {
            // The failing object is declared before the one that puts it to use, so it is
            // destroyed after it. The inner scope ends the replacement before the next loop makes
            // its own.
            FailingReading failing(file, 1, 0);
            UseFileReading use(failing);
            EXPECT_NE(problem_of_loading(data, file)
                          .find("cannot be opened for reading "
                                "(Input/output error)"),
                      std::string::npos);
        }
        // For the second read only RskInd.NDX is judged, so opening it and looking up a nuclide
        // must take at least two reads. If the index were ever read in one go, nothing would fail
        // and this check would have to change.
        for (const int read : {1, 2}) {
            FailingReading failing(file, 0, read);
            UseFileReading use(failing);
            const std::string problem = problem_of_loading(data, file);
            // The text tables and the block are read in one read each.
            if (read == 2 &&
                (file == "Surv90e.dat" || file == "usage.dat" || file == "KARVOING.RSK")) {
                continue;
            }
            EXPECT_NE(problem.find("cannot be read (Input/output error)"), std::string::npos)
                << "read " << read << ": " << problem;
        }
    }
}

// Opening a FIFO for reading ordinarily waits for a writer, and none exists here, so a reader that
// did not refuse it would hang the test instead of failing it.
TEST(ReadingFaults, FifosAndFoldersAreRefusedWithoutBlocking) {
    TempDir dir;
    const fs::path fifo = dir / "KARVOINH.RSK";
    if (!test_system::fifos) GTEST_SKIP() << test_system::NoFifos;
    ASSERT_TRUE(test_system::make_fifo(fifo));
    fs::create_directory(dir / "usage.dat");

    const RecordFile records(fifo, RiskRecordLength);
    // Both readers keep the failure as a bare reason without a file name. The table loader puts
    // the shown name in front and ends the sentence, as the last check expects.
    EXPECT_FALSE(records.is_open());
    EXPECT_EQ(records.failure(), "is not a regular file");
    const TextLineReader lines(fifo, 114);
    EXPECT_EQ(lines.failure(), "is not a regular file");
    const Loaded<IntakeRateTable> rates = load_intake_rates(dir / "usage.dat", "DATA/usage.dat");
    ASSERT_FALSE(rates);
    EXPECT_EQ(rates.problem()->message, "DATA/usage.dat: is a folder.");
}

TEST(TextLineReader, StopsAtTheLinesItIsAskedForAndKeepsLongLinesShort) {
    TempDir dir;
    // Header and 111 rows, then 300 000 lines that are never used.
    std::string bytes = fixture::join(fixture::life_table_lines(), "\r\n");
    const std::string extra(30, '7');
    // Each extra line has 30 digits and two line end bytes, so 300 000 of them add 9.6 million
    // bytes, against the 65 536 that may be read.
    for (int i = 0; i < 300'000; ++i) bytes += extra + "\r\n";
    fixture::write_file(dir / "Surv90e.dat", bytes);
    FailingReading counting("Surv90e.dat");
    UseFileReading use(counting);
    const TextLineReader reader(dir / "Surv90e.dat", 114);
    EXPECT_EQ(reader.line_count(), 114u);
    // This comes before the life table is loaded, because that load opens the same file again and
    // would add to the count.
    EXPECT_LE(counting.bytes(), 64u * 1024) << "of " << bytes.size();
    EXPECT_TRUE(load_life_table(dir / "Surv90e.dat", "DATA/Surv90e.dat"));

    // Lines ended by line feeds alone are one line, kept short.
    fixture::write_file(dir / "lf.dat", std::string(3'000'000, '\n'));
    // The counting object is still in use but does not watch this name. The line is cut to
    // KeptLineLength, yet all 3 000 000 line feeds are counted, so counting goes on beyond the
    // part that is kept.
    const TextLineReader one(dir / "lf.dat", 114);
    ASSERT_EQ(one.line_count(), 1u);
    EXPECT_EQ(one.lines()[0].size(), KeptLineLength);
    EXPECT_EQ(one.lone_line_feeds(), 3'000'000u);
}

struct TableCase {
    const char* what;
    bool life;             // life table, else intake rates
    int line;              // file line (from 1) whose field is replaced
    int column, width;     // the field
    std::string text;      // written right-aligned into it
    const char* expected;  // part of the problem, or "" when it loads
};

TEST(TextTables, NumberFieldsThatAreNotFiniteNumbersAreDamage) {
    // Columns count from 1 and include both ends: column 18 with width 11 is reported as 18 to 28.
    // The NUL case gives its length of 4, as a string made from the literal alone would stop after
    // "12".
    const std::vector<TableCase> cases = {
        {"text in a survival field", true, 10, 18, 11, "abc",
         "DATA/Surv90e.dat: line 10, field male survival (columns 18 to 28): \"abc\" is not a "
         "number."},
        {"an overflowing age", true, 4, 1, 6, "1E+400",
         "line 4, field age (columns 1 to 6): \"1E+400\" is not a finite number."},
        {"NUL bytes", true, 50, 29, 11, std::string("12\0\0", 4),
         "\"12\\x00\\x00\" is not a number"},
        {"a blank field reads as 0", true, 60, 29, 11, "", ""},
        {"text in a rate", false, 30, 28, 10, "1.5e-3x",
         "DATA/usage.dat: line 30, field male drinking water rate (columns 28 to 37): \"1.5e-3x\""},
        {"an overflowing rate", false, 114, 58, 10, "1.0E+400", "is not a finite number"},
        {"a negative rate loads", false, 20, 8, 10, "-1.5", ""},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        auto lines = c.life ? fixture::life_table_lines() : fixture::intake_lines();
        std::string& line = lines[std::size_t(c.line - 1)];
        line.replace(std::size_t(c.column - 1), std::size_t(c.width),
                     fixture::right(c.text, std::size_t(c.width)));
        const fs::path path = dir / (c.life ? "Surv90e.dat" : "usage.dat");
        fixture::write_file(path, fixture::join(lines, "\r\n"));
        const std::string shown = "DATA/" + path.filename().string();
        const std::string problem =
            c.life
                ? (load_life_table(path, shown) ? ""
                                                : load_life_table(path, shown).problem()->message)
                : (load_intake_rates(path, shown)
                       ? ""
                       : load_intake_rates(path, shown).problem()->message);
        // An empty expectation needs an exact comparison: find("") succeeds in every string and
        // would let a problem pass.
        if (std::string(c.expected).empty()) {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(c.expected), std::string::npos) << problem;
        }
    }
    // A negative rate is only a warning.
    TempDir dir;
    auto lines = fixture::intake_lines();
    lines[19].replace(7, 10, fixture::right("-1.5", 10));
    fixture::write_file(dir / "usage.dat", fixture::join(lines, "\r\n"));
    const DataFindings found = check_intake_rates(dir / "usage.dat", "DATA/usage.dat");
    EXPECT_TRUE(found.damage.empty());
    ASSERT_EQ(found.warnings.size(), 1u);
    EXPECT_NE(found.warnings[0].message.find("line 20, field male inhalation rate"),
              std::string::npos);
}

// The spoiling function changes the sound bytes in place before they are written, so a case can
// damage one field, one byte or the whole file.
struct BlockCase {
    const char* what;
    std::function<void(std::string&)> spoil;  // on the bytes of two forms
    BlockLocation block;
    const char* expected;  // part of the problem, or "" when it loads
};

// Records count from 1 but offsets from 0: record 3, offset 3, width 10 skips two whole records
// and fills the columns that messages call 4 to 13.
void put_field(std::string& bytes, int record, std::size_t offset, std::size_t width,
               const std::string& text) {
    bytes.replace(std::size_t(record - 1) * RiskRecordLength + offset, width,
                  fixture::right(text, width));
}

TEST(RiskBlocks, DamagedRecordsAndFieldsAreRefusedWithTheirPlace) {
    // Record numbers run on through the forms: a form has 1569 records, so the NUL byte placed
    // RecordsPerForm records in belongs to record 1570, the first of the second form. Starting at
    // record 2 instead of 1 puts label text where numbers are expected.
    const std::vector<BlockCase> cases = {
        {"an overflowing coefficient",
         [](std::string& b) { put_field(b, 3, 3, 10, "1.0E+400"); },
         {1, 2},
         "DATA/KARVOING.RSK: record 3, field male mortality (columns 4 to 13): \"1.0E+400\" is "
         "not a finite number."},
        {"text in a coefficient",
         [](std::string& b) { put_field(b, 2000, 41, 9, "abc"); },
         {1, 2},
         "record 2000, field female morbidity (columns 42 to 50): \"abc\" is not a number."},
        {"NUL bytes in a label",
         [](std::string& b) { b[RecordsPerForm * RiskRecordLength + 20] = '\0'; },
         {1, 2},
         "record 1570 holds NUL bytes"},
        {"a file of NUL bytes",
         [](std::string& b) { b.assign(b.size(), '\0'); },
         {1, 2},
         "record 1 holds NUL bytes"},
        {"the block one record off", [](std::string&) {}, {2, 1}, "is not a number"},
        {"a blank coefficient reads as 0",
         [](std::string& b) { put_field(b, 3, 3, 10, ""); },
         {1, 2},
         ""},
        {"a site record without a colon loads",
         [](std::string& b) { b[std::size_t(1) * RiskRecordLength + 6] = ' '; },
         {1, 2},
         ""},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string bytes = fixture::block_records(2);
        c.spoil(bytes);
        fixture::write_file(dir / "KARVOING.RSK", bytes);
        RecordFile file(dir / "KARVOING.RSK", RiskRecordLength);
        const Loaded<RiskBlock> block = load_risk_block(file, "DATA/KARVOING.RSK", c.block);
        // The check returns a problem or nothing, the reverse of the loader's result, so a sound
        // block is true for one and false for the other.
        const auto checked = check_risk_block(file, "DATA/KARVOING.RSK", c.block);
        if (std::string(c.expected).empty()) {
            // The streamed text is evaluated only when the expectation fails, so problem() is not
            // asked of a block that loaded.
            EXPECT_TRUE(block) << block.problem()->message;
            EXPECT_FALSE(checked);
            continue;
        }
        ASSERT_FALSE(block);
        EXPECT_NE(block.problem()->message.find(c.expected), std::string::npos)
            << block.problem()->message;
        ASSERT_TRUE(checked);
        // Loader and check must word the same damage alike, whichever of them meets it.
        EXPECT_EQ(checked->message, block.problem()->message);
    }
}

TEST(RiskBlocks, TheFullCheckListsEachDamagedFieldAndWarnsOfDoubtfulOnes) {
    // The fixture's female mortality is negative throughout: doubtful, not damage,
    // however many; past 20 of a kind, one line counts the rest.
    const std::string sound = fixture::block_records(1);
    DataFindings doubtful;
    // The check works on bytes in memory; no such file is written here, and the name serves the
    // messages alone.
    check_block_bytes(sound, sound.size(), {1, 1}, "DATA/KARVOINH.RSK", doubtful);
    EXPECT_TRUE(doubtful.damage.empty());
    // Twenty warnings are listed and one line counts the other 1534, which makes 1554 in all.
    ASSERT_EQ(doubtful.warnings.size(), 21u);
    EXPECT_EQ(doubtful.warnings[0].message,
              "DATA/KARVOINH.RSK: record 3, field female mortality (columns 14 to 22): "
              "\"-101001\" is negative; coefficients are expected to be 0 or more.");
    EXPECT_EQ(doubtful.warnings.back().message,
              "DATA/KARVOINH.RSK: records 1 to 1569: 1534 more warnings in this block, not "
              "listed.");

    std::string bytes = sound;
    put_field(bytes, 3, 3, 10, "abc");
    put_field(bytes, 7, 13, 9, "1.0E+400");
    // The loader accepts such a record, as the case above shows; only the full check speaks of it.
    bytes[std::size_t(1) * RiskRecordLength + 6] = ' ';  // site 1 loses its colon
    DataFindings found;
    check_block_bytes(bytes, bytes.size(), {1, 1}, "DATA/KARVOINH.RSK", found);
    // Both damaged fields are listed, where load_risk_block gives back a single problem.
    ASSERT_EQ(found.damage.size(), 2u);
    EXPECT_EQ(found.damage[0].message,
              "DATA/KARVOINH.RSK: record 3, field male mortality (columns 4 to 13): \"abc\" is "
              "not a number.");
    EXPECT_NE(found.damage[1].message.find("record 7, field female mortality"), std::string::npos);
    ASSERT_FALSE(found.warnings.empty());
    // Record 2 comes ahead of the negative coefficients, which begin at record 3, so its warning
    // is the first.
    EXPECT_EQ(found.warnings[0].message,
              "DATA/KARVOINH.RSK: record 2: the site record has no colon before the site name.");

    DataFindings zeros;
    const std::string nul(std::size_t(RecordsPerForm) * RiskRecordLength, '\0');
    check_block_bytes(nul, nul.size(), {1, 1}, "DATA/KARVOINH.RSK", zeros);
    // A record of NUL bytes counts once, not once for each of its fields: 20 listed and 1549 more
    // are the 1569 records of the form.
    ASSERT_EQ(zeros.damage.size(), 21u);
    EXPECT_EQ(zeros.damage.back().message,
              "DATA/KARVOINH.RSK: records 1 to 1569: 1549 more damaged fields or records in this "
              "block, not listed.");
}

}  // namespace
}  // namespace pellion
