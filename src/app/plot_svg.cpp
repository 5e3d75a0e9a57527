/*
 * Turns a plot into SVG text by appending markup to one string from top to bottom. The entry
 * function first scans every panel's values for the smallest and largest that can be drawn, and
 * log_axis turns these into whole decades shared by all panels. Each panel then draws its
 * background, shading, grid, curves and border in that order, since later SVG elements paint over
 * earlier ones. Ages and values become pixels only through x_of and Frame::y_of, so curves, grid
 * lines and labels stay aligned.
 */
#include "app/plot_svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <system_error>

namespace pellion {

namespace {

// The frame of panel i: left to right, top to bottom, in pixels.
constexpr double Left = 100;
constexpr double Right = 870;
constexpr double FirstTop = 130;
constexpr double PanelHeight = 280;
constexpr double PanelGap = 70;
// Notes stand 16 pixels apart. Below two panels they sit at y = 830, 846 and 862 in a document 880
// high; a fourth would be at 878, on the bottom edge.
constexpr int MaxNotes = 3;
constexpr int AgeStep = 10;

// Panels repeat every 350 pixels: panel 0 starts at 130, panel 1 at 480. The index may be one past
// the last panel, which plot_svg uses to find where the text below starts.
double panel_top(std::size_t panel) {
    return FirstTop + static_cast<double>(panel) * (PanelHeight + PanelGap);
}

// Linear from Left at age 0 to Right at HighestAge. With 110 as the highest age, a year is 7
// pixels wide, so age 30 lies at 310.
double x_of(double age) {
    return Left + age * (Right - Left) / HighestAge;
}

// Read from its decimal text, so that it is the double nearest the power:
// the C library of Windows gives pow(10, -9) one unit too large.
double power_of_ten(int exponent) {
    char text[16] = {'1', 'e'};
    // Writes the exponent behind "1e", so -9 gives "1e-9". The text has no terminating zero;
    // written.ptr marks its end.
    const auto written = std::to_chars(text + 2, text + sizeof text, exponent);
    double value = 0;
    const auto read = std::from_chars(text, written.ptr, value);
    // An exponent outside the range of double makes from_chars report an error. std::pow then
    // gives 0 or infinity, which still compares correctly in the loops of log_axis.
    return read.ec == std::errc() ? value : std::pow(10.0, exponent);
}

// The one test of what can be drawn on a logarithmic axis. The scan for the axis and the drawing
// of the curves both use it, so a value that is drawn was also counted in the axis.
bool has_point(double value) {
    return std::isfinite(value) && value > 0;
}

// Coordinates with two decimals, as every number of the document.
void append_number(std::string& out, double value) {
    char buffer[32];
    // std::to_chars ignores the locale, so the decimal sign is a point everywhere. A comma would
    // break the "x,y" pairs of a polyline.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    out.append(buffer, result.ptr);
}

// Starts with a blank, so it can follow a tag name or another attribute directly.
void append_attribute(std::string& out, std::string_view name, double value) {
    out += ' ';
    out += name;
    out += "=\"";
    append_number(out, value);
    out += '"';
}

// UTF-8 text with the characters XML reserves escaped.
void append_escaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
}

// The attributes go in as finished markup and are not escaped, so text from the plot has to be
// escaped before it gets here.
void append_line(std::string& out, std::string_view attributes, double x1, double y1, double x2,
                 double y2) {
    out += "<line ";
    out += attributes;
    append_attribute(out, "x1", x1);
    append_attribute(out, "y1", y1);
    append_attribute(out, "x2", x2);
    append_attribute(out, "y2", y2);
    out += "/>\n";
}

// Only text is escaped; attributes are markup already. In SVG, y is the baseline of the text and
// not its top.
void append_text(std::string& out, std::string_view attributes, double x, double y,
                 std::string_view text) {
    out += "<text ";
    out += attributes;
    append_attribute(out, "x", x);
    append_attribute(out, "y", y);
    out += '>';
    append_escaped(out, text);
    out += "</text>\n";
}

// "10" with the exponent raised: 10^-8.
void append_decade_label(std::string& out, double x, double y, int decade) {
    out += "<text class=\"decade-label\" text-anchor=\"end\"";
    append_attribute(out, "x", x);
    append_attribute(out, "y", y);
    out += ">10<tspan dy=\"-7\" font-size=\"10\">";
    // The sign is written here and the digits come from the absolute value, otherwise -8 would
    // show a hyphen as well.
    if (decade < 0) out += "\xE2\x88\x92";  // the minus sign U+2212
    out += std::to_string(std::abs(decade));
    out += "</tspan></text>\n";
}

// The pixel range of one panel together with the shared axis. It needs axis.high > axis.low, or
// y_of divides by zero; log_axis ensures that.
struct Frame {
    double top;
    double bottom;
    LogAxis axis;
    double y_of(double value) const {
        // The share of the axis height below the value. On an axis from 10^-8 to 10^-4, 10^-6 has
        // the share 0.5; with top 130 and bottom 410 that is y = 270.
        const double share = (std::log10(value) - axis.low) / (axis.high - axis.low);
        // SVG's y grows downwards, so the share is subtracted from the bottom. The clamp also
        // brings the infinite logarithms of 0 and infinity, which power_of_ten can give at the
        // ends of the range of double, to an edge of the frame.
        return bottom - std::clamp(share, 0.0, 1.0) * (bottom - top);
    }
};

// Cuts the curve into runs of neighbouring ages with a point and writes one element per run.
// Points at ages 3, 4, 5 and 8 give a polyline with data-first-age 3 and a circle with
// data-first-age 8.
void append_curve(std::string& out, const Frame& frame, const PlotPanel& panel,
                  const PlotCurve& curve) {
    std::string tag = "data-panel=\"";
    append_escaped(tag, panel.key);
    tag += "\" data-curve=\"";
    append_escaped(tag, curve.key);
    // The tag stays open after the quote; each run adds its own first age and closes it.
    tag += "\" data-first-age=\"";
    int age = 0;
    while (age <= HighestAge) {
        if (!has_point(curve.values[std::size_t(age)])) {
            ++age;
            continue;
        }
        // Extends the run to its last age. The bound is tested before the value, so nothing past
        // HighestAge is read.
        int end = age;
        while (end + 1 <= HighestAge && has_point(curve.values[std::size_t(end + 1)])) ++end;
        const std::string run_tag = tag + std::to_string(age) + "\"";
        // A polyline of one point would draw nothing, so a lone value becomes a dot.
        if (end == age) {
            out += "<circle " + run_tag + " r=\"2.5\" fill=\"" + curve.colour + "\"";
            append_attribute(out, "cx", x_of(age));
            append_attribute(out, "cy", frame.y_of(curve.values[std::size_t(age)]));
            out += "/>\n";
        } else {
            out += "<polyline " + run_tag + " fill=\"none\" stroke=\"" + curve.colour +
                   "\" stroke-width=\"1.8\"";
            if (curve.dashed) out += " stroke-dasharray=\"6 4\"";
            out += " points=\"";
            for (int a = age; a <= end; ++a) {
                if (a > age) out += ' ';
                append_number(out, x_of(a));
                out += ',';
                append_number(out, frame.y_of(curve.values[std::size_t(a)]));
            }
            out += "\"/>\n";
        }
        // Continues behind the run, so the loop always advances and no age is drawn twice.
        age = end + 1;
    }
}

void append_panel(std::string& out, const Plot& plot, std::size_t index,
                  const std::optional<LogAxis>& axis) {
    const PlotPanel& panel = plot.panels[index];
    const double top = panel_top(index);
    const double bottom = top + PanelHeight;
    // The id must be unique in the document, because the curves refer to it by url(#...). The
    // panel's index makes it so.
    const std::string clip = "panel" + std::to_string(index);

    out += "<g class=\"panel\" data-panel=\"";
    append_escaped(out, panel.key);
    out += "\">\n<clipPath id=\"" + clip + "\"><rect";
    append_attribute(out, "x", Left);
    append_attribute(out, "y", top);
    append_attribute(out, "width", Right - Left);
    append_attribute(out, "height", PanelHeight);
    out += "/></clipPath>\n<rect fill=\"#ffffff\" stroke=\"none\"";
    append_attribute(out, "x", Left);
    append_attribute(out, "y", top);
    append_attribute(out, "width", Right - Left);
    append_attribute(out, "height", PanelHeight);
    out += "/>\n";
    append_text(out, "class=\"panel-title\" font-size=\"14\" font-weight=\"bold\"", Left, top - 10,
                panel.title);
    out += "<text class=\"y-title\" text-anchor=\"middle\" font-size=\"12\"";
    const double middle = (top + bottom) / 2;
    // Turns the text about the same point it is anchored at, so it stays centred on the panel's
    // height while reading upwards.
    out += " transform=\"rotate(-90 30 ";
    append_number(out, middle);
    out += ")\"";
    append_attribute(out, "x", 30);
    append_attribute(out, "y", middle);
    out += '>';
    append_escaped(out, plot.y_label);
    out += "</text>\n";

    if (plot.shaded) {
        const double x1 = x_of(plot.shaded->initial_age);
        const double x2 = x_of(plot.shaded->final_age);
        out += "<rect class=\"exposure\" fill=\"#f2d98c\" fill-opacity=\"0.45\"";
        append_attribute(out, "x", x1);
        append_attribute(out, "y", top);
        append_attribute(out, "width", x2 - x1);
        append_attribute(out, "height", PanelHeight);
        out += "/>\n";
    }

    for (int age = 0; age <= HighestAge; age += AgeStep) {
        const double x = x_of(age);
        append_line(out,
                    "class=\"grid\" data-age=\"" + std::to_string(age) +
                        "\" stroke=\"#dddddd\" stroke-width=\"1\"",
                    x, top, x, bottom);
        append_text(out, "class=\"age-label\" text-anchor=\"middle\"", x, bottom + 18,
                    std::to_string(age));
    }

    if (!axis) {
        append_text(out, "class=\"no-values\" text-anchor=\"middle\" font-size=\"13\"",
                    (Left + Right) / 2, (top + bottom) / 2,
                    "No value above 0: nothing to show on a logarithmic axis");
    } else {
        const Frame frame{top, bottom, *axis};
        const int decades = axis->high - axis->low;
        for (int d = axis->low; d <= axis->high; ++d) {
            // Labels go on multiples of label_step and not on steps counted from low. With step 5
            // and low -12, the first label is at -10. The test holds for negative decades too.
            const bool labelled = d % axis->label_step == 0;
            // Beyond 40 decades the unlabelled lines would crowd the panel, so only the labelled
            // ones are drawn.
            if (!labelled && decades > 40) continue;
            const double y = frame.y_of(power_of_ten(d));
            append_line(out,
                        "class=\"grid\" data-decade=\"" + std::to_string(d) +
                            "\" stroke=\"#cccccc\" stroke-width=\"1\"",
                        Left, y, Right, y);
            if (labelled) append_decade_label(out, Left - 8, y + 4, d);
            // Ticks above the top decade would lie outside the axis, and the clamp in y_of would
            // pile them up on the top edge.
            if (!axis->minor_ticks || d == axis->high) continue;
            for (int m = 2; m <= 9; ++m) {
                const double ym = frame.y_of(m * power_of_ten(d));
                append_line(out, "class=\"minor\" stroke=\"#444444\" stroke-width=\"1\"", Left, ym,
                            Left + 5, ym);
            }
        }
        // The clip keeps strokes and dots that run along the edge of the frame from spilling over
        // it.
        out += "<g clip-path=\"url(#" + clip + ")\">\n";
        for (const PlotCurve& curve : panel.curves) append_curve(out, frame, panel, curve);
        out += "</g>\n";
    }

    // The border comes last so that the grid and the curves do not cover it.
    out += "<rect fill=\"none\" stroke=\"#444444\" stroke-width=\"1\"";
    append_attribute(out, "x", Left);
    append_attribute(out, "y", top);
    append_attribute(out, "width", Right - Left);
    append_attribute(out, "height", PanelHeight);
    out += "/>\n</g>\n";
}

// Takes its entries from the first panel alone, so a curve found only in a later panel gets none.
// Entries are 150 pixels apart: three curves start at 100, 250 and 400, and the exposure at 550.
void append_legend(std::string& out, const Plot& plot) {
    constexpr double y = 92;
    double x = Left;
    if (plot.panels.empty()) return;
    for (const PlotCurve& curve : plot.panels.front().curves) {
        std::string attributes =
            "class=\"legend\" stroke=\"" + curve.colour + "\" stroke-width=\"1.8\"";
        if (curve.dashed) attributes += " stroke-dasharray=\"6 4\"";
        append_line(out, attributes, x, y - 4, x + 30, y - 4);
        append_text(out, "class=\"legend\"", x + 36, y, curve.label);
        x += 150;
    }
    if (plot.shaded) {
        out += "<rect class=\"legend\" fill=\"#f2d98c\" fill-opacity=\"0.45\" stroke=\"#999999\"";
        append_attribute(out, "x", x);
        append_attribute(out, "y", y - 11);
        append_attribute(out, "width", 30);
        append_attribute(out, "height", 12);
        out += "/>\n";
        append_text(out, "class=\"legend\"", x + 36, y,
                    "Exposure, ages " + std::to_string(plot.shaded->initial_age) + " to " +
                        std::to_string(plot.shaded->final_age));
    }
}

}  // namespace

// From 3e-8 to 2e-5 the axis runs from -8 to -4: four decades, a label on each and no minor ticks.
LogAxis log_axis(double smallest, double largest) {
    LogAxis axis;
    axis.low = static_cast<int>(std::floor(std::log10(smallest)));
    axis.high = static_cast<int>(std::ceil(std::log10(largest)));
    // log10 of a power of ten may miss it by a hair either way.
    while (power_of_ten(axis.low) > smallest) --axis.low;
    while (power_of_ten(axis.low + 1) <= smallest) ++axis.low;
    while (power_of_ten(axis.high) < largest) ++axis.high;
    while (power_of_ten(axis.high - 1) >= largest) --axis.high;
    // Happens when both values are the same power of ten. For 1e-6 alone, low and high are both -6
    // and become -7 and -5, which puts the value in the middle.
    if (axis.high <= axis.low) {
        --axis.low;
        ++axis.high;
    }
    const int decades = axis.high - axis.low;
    // Takes the first step that leaves at most 8 intervals between labels. 40 decades fail with 1
    // and 2 and settle on 5.
    for (const int step : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000}) {
        axis.label_step = step;
        if (decades <= 8 * step) break;
    }
    axis.minor_ticks = decades <= 3;
    return axis;
}

std::string plot_svg(const Plot& plot) {
    // The starting values give way to the first value with a point. largest stays 0 when there is
    // none, and the axis then stays empty.
    double smallest = std::numeric_limits<double>::infinity();
    double largest = 0;
    for (const PlotPanel& panel : plot.panels) {
        for (const PlotCurve& curve : panel.curves) {
            for (const double value : curve.values) {
                if (!has_point(value)) continue;
                smallest = std::min(smallest, value);
                largest = std::max(largest, value);
            }
        }
    }
    std::optional<LogAxis> axis;
    if (largest > 0) axis = log_axis(smallest, largest);

    const std::string width = std::to_string(PlotWidth);
    const std::string height = std::to_string(PlotHeight);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + width +
           "\" height=\"" + height + "\" viewBox=\"0 0 " + width + " " + height +
           "\" font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\" font-size=\"12\" "
           "fill=\"#222222\">\n";
    out += "<title>";
    append_escaped(out, plot.title);
    out += "</title>\n<rect width=\"100%\" height=\"100%\" fill=\"#fafafa\"/>\n";
    append_text(out, "class=\"title\" text-anchor=\"middle\" font-size=\"18\" font-weight=\"bold\"",
                PlotWidth / 2.0, 34, plot.title);
    append_text(out, "class=\"subtitle\" text-anchor=\"middle\" font-size=\"13\"", PlotWidth / 2.0,
                58, plot.subtitle);
    append_legend(out, plot);
    for (std::size_t i = 0; i < plot.panels.size(); ++i) append_panel(out, plot, i, axis);

    // Takes back the gap after the last panel and leaves 44 pixels for the age labels. With two
    // panels this is 830 - 70 + 44 = 804.
    const double below = panel_top(plot.panels.size()) - PanelGap + 44;
    append_text(out, "class=\"x-title\" text-anchor=\"middle\" font-size=\"12\"",
                (Left + Right) / 2, below, "Age at intake (years)");
    for (std::size_t i = 0; i < plot.notes.size() && i < MaxNotes; ++i) {
        append_text(out, "class=\"note\" font-size=\"11\"", Left,
                    below + 26 + 16 * static_cast<double>(i), plot.notes[i]);
    }
    out += "</svg>\n";
    return out;
}

}  // namespace pellion
