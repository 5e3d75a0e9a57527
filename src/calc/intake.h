// Intake per unit concentration over an exposure period, for a person alive
// at the initial age: per Bq/m3 of air, per Bq/L of water, per Bq/kcal of diet.
#pragma once

#include "refdata/tables.h"

namespace pellion {

// Both constants are single precision in the reference computation.
inline constexpr double DaysPerYear = static_cast<double>(365.25f);
inline constexpr double BirthSexRatio = static_cast<double>(1.05f);  // males per female

struct IntakeFactors {
    double male = 0;
    double female = 0;
    double both = 0;
};

// Whether a range lies in the 111-age grid: 0 <= initial_age < final_age <= 110.
// Outside it nothing may be read from the age tables.
bool ages_in_grid(int initial_age, int final_age);

// The integral of f from knot ia to knot ib, with slopes fitted over the whole
// grid so that the ends of the period see their neighbours outside it. d is
// work space for the slopes.
double period_integral(const AgeGrid& x, const AgeTable& f, AgeTable& d, int ia, int ib);

// One medium, given its male and female daily rate columns. The ages are whole
// years in the grid; outside it all three values are NaN.
IntakeFactors intake_factors(const PopulationTables& population, const AgeTable& rate_male,
                             const AgeTable& rate_female, int initial_age, int final_age);

}  // namespace pellion
