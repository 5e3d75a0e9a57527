#include "app/tables_view.h"

#include "app/layout.h"
#include "app/tables_layout.h"
#include "calc/nuclide_tables.h"

namespace pellion {

namespace {

void tabulate_risks(Console& console, ReportFile& report, IntakeRoute route,
                    std::string_view nuclide, const RiskBlock& block,
                    const PopulationTables& population, AgeRange ages) {
    if (!ages_in_grid(ages.initial_age, ages.final_age)) return;
    const RangeTables range = range_tables(route, block, population, ages);
    play(risk_tables_layout(nuclide_facts(nuclide, route, block), range), console, report);
}

}  // namespace

void tabulate_intake_factors(Console& console, ReportFile& report, IntakeRoute route,
                             const PopulationTables& population, int initial_age, int final_age) {
    const RangeTables range = range_intake(route, population, {initial_age, final_age});
    play(intake_block_layout(range), console, report);
}

void tabulate_ingestion_risks(Console& console, ReportFile& report, std::string_view nuclide,
                              const RiskBlock& block, const PopulationTables& population,
                              int initial_age, int final_age) {
    tabulate_risks(console, report, IntakeRoute::Ingestion, nuclide, block, population,
                   {initial_age, final_age});
}

void tabulate_inhalation_risks(Console& console, ReportFile& report, std::string_view nuclide,
                               const RiskBlock& block, const PopulationTables& population,
                               int initial_age, int final_age) {
    tabulate_risks(console, report, IntakeRoute::Inhalation, nuclide, block, population,
                   {initial_age, final_age});
}

}  // namespace pellion
