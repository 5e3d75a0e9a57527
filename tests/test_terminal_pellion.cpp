// The built program in a real terminal: tmux runs it in an 85 x 40 pane, the
// tests type at it with send-keys and read the screen back with capture-pane.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "terminal_session.h"

namespace pellion {
namespace {

constexpr int Yellow = 11;  // bright yellow in the terminal's numbering
constexpr int BrightWhite = 15;
constexpr int Blue = 4;

class TerminalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
        ASSERT_TRUE(workspace.generated()) << "the sample data generator failed";
    }

    // Pellion as the pane's command, at its first prompt.
    std::unique_ptr<TmuxSession> start_pellion() {
        auto session =
            std::make_unique<TmuxSession>(workspace.folder(), workspace.pellion_command());
        EXPECT_TRUE(session->started());
        EXPECT_TRUE(session->wait_for_text(NuclidePromptShown)) << session->screen_text();
        return session;
    }

    Workspace workspace;
};

TEST_F(TerminalTest, FirstScreenShowsTheTitlePanelInItsColoursAndThePrompt) {
    auto session = start_pellion();
    EXPECT_EQ(session->row(1), "");
    EXPECT_EQ(session->row(3),
              "        Tabulate Age- and Gender-Specific Risk Coefficients: KARVO CD");
    EXPECT_EQ(session->row(4), "");
    EXPECT_EQ(session->row(5),
              " Pellion tabulates the lifetime risk per unit intake by inhalation or inhalation");
    EXPECT_EQ(session->row(6), " for a user specific radionuclide and period of intake.");
    EXPECT_EQ(session->row(9), NuclidePromptShown);
    EXPECT_EQ(session->cursor(), std::make_pair(9, static_cast<int>(NuclidePrompt.size()) + 1));

    const auto cells = session->coloured_rows();
    ASSERT_GE(cells.size(), 40u);
    for (int row = 0; row < 40; ++row) ASSERT_EQ(cells[row].size(), 85u) << row;
    EXPECT_EQ(cells[2][8].character, "T");
    EXPECT_EQ(cells[2][8].foreground, Yellow);
    EXPECT_EQ(cells[2][8].background, Blue);
    EXPECT_EQ(cells[2][0].background, Blue);  // the blanks before the title
    EXPECT_EQ(cells[4][1].character, "P");
    EXPECT_EQ(cells[4][1].foreground, BrightWhite);
    EXPECT_EQ(cells[4][1].background, Blue);
    EXPECT_EQ(cells[8][1].foreground, Yellow);
    // The whole screen is blue, the bottom-right cell included.
    EXPECT_EQ(cells[0][0].background, Blue);
    EXPECT_EQ(cells[39][84].background, Blue);
}

TEST_F(TerminalTest, TypedTextIsEchoedAndBackspaceRemovesIt) {
    auto session = start_pellion();
    session->type("am-2x");
    session->send_keys({"BSpace"});
    session->type("41");
    const std::string expected = std::string(NuclidePrompt) + "am-241";
    EXPECT_TRUE(session->wait_for_text(expected)) << session->screen_text();
    EXPECT_EQ(session->row(9), expected);
    EXPECT_EQ(session->cursor(), std::make_pair(9, static_cast<int>(expected.size()) + 1));
    // Keys without a character leave the line alone.
    session->send_keys({"Left", "F1", "Escape", "Tab", "M-a"});
    session->type("!");
    EXPECT_TRUE(session->wait_for_text(expected + "!")) << session->screen_text();
}

TEST_F(TerminalTest, ANonAsciiCharacterIsTypedAndShownAsItself) {
    auto session = start_pellion();
    session->type("\xc3\xa9\xe2\x82\xac");  // é and the euro sign, both in the 8-bit code page
    EXPECT_TRUE(session->wait_for_text(std::string(NuclidePrompt) + "\xc3\xa9\xe2\x82\xac"))
        << session->screen_text();
}

TEST_F(TerminalTest, ASmallTerminalGetsANoticeAndTheScreenComesBackWhenItGrows) {
    auto session = start_pellion();
    session->type("Pu");
    ASSERT_TRUE(session->wait_for_text(std::string(NuclidePrompt) + "Pu"));
    session->resize(70, 30);
    EXPECT_TRUE(session->wait_for_text("Please make the terminal at least 85 x 40 (now 70 x 30)"))
        << session->screen_text();
    session->resize(85, 40);
    EXPECT_TRUE(session->wait_for_text(std::string(NuclidePrompt) + "Pu"))
        << session->screen_text();
    EXPECT_EQ(session->row(3),
              "        Tabulate Age- and Gender-Specific Risk Coefficients: KARVO CD");
}

TEST_F(TerminalTest, LeavingAtTheNuclidePromptEndsOnAKey) {
    auto session = start_pellion();
    session->send_keys({"Enter"});
    ASSERT_TRUE(session->wait_for_text(" Press any key to exit....")) << session->screen_text();
    // The prompt's own leading blank comes after column 1.
    EXPECT_EQ(session->row(4), "  Press any key to exit....");
    session->send_keys({"x"});
    ASSERT_TRUE(session->wait_for_exit());
    const std::string last_words = session->text_with_history();
    EXPECT_NE(last_words.find("Pellion: no report was written."), std::string::npos) << last_words;
}

// The press alone must not end the key wait; the release does. Mouse events come
// as ESC [ M and three bytes: 32 + button (3 for a release), 33 + column, 33 + row.
TEST_F(TerminalTest, TheExitKeyWaitEndsOnTheReleaseOfTheLeftButton) {
    auto session = start_pellion();
    session->send_keys({"Enter"});
    ASSERT_TRUE(session->wait_for_text(" Press any key to exit....")) << session->screen_text();
    session->send_bytes({"1b", "5b", "4d", "20", "2a", "2a"});
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(session->pane_dead()) << "a press ended the key wait";
    session->send_bytes({"1b", "5b", "4d", "23", "2a", "2a"});
    EXPECT_TRUE(session->wait_for_exit()) << session->screen_text();
}

TEST_F(TerminalTest, AWholeRunWritesTheReportAndHandsItToTheDesktop) {
    const auto data_before = workspace.data_files();
    auto session = start_pellion();
    session->type("am-241");
    session->send_keys({"Enter"});
    ASSERT_TRUE(session->wait_for_text(" Intake by In[h]alation or In[g]estion --> "))
        << session->screen_text();
    session->type("g");
    session->send_keys({"Enter"});
    ASSERT_TRUE(session->wait_for_text(" Initial and Final Ages at Exposure"))
        << session->screen_text();
    session->type("5, 25");
    session->send_keys({"Enter"});

    // Page through the tables until the continue question comes.
    bool asked = false;
    for (int page = 0; page < 40 && !asked; ++page) {
        ASSERT_TRUE(session->wait_until([](const std::string& screen) {
            return screen.find("Press any key to continue") != std::string::npos ||
                   screen.find("Continue with a different age range") != std::string::npos;
        })) << session->screen_text();
        const std::string screen = session->screen_text();
        if (screen.find("Continue with a different age range") != std::string::npos) {
            asked = true;
            break;
        }
        session->send_keys({"Space"});
        ASSERT_TRUE(session->wait_for_change(screen)) << screen;
    }
    ASSERT_TRUE(asked) << session->screen_text();
    EXPECT_NE(session->screen_text().find("Continue with a different age range ([y]/n) y"),
              std::string::npos);
    session->type("n");
    session->send_keys({"Enter"});
    ASSERT_TRUE(session->wait_for_text(" Press any key to exit....")) << session->screen_text();

    const std::string line = session->row(11);
    ASSERT_TRUE(line.starts_with(" The output written to file Am-241_G")) << line;
    ASSERT_TRUE(line.ends_with(".TXT in the OUTPUT folder.")) << line;
    const std::string name = line.substr(std::string(" The output written to file ").size(),
                                         std::string("Am-241_G121912_1405.TXT").size());
    EXPECT_EQ(session->row(19), " Press any key to exit....");
    EXPECT_EQ(session->cursor(), std::make_pair(19, 27));

    session->send_keys({"Enter"});
    ASSERT_TRUE(session->wait_for_exit()) << session->screen_text();

    const auto reports = workspace.reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].filename().string(), name);
    const std::string report = read_file(reports[0]);
    EXPECT_NE(report.find("KARVO Age- and Gender-Specific Risk Coefficients\r\n"),
              std::string::npos);
    EXPECT_NE(report.find("Am-241"), std::string::npos);
    // The opener got the report's path, relative to the working folder.
    const std::string opened = read_file(workspace.opened_log());
    EXPECT_NE(opened.find(name), std::string::npos) << opened;
    EXPECT_EQ(workspace.data_files(), data_before);
}

// With no input to read the program ends as on a hang-up instead of waiting forever.
TEST_F(TerminalTest, WithItsInputClosedTheProgramEndsAsOnAHangUp) {
    const std::string folder = "--chdir=" + workspace.folder().string();
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "stdin closed" : "stdin at end of file");
        std::vector<std::string> argv = {
            "env", folder, "TERM=tmux-256color", "LANG=C.UTF-8", "timeout", "-s", "KILL", "10"};
        if (!closed) {
            argv.insert(argv.end(), {"sh", "-c", "exec \"$0\" < /dev/null", PELLION_BINARY});
        } else {
            argv.push_back(PELLION_BINARY);
        }
        const CommandResult result = run_command(argv, closed);
        // timeout dies of the same signal as its child, or exits with 128 + its number.
        EXPECT_TRUE(result.signal == SIGHUP || result.status == 128 + SIGHUP)
            << result.status << " " << result.signal << "\n"
            << result.output;
    }
}

// The terminal is given back however the program is ended from outside, and the
// program still dies of the signal (the shell sees 128 + its number).
TEST_F(TerminalTest, AfterASignalTheTerminalIsUsableAgain) {
    // A shell in the pane, so that the terminal outlives the program.
    TmuxSession session(workspace.folder(), {"env", "PS1=$ ", "LANG=C.UTF-8", "sh"});
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for_text("$")) << session.screen_text();
    session.type("ulimit -c 0");
    session.send_keys({"Enter"});

    for (const int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT}) {
        SCOPED_TRACE("signal " + std::to_string(signal_number));
        std::error_code ignored;
        fs::remove(workspace.pid_file(), ignored);
        session.type("clear; '" + workspace.launcher().string() + "'");
        session.send_keys({"Enter"});
        ASSERT_TRUE(session.wait_for_text(NuclidePromptShown)) << session.screen_text();
        session.type("half typed");
        ASSERT_TRUE(session.wait_for_text("-> half typed")) << session.screen_text();

        const pid_t pid = std::atoi(read_file(workspace.pid_file()).c_str());
        ASSERT_GT(pid, 1);
        ASSERT_EQ(kill(pid, signal_number), 0);
        // The shell is back on the normal screen.
        ASSERT_TRUE(session.wait_until([](const std::string& screen) {
            return screen.find("Enter Nuclide") == std::string::npos;
        })) << session.screen_text();

        const std::string done = "done-" + std::to_string(signal_number * 1000);
        session.type("echo status-$?; stty -a; echo done-$((" + std::to_string(signal_number) +
                     "*1000))");
        session.send_keys({"Enter"});
        ASSERT_TRUE(session.wait_for_text(done)) << session.screen_text();
        const std::string screen = session.joined_text();
        // Typed text is echoed again: the command is on the screen.
        EXPECT_NE(screen.find("echo status-$?; stty -a;"), std::string::npos) << screen;
        std::vector<std::string> words;
        std::istringstream text(screen);
        for (std::string word; text >> word;) words.push_back(word);
        const auto has = [&words](const std::string& word) {
            return std::find(words.begin(), words.end(), word) != words.end();
        };
        EXPECT_TRUE(has("status-" + std::to_string(128 + signal_number))) << screen;
        for (const char* mode : {"icanon", "echo", "isig", "icrnl", "opost", "onlcr"}) {
            EXPECT_TRUE(has(mode)) << mode << " missing in\n" << screen;
            EXPECT_FALSE(has(std::string("-") + mode)) << "-" << mode << " in\n" << screen;
        }
    }
}

}  // namespace
}  // namespace pellion
