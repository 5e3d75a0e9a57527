// The life table (Surv90e.dat) and the daily intake rates (usage.dat): fixed
// columns, one row per year of age 0..110 after a header.
#pragma once

#include <filesystem>
#include <optional>

#include "refdata/data_folder.h"
#include "refdata/tables.h"

namespace pellion {

inline constexpr int LifeTableHeaderLines = 3;
inline constexpr int IntakeRatesHeaderLines = 4;

void load_life_table(const std::filesystem::path& path, AgeGrid& age_grid,
                     SurvivalCurve& survival_male, SurvivalCurve& survival_female);

void load_intake_rates(const std::filesystem::path& path, AgeTable& inhalation_male,
                       AgeTable& inhalation_female, AgeTable& water_male, AgeTable& water_female,
                       AgeTable& diet_male, AgeTable& diet_female);

// Both tables of a located data set: the life table, then the intake rates.
void load_population(const DataFiles& files, PopulationTables& population);

// Shape checks: header plus 111 data lines present; for the life table, ages
// strictly increasing. shown_path is the path named in the message.
std::optional<DataProblem> check_life_table(const std::filesystem::path& path,
                                            const std::filesystem::path& shown_path);
std::optional<DataProblem> check_intake_rates(const std::filesystem::path& path,
                                              const std::filesystem::path& shown_path);

}  // namespace pellion
