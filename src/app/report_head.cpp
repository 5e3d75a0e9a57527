/*
 * Builds the texts that identify a report: the heading of an age range, its date line, and the
 * file names for a finished and for a kept report. The functions share no state, and the date and
 * time parts of the names have a fixed width.
 */
#include "app/report_head.h"

#include <array>
#include <string_view>

#include "app/report.h"
#include "textio/numbers.h"

namespace pellion {

namespace {

constexpr std::array<std::string_view, 12> MonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// Gives two characters whatever comes in: a negative value becomes 00 and a larger one keeps its
// last two digits, so 105 gives 05.
std::string two_digits(int value) {
    const int v = value < 0 ? 0 : value % 100;
    return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

}  // namespace

std::string report_date_line(const LocalDateTime& date) {
    // A month outside 1 to 12 gives an empty name instead of an index outside the array.
    const std::string_view month =
        date.month >= 1 && date.month <= 12 ? MonthNames[date.month - 1] : std::string_view{};
    return std::string(month) + " " + two_digits(date.day) + ", " + std::to_string(date.year);
}

std::string report_file_name(std::string_view nuclide, char route_letter,
                             const LocalDateTime& start, const LocalDateTime& route_time) {
    const char letter = route_letter == 'h' || route_letter == 'H' ? 'H' : 'G';
    return safe_file_name(nuclide) + "_" + letter + two_digits(start.month) +
           two_digits(start.day) + two_digits(start.year % 100) + "_" +
           two_digits(route_time.hour) + two_digits(route_time.minute) + ".TXT";
}

std::string kept_report_name(const LocalDateTime& found) {
    return "Scratch_kept_" + two_digits(found.month) + two_digits(found.day) +
           two_digits(found.year % 100) + "_" + two_digits(found.hour) + two_digits(found.minute) +
           ".TXT";
}

Layout report_head_layout(std::string_view date_line) {
    Layout head;
    head.line(std::string(14, ' ') + " KARVO Age- and Gender-Specific Risk Coefficients",
              Destination::Report);
    // A 14-character date line such as March 05, 2012 gets (78 - 14) / 2 = 32 blanks. One longer
    // than 78 gives a negative indent, held at 0 because the cast to size_t would turn it into a
    // huge length.
    const int indent = whole_divide(78.0 - static_cast<double>(date_line.size()), 2.0);
    head.line(std::string(static_cast<std::size_t>(indent > 0 ? indent : 0), ' ') +
                  std::string(date_line),
              Destination::Report);
    head.line("", Destination::Report);
    return head;
}

}  // namespace pellion
