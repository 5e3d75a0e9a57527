// The reference for the tables: intake factors and risk tables as they were
// computed before the curves were fitted once for every range, each curve
// fitted on its own by MonotoneCubic for each range and table. The fitted
// pipeline must match it bit for bit.
#pragma once

#include <limits>

#include "calc/hermite.h"
#include "calc/intake.h"
#include "calc/risk_table.h"
#include "refdata/tables.h"

namespace pellion::reference {

// Integrates products of age tables between two ages by fitting a new monotone cubic to each
// product, and forms intake factors and site risks from the integrals. intake_factors and
// risk_table both weight the intake rates by survival, integrate through period_integral and then
// combine the sexes. Regrouping the arithmetic can change the last bits of a result.
inline double period_integral(const AgeGrid& x, const AgeTable& f, int ia, int ib) {
    return MonotoneCubic(AgeRowCount, x, f).integral(ia, ib);
}

inline IntakeFactors intake_factors(const PopulationTables& population, const AgeTable& rate_male,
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
    // Row 1 holds age 0, so ages 5 to 25 integrate from row 6 to row 26.
    const int i0 = initial_age + 1;
    const int ib = final_age + 1;
    const double x = period_integral(population.age_grid, im, i0, ib);
    const double y = period_integral(population.age_grid, if_, i0, ib);

    IntakeFactors result;
    result.male = x / sm[i0];
    result.female = y / sf[i0];
    // Pooled intake over pooled survivors, not the mean of the two factors: with a ratio of 1, x =
    // 30, y = 10 and survivals 0.5 and 1, the factors are 60 and 10 but both is 40 / 1.5, about
    // 26.7.
    result.both = (BirthSexRatio * x + y) / (BirthSexRatio * sm[i0] + sf[i0]);
    return result;
}

inline RiskTable risk_table(const RiskBlock& block, int form, const PopulationTables& population,
                            const AgeTable& rate_male, const AgeTable& rate_female, int initial_age,
                            int final_age) {
    if (!ages_in_grid(initial_age, final_age) || form < 1 || form > MaxForms) {
        const double none = std::numeric_limits<double>::quiet_NaN();
        const RiskRow unavailable{none, none, none, none, none, none};
        RiskTable table;
        // NaN fills the site rows and the total; it is unequal even to itself, so == cannot check
        // for it.
        for (int s = 1; s <= SiteCount; ++s) table.sites[s] = unavailable;
        table.total = unavailable;
        return table;
    }
    const AgeGrid& x = population.age_grid;
    const AgeTable& sm = population.survival_male;
    const AgeTable& sf = population.survival_female;
    const int i0 = initial_age + 1;
    const int ib = final_age + 1;

    AgeTable gm{};
    AgeTable gf{};
    for (int a = 1; a <= AgeRowCount; ++a) {
        // DaysPerYear is left out, unlike in intake_factors: as a constant factor it would cancel
        // in the divisions below.
        gm[a] = rate_male[a] * sm[a];
        gf[a] = rate_female[a] * sf[a];
    }
    const double xm = period_integral(x, gm, i0, ib);
    const double yf = period_integral(x, gf, i0, ib);
    const double sm0 = sm[i0];
    const double sf0 = sf[i0];
    // The sum of the male and female weights used for the combined columns below: weights of 2 for
    // male and 1 for female turn risks of 3e-10 and 6e-10 into 4e-10.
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
        // Dividing by the integral of the weight alone gives a weighted mean over age.
        row.male_mortality = period_integral(x, male_mortality, i0, ib) / xm;
        row.male_morbidity = period_integral(x, male_morbidity, i0, ib) / xm;
        row.female_mortality = period_integral(x, female_mortality, i0, ib) / yf;
        row.female_morbidity = period_integral(x, female_morbidity, i0, ib) / yf;
        row.both_mortality =
            (row.female_mortality * sf0 * yf + sm0 * BirthSexRatio * row.male_mortality * xm) / w;
        row.both_morbidity =
            (row.female_morbidity * sf0 * yf + sm0 * BirthSexRatio * row.male_morbidity * xm) / w;
        // Added only once the row is complete, so the total covers the combined columns too.
        table.total += row;
    }
    return table;
}

}  // namespace pellion::reference
