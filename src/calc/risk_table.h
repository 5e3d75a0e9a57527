// Lifetime risk per unit intake by site and sex, averaged over the exposure
// period with the expected intake at each age as weight.
#pragma once

#include <array>
#include <optional>

#include "calc/hermite.h"
#include "calc/intake.h"
#include "calc/population_curves.h"
#include "refdata/tables.h"

namespace pellion {

// One row of a table: the mortality and morbidity risk per Bq of each sex and
// of both, in the order of the table's columns.
struct RiskRow {
    double male_mortality = 0;
    double male_morbidity = 0;
    double female_mortality = 0;
    double female_morbidity = 0;
    double both_mortality = 0;
    double both_morbidity = 0;

    std::array<double, 6> columns() const {
        return {male_mortality,   male_morbidity, female_mortality,
                female_morbidity, both_mortality, both_morbidity};
    }
    // Adds each value of other to its own column.
    RiskRow& operator+=(const RiskRow& other);
};

struct RiskTable {
    std::array<RiskRow, SiteCount + 1> sites{};  // 1..14 filled
    RiskRow total;                               // column sums of the 14 rows
};

// The risk integrands of one form side by side, for site s from 4 (s - 1)
// on: male mortality, male morbidity, female mortality, female morbidity, each
// coefficient times the weight of its sex, r * S.
inline constexpr int RiskCurves = 4 * SiteCount;
void set_risk_integrands(CubicBundle& integrands, const RiskBlock& block, int form,
                         const AgeTable& weight_male, const AgeTable& weight_female);

// The table of a form from its fitted integrands and the weights of its
// medium over the range; NaN everywhere outside the age grid.
RiskTable risk_table(const CubicBundle& integrands, const MediumWeights& weights, AgeRange ages);

// The table of one form (ingestion: one medium and one chemical form;
// inhalation: one absorption type) worked out on its own; the tables of a
// nuclide fit each form once for every range (NuclideCurves). Ages outside
// the grid or a form outside 1..MaxForms give NaN everywhere.
RiskTable risk_table(const RiskBlock& block, int form, const PopulationTables& population,
                     Medium medium, AgeRange range);

// Why a range cannot be tabulated for a route: ages outside the grid, nobody
// of a sex alive at the initial age, or no intake of a medium by a sex over
// the range, which would make every value 0 / 0.
struct RangeProblem {
    // Overflow: the tables give an intake too large for a real number, which
    // only damaged reference data do.
    enum class Kind { AgesOutsideGrid, NobodyAlive, NoIntake, Overflow };
    Kind kind = Kind::AgesOutsideGrid;
    AgeRange range;
    Gender gender = Male;         // NobodyAlive, NoIntake, Overflow
    Medium medium = Medium::Air;  // NoIntake, Overflow
    bool operator==(const RangeProblem&) const = default;
};

// Nothing when the range is sound.
std::optional<RangeProblem> range_problem(const PopulationTables& population, IntakeRoute route,
                                          int initial_age, int final_age);

}  // namespace pellion
