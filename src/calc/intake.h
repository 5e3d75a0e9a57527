// Intake per unit concentration over an exposure period, for a person alive
// at the initial age: per Bq/m3 of air, per Bq/L of water, per Bq/kcal of diet.
#pragma once

#include <span>

#include "refdata/tables.h"

namespace pellion {

// Both constants are single precision in the reference computation.
inline constexpr double DaysPerYear = static_cast<double>(365.25f);
inline constexpr double BirthSexRatio = static_cast<double>(1.05f);  // males per female

// The ages that are meaningful: the rows of ages 0 to 110 of the age grid.
inline constexpr int LowestAge = 0;
inline constexpr int HighestAge = AgeRowCount - 1;

// A range of ages at exposure, in whole years.
struct AgeRange {
    int initial_age = 0;
    int final_age = 0;
    bool operator==(const AgeRange&) const = default;
};

// What is taken in: air by inhalation; drinking water and diet by ingestion.
enum class Medium { Air, DrinkingWater, Diet };

// The media of a route, in the order of its tables.
std::span<const Medium> media_of(IntakeRoute route);

// The male and female daily rate columns of a medium.
struct RateColumns {
    const AgeTable& male;
    const AgeTable& female;
};
RateColumns rate_columns(const IntakeRateTable& rates, Medium medium);

struct IntakeFactors {
    double male = 0;
    double female = 0;
    double both = 0;
};

// Whether a range lies in the 111-age grid: 0 <= initial_age < final_age <= 110.
// Outside it nothing may be read from the age tables.
bool ages_in_grid(int initial_age, int final_age);

// The integral of f from knot ia to knot ib, with the curve fitted over the
// whole grid so that the ends of the period see their neighbours outside it.
double period_integral(const AgeGrid& x, const AgeTable& f, int ia, int ib);

// The factors from the integrals x and y of the male and female intake over
// the period and the survival sm0 and sf0 at its start.
IntakeFactors intake_factors_of(double x, double y, double sm0, double sf0);

// The factors of one medium over a range, worked out on their own (the tables
// take them from PopulationCurves). Outside the grid all three are NaN.
IntakeFactors intake_factors(const PopulationTables& population, Medium medium, AgeRange range);

}  // namespace pellion
