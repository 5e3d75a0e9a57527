// The desktop opener is started on the report's path as one plain argument.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "app/desktop.h"
#include "test_files.h"
#include "test_system.h"

namespace pellion {
namespace {

namespace fs = std::filesystem;
using test_files::read_file;
using test_files::write_file;

// Skip reason shared by the tests that rely on a fake opener found through PATH.
constexpr const char* ShellOpensByFileType =
    "the Windows shell opens a file with the program registered for its type, not an opener "
    "on PATH";

// Gives each test a fresh folder and puts PATH back afterwards, because PATH belongs to the whole
// process and a change would leak into later tests.
class SystemDesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = test_system::fresh_folder("desktop");
        const char* path = std::getenv("PATH");
        saved_path_ = path ? path : "";
        // Kept apart from the saved text so that an unset PATH is unset again, not left behind as
        // an empty one.
        had_path_ = path != nullptr;
    }
    void TearDown() override {
        if (had_path_) {
            test_system::set_environment("PATH", saved_path_);
        } else {
            test_system::unset_environment("PATH");
        }
        fs::remove_all(folder_);
    }

    // An opener on PATH that writes its arguments, one a line, into a file.
    fs::path install_fake_opener() {
#ifdef __APPLE__
        const fs::path opener = folder_ / "open";
#else
        const fs::path opener = folder_ / "xdg-open";
#endif
        const fs::path record = folder_ / "opened.txt";
        {
            // The inner scope closes the script before it is made executable and run; Linux
            // refuses to execute a file that is still open for writing.
            std::ofstream script(opener);
            // The arguments go to a .part file that is then renamed, so the record appears under
            // its final name only once it is complete, and a test that sees it can read it at
            // once.
            script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record.string() << ".part'\n"
                   << "mv '" << record.string() << ".part' '" << record.string() << "'\n";
        }
        fs::permissions(opener, fs::perms::owner_all);
        // The folder comes first, so the fake wins over an installed opener; the system folders
        // stay because the script needs mv.
        test_system::set_environment("PATH", folder_.string() + ":/usr/bin:/bin");
        return record;
    }

    // Polls for up to 500 * 10 ms, about 5 seconds, and returns as soon as the file is there.
    static bool wait_for(const fs::path& file) {
        for (int i = 0; i < 500 && !fs::exists(file); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return fs::exists(file);
    }

    fs::path folder_;
    std::string saved_path_;
    bool had_path_ = false;
};

TEST_F(SystemDesktopTest, StartsTheOpenerWithThePathAsItsOneArgument) {
    if (test_system::on_windows) GTEST_SKIP() << ShellOpensByFileType;
    const fs::path record = install_fake_opener();
    // Blanks and shell characters reach the opener untouched.
    const fs::path report = folder_ / "Output" / "Am 241;$(x)_H121912_1405.TXT";
    SystemDesktop desktop;
    desktop.open(report);
    ASSERT_TRUE(wait_for(record));
    // The script prints one line per argument, so a path split at its blank would give two lines,
    // and an expanded $(x) would change the text.
    EXPECT_EQ(read_file(record), report.string() + "\n");
}

TEST_F(SystemDesktopTest, ALeadingDashIsNotTakenForAnOption) {
    if (test_system::on_windows) GTEST_SKIP() << ShellOpensByFileType;
    const fs::path record = install_fake_opener();
    SystemDesktop desktop;
    desktop.open("-x.TXT");
    ASSERT_TRUE(wait_for(record));
    // The relative name arrives with ./ in front, which keeps its dash from being the first
    // character.
    EXPECT_EQ(read_file(record), "./-x.TXT\n");
}

TEST_F(SystemDesktopTest, NoOpenerOnPathDoesNothing) {
    // PATH holds just the empty test folder, so no opener can be found, not even an installed one.
    test_system::set_environment("PATH", folder_.string());
    SystemDesktop desktop;
    desktop.open(folder_ / "report.TXT");
    EXPECT_TRUE(fs::is_empty(folder_));
}

}  // namespace
}  // namespace pellion
