// The head of each age range in the report, and the date line it carries.
#pragma once

#include <string>

#include "app/clock.h"
#include "app/report.h"

namespace pellion {

// "December 19, 2012": the month in full, the day with its leading zero.
std::string report_date_line(const LocalDateTime& date);

// The series title, the date line centred on 78 columns, and an empty line.
void write_report_head(ReportFile& report, const std::string& date_line);

}  // namespace pellion
