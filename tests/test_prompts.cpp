/*
 * Plays scripted keys into the console prompts and checks the answer, the screen text and the
 * cursor they leave. Keys are queued before a prompt is called, because the backend throws
 * ScriptExhausted once a prompt wants a key and none is queued. Some tests leave out the Return to
 * stop a prompt halfway and look at the screen. A count of zero pending keys shows that a prompt
 * read its whole script.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/prompts.h"
#include "textio/scripted_backend.h"

namespace pellion {
namespace {

// Holds 39 characters with the blanks at both ends; "--> " and one answer letter bring the row to
// the 44 columns compared below.
constexpr std::string_view RouteQuestion = " Intake by In[h]alation or In[g]estion ";

// The keys must stay declared before the console, which is built from them: members are
// initialised in order of declaration.
struct Screen {
    ScriptedBackend keys;
    Console console{keys};
    Screen() {
        console.set_colour(15, 1);
        console.clear_screen();
    }
};

TEST(AskChoice, RouteAnswers) {
    struct Case {
        std::string typed;
        std::string expected;
        int beeps;
    };
    // The first letter after leading blanks decides, in either case, and a blank answer takes the
    // default. In the last case "x" and "1" are refused with a beep each, then the bare Return
    // gives "h": two beeps.
    const Case cases[] = {
        {"\r", "h", 0},    {"    \r", "h", 0},  {"h\r", "h", 0},    {"H\r", "h", 0},
        {"  g\r", "g", 0}, {"Go on\r", "g", 0}, {"x\rg\r", "g", 1}, {"x\r1\r\r", "h", 2},
    };
    for (const Case& c : cases) {
        Screen screen;
        screen.console.locate(11, 1);
        screen.keys.type(c.typed);
        EXPECT_EQ(ask_choice(screen.console, RouteQuestion, "h", "g", "h"), c.expected)
            << "typed \"" << c.typed << "\"";
        EXPECT_EQ(screen.keys.beeps(), c.beeps) << "typed \"" << c.typed << "\"";
        EXPECT_EQ(screen.keys.pending(), 0u) << "typed \"" << c.typed << "\"";
    }
}

TEST(AskChoice, ShowsDefaultUnderTheCursorAndAsksAgainOnTheSameRow) {
    Screen screen;
    screen.console.locate(11, 1);
    // The refused "x" is overwritten when the question comes back.
    screen.keys.type("x\rg\r");
    EXPECT_EQ(ask_choice(screen.console, RouteQuestion, "h", "g", "h"), "g");
    EXPECT_EQ(screen.console.row_text(11).substr(0, 44), std::string(RouteQuestion) + "--> g");
    EXPECT_EQ(screen.console.cursor_row(), 12);
    EXPECT_EQ(screen.console.cursor_column(), 1);
}

TEST(AskChoice, CursorWaitsOnTheDefault) {
    Screen screen;
    screen.console.locate(11, 1);
    screen.keys.type("a");
    // No Return follows the "a", so the prompt throws while it waits for the next key and the
    // half-typed row can be read.
    EXPECT_THROW(ask_choice(screen.console, RouteQuestion, "h", "g", "h"), ScriptExhausted);
    // Typing starts on the default letter, column 39 + 4 + 1.
    EXPECT_EQ(screen.console.row_text(11).substr(0, 44), std::string(RouteQuestion) + "--> a");
    EXPECT_EQ(screen.console.cursor_column(), 45);
}

TEST(AskYesNo, AnswersWithDefaultYes) {
    struct Case {
        std::string typed;
        bool expected;
        int questions;  // times the question was asked
    };
    // A bare Return takes the default, but typed blanks do not: they bring the question back,
    // unlike in ask_choice. Refusals here are silent.
    const Case cases[] = {
        {"\r", true, 1},        {"Y\r", true, 1},        {"no\r", false, 1}, {" n\r", false, 1},
        {"   \rn\r", false, 2}, {"maybe\ry\r", true, 2}, {"x\r\r", true, 2},
    };
    for (const Case& c : cases) {
        Screen screen;
        screen.keys.type(c.typed);
        EXPECT_EQ(ask_yes_no(screen.console, "Continue with a different age range", 20, 2, true),
                  c.expected)
            << "typed \"" << c.typed << "\"";
        EXPECT_EQ(screen.keys.pending(), 0u) << "typed \"" << c.typed << "\"";
        EXPECT_EQ(screen.keys.beeps(), 0) << "typed \"" << c.typed << "\"";
        // Every question is asked over the same row.
        EXPECT_EQ(screen.console.cursor_row(), 21) << "typed \"" << c.typed << "\"";
    }
}

TEST(AskYesNo, DefaultNoAndItsSuffix) {
    Screen screen;
    screen.keys.type("\r");
    EXPECT_FALSE(ask_yes_no(screen.console, "Go on", 5, 2, false));
    // The brackets mark the default; the 17 columns run from the leading blank to the blank after
    // the answer.
    EXPECT_EQ(screen.console.row_text(5).substr(0, 17), " Go on (y/[n]) n ");

    Screen yes;
    yes.keys.type("q");
    EXPECT_THROW(ask_yes_no(yes.console, "Go on", 5, 2, true), ScriptExhausted);
    // The typed letter replaces the default letter at the end of the suffix.
    EXPECT_EQ(yes.console.row_text(5).substr(0, 17), " Go on ([y]/n) q ");
}

TEST(NormaliseNuclide, TrimsAndPutsInMixedCase) {
    // Blanks are trimmed at both ends but a tab is kept, and the letter after it still becomes a
    // capital. The m of "tc-99m" becomes a capital too, while the second letter of the symbol
    // stays small.
    const std::pair<std::string, std::string> cases[] = {
        {"  am-241  ", "Am-241"},
        {"AM-241", "Am-241"},
        {"i-131", "I-131"},
        {"tc-99m", "Tc-99M"},
        {"h-3", "H-3"},
        {"\tcs-137", "\tCs-137"},
        {"   ", ""},
    };
    for (const auto& [typed, expected] : cases) {
        EXPECT_EQ(normalise_nuclide(typed), expected) << "typed \"" << typed << "\"";
    }
}

TEST(PauseForKey, EndsOnAnyKindOfKeyAndLeavesTheCursorBehind) {
    const KeyEvent keys[] = {KeyEvent::character('x'), KeyEvent::extended(scan_code::F1),
                             KeyEvent::left_button_release()};
    for (const KeyEvent& key : keys) {
        Screen screen;
        screen.console.locate(19, 1);
        screen.keys.push(key);
        screen.keys.push(KeyEvent::character('y'));
        pause_for_key(screen.console, " Press any key to exit....");
        // Exactly one event may be taken: the "y" must remain for whatever reads next.
        EXPECT_EQ(screen.keys.pending(), 1u);
        EXPECT_EQ(screen.console.row_text(19).substr(0, 27), " Press any key to exit.... ");
        EXPECT_EQ(screen.console.cursor_row(), 19);
        EXPECT_EQ(screen.console.cursor_column(), 27);
    }
}

}  // namespace
}  // namespace pellion
