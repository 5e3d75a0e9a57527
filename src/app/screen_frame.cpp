/*
 * Draws the fixed screens by moving one console's cursor row by row. The title panel is the common
 * part: the redrawn screen and the exit screen clear the console, draw the panel and carry on from
 * the row where it leaves the cursor. The blank end_line calls are therefore part of the layout,
 * and one more or less moves the text below.
 */
#include "app/screen_frame.h"

#include <vector>

#include "app/colours.h"
#include "textio/text_wrap.h"

namespace pellion {

namespace {

constexpr std::string_view ConsoleTitle =
    "Pellion Ver. 2.2.1    Lifetime cancer risk per unit intake  (Nov 8, 2012)";
constexpr std::string_view PanelTitle =
    "Tabulate Age- and Gender-Specific Risk Coefficients: KARVO CD";
constexpr std::string_view PanelLine1 =
    " Pellion tabulates the lifetime risk per unit intake by inhalation or inhalation";
constexpr std::string_view PanelLine2 = " for a user specific radionuclide and period of intake.";

}  // namespace

void setup_console(Console& console) {
    console.set_title(ConsoleTitle);
    console.set_screen_size(Console::DefaultColumns, Console::DefaultRows);
    console.show_maximised();
    // The corner depends on the window's size, so the screen size and the maximised state are set
    // before it is measured.
    const PixelPoint corner = centred_window_position(console.window_size(), console.work_area());
    console.move_window(corner.left, corner.top);
    console.set_colour(foreground_of(ColourRole::Text), ScreenBackground);
    console.clear_screen();
    console.set_mouse_reporting(true);
}

void draw_title_panel(Console& console) {
    // The title takes row 3, the empty line row 4 and the two text lines rows 5 and 6, which
    // leaves the cursor on row 7. The title colour is dropped before the empty line.
    console.locate(3, 0);
    use_colour(console, ColourRole::Title);
    console.tab_to(9);
    console.print_text(PanelTitle);
    console.end_line();
    use_colour(console, ColourRole::Text);
    console.end_line();
    console.print_text(PanelLine1);
    console.end_line();
    console.print_text(PanelLine2);
    console.end_line();
}

void draw_redrawn_screen(Console& console, std::string_view nuclide, char route_letter) {
    console.clear_screen();
    draw_title_panel(console);
    // Two line ends take the cursor from row 7 to row 9 for the nuclide; the two after it lead to
    // row 11 for the route.
    console.end_line();
    console.end_line();
    use_colour(console, ColourRole::Prompt);
    console.print_text(NuclidePrompt);
    console.print_text(nuclide);
    console.end_line();
    console.end_line();
    console.print_text(RoutePrompt);
    console.print_text("--> ");
    // The view covers the one character of the parameter, which has no terminating zero, so the
    // length is given.
    console.print_text(std::string_view(&route_letter, 1));
    console.end_line();
}

void draw_exit_screen(Console& console, std::string_view first_line, bool report_written) {
    console.clear_screen();
    if (first_line.empty()) {
        console.locate(4, 2);
        return;
    }
    draw_title_panel(console);
    console.end_line();
    // The line end after this puts the message on row 11. Both branches then use five rows, so the
    // closing lines start on row 16 and the cursor ends on row 19.
    console.locate(10, 0);
    console.end_line();
    if (report_written) {
        console.print_text(first_line);
        console.end_line();
        console.end_line();
        console.print_text(
            " File name is catenation of nuclide, mode of intake (H or G), date (mmddyy)");
        console.end_line();
        console.print_text(" and time (hr min).");
        console.end_line();
        console.end_line();
    } else {
        // Why there is no report, wrapped into the rows the file-name scheme
        // takes otherwise, so that the lines below stay where they are.
        constexpr std::size_t MessageRows = 5;
        // One column is given up for the blank printed before each wrapped line.
        const std::size_t width = static_cast<std::size_t>(console.columns()) - 1;
        const std::vector<std::string_view> lines = wrap_at_blanks(first_line, width);
        for (const std::string_view line : lines) {
            console.print_text(" ");
            console.print_text(line);
            console.end_line();
        }
        // A reason of two lines gets three empty rows. One of more than five gets none and pushes
        // the closing lines down.
        for (std::size_t row = lines.size(); row < MessageRows; ++row) console.end_line();
    }
    console.print_text(" You may need to delete excess files in the OUTPUT folder in time.");
    console.end_line();
    console.end_line();
    console.end_line();
}

}  // namespace pellion
