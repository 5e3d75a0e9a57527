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

RiskTable unavailable_table() {
    const double none = std::numeric_limits<double>::quiet_NaN();
    const RiskRow unavailable{none, none, none, none, none, none};
    RiskTable table;
    for (int s = 1; s <= SiteCount; ++s) table.sites[s] = unavailable;
    table.total = unavailable;
    return table;
}

}  // namespace

// Each value is the coefficient averaged over the period with the intake of a
// survivor, g(a) = r(a) * S(a), as weight: the integral of coef * g divided by
// the integral of g (the 365.25 of a yearly intake would cancel). Both sexes
// weight the male and female means by their intakes over the period,
// 1.05 * Sm(i0) * Xm and Sf(i0) * Yf.
RiskTable risk_table(const RiskBlock& block, int form, const PopulationTables& population,
                     const AgeTable& rate_male, const AgeTable& rate_female, int initial_age,
                     int final_age) {
    if (!ages_in_grid(initial_age, final_age) || form < 1 || form > MaxForms) {
        return unavailable_table();
    }
    const AgeGrid& x = population.age_grid;
    const AgeTable& sm = population.survival_male;
    const AgeTable& sf = population.survival_female;
    const int i0 = initial_age + 1;
    const int ib = final_age + 1;

    AgeTable gm{};
    AgeTable gf{};
    for (int a = 1; a <= AgeRowCount; ++a) {
        gm[a] = rate_male[a] * sm[a];
        gf[a] = rate_female[a] * sf[a];
    }
    const double xm = period_integral(x, gm, i0, ib);
    const double yf = period_integral(x, gf, i0, ib);
    const double sm0 = sm[i0];
    const double sf0 = sf[i0];
    const double w = yf * sf0 + sm0 * BirthSexRatio * xm;

    RiskTable table;
    AgeTable male_mortality{};
    AgeTable male_morbidity{};
    AgeTable female_mortality{};
    AgeTable female_morbidity{};
    for (int s = 1; s <= SiteCount; ++s) {
        for (int a = 1; a <= AgeRowCount; ++a) {
            male_mortality[a] = block.mortality.at(a, s, form, Male) * gm[a];
            male_morbidity[a] = block.morbidity.at(a, s, form, Male) * gm[a];
            female_mortality[a] = block.mortality.at(a, s, form, Female) * gf[a];
            female_morbidity[a] = block.morbidity.at(a, s, form, Female) * gf[a];
        }
        RiskRow& row = table.sites[s];
        row.male_mortality = period_integral(x, male_mortality, i0, ib) / xm;
        row.male_morbidity = period_integral(x, male_morbidity, i0, ib) / xm;
        row.female_mortality = period_integral(x, female_mortality, i0, ib) / yf;
        row.female_morbidity = period_integral(x, female_morbidity, i0, ib) / yf;
        row.both_mortality =
            (row.female_mortality * sf0 * yf + sm0 * BirthSexRatio * row.male_mortality * xm) / w;
        row.both_morbidity =
            (row.female_morbidity * sf0 * yf + sm0 * BirthSexRatio * row.male_morbidity * xm) / w;
        table.total += row;
    }
    return table;
}

RiskTable risk_table(const RiskBlock& block, int form, const PopulationTables& population,
                     Medium medium, AgeRange range) {
    const RateColumns rates = rate_columns(population.rates, medium);
    return risk_table(block, form, population, rates.male, rates.female, range.initial_age,
                      range.final_age);
}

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
            if (!usable(period_integral(x, weight, i0, ib)) ||
                !usable(period_integral(x, intake, i0, ib))) {
                return RangeProblem{RangeProblem::Kind::NoIntake, range, gender, medium};
            }
        }
    }
    return std::nullopt;
}

}  // namespace pellion
