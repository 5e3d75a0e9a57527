/*
 * Builds mortality and morbidity curves over the age at intake for one form and one site or the
 * site sum. The male and female values are read from the coefficient sets first, then combined at
 * each age with weights from survival and the medium's intake rate.
 */
#include "calc/age_curves.h"

#include <algorithm>
#include <limits>

namespace pellion {

namespace {

double coefficient(const RiskCoefficientSet& set, int age, int site, int form, Gender gender) {
    if (site != AllSites) return set.at(age, site, form, gender);
    double sum = 0;
    for (int s = 1; s <= SiteCount; ++s) sum += set.at(age, s, form, gender);
    return sum;
}

void fill_sexes(SexCurves& curves, const RiskCoefficientSet& set, int age, int site, int form) {
    curves.male[age] = coefficient(set, age, site, form, Male);
    curves.female[age] = coefficient(set, age, site, form, Female);
}

}  // namespace

// The tables weight the two sexes by 1.05 * Sm(i0) * Xm and Sf(i0) * Yf, where
// X and Y integrate r * S over the range; at a single age the integrals give
// way to the integrands.
CoefficientCurves coefficient_curves(const RiskBlock& block, int form, int site,
                                     const PopulationTables& population, Medium weighting) {
    CoefficientCurves curves;
    const double none = std::numeric_limits<double>::quiet_NaN();
    // Site 0 passes because it is AllSites. The form is held to MaxForms as well as to the block's
    // own count before it is used as an index.
    if (form < 1 || form > std::min(block.form_count, MaxForms) || site < AllSites ||
        site > SiteCount) {
        for (SexCurves* sexes : {&curves.mortality, &curves.morbidity}) {
            sexes->male.fill(none);
            sexes->female.fill(none);
            sexes->both.fill(none);
        }
        return curves;
    }
    const RateColumns rates = rate_columns(population.rates, weighting);
    for (int a = 1; a <= AgeRowCount; ++a) {
        fill_sexes(curves.mortality, block.mortality, a, site, form);
        fill_sexes(curves.morbidity, block.morbidity, a, site, form);
        const double sm = population.survival_male[a];
        const double sf = population.survival_female[a];
        const double gm = rates.male[a] * sm;
        const double gf = rates.female[a] * sf;
        // Survival enters twice per sex, once inside gm or gf and once here. With both survivals
        // 1, rates of 1 for males and 0.95 for females give w = 0.95 + 1.05 = 2; coefficients of 4
        // and 2 then give (1.9 + 4.2) / 2 = 3.05.
        const double w = gf * sf + sm * BirthSexRatio * gm;
        for (SexCurves* sexes : {&curves.mortality, &curves.morbidity}) {
            // The test also fails for a NaN weight. The male and female values at that age stay as
            // they were read.
            sexes->both[a] =
                w > 0 ? (sexes->female[a] * sf * gf + sm * BirthSexRatio * sexes->male[a] * gm) / w
                      : none;
        }
    }
    return curves;
}

}  // namespace pellion
