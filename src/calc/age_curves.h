// The risk coefficients of one form as curves over the age at intake, for a
// site or the sum of the 14, with the both-sexes curve.
#pragma once

#include "calc/intake.h"
#include "refdata/tables.h"

namespace pellion {

// Site number for the sum over the 14 sites.
inline constexpr int AllSites = 0;

// Per Bq taken in, by age index 1..111 (age index k is the age k - 1).
struct SexCurves {
    AgeTable male{};
    AgeTable female{};
    AgeTable both{};
};

struct CoefficientCurves {
    SexCurves mortality;
    SexCurves morbidity;
};

// The coefficients of form (1..form count) for site (1..14, or AllSites for
// their sum, added site by site). At each age the both-sexes value weights
// the male and female coefficients as a table over a range does, with the
// intake over the range replaced by the intake at that age: 1.05 Sm Sm rm for
// males and Sf Sf rf for females, S the survival and r the medium's daily
// rate at that age. Where both weights are 0 it is NaN. A form or site out of
// range gives NaN everywhere.
CoefficientCurves coefficient_curves(const RiskBlock& block, int form, int site,
                                     const PopulationTables& population, Medium weighting);

}  // namespace pellion
