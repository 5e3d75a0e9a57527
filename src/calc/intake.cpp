#include "calc/intake.h"

#include <limits>

#include "calc/hermite.h"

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
IntakeFactors intake_factors(const PopulationTables& population, const AgeTable& rate_male,
                             const AgeTable& rate_female, int initial_age, int final_age) {
    if (!ages_in_grid(initial_age, final_age)) {
        const double none = std::numeric_limits<double>::quiet_NaN();
        return {none, none, none};
    }
    const AgeTable& sm = population.survival_male;
    const AgeTable& sf = population.survival_female;
    AgeTable im{};
    AgeTable if_{};
    for (int a = 1; a <= AgeRowCount; ++a) {
        im[a] = sm[a] * DaysPerYear * rate_male[a];
        if_[a] = sf[a] * DaysPerYear * rate_female[a];
    }
    const int i0 = initial_age + 1;
    const int ib = final_age + 1;
    const double x = period_integral(population.age_grid, im, i0, ib);
    const double y = period_integral(population.age_grid, if_, i0, ib);

    IntakeFactors result;
    result.male = x / sm[i0];
    result.female = y / sf[i0];
    result.both = (BirthSexRatio * x + y) / (BirthSexRatio * sm[i0] + sf[i0]);
    return result;
}

IntakeFactors intake_factors(const PopulationTables& population, Medium medium, AgeRange range) {
    const RateColumns rates = rate_columns(population.rates, medium);
    return intake_factors(population, rates.male, rates.female, range.initial_age, range.final_age);
}

}  // namespace pellion
