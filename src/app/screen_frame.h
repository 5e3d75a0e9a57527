// The fixed screens: console set-up, the title panel, the screen redrawn for a
// further age range, and the exit screen.
#pragma once

#include <string>
#include <string_view>

#include "textio/console.h"

namespace pellion {

// The two prompts that the redrawn screen repeats with their answers.
inline constexpr std::string_view NuclidePrompt =
    " Enter Nuclide; e.g., Am-241 or <Enter> to exit -> ";
inline constexpr std::string_view RoutePrompt = " Intake by In[h]alation or In[g]estion ";

// Title, 85 x 40, placement, white on blue, cleared, left-button releases reported.
void setup_console(Console& console);

// Rows 3 to 6 on a cleared screen; leaves the cursor at row 7, column 1, colour 15.
void draw_title_panel(Console& console);

// Cleared screen with the panel, the accepted nuclide on row 9 and the route
// letter on row 11; the cursor is left at row 12, column 1.
void draw_redrawn_screen(Console& console, std::string_view nuclide, char route_letter);

// Clears the screen for the exit prompt. With a first line (the report written,
// or why none was): the panel and the exit lines, cursor left at row 19,
// column 1; the file-name scheme only when a report was written, and in its
// place the reason for none wrapped at blanks. Without one: cursor at row 4,
// column 2 on an empty screen.
void draw_exit_screen(Console& console, std::string_view first_line, bool report_written);

}  // namespace pellion
