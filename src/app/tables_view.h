// The result blocks of a range printed on the screen and appended to the
// report: the intake factors, then the risk tables of the route.
#pragma once

#include <string_view>

#include "app/report.h"
#include "calc/nuclide_tables.h"
#include "calc/population_curves.h"
#include "refdata/tables.h"
#include "textio/console.h"

namespace pellion {

// Prints the intake block of a range, appends it to the report and ends with
// its key wait.
void tabulate_intake_factors(Console& console, ReportFile& report, const RangeWeights& weights);

// The risk tables of a range from the nuclide's fitted curves: drinking water
// for every form, then diet for every form (ingestion), or one table per
// absorption type (inhalation). Nothing outside the age grid.
void tabulate_risk_tables(Console& console, ReportFile& report, const NuclideFacts& facts,
                          const NuclideCurves& curves, const RangeWeights& weights);

// The same for a range on its own, fitting what it needs.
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

}  // namespace pellion
