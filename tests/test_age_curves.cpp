// The coefficient curves over the age at intake: a site or the sum of the 14,
// and the both-sexes curve weighted as the tables weight the sexes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "calc/age_curves.h"

namespace pellion {
namespace {

constexpr double Ratio = static_cast<double>(1.05f);  // males born per female

// Coefficients by site and sex that double at age 50; survival and rates by
// age chosen per test.
std::unique_ptr<RiskBlock> block() {
    auto b = std::make_unique<RiskBlock>();
    b->form_count = 1;
    for (int a = 1; a <= AgeRowCount; ++a) {
        const double age_factor = a - 1 < 50 ? 1 : 2;
        for (int s = 1; s <= SiteCount; ++s) {
            b->mortality.at(a, s, 1, Male) = s * 1e-10 * age_factor;
            b->mortality.at(a, s, 1, Female) = s * 3e-10 * age_factor;
            b->morbidity.at(a, s, 1, Male) = s * 2e-10 * age_factor;
            b->morbidity.at(a, s, 1, Female) = s * 5e-10 * age_factor;
        }
    }
    return b;
}

PopulationTables population(double sm, double sf, double rm, double rf) {
    PopulationTables p;
    for (int k = 1; k <= AgeRowCount; ++k) {
        p.age_grid[k] = k - 1;
        p.survival_male[k] = sm;
        p.survival_female[k] = sf;
        p.rates.diet_male[k] = rm;
        p.rates.diet_female[k] = rf;
    }
    return p;
}

TEST(AgeCurves, ASiteOrTheSumOfTheFourteen) {
    const auto b = block();
    const PopulationTables p = population(1, 1, 1, 1);
    const CoefficientCurves lung = coefficient_curves(*b, 1, 5, p, Medium::Diet);
    const CoefficientCurves all = coefficient_curves(*b, 1, AllSites, p, Medium::Diet);
    EXPECT_EQ(lung.mortality.male[1], 5e-10);
    EXPECT_EQ(lung.morbidity.female[111], 2 * 25e-10);
    EXPECT_DOUBLE_EQ(all.mortality.female[1], 105 * 3e-10);  // 1 + 2 + ... + 14 = 105
    EXPECT_DOUBLE_EQ(all.morbidity.male[60], 2 * 105 * 2e-10);
}

// At one age the weights are 1.05 Sm * (Sm rm) and Sf * (Sf rf): the tables'
// 1.05 Sm(i0) Xm and Sf(i0) Yf with the integrals over a range shrunk to the
// integrands at that age.
TEST(AgeCurves, BothSexesWeightedAsTheTablesWeightThem) {
    const auto b = block();
    const struct {
        double sm, sf, rm, rf;
        double male_weight, female_weight;
    } cases[] = {
        {1, 1, 1, 1, Ratio, 1},
        {0.8, 0.9, 2500, 2000, Ratio * 0.8 * 0.8 * 2500, 0.9 * 0.9 * 2000},
        {0, 0.9, 2500, 2000, 0, 1},  // no males alive: the female value
        {0.8, 0.9, 0, 2000, 0, 1},   // no intake by males
    };
    for (const auto& c : cases) {
        const CoefficientCurves curves =
            coefficient_curves(*b, 1, 3, population(c.sm, c.sf, c.rm, c.rf), Medium::Diet);
        for (const int a : {1, 51, 111}) {
            const double male = curves.mortality.male[a];
            const double female = curves.mortality.female[a];
            const double expected = (c.male_weight * male + c.female_weight * female) /
                                    (c.male_weight + c.female_weight);
            EXPECT_NEAR(curves.mortality.both[a], expected, 1e-13 * expected) << c.sm << " " << a;
        }
    }
}

TEST(AgeCurves, NoWeightOrNoSuchFormOrSiteGivesNaN) {
    const auto b = block();
    const CoefficientCurves nobody =
        coefficient_curves(*b, 1, 3, population(0, 0, 1, 1), Medium::Diet);
    EXPECT_TRUE(std::isnan(nobody.morbidity.both[20]));
    EXPECT_EQ(nobody.morbidity.male[20], 6e-10);
    const PopulationTables p = population(1, 1, 1, 1);
    for (const auto& [form, site] : {std::pair{2, 3}, {0, 3}, {1, 15}, {1, -1}}) {
        const CoefficientCurves curves = coefficient_curves(*b, form, site, p, Medium::Diet);
        EXPECT_TRUE(std::isnan(curves.mortality.male[1])) << form << " " << site;
        EXPECT_TRUE(std::isnan(curves.morbidity.both[111])) << form << " " << site;
    }
}

}  // namespace
}  // namespace pellion
