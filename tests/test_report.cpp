#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/report.h"
#include "test_files.h"

namespace pellion {
namespace {

namespace fs = std::filesystem;
using test_files::read_file;
using test_files::write_file;

class ReportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/pellion_report_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(ReportTest, LinesEndInCrLfAndReachTheFileAsTheyEnd) {
    write_file(folder_ / "Scratch.TXT", "old content that must go");
    ReportFile report;
    ASSERT_TRUE(report.create(folder_));
    report.write(" Intake of: ");
    report.write("Diet");
    // Unfinished lines stay with the program; finished ones are on disk at once.
    EXPECT_EQ(read_file(folder_ / "Scratch.TXT"), "");
    report.end_line();
    report.write_line("");
    report.write_line("\xE9t\xE9 8-bit");
    EXPECT_EQ(read_file(folder_ / "Scratch.TXT"), " Intake of: Diet\r\n\r\n\xE9t\xE9 8-bit\r\n");
    report.write("last, unfinished");
    report.close();
    EXPECT_FALSE(report.failed());
    EXPECT_EQ(read_file(folder_ / "Scratch.TXT"),
              " Intake of: Diet\r\n\r\n\xE9t\xE9 8-bit\r\nlast, unfinished");
    EXPECT_EQ(report.path(), folder_ / "Scratch.TXT");
}

TEST_F(ReportTest, CreateFailsWithTheCauseNamed) {
    ReportFile report;
    EXPECT_FALSE(report.create(folder_ / "Output"));
    EXPECT_FALSE(report.is_open());
    EXPECT_TRUE(report.failed());
    EXPECT_NE(report.error().find("Output"), std::string::npos) << report.error();
    EXPECT_NE(report.error().find("No such file or directory"), std::string::npos)
        << report.error();
    report.write_line("goes nowhere");  // and does not crash
}

TEST_F(ReportTest, AFailedWriteIsReported) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    fs::create_symlink("/dev/full", folder_ / "Scratch.TXT");
    ReportFile report;
    ASSERT_TRUE(report.create(folder_));
    report.write_line("lost for want of space");
    EXPECT_TRUE(report.failed());
    EXPECT_NE(report.error().find("No space left on device"), std::string::npos) << report.error();
}

TEST(SafeFileName, SeparatorsAndControlsBecomeUnderscores) {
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
    EXPECT_TRUE(fs::is_empty(folder_));
}

}  // namespace
}  // namespace pellion
