// The life table (Surv90e.dat) and the daily intake rates (usage.dat): fixed
// columns, one row per year of age 0..110 after a header.
#pragma once

#include <filesystem>

#include "refdata/data_folder.h"
#include "refdata/loaded.h"
#include "refdata/tables.h"

namespace pellion {

inline constexpr int LifeTableHeaderLines = 3;
inline constexpr int IntakeRatesHeaderLines = 4;

struct LifeTable {
    AgeGrid age_grid{};
    SurvivalCurve survival_male{};
    SurvivalCurve survival_female{};
};

// The tables of a file that passes its checks: the header and 111 data lines
// are there and, in the life table, the ages increase strictly (they are the
// abscissae of every integral). A problem names the file by shown.
Loaded<LifeTable> load_life_table(const std::filesystem::path& path,
                                  const std::filesystem::path& shown);
Loaded<IntakeRateTable> load_intake_rates(const std::filesystem::path& path,
                                          const std::filesystem::path& shown);

// Every finding in the file: whether it can be read, its line count, each number
// field that is damaged (text that is not a number, a value that is not finite)
// and, for the rates, each negative one as a warning.
DataFindings check_life_table(const std::filesystem::path& path,
                              const std::filesystem::path& shown);
DataFindings check_intake_rates(const std::filesystem::path& path,
                                const std::filesystem::path& shown);

// Both tables of a located data set, its files named relative to base.
Loaded<PopulationTables> load_population(const DataFiles& files, const std::filesystem::path& base);

// What a file holds in the columns of the table, without any check: a field
// or a line that is not there reads as 0, a file that cannot be read as zeros.
LifeTable read_life_table(const std::filesystem::path& path);
IntakeRateTable read_intake_rates(const std::filesystem::path& path);

}  // namespace pellion
