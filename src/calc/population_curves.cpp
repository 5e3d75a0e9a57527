/*
 * Fits the intake curves of survivors for both sexes and three media once, then answers each age
 * range by integrating between knots. The constructor fills one bundle of 12 curves and fits it;
 * medium_weights combines four of their integrals with the survival at the starting age, and
 * range_weights gathers the result for the media of a route. The products r * S at the knots are
 * also kept, as factors for the risk integrands.
 */
#include "calc/population_curves.h"

#include <limits>

namespace pellion {

namespace {

constexpr Medium AllMedia[] = {Medium::Air, Medium::DrinkingWater, Medium::Diet};

// Air is 0, DrinkingWater 1 and Diet 2, so the enum order decides where a medium's data lie: the
// curves of diet are 8 to 11.
int medium_number(Medium medium) {
    return static_cast<int>(medium);
}

}  // namespace

PopulationCurves::PopulationCurves(const PopulationTables& population)
    : age_grid_(population.age_grid),
      survival_male_(population.survival_male),
      survival_female_(population.survival_female),
      knots_(AgeRowCount, population.age_grid) {
    const AgeTable& sm = population.survival_male;
    const AgeTable& sf = population.survival_female;
    curves_.reset(AgeRowCount, MediumCount * CurvesPerMedium);
    for (const Medium medium : AllMedia) {
        const int m = medium_number(medium);
        const RateColumns rates = rate_columns(population.rates, medium);
        AgeTable& gm = risk_weights_[std::size_t(2 * m)];
        AgeTable& gf = risk_weights_[std::size_t(2 * m + 1)];
        for (int a = 1; a <= AgeRowCount; ++a) {
            gm[a] = rates.male[a] * sm[a];
            gf[a] = rates.female[a] * sf[a];
            const std::span<double> values = curves_.values(a).subspan(
                std::size_t(m * CurvesPerMedium), std::size_t(CurvesPerMedium));
            // The factors stand in the same order as in range_problem; another order could round
            // differently.
            values[0] = sm[a] * DaysPerYear * rates.male[a];
            values[1] = sf[a] * DaysPerYear * rates.female[a];
            values[2] = gm[a];
            values[3] = gf[a];
        }
    }
    // The fit replaces the values with piece integrals, so every medium must be filled in before
    // it.
    curves_.fit(knots_);
}

const AgeTable& PopulationCurves::risk_weight(Medium medium, Gender gender) const {
    return risk_weights_[std::size_t(2 * medium_number(medium) + (gender == Male ? 0 : 1))];
}

MediumWeights PopulationCurves::medium_weights(Medium medium, AgeRange ages) const {
    MediumWeights weights;
    weights.medium = medium;
    if (!ages_in_grid(ages.initial_age, ages.final_age)) {
        const double none = std::numeric_limits<double>::quiet_NaN();
        weights.intake = {none, none, none};
        weights.xm = weights.yf = weights.sm0 = weights.sf0 = weights.w = none;
        return weights;
    }
    // Age 0 sits in slot 1, so ages 20 to 30 run from knot 21 to knot 31.
    const int i0 = ages.initial_age + 1;
    std::array<double, MediumCount * CurvesPerMedium> integrals{};
    curves_.integrals(i0, ages.final_age + 1, integrals);
    const double* of_medium = integrals.data() + medium_number(medium) * CurvesPerMedium;
    weights.sm0 = survival_male_[i0];
    weights.sf0 = survival_female_[i0];
    weights.intake = intake_factors_of(of_medium[0], of_medium[1], weights.sm0, weights.sf0);
    weights.xm = of_medium[2];
    weights.yf = of_medium[3];
    // With xm = 20, yf = 10 and both survivals 1, w is 10 + 1.05 * 20 = 31.
    weights.w = weights.yf * weights.sf0 + weights.sm0 * BirthSexRatio * weights.xm;
    return weights;
}

RangeWeights PopulationCurves::range_weights(IntakeRoute route, AgeRange ages) const {
    RangeWeights range;
    range.ages = ages;
    range.in_grid = ages_in_grid(ages.initial_age, ages.final_age);
    const double none = std::numeric_limits<double>::quiet_NaN();
    range.initial_grid_age = range.in_grid ? age_grid_[ages.initial_age + 1] : none;
    range.final_grid_age = range.in_grid ? age_grid_[ages.final_age + 1] : none;
    // Outside the grid each medium still gets its entry, filled with NaN.
    for (const Medium medium : media_of(route)) {
        range.media.push_back(medium_weights(medium, ages));
    }
    return range;
}

}  // namespace pellion
