// The small questions of the dialogue and the key wait.
#pragma once

#include <string>
#include <string_view>

#include "textio/console.h"

namespace pellion {

// Shows prompt + "--> " + default_choice on the cursor's row and reads a line
// until its first non-blank character (any case) is the last character of one
// choice; an empty answer takes the default; anything else beeps and asks again.
std::string ask_choice(Console& console, std::string_view prompt, std::string_view first_choice,
                       std::string_view second_choice, std::string_view default_choice);

// Asks question + " ([y]/n) y" (or " (y/[n]) n") at row, column until the answer
// starts with y or n; an empty line takes the default.
bool ask_yes_no(Console& console, std::string_view question, int row, int column, bool default_yes);

// Blanks trimmed, then mixed case: " am-241 " gives "Am-241".
std::string normalise_nuclide(std::string_view typed);

// Prints message (no line end) and waits for one key or left-button release.
void pause_for_key(Console& console, std::string_view message);

}  // namespace pellion
