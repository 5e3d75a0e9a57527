// The built program in a real terminal: tmux runs it in an 85 x 40 pane, the
// tests type at it with send-keys and read the screen back with capture-pane.
// Without a terminal on its input or output it runs on a pseudo-terminal of
// the test's own, whose every byte is read back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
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

// A folder name on a real terminal: in the code page (a character it lacks as
// ?), cut in the middle when long, and the exit screen without a report gives
// the reason where the file-name scheme would be.
TEST_F(TerminalTest, FolderNamesOnTheScreenAndTheExitScreenWithoutAReport) {
    struct Case {
        std::string folder;  // under the workspace, holding DATA and no Output
        std::string shown;   // the end of the name as the terminal shows it
    };
    const std::vector<Case> cases = {
        {"\xC3\x84rger \xCE\xA9", "/\xC3\x84rger ?."},
        {std::string(120, 'x'), "..." + std::string(29, 'x') + "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const fs::path folder = workspace.folder() / c.folder;
        fs::create_directories(folder);
        fs::copy(workspace.folder() / "DATA", folder / "DATA", fs::copy_options::recursive);
        TmuxSession session(folder, workspace.pellion_command());
        ASSERT_TRUE(session.started());
        ASSERT_TRUE(session.wait_for_text("No report can be written", LongWait))
            << session.screen_text();
        EXPECT_EQ(session.row(3),
                  "        Tabulate Age- and Gender-Specific Risk Coefficients: KARVO CD");
        EXPECT_TRUE(session.row(9).ends_with(c.shown) || session.row(10).ends_with(c.shown))
            << session.screen_text();
        session.send_keys({"Space"});
        ASSERT_TRUE(session.wait_for_text(NuclidePromptShown)) << session.screen_text();
        ASSERT_TRUE(start_range(session, "am-241", "h", ""));
        ASSERT_TRUE(session.wait_for_text(ExitKey, LongWait)) << session.screen_text();
        const std::string reason = session.row(11) + session.row(12);
        EXPECT_TRUE(reason.starts_with(" No report was written: there is no Output folder in /"))
            << reason;
        EXPECT_TRUE(reason.ends_with(c.shown)) << reason;
        for (const int r : {13, 14, 15, 17, 18}) EXPECT_EQ(session.row(r), "") << r;
        EXPECT_EQ(session.row(16),
                  " You may need to delete excess files in the OUTPUT folder in time.");
        EXPECT_EQ(session.row(19), ExitKey);
        session.send_keys({"x"});
        EXPECT_TRUE(session.wait_for_exit());
    }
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

// Where a standard stream of the program goes in the test below.
enum class Stream { Terminal, DevNull, Pipe, File, Closed };

struct StreamsRun {
    int status = -1;
    int signal = 0;
    std::string terminal;  // all that reached the pseudo-terminal
    std::string output;    // standard output, when a pipe or a file
    std::string error;     // standard error, when a pipe or a file
};

// Runs the program in folder with each standard stream where asked: on a
// pseudo-terminal of its own (which becomes its controlling terminal), on
// /dev/null, a pipe, a file, or closed. Killed after ten seconds.
StreamsRun run_with_streams(const fs::path& folder, Stream input, Stream output, Stream error) {
    StreamsRun result;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return result;
    const std::string slave_name = ptsname(master);
    const fs::path files[2] = {folder / "stdout.bytes", folder / "stderr.bytes"};
    int pipes[2][2] = {{-1, -1}, {-1, -1}};
    const Stream outputs[2] = {output, error};
    for (int k = 0; k < 2; ++k) {
        if (outputs[k] == Stream::Pipe && pipe(pipes[k]) != 0) {
            close(master);
            return result;
        }
    }

    const pid_t child = fork();
    if (child == 0) {
        setsid();
        const int slave = open(slave_name.c_str(), O_RDWR);  // the controlling terminal
        const auto place = [&](int fd, Stream stream, int k) {
            int source = -1;
            switch (stream) {
                case Stream::Terminal:
                    source = slave;
                    break;
                case Stream::DevNull:
                    source = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
                    break;
                case Stream::Pipe:
                    source = pipes[k][1];
                    break;
                case Stream::File:
                    source = open(files[k].c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                    break;
                case Stream::Closed:
                    close(fd);
                    return;
            }
            dup2(source, fd);
        };
        place(STDIN_FILENO, input, 0);
        place(STDOUT_FILENO, output, 0);
        place(STDERR_FILENO, error, 1);
        for (int fd = 3; fd < 64; ++fd) close(fd);
        if (chdir(folder.c_str()) != 0) _exit(126);
        execle(PELLION_BINARY, PELLION_BINARY, static_cast<char*>(nullptr),
               std::array<const char*, 3>{"TERM=xterm-256color", "LANG=C.UTF-8", nullptr}.data());
        _exit(127);
    }
    for (auto& ends : pipes) {
        if (ends[1] >= 0) close(ends[1]);
    }
    if (child < 0) {
        close(master);
        for (auto& ends : pipes) {
            if (ends[0] >= 0) close(ends[0]);
        }
        return result;
    }

    // Everything the three ends give until the program is gone.
    std::vector<pollfd> ends = {{master, POLLIN, 0}};
    std::string* sinks[] = {&result.terminal, &result.output, &result.error};
    std::vector<std::string*> sink_of = {sinks[0]};
    for (int k = 0; k < 2; ++k) {
        if (pipes[k][0] >= 0) {
            ends.push_back({pipes[k][0], POLLIN, 0});
            sink_of.push_back(sinks[k + 1]);
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    bool exited = false;
    int status = 0;
    while (!exited) {
        if (std::chrono::steady_clock::now() > deadline) kill(child, SIGKILL);
        poll(ends.data(), ends.size(), 50);
        for (std::size_t e = 0; e < ends.size(); ++e) {
            if (ends[e].fd < 0 || (ends[e].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            char buffer[4096];
            const ssize_t n = read(ends[e].fd, buffer, sizeof buffer);
            if (n > 0) {
                sink_of[e]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // The end of a pipe, or EIO once no one holds the terminal. The
                // terminal stays open: closing it would hang the program up.
                if (e > 0) close(ends[e].fd);
                ends[e].fd = -1;
            }
        }
        exited = waitpid(child, &status, WNOHANG) == child;
    }
    // What is still in the terminal and the pipes after the exit.
    for (std::size_t e = 0; e < ends.size(); ++e) {
        if (ends[e].fd < 0) continue;
        fcntl(ends[e].fd, F_SETFL, O_NONBLOCK);
        char buffer[4096];
        for (ssize_t n; (n = read(ends[e].fd, buffer, sizeof buffer)) > 0;) {
            sink_of[e]->append(buffer, static_cast<std::size_t>(n));
        }
        if (e > 0) close(ends[e].fd);
    }
    close(master);
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    for (int k = 0; k < 2; ++k) {
        if (outputs[k] == Stream::File)
            (k == 0 ? result.output : result.error) = read_file(files[k]);
        std::error_code ignored;
        fs::remove(files[k], ignored);
    }
    return result;
}

// Without a terminal to talk to, the dialogue says so in one line and stops
// before curses writes a byte, instead of drawing into a file or dying of a
// hang-up; the report is not touched.
TEST(TerminalMissing, TheDialogueSaysItNeedsATerminalAndWritesNoEscapeCodes) {
    Workspace workspace;
    ASSERT_TRUE(workspace.generated()) << "the sample data generator failed";
    const std::string line =
        "pellion: the dialogue needs a terminal for its input and output; without one, use "
        "pellion tabulate (see pellion --help)\n";
    struct Case {
        const char* what;
        Stream input, output, error;
    };
    const Case cases[] = {
        {"pellion < /dev/null", Stream::DevNull, Stream::Terminal, Stream::Pipe},
        {"input closed", Stream::Closed, Stream::Terminal, Stream::Pipe},
        {"pellion | tee x", Stream::Terminal, Stream::Pipe, Stream::Pipe},
        {"pellion > file", Stream::Terminal, Stream::File, Stream::File},
        {"pellion < /dev/null > file", Stream::DevNull, Stream::File, Stream::Pipe},
        {"pellion < /dev/null | tee x, error on the terminal", Stream::DevNull, Stream::Pipe,
         Stream::Terminal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StreamsRun run = run_with_streams(workspace.folder(), c.input, c.output, c.error);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.output, "");
        if (c.error == Stream::Terminal) {
            EXPECT_EQ(run.terminal, line.substr(0, line.size() - 1) + "\r\n");
        } else {
            EXPECT_EQ(run.error, line);
            EXPECT_EQ(run.terminal, "");
        }
        EXPECT_EQ(run.terminal.find('\x1b'), std::string::npos);
        EXPECT_TRUE(workspace.reports().empty());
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
        EXPECT_TRUE(shell_saw_sane_end(screen, 128 + signal_number));
    }
}

}  // namespace
}  // namespace pellion
