// The result blocks as lines on the screen and in the report: the intake
// factors of a range and the risk tables of each medium and form.
#pragma once

#include <string>
#include <string_view>

#include "app/report.h"
#include "refdata/tables.h"
#include "textio/console.h"

namespace pellion {

// Prints the intake block of the route for the range, appends it to the report
// and ends with its key wait.
void tabulate_intake_factors(Console& console, ReportFile& report, IntakeRoute route,
                             const PopulationTables& population, int initial_age, int final_age);

// Drinking-water tables for every form, then diet tables for every form.
void tabulate_ingestion_risks(Console& console, ReportFile& report, std::string_view nuclide,
                              const RiskBlock& block, const PopulationTables& population,
                              int initial_age, int final_age);

// One table per absorption type.
void tabulate_inhalation_risks(Console& console, ReportFile& report, std::string_view nuclide,
                               const RiskBlock& block, const PopulationTables& population,
                               int initial_age, int final_age);

// The chemical-form or absorption-type label of a nuclide's form, by the
// element (the name before its first "-", case kept); empty when none.
std::string ingestion_form_label(std::string_view nuclide, int form);
std::string inhalation_form_label(std::string_view nuclide, int absorption_type);

}  // namespace pellion
