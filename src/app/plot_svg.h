// A plot of curves over the ages at intake, 0 to 110, on a logarithmic axis,
// in panels one above the other, written as a plain SVG document.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "calc/intake.h"

namespace pellion {

inline constexpr int PlotWidth = 900;  // pixels, the size the document asks for
inline constexpr int PlotHeight = 880;

struct PlotCurve {
    std::string key;     // names the curve in the document: "male", "female", "both"
    std::string label;   // for the legend (UTF-8)
    std::string colour;  // an SVG colour, "#1f77b4"
    bool dashed = false;
    std::array<double, AgeRowCount> values{};  // at the ages 0..110; 0, negative or NaN: no point
};

struct PlotPanel {
    std::string key;    // "mortality"
    std::string title;  // (UTF-8)
    std::vector<PlotCurve> curves;
};

struct Plot {
    std::string title;     // (UTF-8)
    std::string subtitle;  // (UTF-8)
    std::string y_label;   // (UTF-8)
    std::vector<PlotPanel> panels;
    std::optional<AgeRange> shaded;  // the exposure range
    std::vector<std::string> notes;  // lines under the plot (UTF-8)
};

// The decades a logarithmic axis spans, 10^low to 10^high, and every how many
// decades a label goes; minor ticks at 2..9 times a decade where it spans few.
struct LogAxis {
    int low = 0;
    int high = 1;
    int label_step = 1;
    bool minor_ticks = false;
    bool operator==(const LogAxis&) const = default;
};

// The axis for values from smallest to largest (both positive and finite,
// smallest <= largest): whole decades around them, at least two when they
// are one power of ten, labels on at most about 8 decades.
LogAxis log_axis(double smallest, double largest);

// The document. Every panel shares the axis of all the values shown; runs of
// values with a point are polylines (a single point a dot), and values without
// one leave gaps. Without any value above 0 the panels say so.
std::string plot_svg(const Plot& plot);

}  // namespace pellion
