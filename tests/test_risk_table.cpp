/*
 * Checks the averaging of risk coefficients over an age range, weighted by survival and intake
 * rates, for several sites, forms and both sexes. Helpers turn plain functions of age into the
 * tables the calculation reads, which lets a test choose curves whose result is known beforehand.
 * The first group tests properties such as constants coming back unchanged or totals adding up.
 * Then tables built from curves fitted once are compared bit for bit with a reference calculation,
 * and the last tests check how range_problem names data that cannot be used.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "calc/intake.h"
#include "calc/nuclide_tables.h"
#include "calc/population_curves.h"
#include "calc/risk_table.h"
#include "reference_tables.h"

namespace pellion {
namespace {

using AgeFunction = std::function<double(double)>;

// Row k holds the value for age k - 1, so age 5 lands in table[6]. Row 0 is not filled and stays
// zero from the initialiser; code that indexes an AgeTable by age has to add 1.
AgeTable tabulate(const AgeFunction& f) {
    AgeTable table{};
    for (int k = 1; k <= AgeRowCount; ++k) table[k] = f(k - 1);
    return table;
}

// Captures by value, because the returned function outlives this call's parameter.
AgeFunction constant(double c) {
    return [c](double) { return c; };
}

// Takes survival for males and females, then intake rates for males and females. Air, water and
// diet share one rate curve per sex, so a test built on this gets the same answer whichever medium
// it asks for.
PopulationTables population(const AgeFunction& sm, const AgeFunction& sf, const AgeFunction& rm,
                            const AgeFunction& rf) {
    PopulationTables p;
    // The grid holds the ages themselves, 0 in row 1, 1 in row 2 and so on.
    p.age_grid = tabulate([](double age) { return age; });
    p.survival_male = tabulate(sm);
    p.survival_female = tabulate(sf);
    for (AgeTable* column : {&p.rates.inhalation_male, &p.rates.water_male, &p.rates.diet_male}) {
        *column = tabulate(rm);
    }
    for (AgeTable* column :
         {&p.rates.inhalation_female, &p.rates.water_female, &p.rates.diet_female}) {
        *column = tabulate(rf);
    }
    return p;
}

// Survival and rate differ between the sexes, so mixing them up would shift the weights of the
// combined columns. It also serves as the sound data that the range_problem cases spoil one at a
// time.
PopulationTables constant_population() {
    return population(constant(0.9), constant(0.95), constant(20), constant(16));
}

// coefficient(age, site, gender, morbidity?) for every age and site of one form.
using Coefficient = std::function<double(double, int, int, bool)>;

// Fills a single form and makes it the last one of the block: a block made for form 2 reports two
// forms, but only the second gets coefficients here. Rows are turned back into ages before the
// function is called.
std::unique_ptr<RiskBlock> block_of(int form, const Coefficient& coefficient) {
    auto block = std::make_unique<RiskBlock>();
    block->form_count = form;
    for (int a = 1; a <= AgeRowCount; ++a) {
        for (int s = 1; s <= SiteCount; ++s) {
            for (int g : {Male, Female}) {
                block->mortality.at(a, s, form, g) = coefficient(a - 1, s, g, false);
                block->morbidity.at(a, s, form, g) = coefficient(a - 1, s, g, true);
            }
        }
    }
    return block;
}

// Fixes the medium to drinking water, which costs nothing in coverage of the averaging since
// population gives all media the same rates.
RiskTable table_of(const RiskBlock& block, int form, const PopulationTables& p, int initial,
                   int final) {
    return risk_table(block, form, p, Medium::DrinkingWater, {initial, final});
}

// The tolerance is relative to the expected value, as the coefficients lie around 1e-9 and an
// absolute one would hide large errors. An expected value of 0 therefore allows no deviation at
// all.
void expect_close(double actual, double expected, double relative = 1e-13) {
    EXPECT_NEAR(actual, expected, std::abs(expected) * relative);
}

// Distinct per site and column, so that a swapped column or site shows.
double site_value(int site, int gender, bool morbidity) {
    // For site 3, gender 2 and morbidity this gives (30 + 2 + 1 + 1) * 1e-10 = 3.4e-9. Within a
    // site the four values spread over less than 10 units, so they cannot meet those of the next
    // site.
    return (site * 10 + (gender - 1) * 2 + (morbidity ? 1 : 0) + 1) * 1e-10;
}

// A weighted mean of a constant is that constant whatever the weights, so the survival and rate
// curves may bend freely. The ranges include the whole grid and the single years at both of its
// ends, where an indexing slip would show.
TEST(RiskTable, ConstantCoefficientsComeBackForEverySexInColumnOrder) {
    const auto block =
        block_of(1, [](double, int s, int g, bool morb) { return site_value(s, g, morb); });
    const PopulationTables p =
        population([](double t) { return std::exp(-t / 50); }, [](double t) { return 1 - t / 150; },
                   [](double t) { return 1 + t * (80 - t) / 100; }, constant(3));
    for (auto [initial, final] : {std::pair{0, 1}, {5, 25}, {0, 110}, {109, 110}}) {
        SCOPED_TRACE(testing::Message() << initial << ", " << final);
        const RiskTable t = table_of(*block, 1, p, initial, final);
        for (int s = 1; s <= SiteCount; ++s) {
            const RiskRow& r = t.sites[s];
            expect_close(r.male_mortality, site_value(s, Male, false));
            expect_close(r.male_morbidity, site_value(s, Male, true));
            expect_close(r.female_mortality, site_value(s, Female, false));
            expect_close(r.female_morbidity, site_value(s, Female, true));
        }
    }
}

// With constant data Xm = rM * Sm * span and Yf = rF * Sf * span, so both
// sexes weight the male value by 1.05 * Sm^2 * rM and the female by Sf^2 * rF.
TEST(RiskTable, BothSexesWeightByIntakeOfThoseAliveAtTheStart) {
    const auto block =
        block_of(1, [](double, int s, int g, bool morb) { return site_value(s, g, morb); });
    const PopulationTables p = constant_population();
    // The span of 20 years is a factor of both weights and drops out of the quotient.
    const RiskTable t = table_of(*block, 1, p, 5, 25);
    // The float 1.05f is not the double 1.05: they differ by about 5e-8, far more than the 1e-13
    // allowed below, so the expectation has to widen the float.
    const double ratio = static_cast<double>(1.05f);
    // That is about 17.01 for males and 14.44 for females, so the male value counts for roughly 54
    // percent of the combined one.
    const double wm = ratio * 0.9 * 0.9 * 20, wf = 0.95 * 0.95 * 16;
    for (int s = 1; s <= SiteCount; ++s) {
        for (bool morb : {false, true}) {
            const double both =
                (wm * site_value(s, Male, morb) + wf * site_value(s, Female, morb)) / (wm + wf);
            expect_close(morb ? t.sites[s].both_morbidity : t.sites[s].both_mortality, both);
        }
    }
}

// A coefficient linear in age under a constant weight averages to its value
// at the middle of the period; the cubic reproduces lines exactly.
TEST(RiskTable, LinearCoefficientAveragesToTheMiddleOfThePeriod) {
    // Over ages 5 to 25 the middle is 15, so site 2 should average to 1e-9 * (2 + 1.5) = 3.5e-9
    // for mortality and twice that for morbidity. The sexes share the coefficient, so the combined
    // columns must give the same.
    const auto block = block_of(1, [](double t, int s, int, bool morb) {
        return (morb ? 2.0 : 1.0) * 1e-9 * (s + t / 10);
    });
    const PopulationTables p = constant_population();
    for (auto [initial, final] : {std::pair{0, 1}, {5, 25}, {30, 110}}) {
        SCOPED_TRACE(testing::Message() << initial << ", " << final);
        const RiskTable t = table_of(*block, 1, p, initial, final);
        const double middle = (initial + final) / 2.0;
        for (int s = 1; s <= SiteCount; ++s) {
            const double mort = 1e-9 * (s + middle / 10);
            const auto columns = t.sites[s].columns();
            // Even columns hold mortality and odd ones morbidity, for male, female and both.
            for (int c : {0, 2, 4}) expect_close(columns[c], mort, 1e-12);
            for (int c : {1, 3, 5}) expect_close(columns[c], 2 * mort, 1e-12);
        }
    }
}

TEST(RiskTable, EqualSexesGiveThatValueForBoth) {
    const auto block = block_of(1, [](double t, int s, int, bool morb) {
        return (morb ? 3e-9 : 1e-9) * s * (1 + std::sin(t / 9)) / (1 + t);
    });
    const AgeFunction survival = [](double t) { return std::exp(-t / 70); };
    const AgeFunction rate = [](double t) { return 4 + t * (60 - t) / 80; };
    const PopulationTables p = population(survival, survival, rate, rate);
    const RiskTable t = table_of(*block, 1, p, 5, 25);
    for (int s = 1; s <= SiteCount; ++s) {
        const RiskRow& r = t.sites[s];
        // Identical input taken through identical steps gives identical doubles, so exact equality
        // is asked for here. The combined value passes through a further weighting and division
        // and is allowed a few units of rounding.
        EXPECT_EQ(r.male_mortality, r.female_mortality);
        EXPECT_EQ(r.male_morbidity, r.female_morbidity);
        expect_close(r.both_mortality, r.male_mortality, 1e-15);
        expect_close(r.both_morbidity, r.male_morbidity, 1e-15);
    }
}

TEST(RiskTable, ScalingSurvivalChangesNothing) {
    const auto block = block_of(2, [](double t, int s, int g, bool morb) {
        return site_value(s, g, morb) * (1 + t / 20 + std::cos(t / 5) / 3);
    });
    const AgeFunction sm = [](double t) { return std::exp(-t / 60); };
    const AgeFunction sf = [](double t) { return 1 - t / 120; };
    const AgeFunction rm = [](double t) { return 3 + t / 4; };
    const AgeFunction rf = [](double t) { return 2 + std::sqrt(t); };
    const PopulationTables p = population(sm, sf, rm, rf);
    // Both sexes are scaled by the same 37000. Scaling one alone would rightly change the combined
    // columns, since it alters the balance between the sexes. The lambdas may refer to the local
    // curves because population evaluates them before it returns.
    const PopulationTables scaled = population([&](double t) { return 0.37e5 * sm(t); },
                                               [&](double t) { return 0.37e5 * sf(t); }, rm, rf);
    const RiskTable a = table_of(*block, 2, p, 10, 40);
    const RiskTable b = table_of(*block, 2, scaled, 10, 40);
    for (int s = 1; s <= SiteCount; ++s) {
        for (int c = 0; c < 6; ++c) {
            // 37000 is not a power of two, so the scaled products round differently and the last
            // bits may differ.
            expect_close(b.sites[s].columns()[c], a.sites[s].columns()[c], 1e-14);
        }
    }
}

TEST(RiskTable, UsesOnlyTheRequestedForm) {
    auto block = block_of(2, [](double, int, int, bool) { return 7e-9; });
    for (int a = 1; a <= AgeRowCount; ++a) {
        for (int s = 1; s <= SiteCount; ++s) {
            for (int g : {Male, Female}) {
                // Form 1 gets a huge mortality and form 3 a huge morbidity, on either side of the
                // requested form 2. Against 7e-9, even a small share of a 1 read from a neighbour
                // would stand out.
                block->mortality.at(a, s, 1, g) = 1;
                block->morbidity.at(a, s, 3, g) = 1;
            }
        }
    }
    const RiskTable t = table_of(*block, 2, constant_population(), 5, 25);
    for (int s = 1; s <= SiteCount; ++s) {
        for (double v : t.sites[s].columns()) expect_close(v, 7e-9);
    }
}

TEST(RiskTable, TotalIsTheSumOfTheSiteRowsInEveryColumn) {
    const auto block = block_of(1, [](double t, int s, int g, bool morb) {
        return site_value(s, g, morb) * (1 + t * t / 1000) * (s % 3 + 0.25);
    });
    const PopulationTables p =
        population([](double t) { return std::exp(-t / 55); }, [](double t) { return 1 - t / 130; },
                   [](double t) { return 2 + t / 3; }, [](double t) { return 1 + t / 5; });
    const RiskTable t = table_of(*block, 1, p, 3, 47);
    for (int c = 0; c < 6; ++c) {
        double sum = 0;
        for (int s = 1; s <= SiteCount; ++s) sum += t.sites[s].columns()[c];
        // Exact equality also fixes the order of addition: the total must be summed from site 1
        // upwards, since another order could round differently.
        EXPECT_EQ(t.total.columns()[c], sum) << "column " << c;
        // Keeps a table of nothing but zeros from passing.
        EXPECT_GT(sum, 0);
    }
}

TEST(RiskTable, OutOfRangeArgumentsGiveNoNumbers) {
    const auto block = block_of(1, [](double, int, int, bool) { return 1e-9; });
    const PopulationTables p = constant_population();
    // One fault per case: a form below 1, a form above MaxForms, a negative initial age, a final
    // age past 110, and a range of no length. Each must give NaN in the site rows as well as in
    // the total, so that a bad request cannot pass for a small risk.
    const struct {
        int form, initial, final;
    } cases[] = {{0, 5, 25}, {MaxForms + 1, 5, 25}, {1, -1, 5}, {1, 5, 111}, {1, 8, 8}};
    for (const auto& c : cases) {
        const RiskTable t = table_of(*block, c.form, p, c.initial, c.final);
        EXPECT_TRUE(std::isnan(t.sites[1].male_mortality));
        EXPECT_TRUE(std::isnan(t.total.both_morbidity));
    }
}

// --- the tables of a nuclide from its curves fitted once ---

// Coefficients of the shapes that trouble a slope rule, a different one for
// every site, sex and quantity: zeros, plateaus, jumps of decades, steps to
// 0, spikes, D-exponent-like tiny values, noise.
std::unique_ptr<RiskBlock> awkward_block(int forms) {
    auto block = std::make_unique<RiskBlock>();
    block->form_count = forms;
    // The fixed seed repeats the same values from run to run. Other standard libraries may map the
    // generator to different doubles, which does no harm because both calculations read the same
    // block.
    std::mt19937_64 random(2024);
    std::uniform_real_distribution<double> noise(0.0, 1.0);
    for (int f = 1; f <= forms; ++f) {
        for (int s = 1; s <= SiteCount; ++s) {
            for (int g : {Male, Female}) {
                for (const bool morbidity : {false, true}) {
                    // Successive sites step through the eight shapes, and the other terms shift
                    // the start. Site 1, form 1, gender 1 gives (1 + 3 + 1) % 8 = 5 for mortality,
                    // and 12 % 8 = 4 for morbidity.
                    const int shape = (s + 3 * f + g + (morbidity ? 7 : 0)) % 8;
                    for (int a = 1; a <= AgeRowCount; ++a) {
                        // The shapes below use either the age t or the row a, which is one higher.
                        const double t = a - 1;
                        double c = 0;
                        switch (shape) {
                            case 0:
                                c = 0;
                                break;
                            case 1:
                                // Level up to age 59, then a drop by a factor of 1000 to a second
                                // plateau. The value does not change at 30.
                                c = t < 30 ? 2e-9 : 2e-9 * (t < 60 ? 1 : 1e-3);
                                break;
                            case 2:
                                // A sawtooth with a period of nine rows: three rows at 1e-10, then
                                // a jump to 4e-10 and a climb to 9e-10 before it falls back.
                                c = a % 9 < 3 ? 1e-10 : 1e-10 * (1 + a % 9);
                                break;
                            case 3:
                                // A smooth decay that breaks off to exactly 0 from age 91.
                                c = t > 90 ? 0 : 5e-11 * std::exp(-t / 25);
                                break;
                            case 4:
                                // A spike of a thousand times the level in a single row, at age
                                // 39.
                                c = a == 40 ? 3e-8 : 3e-11;
                                break;
                            case 5:
                                // The only place that draws numbers, so reordering the loops or
                                // changing the shape rule changes which curve gets which noise.
                                c = 1.23456e-12 * (1 + noise(random));
                                break;
                            case 6:
                                // At age 5 the value falls from 7e-10 to 7e-11, rises in a line to
                                // 1.4e-9 at age 100, and then falls back to 7e-10.
                                c = t < 5 || t > 100 ? 7e-10 : 7e-10 * t / 50;
                                break;
                            default:
                                // Alternates between 4.5e-300 and 9e-300. The product of two such
                                // values underflows to 0, so a formula that multiplies
                                // neighbouring slopes behaves differently from one that divides
                                // first.
                                c = 4.5e-300 * (1 + a % 2);
                                break;
                        }
                        (morbidity ? block->morbidity : block->mortality).at(a, s, f, g) = c;
                    }
                }
            }
        }
    }
    return block;
}

bool same_bits(double a, double b) {
    // Stricter than == in that 0 and -0 differ, and yet two NaNs of the same pattern count as
    // equal, which == would deny.
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Every value of every range, fitted once per nuclide, has the bits of the
// reference, which fits every curve anew for each range and table.
TEST(NuclideCurves, EveryRangeHasTheBitsOfTheReference) {
    // Female survival is 0 from age 105, so the range 109 to 110 starts with no women alive.
    // Whatever the arithmetic makes of that has to agree with the reference too.
    const PopulationTables p =
        population([](double t) { return 1e5 * std::exp(-std::pow(t / 78, 6)); },
                   [](double t) { return t > 104 ? 0 : 1e5 * std::exp(-std::pow(t / 84, 6)); },
                   [](double t) { return 5 + 17 * (1 - std::exp(-t / 8)); },
                   [](double t) { return t < 20 ? 5 + t / 2 : 15 - t / 100; });
    const auto block = awkward_block(3);
    // Several ranges are served by the same fitted curves, so a calculation that altered the
    // shared state for one range would spoil a later one. Single years at both ends and in the
    // middle stand beside the whole grid.
    const std::vector<AgeRange> ranges = {{0, 1},   {0, 110},  {5, 25},
                                          {37, 38}, {60, 103}, {109, 110}};
    // Depends on the population alone and is therefore built once, outside the loop over routes.
    const PopulationCurves curves(p);
    for (const IntakeRoute route : {IntakeRoute::Inhalation, IntakeRoute::Ingestion}) {
        NuclideCurves fitted;
        fitted.fit(route, *block, curves);
        std::vector<RangeWeights> weights;
        // The weights are pushed in the order of ranges, and the loop below relies on
        // tables.ranges coming back in that same order.
        for (const AgeRange& ages : ranges) weights.push_back(curves.range_weights(route, ages));
        const NuclideTables tables =
            nuclide_tables(nuclide_facts("Xx-1", route, *block), fitted, weights);
        ASSERT_EQ(tables.ranges.size(), ranges.size());
        for (std::size_t r = 0; r < ranges.size(); ++r) {
            const AgeRange ages = ranges[r];
            SCOPED_TRACE(testing::Message() << route_letter(route) << " " << ages.initial_age
                                            << ", " << ages.final_age);
            const RangeTables& range = tables.ranges[r];
            // The initial age sits one row further on: age 37 is read from row 38.
            EXPECT_EQ(range.initial_grid_age, p.age_grid[ages.initial_age + 1]);
            ASSERT_EQ(range.media.size(), media_of(route).size());
            for (const MediumTables& medium : range.media) {
                // The rates are chosen by the medium that the result names, so tables under a
                // wrong medium would be held against the wrong rates and fail wherever those rates
                // differ.
                const RateColumns rates = rate_columns(p.rates, medium.medium);
                const IntakeFactors intake = reference::intake_factors(
                    p, rates.male, rates.female, ages.initial_age, ages.final_age);
                EXPECT_TRUE(same_bits(medium.intake.male, intake.male));
                EXPECT_TRUE(same_bits(medium.intake.female, intake.female));
                EXPECT_TRUE(same_bits(medium.intake.both, intake.both));
                ASSERT_EQ(medium.forms.size(), 3u);
                for (int j = 1; j <= 3; ++j) {
                    const RiskTable expected = reference::risk_table(
                        *block, j, p, rates.male, rates.female, ages.initial_age, ages.final_age);
                    // Forms are numbered from 1 but stored from 0.
                    const RiskTable& got = medium.forms[std::size_t(j - 1)];
                    // The extra row past the last site stands for the total, so it goes through
                    // the same comparison.
                    for (int s = 1; s <= SiteCount + 1; ++s) {
                        const RiskRow& a = s <= SiteCount ? got.sites[s] : got.total;
                        const RiskRow& b = s <= SiteCount ? expected.sites[s] : expected.total;
                        for (std::size_t c = 0; c < 6; ++c) {
                            EXPECT_TRUE(same_bits(a.columns()[c], b.columns()[c]))
                                << "form " << j << ", row " << s << ", column " << c << ": "
                                << a.columns()[c] << " against " << b.columns()[c];
                        }
                    }
                }
            }
        }
    }
}

// --- range_problem ---

TEST(RangeProblem, SoundDataPassForBothRoutes) {
    const PopulationTables p = constant_population();
    for (IntakeRoute route : {IntakeRoute::Inhalation, IntakeRoute::Ingestion}) {
        EXPECT_EQ(range_problem(p, route, 0, 1), std::nullopt);
        EXPECT_EQ(range_problem(p, route, 5, 25), std::nullopt);
        EXPECT_EQ(range_problem(p, route, 0, 110), std::nullopt);
    }
}

TEST(RangeProblem, NamesWhatIsMissing) {
    using Route = IntakeRoute;
    using Kind = RangeProblem::Kind;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        // Each spoil function changes a fresh copy of the sound population, so the cases do not
        // build on one another. A problem of nullopt means that the change must go unnoticed for
        // that route and range.
        const char* what;
        std::function<void(PopulationTables&)> spoil;
        Route route;
        int initial, final;
        std::optional<RangeProblem> problem;
    };
    // Both ages are included: 100 to 110 sets rows 101 to 111.
    auto fill = [](AgeTable& column, int from_age, int to_age, double value) {
        for (int k = from_age + 1; k <= to_age + 1; ++k) column[k] = value;
    };
    // Direct indices are rows, not ages: survival_male[6] is age 5, the start of the range 5 to
    // 25, while survival_male[7] is age 6, where a 0 is accepted. NaN is reported like 0, as
    // NobodyAlive in a survival and NoIntake in a rate, whereas infinity is an Overflow. With
    // 1e306 the survival itself is still finite, so the overflow must be found in the computed
    // intake; water and diet have equal rates there, and drinking water is the one named.
    const Case cases[] = {
        {"male survival 0 at the start", [](PopulationTables& p) { p.survival_male[6] = 0; },
         Route::Ingestion, 5, 25, RangeProblem{Kind::NobodyAlive, {5, 25}, Male}},
        {"female survival NaN at the start",
         [&](PopulationTables& p) { p.survival_female[1] = nan; }, Route::Inhalation, 0, 1,
         RangeProblem{Kind::NobodyAlive, {0, 1}, Female}},
        {"survival 0 after the start is no problem",
         [](PopulationTables& p) { p.survival_male[7] = 0; }, Route::Ingestion, 5, 25,
         std::nullopt},
        {"no water for males", [&](PopulationTables& p) { fill(p.rates.water_male, 0, 110, 0); },
         Route::Ingestion, 5, 25,
         RangeProblem{Kind::NoIntake, {5, 25}, Male, Medium::DrinkingWater}},
        {"no water does not matter for inhalation",
         [&](PopulationTables& p) { fill(p.rates.water_male, 0, 110, 0); }, Route::Inhalation, 5,
         25, std::nullopt},
        {"no diet for females over the range",
         [&](PopulationTables& p) { fill(p.rates.diet_female, 100, 110, 0); }, Route::Ingestion,
         100, 110, RangeProblem{Kind::NoIntake, {100, 110}, Female, Medium::Diet}},
        {"diet missing only outside the range",
         [&](PopulationTables& p) { fill(p.rates.diet_female, 30, 110, 0); }, Route::Ingestion, 5,
         25, std::nullopt},
        // An intake too large for a double comes of damaged data, not of the range.
        {"air infinite for females",
         [&](PopulationTables& p) { p.rates.inhalation_female[10] = inf; }, Route::Inhalation, 5,
         25, RangeProblem{Kind::Overflow, {5, 25}, Female, Medium::Air}},
        {"a finite survival that overflows the intake",
         [&](PopulationTables& p) { p.survival_male[20] = 1e306; }, Route::Ingestion, 5, 25,
         RangeProblem{Kind::Overflow, {5, 25}, Male, Medium::DrinkingWater}},
        {"air NaN for males", [&](PopulationTables& p) { p.rates.inhalation_male[50] = nan; },
         Route::Inhalation, 40, 60, RangeProblem{Kind::NoIntake, {40, 60}, Male, Medium::Air}},
        {"air missing does not matter for ingestion",
         [&](PopulationTables& p) { fill(p.rates.inhalation_male, 0, 110, 0); }, Route::Ingestion,
         5, 25, std::nullopt},
        {"ages outside the grid", [](PopulationTables&) {}, Route::Ingestion, 5, 111,
         RangeProblem{Kind::AgesOutsideGrid, {5, 111}}},
        {"final not after initial", [](PopulationTables&) {}, Route::Inhalation, 7, 7,
         RangeProblem{Kind::AgesOutsideGrid, {7, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PopulationTables p = constant_population();
        c.spoil(p);
        EXPECT_EQ(range_problem(p, c.route, c.initial, c.final), c.problem);
    }
}

}  // namespace
}  // namespace pellion
