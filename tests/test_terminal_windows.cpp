// The Windows build run under wine in a real terminal: tmux shows wine's
// console at 85 x 40, the test answers a whole dialogue of each route and
// holds the report against the Linux build's for the same answers. The Windows
// sample-data generator and the command line must write the same bytes as
// the Linux ones.
//
// Runs when the Linux build is configured with PELLION_WINDOWS_BUILD, the
// folder of a Windows build (cmake/mingw-w64-x86_64.cmake), and wine is there.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "terminal_session.h"

namespace pellion {
namespace {

constexpr int Yellow = 11;  // bright yellow in the terminal's numbering
constexpr int BrightWhite = 15;
constexpr int Blue = 4;

const fs::path WindowsBuild = PELLION_WINDOWS_BUILD;
const std::string Wine = PELLION_WINE;

// Under wine, drive Z: is the root of the build machine's file system.
std::string wine_path(const fs::path& path) {
    return "Z:" + fs::absolute(path).string();
}

std::vector<std::string> under_wine(const fs::path& program) {
    return {"env", "WINEDEBUG=-all", Wine, wine_path(program)};
}

class WindowsTerminalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (WindowsBuild.empty()) {
            GTEST_SKIP() << "no Windows build given (configure with -DPELLION_WINDOWS_BUILD=...)";
        }
        if (Wine.empty()) GTEST_SKIP() << "wine is not installed";
        if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
        ASSERT_TRUE(fs::exists(WindowsBuild / "pellion.exe")) << WindowsBuild;
    }
};

// A whole dialogue: Am-241 on the route (with a Ctrl+C amid the name, which
// must neither end the program nor reach the line), ages 5 to 25, the first
// table's wait ended by Escape, every table paged through, no further range,
// and the exit key. The report's bytes, or "".
std::string whole_dialogue(TmuxSession& session, Workspace& workspace, std::string_view route) {
    EXPECT_TRUE(session.wait_for_text(NuclidePromptShown, LongWait)) << session.screen_text();
    session.type("am");
    session.send_keys({"C-c"});
    EXPECT_TRUE(start_range(session, "-241", route, "5, 25"));
    EXPECT_TRUE(go_to_stop(session, 1));
    const std::string first_wait = session.screen_text();
    session.send_keys({"Escape"});
    EXPECT_TRUE(session.wait_for_change(first_wait, LongWait)) << "Escape was not taken as a key";
    EXPECT_TRUE(go_to_stop(session, LastStop));
    EXPECT_TRUE(go_to_exit_screen(session));
    EXPECT_TRUE(session.row(11).starts_with(" The output written to file Am-241_"))
        << session.row(11);
    session.send_keys({"Enter"});
    EXPECT_TRUE(session.wait_for_exit(LongWait)) << session.screen_text();
    const auto reports = workspace.reports();
    EXPECT_EQ(reports.size(), 1u);
    return reports.size() == 1 ? read_file(reports[0]) : std::string();
}

TEST_F(WindowsTerminalTest, AWholeDialogueOfEachRouteWritesTheLinuxBuildsReport) {
    for (const char* route : {"g", "h"}) {
        SCOPED_TRACE(std::string("route ") + route);
        Workspace windows_folder;
        ASSERT_TRUE(windows_folder.generated());
        TmuxSession windows(windows_folder.folder(), under_wine(WindowsBuild / "pellion.exe"));
        ASSERT_TRUE(windows.started());
        ASSERT_TRUE(windows.wait_for_text(NuclidePromptShown, LongWait)) << windows.screen_text();

        // The title panel in yellow on blue, the panel lines in white, all of it blue.
        EXPECT_EQ(windows.row(3),
                  "        Tabulate Age- and Gender-Specific Risk Coefficients: KARVO CD");
        EXPECT_EQ(windows.row(9), NuclidePromptShown);
        const auto cells = windows.coloured_rows();
        ASSERT_GE(cells.size(), 9u);
        ASSERT_GE(cells[2].size(), 9u);
        EXPECT_EQ(cells[2][8].foreground, Yellow);
        EXPECT_EQ(cells[2][8].background, Blue);
        ASSERT_GE(cells[4].size(), 2u);
        EXPECT_EQ(cells[4][1].foreground, BrightWhite);
        EXPECT_EQ(cells[4][1].background, Blue);
        EXPECT_EQ(cells[0][0].background, Blue);

        const std::string windows_report = whole_dialogue(windows, windows_folder, route);

        Workspace linux_folder;
        ASSERT_TRUE(linux_folder.generated());
        TmuxSession linux_run(linux_folder.folder(), linux_folder.pellion_command());
        ASSERT_TRUE(linux_run.started());
        const std::string linux_report = whole_dialogue(linux_run, linux_folder, route);

        ASSERT_FALSE(linux_report.empty());
        EXPECT_TRUE(windows_report == linux_report)
            << "the Windows report (" << windows_report.size()
            << " bytes) differs from the Linux one (" << linux_report.size() << " bytes)";
    }
}

// The standard output takes the bytes as they are: no CR added before a line
// feed, so a report's CR LF stays CR LF.
TEST_F(WindowsTerminalTest, TheCommandLineWritesTheLinuxBuildsBytesToItsOutput) {
    Workspace folder;
    ASSERT_TRUE(folder.generated());
    for (const char* format : {"report", "csv"}) {
        SCOPED_TRACE(format);
        const std::vector<std::string> arguments = {"tabulate", "Am-241", "--route",  "g",
                                                    "--ages",   "5,25",   "--format", format};
        std::vector<std::string> windows = under_wine(WindowsBuild / "pellion.exe");
        windows.insert(windows.end(), arguments.begin(), arguments.end());
        windows.insert(windows.end(), {"--data", wine_path(folder.folder())});
        std::vector<std::string> linux_run = {PELLION_BINARY};
        linux_run.insert(linux_run.end(), arguments.begin(), arguments.end());
        linux_run.insert(linux_run.end(), {"--data", folder.folder().string()});

        const CommandResult on_windows = run_command(windows);
        const CommandResult on_linux = run_command(linux_run);
        ASSERT_EQ(on_linux.status, 0) << on_linux.output;
        EXPECT_EQ(on_windows.status, 0);
        EXPECT_TRUE(on_windows.output == on_linux.output)
            << on_windows.output.size() << " bytes from Windows, " << on_linux.output.size()
            << " from Linux";
    }
}

TEST_F(WindowsTerminalTest, TheSampleGeneratorWritesTheSameBytesAsOnLinux) {
    const fs::path generator = WindowsBuild / "tools" / "make_sample_data.exe";
    ASSERT_TRUE(fs::exists(generator)) << generator;
    Workspace linux_folder;  // made by the Linux generator
    ASSERT_TRUE(linux_folder.generated());
    const fs::path windows_folder = linux_folder.folder() / "windows";
    std::vector<std::string> command = under_wine(generator);
    command.push_back(wine_path(windows_folder));
    const CommandResult run = run_command(command);
    ASSERT_EQ(run.status, 0) << run.output;

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(linux_folder.folder() / "DATA")) {
        names.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(names.size(), 5u);
    for (const std::string& name : names) {
        const std::string made_on_windows = read_file(windows_folder / "DATA" / name);
        EXPECT_FALSE(made_on_windows.empty()) << name;
        EXPECT_TRUE(made_on_windows == read_file(linux_folder.folder() / "DATA" / name)) << name;
    }
    EXPECT_TRUE(fs::is_directory(windows_folder / "Output"));
}

}  // namespace
}  // namespace pellion
