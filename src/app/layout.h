// A block of output as a value: the steps that write it to the screen and the
// report (texts, line ends, colours, a cleared screen, key waits), built by the
// layout routines and played by a sink: onto the console and the report file
// for the dialogue, or as report text for the command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/colours.h"
#include "app/report.h"
#include "textio/console.h"

namespace pellion {

enum class Destination { Screen, Report, Both };

struct LayoutStep {
    enum class Kind {
        Text,         // text (ending its line or not) to the screen, the report or both
        Colour,       // the screen's colour from here on
        ClearScreen,  // the screen cleared in the colour in force
        Pause,        // text shown, then a key waited for
    };
    Kind kind = Kind::Text;
    std::string text;
    bool ends_line = false;
    Destination to = Destination::Both;
    ColourRole colour = ColourRole::Text;
    bool operator==(const LayoutStep&) const = default;
};

class Layout {
  public:
    // Text without a line end, then text that ends its line; where both
    // receive it, the screen has it first.
    void text(std::string_view text, Destination to = Destination::Both);
    void line(std::string_view text, Destination to = Destination::Both);
    void colour(ColourRole role);
    void clear_screen();
    // A key wait: the message in the message colour, then back to the text colour.
    void pause(std::string_view message);
    void append(const Layout& other);

    const std::vector<LayoutStep>& steps() const { return steps_; }
    bool empty() const { return steps_.empty(); }

  private:
    std::vector<LayoutStep> steps_;
};

// Plays every step in order: the screen's onto the console, the report's into
// the report, each line handed over as it ends.
void play(const Layout& layout, Console& console, ReportFile& report);

// Appends the report's text, each line ended by CR LF.
void append_report_text(std::string& out, const Layout& layout);

}  // namespace pellion
