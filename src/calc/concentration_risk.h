// The lifetime cancer risk of a person exposed to given concentrations over a
// range of ages, from the intake factors and the risk tables of the range.
#pragma once

#include <span>
#include <vector>

#include "calc/nuclide_tables.h"

namespace pellion {

// The activity concentration of one medium: Bq/m3 of air, Bq/L of drinking
// water, Bq/kcal of diet.
struct MediumConcentration {
    Medium medium = Medium::Air;
    double value = 0;
};

// Per form, the expected lifetime mortality and morbidity risk of a person
// alive at the initial age and exposed over the range, by site and for the
// Total. For each sex it is the sum over the media given of concentration x
// intake per unit concentration x risk per Bq, the values of the range's
// tables, multiplied in that order. Both sexes is the mean of the male and
// female risks weighted by the numbers alive at the initial age, 1.05 males
// born per female, as the intake factors weight them; unlike the product of
// the tables' both-sexes values, it is the risk of a person whose sex is not
// known. Media the range has no tables for are left out.
std::vector<RiskTable> concentration_risks(const RangeTables& range,
                                           const PopulationTables& population,
                                           std::span<const MediumConcentration> concentrations);

}  // namespace pellion
