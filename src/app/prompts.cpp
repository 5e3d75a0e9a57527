/*
 * Asks short questions on the console and turns typed lines into answers. The two question
 * functions print the default, put the cursor on it and read a line, repeating until the answer
 * fits. Leading blanks are skipped by one shared helper, and letters are compared in lower case.
 */
#include "app/prompts.h"

#include <cstddef>

#include "textio/codepage.h"

namespace pellion {

namespace {

// Only the blank counts as white space in typed answers.
std::string_view skip_leading_blanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    // Without the test, text of blanks only would make substr throw. The result is a view into
    // text and must not outlive it.
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

char last_letter_lowered(std::string_view choice) {
    if (choice.empty()) return '\0';
    return to_lower_case(choice.substr(choice.size() - 1))[0];
}

}  // namespace

// When both choices end in the same letter the first wins, as it is tested first.
std::string ask_choice(Console& console, std::string_view prompt, std::string_view first_choice,
                       std::string_view second_choice, std::string_view default_choice) {
    const int row = console.cursor_row();
    for (;;) {
        console.locate(row, 0);
        console.print_text(prompt);
        console.print_text("--> ");
        // The cursor step below goes back two columns and prints one blank, which lands on the
        // default only when that is one character long.
        console.print_text(default_choice);
        // Put the cursor on the default so that typing overwrites it.
        console.locate(row, console.cursor_column() - 2);
        console.print_text(" ");

        const std::string line = console.read_line();
        const std::string_view rest = skip_leading_blanks(line);
        if (rest.empty()) return std::string(default_choice);
        const char answer = to_lower_case(rest.substr(0, 1))[0];
        if (answer == last_letter_lowered(first_choice)) return std::string(first_choice);
        if (answer == last_letter_lowered(second_choice)) return std::string(second_choice);
        console.beep();
    }
}

bool ask_yes_no(Console& console, std::string_view question, int row, int column,
                bool default_yes) {
    for (;;) {
        console.locate(row, column);
        console.print_text(question);
        console.print_text(default_yes ? " ([y]/n) y" : " (y/[n]) n");
        console.locate(console.cursor_row(), console.cursor_column() - 1);

        const std::string line = to_lower_case(console.read_line());
        // Only an empty line takes the default here. A line of blanks matches nothing and the
        // question is asked again, unlike in ask_choice.
        if (line.empty()) return default_yes;
        const std::string_view rest = skip_leading_blanks(line);
        if (rest.starts_with('y')) return true;
        if (rest.starts_with('n')) return false;
    }
}

std::string normalise_nuclide(std::string_view typed) {
    const std::size_t first = typed.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const std::size_t last = typed.find_last_not_of(' ');
    // Blanks inside the name stay. For " am-241 " first is 1 and last is 6, so six characters are
    // kept.
    return mixed_case(typed.substr(first, last - first + 1));
}

void pause_for_key(Console& console, std::string_view message) {
    console.print_text(message);
    console.wait_key();
}

}  // namespace pellion
