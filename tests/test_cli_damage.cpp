// The commands on reference data that cannot be read or is damaged: exit 1,
// the file named, nothing published and an existing output left as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli_harness.h"
#include "refdata/source_file.h"

namespace pellion::cli_test {
namespace {

// Fails every read of the files whose name is name.
class UnreadableFile : public FileReading {
  public:
    explicit UnreadableFile(std::string name) : name_(std::move(name)) {}
    // The real open runs first and its result is passed on, so a failure shows only when the
    // program reads, not when it opens.
    ReadHandle open(const fs::path& path, std::string& reason) override {
        const ReadHandle handle = FileReading::open(path, reason);
        // A handle closed and given again to another file is no longer watched.
        if (path.filename() == name_ || handle == handle_) {
            // Two cases get here. A file with the watched name puts its own handle under watch,
            // replacing an earlier one. A file with another name that received the watched number
            // clears the watch, or its reads would fail too.
            handle_ = path.filename() == name_ ? handle : NoReadHandle;
        }
        return handle;
    }
    std::int64_t read_at(ReadHandle handle, std::uint64_t offset, std::span<char> out,
                         std::string& reason) override {
        // The handle is the only link to the file here, since a read is not given the path. The -1
        // and the reason go to the caller, which has to carry the reason into its message.
        if (handle == handle_) {
            reason = "Input/output error";
            return -1;
        }
        return FileReading::read_at(handle, offset, out, reason);
    }

  private:
    // Compared with the last part of a path only, so the folder makes no difference.
    std::string name_;
    ReadHandle handle_ = NoReadHandle;
};

TEST(CliDamage, AReadErrorPublishesNothingAndLeavesTheOldOutput) {
    const fs::path base = temporary_folder("damage");
    make_fixture(base);
    const fs::path output = base / "old.csv";
    // One turn fails the inhalation coefficients, the other the index, so the error must come
    // through from both.
    for (const std::string file : {"KARVOINH.RSK", "RskInd.NDX"}) {
        SCOPED_TRACE(file);
        // Written afresh in each turn, so the comparison below does not depend on what the turn
        // before left.
        write_file(output, "old\n");
        UnreadableFile failing(file);
        // Declared after failing and therefore destroyed before it, so the object it was given
        // outlives it.
        UseFileReading use(failing);
        const Outcome run =
            pellion({"tabulate", "Am-241", "--route", "h", "--ages", "5,25", "--data",
                     base.string(), "--format", "csv", "--output", output.string(), "--force"});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("DATA/" + file + ": cannot be read (Input/output error)"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(read_file(output), "old\n");
        // Runs while the same reads still fail; with no output file to protect, only the status
        // counts.
        const Outcome risk = pellion({"risk", "Am-241", "--route", "h", "--ages", "5,25", "--air",
                                      "1", "--data", base.string()});
        EXPECT_EQ(risk.status, 1) << risk.err;
    }
    fs::remove_all(base);
}

TEST(CliDamage, AFifoInPlaceOfARiskFileIsRefusedWithoutBlocking) {
    const fs::path base = temporary_folder("damage");
    make_fixture(base);
    // The name has to be free before a FIFO can be made in its place.
    fs::remove(base / "DATA" / "KARVOINH.RSK");
    if (!test_system::fifos) GTEST_SKIP() << test_system::NoFifos;
    ASSERT_TRUE(test_system::make_fifo(base / "DATA" / "KARVOINH.RSK"));
    // A plain open of a FIFO for reading waits for a writer, and none comes here. A command that
    // opened the file before looking at its type would hang the test instead of failing it.
    const Outcome check = pellion({"check-data", "--data", base.string()});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("DATA/KARVOINH.RSK: is not a regular file"), std::string::npos)
        << check.out;
    const Outcome tabulate =
        pellion({"tabulate", "Am-241", "--route", "h", "--ages", "5,25", "--data", base.string()});
    EXPECT_EQ(tabulate.status, 1);
    // The output is empty, so no part of a table was printed before the refusal.
    EXPECT_EQ(tabulate.out, "");
    fs::remove_all(base);
}

TEST(CliDamage, CheckDataListsDamagedFieldsAndWarnsOfDoubtfulOnes) {
    struct Case {
        const char* what;
        std::size_t record;  // of KARVOING.RSK, from 1
        std::size_t offset;  // in the record
        std::string text;
        int status;
        std::vector<std::string> lines;  // parts of the output, in order
    };
    // Offsets count from 0 and the columns in the messages from 1: offset 3 with a text of 10
    // characters is columns 4 to 13, offset 31 columns 32 to 41. 1.0E+400 is beyond the range of a
    // double and counts as a problem, status 1; the other two are warnings, status 0. One changed
    // record is reported twice, once for each nuclide that uses the block.
    const std::vector<Case> cases = {
        {"an overflowing coefficient",
         3,
         3,
         "  1.0E+400",
         1,
         {"DATA/RskInd.NDX: record 1 (Am-241): DATA/KARVOING.RSK: record 3, field male mortality "
          "(columns 4 to 13): \"1.0E+400\" is not a finite number.",
          "DATA/RskInd.NDX: record 733 (Zz-9): DATA/KARVOING.RSK: record 3,", "2 problems found."}},
        {"a negative coefficient",
         40,
         31,
         " -3.00E-10",
         0,
         {"warning: DATA/RskInd.NDX: record 1 (Am-241): DATA/KARVOING.RSK: record 40, field male "
          "morbidity (columns 32 to 41): \"-3.00E-10\" is negative",
          "the life table and the intake rates; 2 warnings."}},
        {"a site record without a colon",
         2,
         6,
         " ",
         0,
         {"warning: DATA/RskInd.NDX: record 1 (Am-241): DATA/KARVOING.RSK: record 2: the site "
          "record has no colon",
          "; 2 warnings."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path base = temporary_folder("damage");
        make_fixture(base);
        // Zz-9's inhalation block made whole; both nuclides share the ingestion block.
        const fs::path inhalation = base / "DATA" / "KARVOINH.RSK";
        // Without the second copy Zz-9's block would lie past the end of the file, and that
        // problem would change the counts and the status expected here.
        write_file(inhalation, read_file(inhalation) + read_file(inhalation));
        const fs::path risk = base / "DATA" / "KARVOING.RSK";
        std::string bytes = read_file(risk);
        // Overwrites as many bytes as it puts in, so later records keep their places. For record 3
        // and offset 3 the text starts at 2 x RiskRecordLength + 3.
        bytes.replace((c.record - 1) * RiskRecordLength + c.offset, c.text.size(), c.text);
        write_file(risk, bytes);
        const Outcome run = pellion({"check-data", "--data", base.string()});
        EXPECT_EQ(run.status, c.status) << run.out;
        std::size_t at = 0;
        for (const std::string& line : c.lines) {
            // Searching on from the last match checks the order of the parts. After a miss, at is
            // npos and the remaining searches miss as well.
            at = run.out.find(line, at);
            EXPECT_NE(at, std::string::npos) << line << "\nin\n" << run.out;
        }
        fs::remove_all(base);
    }
}

// The leak checker of a sanitizer build cannot work under ptrace.
const std::string NoLeakCheck = "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 ";

// The program itself under strace, each of its reads of reference data failing
// in turn with EIO: never a success, never a published output.
TEST(CliDamage, EveryFailedReadOfTheProgramUnderStraceIsAnError) {
    if (test_system::on_windows) GTEST_SKIP() << "strace traces Linux programs only";
    // A trial run on a trivial program tells whether tracing works at all, as strace can be
    // installed and still be denied ptrace.
    if (std::system("strace -o /dev/null true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "strace is not installed or may not trace here";
    }
    const fs::path base = temporary_folder("strace");
    make_fixture(base);
    const fs::path output = base / "tables.csv";
    // One job keeps the reads in the same order from run to run, which the numbering of the reads
    // below relies on.
    const std::string command = std::string(PELLION_BINARY) +
                                " tabulate Am-241 --route h --ages 5,25 --format csv --jobs 1 "
                                "--data '" +
                                base.string() + "' --output '" + output.string() + "'";
    // Which reads are the program's own: those after it first opens a file of DATA.
    const fs::path log = base / "strace.log";
    // An undisturbed run, which must succeed, records the opens and reads to be counted.
    ASSERT_EQ(std::system((NoLeakCheck + "strace -f -e trace=openat,pread64 -o '" + log.string() +
                           "' " + command + " >/dev/null 2>&1")
                              .c_str()),
              0);
    ASSERT_TRUE(fs::exists(output));
    // Removed so that a file found after a failing run can only come from that run.
    fs::remove(output);
    int before = 0, reads = 0;
    bool data_opened = false;
    std::istringstream lines(read_file(log));
    for (std::string line; std::getline(lines, line);) {
        if (line.find("openat(") != std::string::npos && line.find("/DATA/") != std::string::npos)
            data_opened = true;
        // With the parenthesis a call is counted once, even if strace splits it into an unfinished
        // and a resumed line.
        if (line.find("pread64(") == std::string::npos) continue;
        ++(data_opened ? reads : before);
    }
    // Guards against a log in which too few reads were recognised, which would leave the loop
    // below with little or nothing to test.
    ASSERT_GT(reads, 4);
    // strace counts calls from 1. With 2 reads before and 6 of the data, n runs from 3 to 8.
    for (int n = before + 1; n <= before + reads; ++n) {
        SCOPED_TRACE(n);
        const fs::path err = base / "err.txt";
        const int status = test_system::run_shell(
            NoLeakCheck + "strace -f -o /dev/null -e inject=pread64:error=EIO:when=" +
            std::to_string(n) + " " + command + " >/dev/null 2>'" + err.string() + "'");
        ASSERT_NE(status, -1) << "ended by a signal";
        EXPECT_EQ(status, 1);
        EXPECT_NE(read_file(err).find("cannot be read (Input/output error)"), std::string::npos)
            << read_file(err);
        // A sanitizer report can end the program with status 1 as well, so the status alone would
        // not tell it from a reported read error.
        EXPECT_EQ(read_file(err).find("Sanitizer"), std::string::npos) << read_file(err);
        EXPECT_FALSE(fs::exists(output));
    }
    fs::remove_all(base);
}

}  // namespace
}  // namespace pellion::cli_test
