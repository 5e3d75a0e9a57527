// The built program in a tmux window smaller than its screen: behind the
// too-small notice keys are dropped rather than kept for later, and Escape or
// Ctrl+C ends the program as leaving at the current prompt would.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "terminal_session.h"

namespace pellion {
namespace {

constexpr std::string_view WayOut = "Press Escape or Ctrl+C to exit.";

std::string notice(PaneSize size) {
    return "Please make the terminal at least 85 x 40 (now " + std::to_string(size.columns) +
           " x " + std::to_string(size.rows) + ")";
}

constexpr PaneSize Small = {80, 24};
constexpr PaneSize Smaller = {80, 23};
constexpr PaneSize Full = {85, 40};

// Keys typed at the notice, in the forms tmux sends them.
struct Keys {
    const char* what;
    std::vector<std::string> named;  // send-keys names
    std::string text;                // typed as it is
    std::vector<std::string> bytes;  // raw, in hexadecimal
};

const std::vector<Keys> DroppedKeys = {
    {"q", {}, "q", {}},
    {"Enter", {"Enter"}, "", {}},
    {"two Enters", {"Enter", "Enter"}, "", {}},
    {"Ctrl+\\", {"C-\\"}, "", {}},
    {"letters and Enter", {}, "am-241\r", {}},
    {"Backspace, Tab, arrows, F1", {"BSpace", "Tab", "Left", "Up", "F1"}, "", {}},
    {"Alt+x", {"M-x"}, "", {}},
    {"Ctrl+Z, Ctrl+D, Ctrl+S", {"C-z", "C-d", "C-s"}, "", {}},
    {"a click", {}, "", {"1b", "5b", "4d", "20", "2a", "2a", "1b", "5b", "4d", "23", "2a", "2a"}},
};

void send(TmuxSession& session, const Keys& keys) {
    for (const auto& name : keys.named) session.send_keys({name});
    if (!keys.text.empty()) session.type(keys.text);
    if (!keys.bytes.empty()) session.send_bytes(keys.bytes);
}

// Resizes the window and, when it is too small, waits for the notice.
testing::AssertionResult resize_to(TmuxSession& session, PaneSize size) {
    session.resize(size.columns, size.rows);
    if (size.columns >= Full.columns && size.rows >= Full.rows) return testing::AssertionSuccess();
    if (!session.wait_for_text(notice(size), LongWait) || !session.wait_for_text(WayOut)) {
        return testing::AssertionFailure() << "no notice:\n" << session.screen_text();
    }
    return testing::AssertionSuccess();
}

// Keys typed at the notice, then one more resize: the notice is drawn again
// only once no input waits, so by then every key has been read behind it.
testing::AssertionResult type_behind_the_notice(TmuxSession& session, const Keys& keys) {
    if (auto shrunk = resize_to(session, Small); !shrunk) return shrunk;
    send(session, keys);
    if (auto read = resize_to(session, Smaller); !read) return read;
    session.resize(Full.columns, Full.rows);
    return testing::AssertionSuccess();
}

class SmallWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
        ASSERT_TRUE(workspace.generated()) << "the sample data generator failed";
    }

    // The report of one complete range, run in this workspace and removed again.
    std::string complete_report(std::string_view nuclide, std::string_view route,
                                std::string_view ages) {
        TmuxSession session(workspace.folder(), workspace.pellion_command());
        EXPECT_TRUE(session.wait_for_text(NuclidePromptShown, LongWait)) << session.screen_text();
        EXPECT_TRUE(start_range(session, nuclide, route, ages));
        EXPECT_TRUE(go_to_stop(session, LastStop));
        EXPECT_TRUE(go_to_exit_screen(session));
        session.send_keys({"Enter"});
        EXPECT_TRUE(session.wait_for_exit(LongWait));
        const auto reports = workspace.reports();
        EXPECT_EQ(reports.size(), 1u);
        const std::string report = reports.size() == 1 ? read_file(reports[0]) : std::string();
        clear_output();
        return report;
    }

    void clear_output() {
        for (const auto& report : workspace.reports()) fs::remove(report);
        std::error_code ignored;
        fs::remove(workspace.opened_log(), ignored);
    }

    Workspace workspace;
};

// Started at 80 x 24, at the nuclide prompt, and in the middle of a table:
// whatever is typed behind the notice, the screen that comes back when the
// window grows is the one that was left, and it answers keys again.
TEST_F(SmallWindowTest, KeysTypedBehindTheNoticeAreDroppedNotKept) {
    TmuxSession session(workspace.folder(), workspace.pellion_command(), {}, Small);
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for_text(notice(Small), LongWait)) << session.screen_text();
    EXPECT_EQ(session.row(1), notice(Small));
    EXPECT_EQ(session.row(2), WayOut);

    for (const Keys& keys : DroppedKeys) {
        SCOPED_TRACE(std::string("at the nuclide prompt: ") + keys.what);
        ASSERT_TRUE(type_behind_the_notice(session, keys));
        ASSERT_TRUE(session.wait_for_text(NuclidePromptShown, LongWait)) << session.screen_text();
        EXPECT_EQ(session.row(9), NuclidePromptShown);
        EXPECT_EQ(session.cursor(), std::make_pair(9, static_cast<int>(NuclidePrompt.size()) + 1));
        EXPECT_FALSE(session.pane_dead());
    }

    ASSERT_TRUE(start_range(session, "am-241", "g", "5, 25"));
    ASSERT_TRUE(go_to_stop(session, 2));
    const std::string table = session.screen_text();
    for (const Keys& keys : DroppedKeys) {
        SCOPED_TRACE(std::string("in a table: ") + keys.what);
        ASSERT_TRUE(type_behind_the_notice(session, keys));
        EXPECT_TRUE(session.wait_until([&table](const std::string& screen) {
            return screen == table;
        })) << session.screen_text();
    }
    session.send_keys({"Space"});
    EXPECT_TRUE(session.wait_for_text(ContinueQuestion, LongWait)) << session.screen_text();
}

// Escape or Ctrl+C at the notice, wherever the dialogue stands, ends the
// program with status 0 and a sane terminal; the report is handled as when
// the user leaves at a prompt, and main's last line says what became of it.
TEST_F(SmallWindowTest, EscapeOrCtrlCAtTheNoticeEndsTheProgramAndKeepsTheReport) {
    const std::string whole_range = complete_report("am-241", "g", "5, 25");
    ASSERT_FALSE(whole_range.empty());

    TmuxSession shell(workspace.folder(), {"env", "PS1=$ ", "LANG=C.UTF-8", "sh"});
    ASSERT_TRUE(shell.started());
    ASSERT_TRUE(shell.wait_for_text("$")) << shell.screen_text();

    enum class Where { NuclidePrompt, AgePrompt, InATable };
    struct Case {
        Where where;
        const char* what;
        const char* key;
    };
    const Case cases[] = {
        {Where::NuclidePrompt, "nuclide prompt", "Escape"},
        {Where::NuclidePrompt, "nuclide prompt", "C-c"},
        {Where::AgePrompt, "after the route", "Escape"},
        {Where::AgePrompt, "after the route", "C-c"},
        {Where::InATable, "inside a table", "Escape"},
        {Where::InATable, "inside a table", "C-c"},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + c.key);
        ++run;
        shell.type("clear; '" + workspace.launcher().string() + "'");
        shell.send_keys({"Enter"});
        ASSERT_TRUE(shell.wait_for_text(NuclidePromptShown, LongWait)) << shell.screen_text();
        switch (c.where) {
            case Where::NuclidePrompt:
                shell.type("am-2");
                ASSERT_TRUE(shell.wait_for_text(std::string(NuclidePrompt) + "am-2"));
                break;
            case Where::AgePrompt:
                answer(shell, "am-241");
                ASSERT_TRUE(shell.wait_for_text(RoutePromptShown, LongWait));
                answer(shell, "g");
                ASSERT_TRUE(shell.wait_for_text(AgePromptShown, LongWait));
                shell.type("5, 2");
                ASSERT_TRUE(shell.wait_for_text(std::string(AgePrompt) + "5, 2"));
                break;
            case Where::InATable:
                ASSERT_TRUE(start_range(shell, "am-241", "g", "5, 25"));
                ASSERT_TRUE(go_to_stop(shell, 2));
                break;
        }
        ASSERT_TRUE(resize_to(shell, Small));
        shell.send_keys({c.key});
        ASSERT_TRUE(shell.wait_for_text("Pellion: ", LongWait)) << shell.screen_text();
        shell.resize(Full.columns, Full.rows);

        const std::string done = "done-" + std::to_string(run * 1000);
        shell.type("echo status-$?; stty -a; echo done-$((" + std::to_string(run) + "*1000))");
        shell.send_keys({"Enter"});
        ASSERT_TRUE(shell.wait_for_text(done)) << shell.screen_text();
        const std::string screen = shell.joined_text();
        EXPECT_TRUE(shell_saw_sane_end(screen, 0));

        const auto reports = workspace.reports();
        ASSERT_EQ(reports.size(), 1u);
        const std::string name = reports[0].filename().string();
        if (c.where == Where::NuclidePrompt) {
            EXPECT_EQ(name, "Scratch.TXT");
            EXPECT_EQ(read_file(reports[0]), "");
            EXPECT_TRUE(contains(screen, "Pellion: no report was written.\n")) << screen;
            EXPECT_FALSE(fs::exists(workspace.opened_log()));
        } else {
            EXPECT_TRUE(name.starts_with("Am-241_G")) << name;
            EXPECT_EQ(read_file(reports[0]), c.where == Where::InATable ? whole_range : "");
            EXPECT_TRUE(contains(screen, "Pellion: report written to Output/" + name + "\n"))
                << screen;
            EXPECT_TRUE(contains(read_file(workspace.opened_log()), name));
        }
        clear_output();
    }
}

}  // namespace
}  // namespace pellion
