/*
 * Connects the calculation to the output: each function obtains the tables of an age range, has
 * them laid out and plays the layout to the console and the report together. Two entry points take
 * weights prepared by the caller, so one set can serve both the intake block and the risk tables;
 * the others start from the population tables and two ages.
 */
#include "app/tables_view.h"

#include "app/layout.h"
#include "app/tables_layout.h"

namespace pellion {

namespace {

void tabulate_risks(Console& console, ReportFile& report, IntakeRoute route,
                    std::string_view nuclide, const RiskBlock& block,
                    const PopulationTables& population, AgeRange ages) {
    // Checked before range_tables, so no tables are computed for ages that would give no output.
    if (!ages_in_grid(ages.initial_age, ages.final_age)) return;
    const RangeTables range = range_tables(route, block, population, ages);
    play(risk_tables_layout(nuclide_facts(nuclide, route, block), range), console, report);
}

}  // namespace

void tabulate_intake_factors(Console& console, ReportFile& report, const RangeWeights& weights) {
    // There is no grid test here because intake_block_layout returns an empty layout for such a
    // range.
    play(intake_block_layout(intake_tables(weights)), console, report);
}

void tabulate_risk_tables(Console& console, ReportFile& report, const NuclideFacts& facts,
                          const NuclideCurves& curves, const RangeWeights& weights) {
    if (!weights.in_grid) return;
    play(risk_tables_layout(facts, curves.range_tables(weights)), console, report);
}

void tabulate_intake_factors(Console& console, ReportFile& report, IntakeRoute route,
                             const PopulationTables& population, int initial_age, int final_age) {
    // The RangeWeights argument selects the three-parameter overload above, so this is not
    // recursion. The temporary PopulationCurves lives until that call has returned.
    tabulate_intake_factors(
        console, report,
        PopulationCurves(population).range_weights(route, {initial_age, final_age}));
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
