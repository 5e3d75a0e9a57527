#include "calc/intake.h"

#include <limits>

#include "calc/hermite.h"
#include "calc/population_curves.h"

namespace pellion {

namespace {

constexpr Medium InhalationMedia[] = {Medium::Air};
constexpr Medium IngestionMedia[] = {Medium::DrinkingWater, Medium::Diet};

}  // namespace

std::span<const Medium> media_of(IntakeRoute route) {
    if (route == IntakeRoute::Inhalation) return InhalationMedia;
    return IngestionMedia;
}

RateColumns rate_columns(const IntakeRateTable& rates, Medium medium) {
    switch (medium) {
        case Medium::Air:
            return {rates.inhalation_male, rates.inhalation_female};
        case Medium::DrinkingWater:
            return {rates.water_male, rates.water_female};
        case Medium::Diet:
            break;
    }
    return {rates.diet_male, rates.diet_female};
}

bool ages_in_grid(int initial_age, int final_age) {
    return LowestAge <= initial_age && initial_age < final_age && final_age <= HighestAge;
}

double period_integral(const AgeGrid& x, const AgeTable& f, int ia, int ib) {
    return MonotoneCubic(AgeRowCount, x, f).integral(ia, ib);
}

// Yearly intake of a survivor, S(a) * 365.25 * r(a), integrated over the
// period and divided by the number alive at its start. Both sexes weight the
// two by the numbers alive at the start, born 1.05 males per female; scaling
// the survival columns therefore changes nothing.
IntakeFactors intake_factors_of(double x, double y, double sm0, double sf0) {
    IntakeFactors result;
    result.male = x / sm0;
    result.female = y / sf0;
    result.both = (BirthSexRatio * x + y) / (BirthSexRatio * sm0 + sf0);
    return result;
}

IntakeFactors intake_factors(const PopulationTables& population, Medium medium, AgeRange range) {
    return PopulationCurves(population).medium_weights(medium, range).intake;
}

}  // namespace pellion
