/*
 * Exercises the life of a report on disk: a working file is taken in a folder, lines go into it,
 * and a rename gives it a final name without replacing a file already there. The tests judge the
 * outcome by reading the folder back, not only by what the report object says of itself. Some
 * drive ReportFile through create, write and then publish or close, while others lay out files by
 * hand and call publish_report directly. Setups that a platform cannot provide are skipped or
 * printed as not tried, so a pass there covers fewer cases.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>

#include "app/report.h"
#include "file_size_limit.h"
#include "test_files.h"
#include "test_system.h"

namespace pellion {
namespace {

namespace fs = std::filesystem;
using test_files::read_file;
using test_files::write_file;

// GoogleTest builds a new fixture object for each TEST_F, so tests share no files. A test that
// loops over cases reuses one folder and has to empty it itself.
class ReportTest : public ::testing::Test {
  protected:
    void SetUp() override { folder_ = test_system::fresh_folder("report"); }
    // Runs after the test body has returned, so reports local to the test are already destroyed
    // when the folder goes.
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(ReportTest, LinesEndInCrLfAndReachTheFileAsTheyEnd) {
    // No second argument goes to create here, and the old text is dropped.
    // AnUnpublishedReportIsKeptNotEmptied passes a name and gets the old text moved aside instead.
    write_file(folder_ / "Scratch.TXT", "old content that must go");
    ReportFile report;
    ASSERT_TRUE(report.create(folder_));
    report.write(" Intake of: ");
    report.write("Diet");
    // Unfinished lines stay with the program; finished ones are on disk at once.
    EXPECT_EQ(read_file(folder_ / "Scratch.TXT"), "");
    report.end_line();
    report.write_line("");
    // Bytes above 0x7F must reach the file unchanged, with no conversion to UTF-8. The letter t
    // and the space also end the hex escapes, which would swallow a following hex digit.
    report.write_line("\xE9t\xE9 8-bit");
    // Read while the report is still open, so it shows that finished lines do not wait for close.
    EXPECT_EQ(read_file(folder_ / "Scratch.TXT"), " Intake of: Diet\r\n\r\n\xE9t\xE9 8-bit\r\n");
    report.write("last, unfinished");
    // Closing writes out the pending text as it stands and adds no CR LF to it.
    report.close();
    EXPECT_FALSE(report.failed());
    EXPECT_EQ(read_file(folder_ / "Scratch.TXT"),
              " Intake of: Diet\r\n\r\n\xE9t\xE9 8-bit\r\nlast, unfinished");
    EXPECT_EQ(report.path(), folder_ / "Scratch.TXT");
}

TEST_F(ReportTest, CreateFailsWithTheCauseNamed) {
    ReportFile report;
    // The folder Output does not exist, and create is expected to fail rather than make it.
    EXPECT_FALSE(report.create(folder_ / "Output"));
    EXPECT_FALSE(report.is_open());
    EXPECT_TRUE(report.failed());
    EXPECT_NE(report.error().find("Output"), std::string::npos) << report.error();
    EXPECT_NE(report.error().find("No such file or directory"), std::string::npos)
        << report.error();
    report.write_line("goes nowhere");  // and does not crash
}

// A write the file system refuses part of the way through (as a full disk
// does) is reported, and the report is cut back to the lines it took whole.
TEST_F(ReportTest, AFailedWriteIsReportedAndTheReportEndsInAWholeLine) {
    if (!test_files::FileSizeLimit::works) GTEST_SKIP() << test_files::NoFileSizeLimit;
    ReportFile report;
    ASSERT_TRUE(report.create(folder_));
    {
        // "first" with its CR LF takes 7 of the 10 bytes. The second line needs 24, so at most 3
        // of its bytes fit before the system refuses, and those must be cut off again to leave the
        // 7. The inner block destroys the limit before the checks run.
        test_files::FileSizeLimit limit(10);
        report.write_line("first");
        report.write_line("lost for want of space");
    }
    EXPECT_TRUE(report.failed());
    EXPECT_NE(report.error().find("cannot write to Scratch.TXT: File too large"), std::string::npos)
        << report.error();
    // After a failed write the report is neither published nor offered through left_at, although
    // the shortened file is still in the folder.
    EXPECT_FALSE(report.publish("X_H010101_0000.TXT"));
    EXPECT_FALSE(report.left_at());
    EXPECT_EQ(read_file(folder_ / "Scratch.TXT"), "first\r\n");
}

// Whatever lies at Scratch.TXT, the run gets a working file of its own that is
// empty, and nothing that was there is emptied, written through or lost.
TEST_F(ReportTest, TheWorkingFileIsAnEmptyFileOfTheRunsOwn) {
    const fs::path scratch = folder_ / "Scratch.TXT";
    const fs::path data_file = folder_ / "DATA" / "usage.dat";
    const std::string data = "reference data\r\n";
    struct Case {
        // Also steers the loop below: its opening words decide which platform check applies, so a
        // new case using links or pipes must begin like the existing ones.
        const char* name;
        std::function<void()> arrange;
        const char* used;  // the working file taken
        std::function<void()> check;
    };
    const Case cases[] = {
        {"nothing there", [] {}, "Scratch.TXT", [] {}},
        {"an empty file", [&] { write_file(scratch, ""); }, "Scratch.TXT", [] {}},
        {"a link to a reference file", [&] { fs::create_symlink(data_file, scratch); },
         "Scratch_2.TXT", [&] { EXPECT_TRUE(fs::is_symlink(scratch)); }},
        {"a link to nowhere", [&] { fs::create_symlink(folder_ / "DATA" / "new.dat", scratch); },
         "Scratch_2.TXT", [&] { EXPECT_FALSE(fs::exists(folder_ / "DATA" / "new.dat")); }},
        {"a hard link to a reference file", [&] { fs::create_hard_link(data_file, scratch); },
         "Scratch_2.TXT", [&] { EXPECT_EQ(fs::hard_link_count(scratch), 2u); }},
        {"a folder", [&] { fs::create_directory(scratch); }, "Scratch_2.TXT", [] {}},
        {"a pipe nobody reads", [&] { ASSERT_TRUE(test_system::make_fifo(scratch)); },
         "Scratch_2.TXT", [] {}},
        {"a link and a folder before a free name",
         [&] {
             fs::create_symlink(data_file, scratch);
             fs::create_directory(folder_ / "Scratch_2.TXT");
         },
         "Scratch_3.TXT", [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string_view name = c.name;
        // Matches the last case too, which also needs a symbolic link. Hard links begin with other
        // words and have their own check.
        if (name.starts_with("a link") && !test_system::symbolic_links) {
            std::printf("not tried: %s (%s)\n", c.name, test_system::NoSymbolicLinks);
            continue;
        }
        // Whether names are counted depends on the file system, so the question is put to the test
        // folder itself.
        if (name.starts_with("a hard link") && !test_system::hard_links_counted(folder_)) {
            std::printf("not tried: %s (the file system does not count a file's names)\n", c.name);
            continue;
        }
        // Opening a pipe for writing normally blocks until somebody reads it, so this case would
        // hang if create simply opened whatever it found.
        if (name.starts_with("a pipe") && !test_system::fifos) {
            std::printf("not tried: %s (%s)\n", c.name, test_system::NoFifos);
            continue;
        }
        // remove_all deletes a symbolic link itself, not its target. The data file is then written
        // anew before arrange runs, because the hard link case needs an existing file to link to.
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "DATA");
        write_file(data_file, data);
        c.arrange();
        ReportFile report;
        ASSERT_TRUE(report.create(folder_)) << report.error();
        EXPECT_EQ(report.path(), folder_ / c.used);
        EXPECT_FALSE(report.kept());
        report.write_line("the new report");
        report.close();
        EXPECT_EQ(read_file(folder_ / c.used), "the new report\r\n");
        // Had the report been written through either kind of link, its text would show up here.
        EXPECT_EQ(read_file(data_file), data);
        c.check();
    }
}

// A run that holds its working file keeps it: a second run in the same folder
// works in the next free name, and each report comes out whole.
TEST_F(ReportTest, AWorkingFileHeldByAnotherRunIsLeftToIt) {
    ReportFile first;
    ASSERT_TRUE(first.create(folder_));
    first.write_line("first run");
    ReportFile second;
    ASSERT_TRUE(second.create(folder_)) << second.error();
    EXPECT_EQ(second.path(), folder_ / "Scratch_2.TXT");
    EXPECT_FALSE(second.kept());
    second.write_line("second run");

#ifndef _WIN32
    // Held by another process, not only by another open file (POSIX only:
    // the test's helper process is forked).
    int locked[2];
    // The pipe tells the parent when the lock is held. Without it, third could be created before
    // the child had taken Scratch_3.TXT.
    ASSERT_EQ(pipe(locked), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const int held = open((folder_ / "Scratch_3.TXT").c_str(), O_WRONLY | O_CREAT, 0644);
        // The byte is sent only once the lock is taken, and pause then holds it until the parent
        // kills the child. If a step fails, _exit ends the child without running the test
        // program's exit handlers a second time.
        if (held >= 0 && flock(held, LOCK_EX) == 0 && write(locked[1], "x", 1) == 1) pause();
        _exit(1);
    }
    // With the parent's own write end closed, a child that dies early makes the read return 0
    // instead of blocking forever.
    close(locked[1]);
    char byte = 0;
    ASSERT_EQ(read(locked[0], &byte, 1), 1) << "the other process did not take Scratch_3.TXT";
    close(locked[0]);
    ReportFile third;
    ASSERT_TRUE(third.create(folder_)) << third.error();
    EXPECT_EQ(third.path(), folder_ / "Scratch_4.TXT");
    kill(holder, SIGKILL);
    // Waiting makes sure that the child is gone, and its descriptors with it, before the test goes
    // on.
    waitpid(holder, nullptr, 0);
#endif

    // Both ask for the same name: the first gets it, the second gets _2 before the extension.
    const auto first_report = first.publish("A_H010101_0000.TXT");
    const auto second_report = second.publish("A_H010101_0000.TXT");
    ASSERT_TRUE(first_report && second_report);
    EXPECT_EQ(read_file(*first_report), "first run\r\n");
    EXPECT_EQ(read_file(*second_report), "second run\r\n");
    EXPECT_EQ(second_report->filename(), "A_H010101_0000_2.TXT");
    // The working file released, the next run takes the first name again.
#ifndef _WIN32
    third.close_unpublished();
    EXPECT_FALSE(fs::exists(folder_ / "Scratch_4.TXT"));
#endif
    ReportFile next;
    ASSERT_TRUE(next.create(folder_));
    EXPECT_EQ(next.path(), folder_ / "Scratch.TXT");
}

// A report left in a working file by a run that never published it is not
// emptied: it is kept under the first free name like the one given.
TEST_F(ReportTest, AnUnpublishedReportIsKeptNotEmptied) {
    // The name offered for keeping is already taken by the next file, so the old text has to move
    // on to the _2 form of it.
    write_file(folder_ / "Scratch.TXT", "the tables of a run that was killed\r\n");
    write_file(folder_ / "Scratch_kept_122126_0335.TXT", "kept before");
    ReportFile report;
    ASSERT_TRUE(report.create(folder_, "Scratch_kept_122126_0335.TXT")) << report.error();
    EXPECT_EQ(report.path(), folder_ / "Scratch.TXT");
    ASSERT_TRUE(report.kept());
    EXPECT_EQ(*report.kept(), folder_ / "Scratch_kept_122126_0335_2.TXT");
    EXPECT_EQ(read_file(*report.kept()), "the tables of a run that was killed\r\n");
    EXPECT_EQ(read_file(folder_ / "Scratch_kept_122126_0335.TXT"), "kept before");
    EXPECT_EQ(read_file(folder_ / "Scratch.TXT"), "");
}

// When the report cannot be given its name, it stays whole where it was
// written, and the caller is told where that is; a working file that vanished
// is not named.
TEST_F(ReportTest, AFailedPublishLeavesTheWholeReportInTheWorkingFile) {
    // With the extension this makes 304 characters, beyond the 255 that common file systems allow
    // in one name.
    const std::string too_long(300, 'x');
    struct Case {
        const char* name;
        std::string report_name;
        bool remove_working_file;
        const char* cause;
    };
    const Case cases[] = {
        {"name too long", too_long + ".TXT", false, "File name too long"},
        {"working file removed", "A_H010101_0000.TXT", true, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.remove_working_file && test_system::on_windows) {
            std::printf("not tried: %s (Windows removes an open file only once it is closed)\n",
                        c.name);
            continue;
        }
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        ReportFile report;
        ASSERT_TRUE(report.create(folder_));
        report.write_line("a whole report");
        if (c.remove_working_file) fs::remove(folder_ / "Scratch.TXT");
        EXPECT_FALSE(report.publish(c.report_name));
        // A refused rename does not count as a failed write: failed() stays false while error()
        // carries the cause.
        EXPECT_FALSE(report.failed());
        EXPECT_NE(report.error().find("cannot rename Scratch.TXT to"), std::string::npos)
            << report.error();
        EXPECT_NE(report.error().find(c.cause), std::string::npos) << report.error();
        if (c.remove_working_file) {
            EXPECT_FALSE(report.left_at());
        } else {
            ASSERT_TRUE(report.left_at());
            EXPECT_EQ(*report.left_at(), folder_ / "Scratch.TXT");
            EXPECT_EQ(read_file(*report.left_at()), "a whole report\r\n");
        }
    }
}

TEST(SafeFileName, SeparatorsAndControlsBecomeUnderscores) {
    // Replacement is byte for byte: tab, CR, LF and DEL each give one underscore, while dots stay.
    // The explicit length 3 keeps the NUL inside the string. 0xC4 is negative where char is signed
    // and must still not be taken for a control character.
    const std::pair<std::string, std::string> cases[] = {
        {"Am-241", "Am-241"},
        {"../x", ".._x"},
        {"a\\b", "a_b"},
        {"a\tb\r\n\x7F", "a_b___"},
        {std::string("n\0l", 3), "n_l"},
        {"\xC4u-1", "\xC4u-1"},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(safe_file_name(name), expected);
    }
}

TEST_F(ReportTest, PublishTakesTheFirstFreeNameAndNeverReplaces) {
    write_file(folder_ / "Am-241_H121912_1405.TXT", "earlier report");
    write_file(folder_ / "Am-241_H121912_1405_2.TXT", "another earlier report");
    write_file(folder_ / "Scratch.TXT", "new report");

    std::string error;
    // The plain name and _2 are both taken, so the search goes on to _3.
    const auto used =
        publish_report(folder_ / "Scratch.TXT", folder_, "Am-241_H121912_1405.TXT", error);
    ASSERT_TRUE(used) << error;
    EXPECT_EQ(*used, folder_ / "Am-241_H121912_1405_3.TXT");
    EXPECT_EQ(read_file(*used), "new report");
    EXPECT_EQ(read_file(folder_ / "Am-241_H121912_1405.TXT"), "earlier report");
    EXPECT_EQ(read_file(folder_ / "Am-241_H121912_1405_2.TXT"), "another earlier report");
    EXPECT_FALSE(fs::exists(folder_ / "Scratch.TXT"));
}

TEST_F(ReportTest, PublishUnderTheNameItselfWhenFree) {
    write_file(folder_ / "Scratch.TXT", "");
    std::string error;
    const auto used =
        publish_report(folder_ / "Scratch.TXT", folder_, "H-3_G010513_0001.TXT", error);
    ASSERT_TRUE(used) << error;
    EXPECT_EQ(*used, folder_ / "H-3_G010513_0001.TXT");
    EXPECT_TRUE(fs::exists(*used));
    EXPECT_FALSE(fs::exists(folder_ / "Scratch.TXT"));
}

TEST_F(ReportTest, PublishWithoutScratchFailsAndSaysWhy) {
    std::string error;
    const auto used = publish_report(folder_ / "Scratch.TXT", folder_, "X_H010101_0000.TXT", error);
    EXPECT_FALSE(used);
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    // A failed publish must not leave an empty placeholder under the final name.
    EXPECT_TRUE(fs::is_empty(folder_));
}

}  // namespace
}  // namespace pellion
