// Lifetime risk per unit intake by site and sex, averaged over the exposure
// period with the expected intake at each age as weight.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "refdata/tables.h"

namespace pellion {

// male mortality, male morbidity, female mortality, female morbidity,
// both-sexes mortality, both-sexes morbidity: the columns of a table.
struct RiskRow {
    std::array<double, 6> values{};
};

struct RiskTable {
    std::array<RiskRow, SiteCount + 1> sites{};  // 1..14 filled
    RiskRow total;                               // column sums of the 14 rows
};

// The table of one form (ingestion: one medium and one chemical form;
// inhalation: one absorption type), with the medium's daily rate columns.
// Ages outside the grid or a form outside 1..MaxForms give NaN everywhere.
RiskTable risk_table(const RiskBlock& block, int form, const PopulationTables& population,
                     const AgeTable& rate_male, const AgeTable& rate_female, int initial_age,
                     int final_age);

// Why a range cannot be tabulated for a route although its ages lie in the
// grid: nobody alive at the initial age, or no intake over the range, which
// would make every value 0 / 0. Nothing when the range is sound.
std::optional<std::string> range_problem(const PopulationTables& population, IntakeRoute route,
                                         int initial_age, int final_age);

}  // namespace pellion
