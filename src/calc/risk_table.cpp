#include "calc/risk_table.h"

#include <cmath>
#include <limits>

#include "calc/hermite.h"
#include "calc/intake.h"

namespace pellion {

namespace {

RiskTable unavailable_table() {
    RiskTable table;
    table.sites.fill(RiskRow{});
    const double none = std::numeric_limits<double>::quiet_NaN();
    for (int s = 1; s <= SiteCount; ++s) table.sites[s].values.fill(none);
    table.total.values.fill(none);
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
    AgeTable d{};
    const double xm = period_integral(x, gm, d, i0, ib);
    const double yf = period_integral(x, gf, d, i0, ib);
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
        const double mmort = period_integral(x, male_mortality, d, i0, ib) / xm;
        const double mmorb = period_integral(x, male_morbidity, d, i0, ib) / xm;
        const double fmort = period_integral(x, female_mortality, d, i0, ib) / yf;
        const double fmorb = period_integral(x, female_morbidity, d, i0, ib) / yf;

        RiskRow& row = table.sites[s];
        row.values[0] = mmort;
        row.values[1] = mmorb;
        row.values[2] = fmort;
        row.values[3] = fmorb;
        row.values[4] = (fmort * sf0 * yf + sm0 * BirthSexRatio * mmort * xm) / w;
        row.values[5] = (fmorb * sf0 * yf + sm0 * BirthSexRatio * mmorb * xm) / w;
        for (int c = 0; c < 6; ++c) table.total.values[c] += row.values[c];
    }
    return table;
}

namespace {

struct Medium {
    const char* noun;
    const AgeTable& male;
    const AgeTable& female;
};

std::string age_span_text(int initial_age, int final_age) {
    return " over ages " + std::to_string(initial_age) + " to " + std::to_string(final_age);
}

}  // namespace

std::optional<std::string> range_problem(const PopulationTables& population, IntakeRoute route,
                                         int initial_age, int final_age) {
    if (!ages_in_grid(initial_age, final_age)) {
        return std::string(" Ages must lie between 0 and ") + std::to_string(AgeRowCount - 1);
    }
    const int i0 = initial_age + 1;
    const std::string at_age = std::to_string(initial_age);
    if (!(population.survival_male[i0] > 0)) {
        return " No males alive at age " + at_age + " in the life table";
    }
    if (!(population.survival_female[i0] > 0)) {
        return " No females alive at age " + at_age + " in the life table";
    }

    const IntakeRateTable& rates = population.rates;
    const Medium air{"air", rates.inhalation_male, rates.inhalation_female};
    const Medium water{"drinking water", rates.water_male, rates.water_female};
    const Medium diet{"food", rates.diet_male, rates.diet_female};
    const Medium* media[2] = {&air, nullptr};
    if (route == IntakeRoute::Ingestion) {
        media[0] = &water;
        media[1] = &diet;
    }
    const AgeGrid& x = population.age_grid;
    const int ib = final_age + 1;
    auto usable = [](double integral) { return std::isfinite(integral) && integral != 0; };
    for (const Medium* medium : media) {
        if (medium == nullptr) continue;
        // The risk tables weight with r * S, the intake factors with S * 365.25 * r.
        for (int gender : {Male, Female}) {
            const AgeTable& rate = gender == Male ? medium->male : medium->female;
            const AgeTable& survival =
                gender == Male ? population.survival_male : population.survival_female;
            AgeTable weight{};
            AgeTable intake{};
            for (int a = 1; a <= AgeRowCount; ++a) {
                weight[a] = rate[a] * survival[a];
                intake[a] = survival[a] * DaysPerYear * rate[a];
            }
            AgeTable d{};
            if (!usable(period_integral(x, weight, d, i0, ib)) ||
                !usable(period_integral(x, intake, d, i0, ib))) {
                return std::string(" No intake of ") + medium->noun +
                       (gender == Male ? " by males" : " by females") +
                       age_span_text(initial_age, final_age) + " in the reference tables";
            }
        }
    }
    return std::nullopt;
}

}  // namespace pellion
