// Running the built program in a real terminal for tests: a workspace with
// generated sample data and a fake xdg-open, and a tmux server of its own in
// which the program runs in an 85 x 40 pane, typed at with send-keys and read
// back with capture-pane.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace pellion {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct CommandResult {
    int status = -1;  // the exit status, or -1 when it did not run or was killed
    int signal = 0;   // the signal that ended it
    std::string output;
};

// Runs a program without a shell, collecting its standard output and error.
inline CommandResult run_command(const std::vector<std::string>& argv, bool input_closed = false) {
    CommandResult result;
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return result;
    const pid_t child = fork();
    if (child < 0) {
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        return result;
    }
    if (child == 0) {
        if (input_closed) close(STDIN_FILENO);
        dup2(pipe_ends[1], STDOUT_FILENO);
        dup2(pipe_ends[1], STDERR_FILENO);
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        std::vector<char*> args;
        for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(pipe_ends[1]);
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(pipe_ends[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipe_ends[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

inline bool tmux_available() {
    return run_command({"tmux", "-V"}).status == 0;
}

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_file(const fs::path& path, std::string_view text, bool executable = false) {
    std::ofstream(path, std::ios::binary) << text;
    if (executable) {
        fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    }
}

// A temporary working folder with generated DATA and Output, a fake xdg-open
// that records its argument, and a launcher that notes the program's pid.
class Workspace {
  public:
    // environment: NAME=value entries the program is started with.
    explicit Workspace(const std::vector<std::string>& environment = {}) {
        static std::atomic<int> counter{0};
        folder_ = fs::temp_directory_path() / ("pellion-terminal-" + std::to_string(getpid()) +
                                               "-" + std::to_string(counter++));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "bin");
        generated_ = run_command({PELLION_SAMPLE_GENERATOR, folder_.string()}).status == 0 &&
                     fs::is_directory(folder_ / "DATA");
        write_file(folder_ / "bin" / "xdg-open",
                   "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened_log().string() + "'\n", true);
        const char* path = std::getenv("PATH");
        path_ = (folder_ / "bin").string() + ":" + (path != nullptr ? path : "/usr/bin:/bin");
        environment_ = environment;
        std::string quoted;
        for (const auto& variable : environment_) quoted += " '" + variable + "'";
        write_file(launcher(),
                   "#!/bin/sh\necho $$ > '" + pid_file().string() + "'\nexec env PATH='" + path_ +
                       "'" + quoted + " '" + PELLION_BINARY + "'\n",
                   true);
    }
    ~Workspace() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    bool generated() const { return generated_; }
    const fs::path& folder() const { return folder_; }
    fs::path opened_log() const { return folder_ / "opened.log"; }
    fs::path pid_file() const { return folder_ / "pellion.pid"; }
    fs::path launcher() const { return folder_ / "run-pellion"; }
    // The program started directly as the pane's command.
    std::vector<std::string> pellion_command() const {
        std::vector<std::string> command = {"env", "PATH=" + path_, "LANG=C.UTF-8"};
        command.insert(command.end(), environment_.begin(), environment_.end());
        command.push_back(PELLION_BINARY);
        return command;
    }

    std::vector<std::string> data_files() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder_ / "DATA")) {
            found.push_back(entry.path().filename().string() + " " +
                            std::to_string(entry.file_size()));
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    std::vector<fs::path> reports() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder_ / "Output")) {
            found.push_back(entry.path());
        }
        return found;
    }

  private:
    fs::path folder_;
    std::string path_;
    std::vector<std::string> environment_;
    bool generated_ = false;
};

// One cell of a captured screen with its colours (-1: the terminal's default).
struct ShownCell {
    std::string character;  // UTF-8
    int foreground = -1;
    int background = -1;
};

// Applies the SGR sequences of capture-pane -e to a screen of cells.
inline std::vector<std::vector<ShownCell>> parse_coloured_capture(std::string_view text) {
    std::vector<std::vector<ShownCell>> rows(1);
    int foreground = -1;
    int background = -1;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n') {
            rows.emplace_back();
            ++i;
            continue;
        }
        if (c == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
            const std::size_t end = text.find_first_of("ABCDEFGHJKSTfmsu", i + 2);
            if (end == std::string_view::npos) break;
            if (text[end] == 'm') {
                std::vector<int> codes;
                std::string_view params = text.substr(i + 2, end - i - 2);
                int value = 0;
                for (char p : params) {
                    if (p == ';') {
                        codes.push_back(value);
                        value = 0;
                    } else if (p >= '0' && p <= '9') {
                        value = value * 10 + (p - '0');
                    }
                }
                codes.push_back(value);
                for (std::size_t k = 0; k < codes.size(); ++k) {
                    const int code = codes[k];
                    if (code == 0) {
                        foreground = background = -1;
                    } else if (code >= 30 && code <= 37) {
                        foreground = code - 30;
                    } else if (code >= 90 && code <= 97) {
                        foreground = code - 90 + 8;
                    } else if (code == 39) {
                        foreground = -1;
                    } else if (code >= 40 && code <= 47) {
                        background = code - 40;
                    } else if (code >= 100 && code <= 107) {
                        background = code - 100 + 8;
                    } else if (code == 49) {
                        background = -1;
                    } else if ((code == 38 || code == 48) && k + 2 < codes.size() &&
                               codes[k + 1] == 5) {
                        (code == 38 ? foreground : background) = codes[k + 2];
                        k += 2;
                    }
                }
            }
            i = end + 1;
            continue;
        }
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(c);
        if (lead >= 0xF0) {
            length = 4;
        } else if (lead >= 0xE0) {
            length = 3;
        } else if (lead >= 0xC0) {
            length = 2;
        }
        rows.back().push_back({std::string(text.substr(i, length)), foreground, background});
        i += length;
    }
    return rows;
}

struct PaneSize {
    int columns = 85;
    int rows = 40;
};

// A tmux server of its own (its own socket) with one session, 85 x 40 unless
// told otherwise.
class TmuxSession {
  public:
    TmuxSession(const fs::path& folder, const std::vector<std::string>& command,
                const std::vector<std::string>& environment = {}, PaneSize size = {}) {
        static std::atomic<int> counter{0};
        socket_ = "pellion-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        config_ = folder / ("tmux-" + socket_ + ".conf");
        // No status line, so the pane is the whole window; the pane stays after the
        // program ends, so its last screen can still be read.
        write_file(config_,
                   "set -s escape-time 0\n"
                   "set -g default-terminal tmux-256color\n"
                   "set -g status off\n"
                   "set -g remain-on-exit on\n");
        std::vector<std::string> argv = {"tmux",        "-L", socket_, "-f",     config_.string(),
                                         "new-session", "-d", "-s",    "pellion"};
        argv.insert(argv.end(), {"-x", std::to_string(size.columns), "-y",
                                 std::to_string(size.rows), "-c", folder.string()});
        for (const auto& variable : environment) {
            argv.push_back("-e");
            argv.push_back(variable);
        }
        argv.insert(argv.end(), command.begin(), command.end());
        started_ = tmux_status(argv) == 0;
    }
    ~TmuxSession() { kill_server(); }
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    bool started() const { return started_; }

    // Named keys ("Enter", "Escape", "Space", "Left").
    void send_keys(std::initializer_list<std::string> keys) {
        std::vector<std::string> argv = {"send-keys", "-t", target()};
        argv.insert(argv.end(), keys.begin(), keys.end());
        tmux(argv);
    }
    // Text typed as it is, with no key names.
    void type(std::string_view text) {
        tmux({"send-keys", "-t", target(), "-l", "--", std::string(text)});
    }
    // Text handed over as one paste, as a terminal does with the clipboard.
    void paste(std::string_view text) {
        const fs::path file = config_.string() + ".paste";
        write_file(file, text);
        tmux({"load-buffer", "-b", "pasted", file.string()});
        tmux({"paste-buffer", "-d", "-b", "pasted", "-t", target()});
        std::error_code ignored;
        fs::remove(file, ignored);
    }
    // Raw bytes in hexadecimal ("1b 5b 4d 20 21 21").
    void send_bytes(const std::vector<std::string>& hex) {
        std::vector<std::string> argv = {"send-keys", "-t", target(), "-H"};
        argv.insert(argv.end(), hex.begin(), hex.end());
        tmux(argv);
    }

    // The screen rows as text, trailing blanks dropped by tmux.
    std::vector<std::string> rows() {
        std::vector<std::string> lines;
        std::istringstream text(tmux({"capture-pane", "-p", "-t", target()}));
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }
    // Row r, counted from 1, or "" when there is no such row.
    std::string row(int r) {
        const auto lines = rows();
        return r >= 1 && r <= static_cast<int>(lines.size()) ? lines[r - 1] : std::string();
    }
    // The screen and the lines scrolled off it; when the program ends, tmux moves
    // the screen into the history to make room for its "Pane is dead" line.
    std::string text_with_history() {
        return tmux({"capture-pane", "-p", "-S", "-1000", "-t", target()});
    }
    // The screen with wrapped lines joined, for output written by other programs.
    std::string joined_text() { return tmux({"capture-pane", "-p", "-J", "-t", target()}); }
    std::string screen_text() {
        std::string text;
        for (const auto& line : rows()) text += line + "\n";
        return text;
    }
    std::vector<std::vector<ShownCell>> coloured_rows() {
        // -N keeps the trailing blanks, whose background counts too.
        return parse_coloured_capture(tmux({"capture-pane", "-p", "-e", "-N", "-t", target()}));
    }

    // Waits until the screen satisfies the condition; false after the timeout.
    bool wait_until(const std::function<bool(const std::string&)>& condition,
                    std::chrono::milliseconds timeout = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (condition(screen_text())) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(50ms);
        }
    }
    bool wait_for_text(std::string_view text, std::chrono::milliseconds timeout = 10s) {
        return wait_until(
            [text](const std::string& screen) { return screen.find(text) != std::string::npos; },
            timeout);
    }
    // Waits for the screen to differ from an earlier one.
    bool wait_for_change(const std::string& before, std::chrono::milliseconds timeout = 10s) {
        return wait_until([&before](const std::string& screen) { return screen != before; },
                          timeout);
    }

    // The cursor, counted from 1.
    std::pair<int, int> cursor() {
        std::istringstream text(
            tmux({"display-message", "-p", "-t", target(), "#{cursor_y} #{cursor_x}"}));
        int y = -1, x = -1;
        text >> y >> x;
        return {y + 1, x + 1};
    }
    bool pane_dead() {
        return tmux({"display-message", "-p", "-t", target(), "#{pane_dead}"}).starts_with("1");
    }
    bool wait_for_exit(std::chrono::milliseconds timeout = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!pane_dead()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }
    void resize(int columns, int rows) {
        tmux({"resize-window", "-t", target(), "-x", std::to_string(columns), "-y",
              std::to_string(rows)});
    }

    void kill_server() {
        if (!started_) return;
        tmux({"kill-server"});
        started_ = false;
        std::error_code ignored;
        fs::remove(config_, ignored);
    }

  private:
    std::string target() const { return "pellion"; }
    std::string tmux(std::vector<std::string> argv) {
        argv.insert(argv.begin(), {"tmux", "-L", socket_});
        return run_command(argv).output;
    }
    static int tmux_status(const std::vector<std::string>& argv) {
        return run_command(argv).status;
    }

    std::string socket_;
    fs::path config_;
    bool started_ = false;
};

inline constexpr std::string_view NuclidePrompt =
    " Enter Nuclide; e.g., Am-241 or <Enter> to exit -> ";
// As capture-pane shows it: without the trailing blank.
inline constexpr std::string_view NuclidePromptShown =
    " Enter Nuclide; e.g., Am-241 or <Enter> to exit ->";

// Long enough for a whole run of the sanitizer build on a busy machine.
inline constexpr auto LongWait = 60s;

inline constexpr std::string_view RoutePromptShown = " Intake by In[h]alation or In[g]estion -->";
inline constexpr std::string_view AgePrompt =
    " Initial and Final Ages at Exposure (e.g., 5, 25) or Enter to exit -> ";
inline constexpr std::string_view AgePromptShown =
    " Initial and Final Ages at Exposure (e.g., 5, 25) or Enter to exit ->";
inline constexpr std::string_view PageKey = "Press any key to continue";
inline constexpr std::string_view ContinueQuestion = "Continue with a different age range";
inline constexpr std::string_view ExitKey = " Press any key to exit....";
inline constexpr std::string_view NoReportLine = "Pellion: no report was written.";

inline bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Types a line and Enter.
inline void answer(TmuxSession& session, std::string_view text) {
    if (!text.empty()) session.type(text);
    session.send_keys({"Enter"});
}

// From the nuclide prompt to the first screen of the range's tables.
inline testing::AssertionResult start_range(TmuxSession& session, std::string_view nuclide,
                                            std::string_view route, std::string_view ages) {
    answer(session, nuclide);
    if (!session.wait_for_text(RoutePromptShown, LongWait)) {
        return testing::AssertionFailure() << "no route question:\n" << session.screen_text();
    }
    answer(session, route);
    if (!session.wait_for_text(AgePromptShown, LongWait)) {
        return testing::AssertionFailure() << "no age prompt:\n" << session.screen_text();
    }
    answer(session, ages);
    return testing::AssertionSuccess();
}

// The screens of a range that wait for the user: 1 is the intake block, 2 the
// first risk table and so on; LastStop is the continue question under the
// last table.
inline constexpr int LastStop = 0;

inline testing::AssertionResult go_to_stop(TmuxSession& session, int stop) {
    for (int seen = 1;; ++seen) {
        if (!session.wait_until(
                [](const std::string& screen) {
                    return contains(screen, PageKey) || contains(screen, ContinueQuestion);
                },
                LongWait)) {
            return testing::AssertionFailure() << "no key wait:\n" << session.screen_text();
        }
        const std::string screen = session.screen_text();
        if (contains(screen, ContinueQuestion)) {
            if (stop == LastStop) return testing::AssertionSuccess();
            return testing::AssertionFailure() << "the range has only " << seen << " screens";
        }
        if (seen == stop) return testing::AssertionSuccess();
        session.send_keys({"Space"});
        if (!session.wait_for_change(screen, LongWait)) {
            return testing::AssertionFailure() << "the key was not taken:\n" << screen;
        }
    }
}

// From the continue question to the exit screen's key wait.
inline testing::AssertionResult go_to_exit_screen(TmuxSession& session) {
    answer(session, "n");
    if (!session.wait_for_text(ExitKey, LongWait)) {
        return testing::AssertionFailure() << "no exit screen:\n" << session.screen_text();
    }
    return testing::AssertionSuccess();
}

// What the shell says after the program, to "echo status-$?; stty -a": the
// exit status, and the modes of a terminal given back in order.
inline testing::AssertionResult shell_saw_sane_end(const std::string& screen, int status) {
    std::vector<std::string> words;
    std::istringstream text(screen);
    for (std::string word; text >> word;) words.push_back(word);
    const auto has = [&words](const std::string& word) {
        return std::find(words.begin(), words.end(), word) != words.end();
    };
    if (!has("status-" + std::to_string(status))) {
        return testing::AssertionFailure() << "no status-" << status << " in\n" << screen;
    }
    for (const char* mode : {"icanon", "echo", "isig", "icrnl", "opost", "onlcr"}) {
        if (!has(mode) || has(std::string("-") + mode)) {
            return testing::AssertionFailure() << "mode " << mode << " is off in\n" << screen;
        }
    }
    return testing::AssertionSuccess();
}

}  // namespace pellion
