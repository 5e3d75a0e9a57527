// The built program in tmux under faults from outside and abuse of its input:
// signals in the middle of the tables, a report folder that fills up or turns
// read-only, a huge paste, escape sequences cut in half, invalid UTF-8, mouse
// reports of other buttons and a window shrunk to almost nothing.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "terminal_session.h"

namespace pellion {
namespace {

// Mouse reports as a terminal sends them: ESC [ M, 32 + button (3 for a
// release, 64 + 0 or 1 for the wheel), 33 + column, 33 + row.
const std::vector<std::string> LeftPress = {"1b", "5b", "4d", "20", "2a", "2a"};
const std::vector<std::string> Release = {"1b", "5b", "4d", "23", "2a", "2a"};
const std::vector<std::vector<std::string>> OtherButtons = {
    {"1b", "5b", "4d", "21", "2a", "2a"},  // middle press
    Release,
    {"1b", "5b", "4d", "22", "2a", "2a"},  // right press
    Release,
    {"1b", "5b", "4d", "60", "2a", "2a"},  // wheel up
    {"1b", "5b", "4d", "61", "2a", "2a"},  // wheel down
};

std::string trimmed(std::string_view text) {
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

// Sanitizer reports of the program go to files here instead of the pane,
// where nobody would read them.
class SanitizerLogs {
  public:
    SanitizerLogs() {
        static std::atomic<int> counter{0};
        folder_ = fs::temp_directory_path() / ("pellion-faults-logs-" + std::to_string(getpid()) +
                                               "-" + std::to_string(counter++));
        fs::create_directories(folder_);
    }
    ~SanitizerLogs() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    SanitizerLogs(const SanitizerLogs&) = delete;
    SanitizerLogs& operator=(const SanitizerLogs&) = delete;

    std::vector<std::string> environment() const {
        return {"ASAN_OPTIONS=log_path=" + (folder_ / "asan").string(),
                "UBSAN_OPTIONS=print_stacktrace=1:log_path=" + (folder_ / "ubsan").string()};
    }
    std::string reports() const {
        std::string found;
        for (const auto& entry : fs::directory_iterator(folder_)) found += read_file(entry.path());
        return found;
    }

  private:
    fs::path folder_;
};

// Mounts stay inside a mount namespace of this process and of the tmux
// servers it starts, so none outlives the test, whatever happens to it.
bool private_mounts() {
    static const bool entered = unshare(CLONE_NEWNS) == 0 &&
                                mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return entered;
}

// A file system mounted on a folder for the time of a test.
class MountedFolder {
  public:
    explicit MountedFolder(fs::path folder) : folder_(std::move(folder)) {}
    ~MountedFolder() {
        for (; layers_ > 0; --layers_) umount2(folder_.c_str(), MNT_DETACH);
    }
    MountedFolder(const MountedFolder&) = delete;
    MountedFolder& operator=(const MountedFolder&) = delete;

    bool mount_tmpfs(const std::string& options) {
        if (!private_mounts()) return false;
        if (mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) != 0) return false;
        ++layers_;
        return true;
    }
    // The same folder seen through a read-only mount on top: files already
    // open stay writable, but nothing can be created, linked or renamed there.
    bool make_read_only() {
        if (mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
        ++layers_;
        return mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                     nullptr) == 0;
    }

  private:
    fs::path folder_;
    int layers_ = 0;
};

testing::AssertionResult lines_end_in_cr_lf(const std::string& text) {
    if (!text.ends_with("\r\n")) return testing::AssertionFailure() << "no CR LF at the end";
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ||
            (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
            return testing::AssertionFailure() << "a lone CR or LF at byte " << i;
        }
    }
    return testing::AssertionSuccess();
}

std::vector<std::string> report_lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(trimmed(text.substr(start, end - start)));
        start = end + 2;
    }
    return lines;
}

// Every table row on the screen (below the prompts, above the key wait) is a
// line of the report, in the same order.
testing::AssertionResult shown_rows_are_in(const std::vector<std::string>& screen,
                                           const std::string& report) {
    std::size_t first = 0;
    for (std::size_t r = 0; r < screen.size(); ++r) {
        if (screen[r].starts_with(AgePromptShown)) first = r + 1;
    }
    const std::vector<std::string> lines = report_lines(report);
    std::size_t next = 0;
    for (std::size_t r = first; r < screen.size(); ++r) {
        const std::string row = trimmed(screen[r]);
        if (row.empty()) continue;
        if (contains(row, PageKey) || contains(row, ContinueQuestion)) break;
        while (next < lines.size() && lines[next] != row) ++next;
        if (next == lines.size()) {
            return testing::AssertionFailure()
                   << "row " << r + 1 << " is not in the report: \"" << row << "\"";
        }
        ++next;
    }
    return testing::AssertionSuccess();
}

class FaultsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
        ASSERT_TRUE(workspace.generated()) << "the sample data generator failed";
    }
    void TearDown() override {
        const std::string reports = logs.reports();
        EXPECT_TRUE(reports.empty()) << reports;
    }

    std::unique_ptr<TmuxSession> start_pellion(const Workspace& where) {
        auto session = std::make_unique<TmuxSession>(where.folder(), where.pellion_command());
        EXPECT_TRUE(session->started());
        EXPECT_TRUE(session->wait_for_text(NuclidePromptShown, LongWait)) << session->screen_text();
        return session;
    }
    std::unique_ptr<TmuxSession> start_pellion() { return start_pellion(workspace); }

    // The report of a complete run of one range, made in a folder of its own.
    std::string complete_report(std::string_view nuclide, std::string_view route,
                                std::string_view ages) {
        Workspace elsewhere(logs.environment());
        EXPECT_TRUE(elsewhere.generated());
        auto session = start_pellion(elsewhere);
        EXPECT_TRUE(start_range(*session, nuclide, route, ages));
        EXPECT_TRUE(go_to_stop(*session, LastStop));
        EXPECT_TRUE(go_to_exit_screen(*session));
        session->send_keys({"Enter"});
        EXPECT_TRUE(session->wait_for_exit(LongWait));
        const auto reports = elsewhere.reports();
        EXPECT_EQ(reports.size(), 1u);
        return reports.size() == 1 ? read_file(reports[0]) : std::string();
    }

    // Ends the run at the exit screen and returns what is left in the pane.
    std::string leave(TmuxSession& session) {
        session.send_keys({"Enter"});
        EXPECT_TRUE(session.wait_for_exit(LongWait)) << session.screen_text();
        return session.text_with_history();
    }

    SanitizerLogs logs;
    Workspace workspace{logs.environment()};
};

// The program dies of the signal at once, from a key wait under a table or
// from the continue question. The terminal must be usable again, and the
// working report must hold exactly the whole lines written so far: a prefix of
// the report a complete run gives, with everything the screen showed.
TEST_F(FaultsTest, ASignalDuringTheTablesLeavesTheTerminalAndEveryFinishedLine) {
    const std::string reference = complete_report("am-241", "h", "5, 25");
    ASSERT_TRUE(lines_end_in_cr_lf(reference));

    TmuxSession shell(workspace.folder(), {"env", "PS1=$ ", "LANG=C.UTF-8", "sh"});
    ASSERT_TRUE(shell.started());
    ASSERT_TRUE(shell.wait_for_text("$")) << shell.screen_text();

    struct Case {
        int signal;
        int stop;
        const char* where;
    };
    const Case cases[] = {
        {SIGTERM, 1, "intake block"},
        {SIGHUP, 1, "intake block"},
        {SIGTERM, 2, "first risk table"},
        {SIGHUP, 3, "second risk table"},
        {SIGTERM, LastStop, "continue question"},
        {SIGHUP, LastStop, "continue question"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.where) + ", signal " + std::to_string(c.signal));
        std::error_code ignored;
        fs::remove(workspace.pid_file(), ignored);
        shell.type("clear; '" + workspace.launcher().string() + "'");
        shell.send_keys({"Enter"});
        ASSERT_TRUE(shell.wait_for_text(NuclidePromptShown, LongWait)) << shell.screen_text();
        ASSERT_TRUE(start_range(shell, "am-241", "h", "5, 25"));
        ASSERT_TRUE(go_to_stop(shell, c.stop));
        const std::vector<std::string> shown = shell.rows();

        const pid_t pid = std::atoi(read_file(workspace.pid_file()).c_str());
        ASSERT_GT(pid, 1);
        ASSERT_EQ(kill(pid, c.signal), 0);
        ASSERT_TRUE(shell.wait_until(
            [](const std::string& screen) {
                return !contains(screen, PageKey) && !contains(screen, ContinueQuestion);
            },
            LongWait))
            << shell.screen_text();

        const std::string done = "done-" + std::to_string(c.signal * 1000 + c.stop);
        shell.type("echo status-$?; stty -a; echo done-$((" + std::to_string(c.signal) + "*1000+" +
                   std::to_string(c.stop) + "))");
        shell.send_keys({"Enter"});
        ASSERT_TRUE(shell.wait_for_text(done)) << shell.screen_text();
        EXPECT_TRUE(shell_saw_sane_end(shell.joined_text(), 128 + c.signal));

        const std::string scratch = read_file(workspace.folder() / "Output" / "Scratch.TXT");
        EXPECT_TRUE(lines_end_in_cr_lf(scratch));
        EXPECT_TRUE(reference.starts_with(scratch)) << "not a prefix of the complete report:\n"
                                                    << scratch;
        EXPECT_TRUE(shown_rows_are_in(shown, scratch));
        // At the continue question the whole range is written.
        if (c.stop == LastStop) {
            EXPECT_EQ(scratch, reference);
        }
        // Left as it is, the next run would keep it under a name of its own.
        fs::remove(workspace.folder() / "Output" / "Scratch.TXT");
    }
}

TEST_F(FaultsTest, AFullDiskIsReportedAtTheEndAndAnEarlierReportStaysIntact) {
    const fs::path output = workspace.folder() / "Output";
    MountedFolder mounted(output);
    if (!mounted.mount_tmpfs("size=64k")) GTEST_SKIP() << "cannot mount a tmpfs here";

    // An earlier report takes all but one page (4096 bytes) of the 64 KiB; a
    // range of inhalation tables needs more than that.
    std::string earlier;
    for (int line = 0; earlier.size() < 60 * 1024; ++line) {
        earlier += " earlier report, line " + std::to_string(100000 + line) + "\r\n";
    }
    earlier.resize(60 * 1024);
    const fs::path earlier_path = output / "Am-241_G010125_0900.TXT";
    write_file(earlier_path, earlier);
    struct statvfs space;
    ASSERT_EQ(statvfs(output.c_str(), &space), 0);
    ASSERT_LE(space.f_bavail * space.f_frsize, 4096u);

    auto session = start_pellion();
    ASSERT_TRUE(start_range(*session, "am-241", "h", "5, 25"));
    ASSERT_TRUE(go_to_stop(*session, LastStop));
    ASSERT_TRUE(go_to_exit_screen(*session));
    EXPECT_EQ(session->row(11),
              " No report was written: cannot write to Scratch.TXT: No space left on device.");
    EXPECT_EQ(session->row(19), ExitKey);
    const std::string last_words = leave(*session);
    EXPECT_TRUE(contains(last_words, NoReportLine)) << last_words;

    EXPECT_EQ(read_file(earlier_path), earlier);
    std::vector<std::string> names;
    for (const auto& report : workspace.reports()) names.push_back(report.filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Am-241_G010125_0900.TXT", "Scratch.TXT"}));
    EXPECT_FALSE(fs::exists(workspace.opened_log())) << "a report was handed to the desktop";
    // The line the disk took only part of is cut off again.
    const std::string scratch = read_file(output / "Scratch.TXT");
    EXPECT_FALSE(scratch.empty());
    EXPECT_TRUE(lines_end_in_cr_lf(scratch));
}

// The report stays writable through the file the program holds open, but its
// final name cannot be given: the exit screen must say so instead of naming a
// file that is not there, and where the tables are: whole, in Scratch.TXT.
TEST_F(FaultsTest, AReportFolderMadeReadOnlyAfterStartIsReportedAtTheEnd) {
    const std::string reference = complete_report("am-241", "g", "5, 25");
    const fs::path output = workspace.folder() / "Output";
    MountedFolder mounted(output);
    if (!mounted.mount_tmpfs("size=1m")) GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::string earlier = "An earlier report\r\n";
    const fs::path earlier_path = output / "Am-241_G010125_0900.TXT";
    write_file(earlier_path, earlier);

    auto session = start_pellion();
    if (!mounted.make_read_only()) GTEST_SKIP() << "cannot make the folder read-only";
    ASSERT_FALSE(std::ofstream(output / "probe.TXT").is_open()) << "the folder is still writable";

    ASSERT_TRUE(start_range(*session, "am-241", "g", "5, 25"));
    ASSERT_TRUE(go_to_stop(*session, LastStop));
    ASSERT_TRUE(go_to_exit_screen(*session));
    const std::string line = session->row(11) + session->row(12);
    EXPECT_TRUE(line.starts_with(" No report was written: cannot rename Scratch.TXT to Am-241_G"))
        << line;
    EXPECT_TRUE(
        line.ends_with(".TXT: Read-only file system. The complete report is in "
                       "Scratch.TXT in the OUTPUT folder."))
        << line;
    EXPECT_FALSE(contains(session->screen_text(), "The output written to file"));
    const std::string last_words = leave(*session);
    EXPECT_TRUE(
        contains(last_words,
                 "Pellion: no report was written; the complete report is in Output/Scratch.TXT\n"))
        << last_words;
    EXPECT_FALSE(contains(last_words, "report written to")) << last_words;

    EXPECT_EQ(read_file(earlier_path), earlier);
    EXPECT_EQ(read_file(output / "Scratch.TXT"), reference);
    EXPECT_EQ(workspace.reports().size(), 2u);
    EXPECT_FALSE(fs::exists(workspace.opened_log())) << "a report was handed to the desktop";
}

// A report the disk does not confirm (its flush fails) is not published: the
// exit screen says so, and the working file is not said to hold the report.
TEST_F(FaultsTest, AFailedFlushOfTheReportIsReportedAtTheEnd) {
    if (run_command({"strace", "-o", "/dev/null", "true"}).status != 0) {
        GTEST_SKIP() << "strace cannot run here";
    }
    std::vector<std::string> command = {"strace", "-f",          "-o", "/dev/null",
                                        "-e",     "trace=fsync", "-e", "inject=fsync:error=EIO"};
    for (std::string word : workspace.pellion_command()) {
        // The leak check of the sanitizer build cannot run under a tracer.
        if (word.starts_with("ASAN_OPTIONS=")) word += ":detect_leaks=0";
        command.push_back(word);
    }
    TmuxSession session(workspace.folder(), command);
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for_text(NuclidePromptShown, LongWait)) << session.screen_text();
    ASSERT_TRUE(start_range(session, "am-241", "h", "5, 25"));
    ASSERT_TRUE(go_to_stop(session, LastStop));
    ASSERT_TRUE(go_to_exit_screen(session));
    EXPECT_EQ(session.row(11),
              " No report was written: cannot write to Scratch.TXT: Input/output error.");
    EXPECT_EQ(session.row(12), "");
    const std::string last_words = leave(session);
    EXPECT_TRUE(contains(last_words, NoReportLine)) << last_words;
    const auto reports = workspace.reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].filename(), "Scratch.TXT");
    EXPECT_FALSE(fs::exists(workspace.opened_log())) << "a report was handed to the desktop";
}

// Two dialogues in one folder: while the first holds Scratch.TXT the second
// works in a file of its own, and each report comes out whole, holding its own
// nuclide's tables, whichever run ends first.
TEST_F(FaultsTest, TwoDialoguesInOneFolderEachWriteTheirWholeReport) {
    const std::string americium = complete_report("am-241", "h", "5, 25");
    const std::string uranium = complete_report("u-235", "g", "5, 25");
    const fs::path output = workspace.folder() / "Output";

    auto first = start_pellion();
    ASSERT_TRUE(start_range(*first, "am-241", "h", "5, 25"));
    ASSERT_TRUE(go_to_stop(*first, LastStop));
    auto second = start_pellion();
    ASSERT_TRUE(start_range(*second, "u-235", "g", "5, 25"));
    ASSERT_TRUE(go_to_stop(*second, LastStop));
    EXPECT_EQ(read_file(output / "Scratch.TXT"), americium);
    EXPECT_EQ(read_file(output / "Scratch_2.TXT"), uranium);

    ASSERT_TRUE(go_to_exit_screen(*second));
    EXPECT_TRUE(second->row(11).starts_with(" The output written to file U-235_G"))
        << second->row(11);
    const std::string second_words = leave(*second);
    EXPECT_TRUE(contains(second_words, "Pellion: report written to Output/U-235_G"))
        << second_words;
    ASSERT_TRUE(go_to_exit_screen(*first));
    EXPECT_TRUE(first->row(11).starts_with(" The output written to file Am-241_H"))
        << first->row(11);
    leave(*first);

    std::map<std::string, std::string> reports;
    for (const auto& report : workspace.reports()) {
        const std::string name = report.filename().string();
        reports[name.substr(0, name.find('_') + 2)] = read_file(report);
    }
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports["Am-241_H"], americium);
    EXPECT_EQ(reports["U-235_G"], uranium);
}

// 100,000 characters pasted at the age prompt: the line takes 10,000 of them,
// which from column 71 of row 13 fill the screen to column 40 of row 40 after
// 91 scrolls, and the rest are dropped without the program falling behind.
TEST_F(FaultsTest, AHugePasteAtTheAgePromptKeepsTenThousandCharactersAndTheProgramAnswers) {
    struct Case {
        const char* name;
        std::string text;
        std::string bottom_row;  // line characters 9960 to 9999
        bool refused;
    };
    std::string digits;
    for (int i = 0; i < 10000; ++i) digits += "0123456789";
    std::string range = "5, 25";
    range.resize(100000, ' ');
    const Case cases[] = {
        {"digits, no comma", digits, "0123456789012345678901234567890123456789", true},
        {"a range and blanks", range, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before ended with its terminal, its report unfinished.
        std::error_code ignored;
        fs::remove(workspace.folder() / "Output" / "Scratch.TXT", ignored);
        auto session = start_pellion();
        answer(*session, "am-241");
        ASSERT_TRUE(session->wait_for_text(RoutePromptShown));
        answer(*session, "g");
        ASSERT_TRUE(session->wait_for_text(AgePromptShown));
        ASSERT_EQ(session->cursor(), std::make_pair(13, static_cast<int>(AgePrompt.size()) + 1));

        session->paste(c.text);
        const auto deadline = std::chrono::steady_clock::now() + LongWait;
        while (!(session->cursor() == std::make_pair(40, 41) && session->row(40) == c.bottom_row)) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline)
                << "cursor " << session->cursor().first << "," << session->cursor().second << "\n"
                << session->screen_text();
            std::this_thread::sleep_for(50ms);
        }
        if (c.refused) {
            for (int row = 1; row < 40; ++row) {
                const std::size_t first = (static_cast<std::size_t>(row) + 90) * 85 - 1090;
                EXPECT_EQ(session->row(row), c.text.substr(first, 85)) << row;
            }
        }

        answer(*session, "");
        if (c.refused) {
            ASSERT_TRUE(session->wait_for_text("Incorrect input - comma missing", LongWait))
                << session->screen_text();
            // The message and the blanking cover 70 columns; the pasted text
            // beyond them stays on the screen.
            EXPECT_TRUE(session->row(15).starts_with(" Incorrect input - comma missing"));
            session->send_keys({"Space"});
            ASSERT_TRUE(session->wait_until([](const std::string& screen) {
                return !contains(screen, "Incorrect input");
            })) << session->screen_text();
            EXPECT_TRUE(session->row(13).starts_with(AgePrompt)) << session->row(13);
            answer(*session, "5, 25");
        }
        ASSERT_TRUE(session->wait_for_text("Drinking Water Intake", LongWait))
            << session->screen_text();
        session->send_keys({"Space"});
        ASSERT_TRUE(session->wait_for_text("Intake of: Drinking Water", LongWait))
            << session->screen_text();
        const std::string screen = session->screen_text();
        EXPECT_TRUE(contains(screen, " Age of Initial Exposure:  5\n")) << screen;
        EXPECT_TRUE(contains(screen, " Age of Final Exposure:    25\n")) << screen;
    }
}

// After the escape delay the first part of a cut sequence is a lone Escape,
// which a line ignores, and what follows is typed text. A mouse report cut
// after its ESC [ M is still read whole.
TEST_F(FaultsTest, EscapeSequencesCutInHalfLeaveTheProgramAnswering) {
    auto session = start_pellion();
    const std::string prompt(NuclidePrompt);
    session->type("am");
    ASSERT_TRUE(session->wait_for_text(prompt + "am"));

    session->send_bytes({"1b", "5b"});
    ASSERT_TRUE(session->wait_for_text(prompt + "am[")) << session->screen_text();
    session->send_bytes({"41"});
    session->type("x");
    ASSERT_TRUE(session->wait_for_text(prompt + "am[Ax")) << session->screen_text();
    session->send_keys({"BSpace", "BSpace", "BSpace"});
    ASSERT_TRUE(session->wait_until([&prompt](const std::string& screen) {
        return contains(screen, prompt + "am\n");
    })) << session->screen_text();

    session->send_bytes(LeftPress);
    session->send_bytes({"1b", "5b", "4d"});
    std::this_thread::sleep_for(300ms);
    session->send_bytes({"23", "2a", "2a"});
    session->type("-241");
    ASSERT_TRUE(session->wait_for_text(prompt + "am-241")) << session->screen_text();
    EXPECT_EQ(session->row(9), prompt + "am-241");

    answer(*session, "");
    EXPECT_TRUE(session->wait_for_text(RoutePromptShown)) << session->screen_text();
}

// A byte that cannot start or continue a character is dropped alone; the keys
// after it arrive as typed. A character split over two reads still counts.
TEST_F(FaultsTest, InvalidUtf8IsDroppedWithoutLosingTheFollowingKeys) {
    auto session = start_pellion();
    const std::string prompt(NuclidePrompt);
    session->type("a");
    session->send_bytes({"c3", "28"});  // a lead byte followed by '('
    session->type("m");
    session->send_bytes({"ff"});
    session->type("x");
    ASSERT_TRUE(session->wait_for_text(prompt + "a(mx")) << session->screen_text();
    EXPECT_EQ(session->row(9), prompt + "a(mx");

    session->send_keys({"BSpace", "BSpace", "BSpace"});
    std::vector<std::string> junk(200, "ff");
    junk.push_back("80");  // a continuation byte with nothing to continue
    session->send_bytes(junk);
    session->type("m-241");
    session->send_bytes({"c3"});
    std::this_thread::sleep_for(100ms);
    session->send_bytes({"a9"});
    ASSERT_TRUE(session->wait_for_text(prompt + "am-241\xc3\xa9")) << session->screen_text();
    EXPECT_EQ(session->row(9), prompt + "am-241\xc3\xa9");

    session->send_keys({"BSpace"});
    answer(*session, "");
    EXPECT_TRUE(session->wait_for_text(RoutePromptShown)) << session->screen_text();
}

// Only the release of the left button is a key; the middle and right buttons
// and the wheel type nothing into a line and end no key wait.
TEST_F(FaultsTest, MouseReportsOfOtherButtonsAreNotKeys) {
    auto session = start_pellion();
    const std::string prompt(NuclidePrompt);
    session->type("am");
    for (const auto& report : OtherButtons) session->send_bytes(report);
    session->type("-241");
    ASSERT_TRUE(session->wait_for_text(prompt + "am-241")) << session->screen_text();
    EXPECT_EQ(session->row(9), prompt + "am-241");

    session->send_keys({"Enter"});
    ASSERT_TRUE(session->wait_for_text(RoutePromptShown));
    answer(*session, "g");
    ASSERT_TRUE(session->wait_for_text(AgePromptShown));
    answer(*session, "5, 25");
    ASSERT_TRUE(go_to_stop(*session, 1));
    const std::string intake_page = session->screen_text();

    // Had any of them ended a wait, the left click would end the next one too.
    for (const auto& report : OtherButtons) session->send_bytes(report);
    session->send_bytes(LeftPress);
    session->send_bytes(Release);
    ASSERT_TRUE(session->wait_for_change(intake_page, LongWait));
    std::this_thread::sleep_for(300ms);
    const std::string screen = session->screen_text();
    EXPECT_TRUE(contains(screen, "Intake of: Drinking Water")) << screen;
    EXPECT_TRUE(contains(screen, PageKey)) << screen;
}

// A tiny window shows the whole notice and the way out, wrapped; growing it
// back brings the table back as it was, and its key wait still works.
TEST_F(FaultsTest, ResizingTo20x10AndBackInTheMiddleOfATableBringsTheTableBack) {
    auto session = start_pellion();
    ASSERT_TRUE(start_range(*session, "am-241", "g", "5, 25"));
    ASSERT_TRUE(go_to_stop(*session, 2));
    const std::string table = session->screen_text();
    ASSERT_TRUE(contains(table, "Intake of: Drinking Water")) << table;

    session->resize(20, 10);
    ASSERT_TRUE(session->wait_for_text("x 40 (now 20 x 10)")) << session->screen_text();
    EXPECT_EQ(session->row(1), "Please make the");
    EXPECT_EQ(session->row(2), "terminal at least 85");
    EXPECT_EQ(session->row(3), "x 40 (now 20 x 10)");
    EXPECT_EQ(session->row(4), "Press Escape or");
    EXPECT_EQ(session->row(5), "Ctrl+C to exit.");

    session->resize(85, 40);
    EXPECT_TRUE(session->wait_until([&table](const std::string& screen) {
        return screen == table;
    })) << session->screen_text();
    session->send_keys({"Space"});
    EXPECT_TRUE(session->wait_for_text("Intake of: Diet")) << session->screen_text();
    EXPECT_TRUE(session->wait_for_text(ContinueQuestion)) << session->screen_text();
}

}  // namespace
}  // namespace pellion
