/*
 * Averages risk coefficients over an age range, weighted by intake, and tells beforehand whether a
 * range can be tabulated. set_risk_integrands multiplies the coefficients by the weights at each
 * age; once the caller has fitted that bundle, risk_table integrates it and divides by the
 * integrals of the weights alone. The second risk_table runs the whole chain for a single form.
 * range_problem stands apart: it rebuilds the weights from the population tables and looks for
 * divisors that would leave the averages without meaning.
 */
#include "calc/risk_table.h"

#include <cmath>
#include <limits>

namespace pellion {

RiskRow& RiskRow::operator+=(const RiskRow& other) {
    male_mortality += other.male_mortality;
    male_morbidity += other.male_morbidity;
    female_mortality += other.female_mortality;
    female_morbidity += other.female_morbidity;
    both_mortality += other.both_mortality;
    both_morbidity += other.both_morbidity;
    return *this;
}

namespace {

// Slot 0 of sites keeps its zeros; the rows from 1 to SiteCount and the total become NaN.
RiskTable unavailable_table() {
    const double none = std::numeric_limits<double>::quiet_NaN();
    const RiskRow unavailable{none, none, none, none, none, none};
    RiskTable table;
    for (int s = 1; s <= SiteCount; ++s) table.sites[s] = unavailable;
    table.total = unavailable;
    return table;
}

}  // namespace

// The products are formed at the knots and the curve runs through them, so coefficient and weight
// are not interpolated separately. The bundle is left unfitted, and form must lie in 1..MaxForms.
void set_risk_integrands(CubicBundle& integrands, const RiskBlock& block, int form,
                         const AgeTable& weight_male, const AgeTable& weight_female) {
    integrands.reset(AgeRowCount, RiskCurves);
    for (int a = 1; a <= AgeRowCount; ++a) {
        const std::span<double> values = integrands.values(a);
        const double gm = weight_male[a];
        const double gf = weight_female[a];
        for (int s = 1; s <= SiteCount; ++s) {
            // Site 3 takes curves 8 to 11; risk_table reads the integrals back with the same
            // offset.
            double* site = values.data() + 4 * (s - 1);
            site[0] = block.mortality.at(a, s, form, Male) * gm;
            site[1] = block.morbidity.at(a, s, form, Male) * gm;
            site[2] = block.mortality.at(a, s, form, Female) * gf;
            site[3] = block.morbidity.at(a, s, form, Female) * gf;
        }
    }
}

// Each value is the coefficient averaged over the period with the intake of a
// survivor, g(a) = r(a) * S(a), as weight: the integral of coef * g divided by
// the integral of g (the 365.25 of a yearly intake would cancel). Both sexes
// weight the male and female means by their intakes over the period,
// 1.05 * Sm(i0) * Xm and Sf(i0) * Yf.
RiskTable risk_table(const CubicBundle& integrands, const MediumWeights& weights, AgeRange ages) {
    if (!ages_in_grid(ages.initial_age, ages.final_age)) return unavailable_table();
    std::array<double, RiskCurves> integral;
    integrands.integrals(ages.initial_age + 1, ages.final_age + 1, integral);
    const double xm = weights.xm;
    const double yf = weights.yf;
    const double sm0 = weights.sm0;
    const double sf0 = weights.sf0;
    const double w = weights.w;

    RiskTable table;
    for (int s = 1; s <= SiteCount; ++s) {
        const double* site = integral.data() + 4 * (s - 1);
        RiskRow& row = table.sites[s];
        row.male_mortality = site[0] / xm;
        row.male_morbidity = site[1] / xm;
        row.female_mortality = site[2] / yf;
        row.female_morbidity = site[3] / yf;
        // Multiplying each mean by its divisor restores the integral, which is then weighted by
        // survival and births. With means 2 (male) and 4 (female), xm = 20, yf = 10 and both
        // survivals 1, w is 31 and the result (40 + 42) / 31, about 2.65.
        row.both_mortality =
            (row.female_mortality * sf0 * yf + sm0 * BirthSexRatio * row.male_mortality * xm) / w;
        row.both_morbidity =
            (row.female_morbidity * sf0 * yf + sm0 * BirthSexRatio * row.male_morbidity * xm) / w;
        // The total is summed from the finished rows, so a NaN in one site carries into the total
        // of that column.
        table.total += row;
    }
    return table;
}

RiskTable risk_table(const RiskBlock& block, int form, const PopulationTables& population,
                     Medium medium, AgeRange range) {
    // Tested first because form indexes the block; ages outside the grid are left to the two calls
    // at the end, which give NaN for them.
    if (form < 1 || form > MaxForms) return unavailable_table();
    const PopulationCurves curves(population);
    CubicBundle integrands;
    set_risk_integrands(integrands, block, form, curves.risk_weight(medium, Male),
                        curves.risk_weight(medium, Female));
    integrands.fit(curves.knots());
    return risk_table(integrands, curves.medium_weights(medium, range), range);
}

// Returns the first problem found. The ages come first, as they index the tables, then survival at
// the start, then the intake of each medium, males before females.
std::optional<RangeProblem> range_problem(const PopulationTables& population, IntakeRoute route,
                                          int initial_age, int final_age) {
    const AgeRange range{initial_age, final_age};
    if (!ages_in_grid(initial_age, final_age)) {
        return RangeProblem{RangeProblem::Kind::AgesOutsideGrid, range};
    }
    const int i0 = initial_age + 1;
    for (const Gender gender : {Male, Female}) {
        const SurvivalCurve& survival =
            gender == Male ? population.survival_male : population.survival_female;
        // Written as a negated comparison so that a NaN survival is caught along with zero and
        // negative ones.
        if (!(survival[i0] > 0))
            return RangeProblem{RangeProblem::Kind::NobodyAlive, range, gender};
    }

    const AgeGrid& x = population.age_grid;
    const int ib = final_age + 1;
    auto usable = [](double integral) { return std::isfinite(integral) && integral != 0; };
    for (const Medium medium : media_of(route)) {
        const RateColumns rates = rate_columns(population.rates, medium);
        // The risk tables weight with r * S, the intake factors with S * 365.25 * r.
        for (const Gender gender : {Male, Female}) {
            const AgeTable& rate = gender == Male ? rates.male : rates.female;
            const AgeTable& survival =
                gender == Male ? population.survival_male : population.survival_female;
            AgeTable weight{};
            AgeTable intake{};
            for (int a = 1; a <= AgeRowCount; ++a) {
                weight[a] = rate[a] * survival[a];
                intake[a] = survival[a] * DaysPerYear * rate[a];
            }
            // Both integrals are tested because the tables divide by each of them in different
            // places. A grid that carries no curve makes them NaN, which ends as NoIntake.
            const double weighted = period_integral(x, weight, i0, ib);
            const double taken = period_integral(x, intake, i0, ib);
            // Infinity has to be tested before usable, which rejects it as well and would have it
            // reported as NoIntake.
            if (std::isinf(weighted) || std::isinf(taken)) {
                return RangeProblem{RangeProblem::Kind::Overflow, range, gender, medium};
            }
            if (!usable(weighted) || !usable(taken)) {
                return RangeProblem{RangeProblem::Kind::NoIntake, range, gender, medium};
            }
        }
    }
    return std::nullopt;
}

}  // namespace pellion
