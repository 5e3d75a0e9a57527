// The head of each age range in the report, and the date line it carries.
#pragma once

#include <string>
#include <string_view>

#include "app/clock.h"
#include "app/layout.h"

namespace pellion {

// "December 19, 2012": the month in full, the day with its leading zero.
std::string report_date_line(const LocalDateTime& date);

// The report's final name: nuclide, route letter H or G, the start date as
// mmddyy, and the time the route was chosen as hhmm, e.g. Am-241_H121912_1405.TXT.
// Characters unsafe in a file name become "_".
std::string report_file_name(std::string_view nuclide, char route_letter,
                             const LocalDateTime& start, const LocalDateTime& route_time);

// The name an unpublished report left by an earlier run is kept under: the
// date and time of the run that found it, e.g. Scratch_kept_121912_1350.TXT.
std::string kept_report_name(const LocalDateTime& found);

// The head of a range in the report alone: the series title, the date line
// centred on 78 columns, and an empty line.
Layout report_head_layout(std::string_view date_line);

}  // namespace pellion
