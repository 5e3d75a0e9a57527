// The risk for given concentrations: in closed form with constant
// coefficients and rates, and as the products of the tables' values.
#include <gtest/gtest.h>

#include <memory>

#include "calc/concentration_risk.h"
#include "calc/nuclide_tables.h"

namespace pellion {
namespace {

// Survival falling linearly (the integral of a straight line is exact), water
// and diet rates constant by sex, and two forms whose coefficients depend on
// form, site, sex and quantity but not on age.
struct Fixture {
    PopulationTables population;
    std::unique_ptr<RiskBlock> block = std::make_unique<RiskBlock>();

    static double survival(Gender g, int age) {
        return g == Male ? 1000 - 6 * age : 1000 - 5 * age;
    }
    static double water(Gender g) { return g == Male ? 1.5 : 1.2; }
    static double diet(Gender g) { return g == Male ? 2500 : 2000; }
    static double coefficient(int form, int site, Gender g, bool morbidity) {
        return form * site * (g == Male ? 1e-10 : 3e-10) * (morbidity ? 2 : 1);
    }

    Fixture() {
        for (int k = 1; k <= AgeRowCount; ++k) {
            population.age_grid[k] = k - 1;
            population.survival_male[k] = survival(Male, k - 1);
            population.survival_female[k] = survival(Female, k - 1);
            population.rates.water_male[k] = water(Male);
            population.rates.water_female[k] = water(Female);
            population.rates.diet_male[k] = diet(Male);
            population.rates.diet_female[k] = diet(Female);
        }
        block->form_count = 2;
        for (int j = 1; j <= 2; ++j) {
            for (int a = 1; a <= AgeRowCount; ++a) {
                for (int s = 1; s <= SiteCount; ++s) {
                    for (const Gender g : {Male, Female}) {
                        block->mortality.at(a, s, j, g) = coefficient(j, s, g, false);
                        block->morbidity.at(a, s, j, g) = coefficient(j, s, g, true);
                    }
                }
            }
        }
    }
};

// Intake of a survivor over a..b per unit concentration: 365.25 r times the
// mean of the straight survival line over the range, divided by S(a).
double intake(Gender g, double rate, int a, int b) {
    const double mean_survival = (Fixture::survival(g, a) + Fixture::survival(g, b)) / 2;
    return DaysPerYear * rate * (b - a) * mean_survival / Fixture::survival(g, a);
}

TEST(ConcentrationRisk, ClosedFormWithConstantRatesAndCoefficients) {
    const Fixture fixture;
    const double c_water = 2.5;  // Bq/L
    const double c_diet = 0.04;  // Bq/kcal
    const MediumConcentration given[] = {{Medium::Diet, c_diet}, {Medium::DrinkingWater, c_water}};
    for (const AgeRange ages : {AgeRange{0, 1}, AgeRange{5, 25}, AgeRange{60, 110}}) {
        const RangeTables range =
            range_tables(IntakeRoute::Ingestion, *fixture.block, fixture.population, ages);
        const std::vector<RiskTable> risks = concentration_risks(range, fixture.population, given);
        ASSERT_EQ(risks.size(), 2u);
        const int a = ages.initial_age;
        const int b = ages.final_age;
        // Bq taken in by each sex, and the numbers alive at a: 1.05 males born per
        // female, the ratio held in single precision as everywhere in the tables.
        const double bq_male = c_water * intake(Male, Fixture::water(Male), a, b) +
                               c_diet * intake(Male, Fixture::diet(Male), a, b);
        const double bq_female = c_water * intake(Female, Fixture::water(Female), a, b) +
                                 c_diet * intake(Female, Fixture::diet(Female), a, b);
        const double males = static_cast<double>(1.05f) * Fixture::survival(Male, a);
        const double females = Fixture::survival(Female, a);
        for (int j = 1; j <= 2; ++j) {
            double site_sum[4] = {0, 0, 0, 0};
            for (int s = 1; s <= SiteCount + 1; ++s) {
                const bool total = s > SiteCount;
                const RiskRow& row = total ? risks[j - 1].total : risks[j - 1].sites[s];
                auto coefficient = [&](Gender g, bool morbidity) {
                    if (!total) return Fixture::coefficient(j, s, g, morbidity);
                    double sum = 0;
                    for (int t = 1; t <= SiteCount; ++t)
                        sum += Fixture::coefficient(j, t, g, morbidity);
                    return sum;
                };
                const double expected[4] = {
                    bq_male * coefficient(Male, false), bq_male * coefficient(Male, true),
                    bq_female * coefficient(Female, false), bq_female * coefficient(Female, true)};
                const double got[4] = {row.male_mortality, row.male_morbidity, row.female_mortality,
                                       row.female_morbidity};
                for (int k = 0; k < 4; ++k) {
                    EXPECT_NEAR(got[k], expected[k], 1e-12 * expected[k])
                        << a << " " << s << " " << k;
                    if (!total) site_sum[k] += got[k];
                }
                EXPECT_NEAR(row.both_mortality,
                            (males * expected[0] + females * expected[2]) / (males + females),
                            1e-12 * row.both_mortality);
                EXPECT_NEAR(row.both_morbidity,
                            (males * expected[1] + females * expected[3]) / (males + females),
                            1e-12 * row.both_morbidity);
                if (total) {
                    EXPECT_NEAR(row.male_mortality, site_sum[0], 1e-12 * site_sum[0]);
                    EXPECT_NEAR(row.female_morbidity, site_sum[3], 1e-12 * site_sum[3]);
                }
            }
        }
    }
}

// Each sex is the sum over the media given of concentration x intake x risk
// per Bq, multiplied in that order, in the order of the route's media: the
// very doubles the tables hold give the very double of the risk.
TEST(ConcentrationRisk, IsTheProductOfTheTablesValuesToTheLastBit) {
    Fixture fixture;
    // Coefficients and rates that vary with age, so that nothing cancels.
    for (int a = 1; a <= AgeRowCount; ++a) {
        fixture.population.rates.diet_female[a] = 1500 + 9.5 * a;
        for (int s = 1; s <= SiteCount; ++s) {
            fixture.block->mortality.at(a, s, 1, Male) *= 1 + 0.01 * a;
            fixture.block->morbidity.at(a, s, 2, Female) /= 1 + 0.03 * a;
        }
    }
    const AgeRange ages{7, 42};
    const RangeTables range =
        range_tables(IntakeRoute::Ingestion, *fixture.block, fixture.population, ages);
    const struct {
        std::vector<MediumConcentration> given;
    } cases[] = {
        {{{Medium::DrinkingWater, 3.7}}},
        {{{Medium::Diet, 0.013}}},
        {{{Medium::Diet, 0.013}, {Medium::DrinkingWater, 3.7}}},
        {{{Medium::DrinkingWater, 0}}},
    };
    for (const auto& c : cases) {
        const std::vector<RiskTable> risks =
            concentration_risks(range, fixture.population, c.given);
        ASSERT_EQ(risks.size(), 2u);
        auto concentration = [&](Medium medium) {
            for (const MediumConcentration& g : c.given) {
                if (g.medium == medium) return std::optional<double>(g.value);
            }
            return std::optional<double>();
        };
        for (std::size_t j = 0; j < 2; ++j) {
            for (int s = 1; s <= SiteCount + 1; ++s) {
                double male = 0;
                double female = 0;
                for (const MediumTables& medium : range.media) {
                    const auto value = concentration(medium.medium);
                    if (!value) continue;
                    const RiskTable& table = medium.forms[j];
                    const RiskRow& per_bq = s > SiteCount ? table.total : table.sites[s];
                    male += *value * medium.intake.male * per_bq.male_mortality;
                    female += *value * medium.intake.female * per_bq.female_morbidity;
                }
                const RiskRow& row = s > SiteCount ? risks[j].total : risks[j].sites[s];
                EXPECT_EQ(row.male_mortality, male) << j << " " << s;
                EXPECT_EQ(row.female_morbidity, female) << j << " " << s;
            }
        }
    }
}

TEST(ConcentrationRisk, OnlyTheMediaGivenCount) {
    const Fixture fixture;
    const RangeTables range =
        range_tables(IntakeRoute::Ingestion, *fixture.block, fixture.population, AgeRange{5, 25});
    const MediumConcentration water[] = {{Medium::DrinkingWater, 1}};
    const MediumConcentration air[] = {{Medium::Air, 1}};  // not a medium of the route
    const std::vector<RiskTable> from_water = concentration_risks(range, fixture.population, water);
    const std::vector<RiskTable> from_air = concentration_risks(range, fixture.population, air);
    EXPECT_EQ(from_water[0].total.male_mortality,
              range.media[0].intake.male * range.media[0].forms[0].total.male_mortality);
    EXPECT_EQ(from_air[1].sites[3].both_morbidity, 0);
    EXPECT_EQ(from_air[0].total.female_mortality, 0);
}

}  // namespace
}  // namespace pellion
