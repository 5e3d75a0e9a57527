/*
 * Records output as an ordered list of steps and replays it later, so the same layout can go to a
 * live console and report file or become a plain string. The building methods append steps;
 * nothing is shown or written until play or append_report_text walks them. Both of these use the
 * same destination test for text, so they pick the same steps for the report.
 */
#include "app/layout.h"

#include "app/prompts.h"

namespace pellion {

namespace {

bool to_screen(const LayoutStep& step) {
    return step.to != Destination::Report;
}

bool to_report(const LayoutStep& step) {
    return step.to != Destination::Screen;
}

}  // namespace

void Layout::text(std::string_view text, Destination to) {
    steps_.push_back({LayoutStep::Kind::Text, std::string(text), false, to});
}

void Layout::line(std::string_view text, Destination to) {
    steps_.push_back({LayoutStep::Kind::Text, std::string(text), true, to});
}

void Layout::colour(ColourRole role) {
    LayoutStep step;
    step.kind = LayoutStep::Kind::Colour;
    step.to = Destination::Screen;
    step.colour = role;
    steps_.push_back(step);
}

void Layout::clear_screen() {
    steps_.push_back({LayoutStep::Kind::ClearScreen, {}, false, Destination::Screen});
}

// Adds three steps. The colour afterwards is the text colour, not the one in force before, so a
// caller using another role must set it again.
void Layout::pause(std::string_view message) {
    colour(ColourRole::Message);
    steps_.push_back({LayoutStep::Kind::Pause, std::string(message), false, Destination::Screen});
    colour(ColourRole::Text);
}

void Layout::append(const Layout& other) {
    steps_.insert(steps_.end(), other.steps_.begin(), other.steps_.end());
}

void play(const Layout& layout, Console& console, ReportFile& report) {
    for (const LayoutStep& step : layout.steps()) {
        switch (step.kind) {
            case LayoutStep::Kind::Text:
                if (to_screen(step)) {
                    console.print_text(step.text);
                    if (step.ends_line) console.end_line();
                }
                if (to_report(step)) {
                    report.write(step.text);
                    if (step.ends_line) report.end_line();
                }
                break;
            case LayoutStep::Kind::Colour:
                use_colour(console, step.colour);
                break;
            case LayoutStep::Kind::ClearScreen:
                console.clear_screen();
                break;
            case LayoutStep::Kind::Pause:
                pause_for_key(console, step.text);
                break;
        }
    }
}

void append_report_text(std::string& out, const Layout& layout) {
    for (const LayoutStep& step : layout.steps()) {
        // Screen-only text, colours, clears and key waits leave no trace here. A text step "A"
        // followed by a line step "B" gives AB and one CR LF.
        if (step.kind != LayoutStep::Kind::Text || !to_report(step)) continue;
        out += step.text;
        if (step.ends_line) out += "\r\n";
    }
}

}  // namespace pellion
