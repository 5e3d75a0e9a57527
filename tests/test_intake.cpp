/*
 * Checks intake_factors against integrals worked out by hand and against properties that must hold
 * for smooth data. Formulas of age are tabulated into survival and rate columns, placed in the
 * drinking water slots of a population, and turned into male, female and combined factors for a
 * pair of ages. The expected value for one sex is 365.25 times the integral of rate times
 * survival, divided by survival at the initial age. The combined value weights the sexes by the
 * numbers alive at that age, with 1.05 males per female at birth.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "calc/intake.h"

namespace pellion {
namespace {

using AgeFunction = std::function<double(double)>;

// Tables are one-based: row k holds age k - 1, so row 1 is age 0, and slot 0 stays zero.
AgeTable tabulate(const AgeFunction& f) {
    AgeTable table{};
    for (int k = 1; k <= AgeRowCount; ++k) table[k] = f(k - 1);
    return table;
}

PopulationTables population(const AgeFunction& sm, const AgeFunction& sf) {
    PopulationTables p;
    p.age_grid = tabulate([](double age) { return age; });
    p.survival_male = tabulate(sm);
    p.survival_female = tabulate(sf);
    return p;
}

AgeFunction constant(double c) {
    return [c](double) { return c; };
}

// The factors of drinking water given by its two rate columns.
IntakeFactors factors(PopulationTables p, const AgeTable& rate_male, const AgeTable& rate_female,
                      int initial_age, int final_age) {
    // The population is taken by value, so one set of survival columns can serve several calls
    // with different rates.
    p.rates.water_male = rate_male;
    p.rates.water_female = rate_female;
    return intake_factors(p, Medium::DrinkingWater, {initial_age, final_age});
}

// The tolerance scales with the expected value, so an expected zero would demand an exact match.
void expect_close(double actual, double expected, double relative = 1e-13) {
    EXPECT_NEAR(actual, expected, std::abs(expected) * relative);
}

TEST(IntakeFactors, ConstantDataGiveYearlyRateTimesSpan) {
    const PopulationTables p = population(constant(0.8), constant(0.6));
    const AgeTable rm = tabulate(constant(20));
    const AgeTable rf = tabulate(constant(15));
    const struct {
        int initial, final;
    } ranges[] = {{0, 1}, {5, 25}, {0, 110}, {109, 110}, {40, 41}};
    // From the first interval to the last one, {109, 110}, with the whole grid in between.
    for (const auto& r : ranges) {
        SCOPED_TRACE(testing::Message() << r.initial << ", " << r.final);
        const IntakeFactors f = factors(p, rm, rf, r.initial, r.final);
        const double span = r.final - r.initial;
        // Constant survival cancels out: ages 5 to 25 give males 365.25 * 20 * 20 = 146100.
        expect_close(f.male, 365.25 * 20 * span);
        expect_close(f.female, 365.25 * 15 * span);
        // Weighted by the numbers alive at the start: 1.05 * 0.8 males per 0.6 females.
        const double ratio = static_cast<double>(1.05f);
        // The ratio is the float 1.05 widened to double; the double 1.05 differs by about 5e-8,
        // enough to miss the 1e-13 tolerance. Per day this is (0.84 * 20 + 0.6 * 15) / 1.44, about
        // 17.9.
        const double both = (ratio * 0.8 * 20 + 0.6 * 15) * 365.25 * span / (ratio * 0.8 + 0.6);
        expect_close(f.both, both);
    }
}

// Survival falling linearly and a constant rate make the integrand linear,
// which the monotone cubic reproduces exactly, slopes at the ends included.
TEST(IntakeFactors, LinearIntegrandIntegratesExactly) {
    const PopulationTables p =
        population([](double t) { return 1 - t / 200; }, [](double t) { return 1 - t / 400; });
    const AgeTable rm = tabulate(constant(2));
    const AgeTable rf = tabulate(constant(3));
    const struct { int initial, final; } ranges[] = {{0, 1}, {5, 25}, {60, 110}};
    for (const auto& r : ranges) {
        SCOPED_TRACE(testing::Message() << r.initial << ", " << r.final);
        const double i = r.initial, e = r.final;
        // The integral of 1 - t/200 from i to e is (e - i) - (e^2 - i^2)/400; for 5 to 25 that is
        // 20 - 600/400 = 18.5. The female line falls half as fast, hence 800 below.
        const double x = 365.25 * 2 * ((e - i) - (e * e - i * i) / 400);
        const double y = 365.25 * 3 * ((e - i) - (e * e - i * i) / 800);
        const double sm0 = 1 - i / 200, sf0 = 1 - i / 400;
        const IntakeFactors f = factors(p, rm, rf, r.initial, r.final);
        // Dividing by survival at the initial age, 0.975 for males aged 5, makes the factor one
        // per person alive at the start.
        expect_close(f.male, x / sm0, 1e-12);
        expect_close(f.female, y / sf0, 1e-12);
        const double ratio = static_cast<double>(1.05f);
        // The weighted integrals are summed before dividing by the weighted survivors; averaging
        // the two finished factors without those weights would give another number.
        expect_close(f.both, (ratio * x + y) / (ratio * sm0 + sf0), 1e-12);
    }
}

// The first interval only: data far beyond it must not matter. The slope at
// knot 2 sees knot 3, so keep knots 1 to 3 on one line and vary the rest.
TEST(IntakeFactors, FirstYearUsesOnlyTheStartOfTheGrid) {
    const PopulationTables p = population(constant(1), constant(1));
    AgeTable rm = tabulate([](double t) { return 1 + 0.5 * t; });
    AgeTable rf = rm;
    // Knot 5 is age 4, so ages 0 to 3 keep the straight line.
    for (int k = 5; k <= AgeRowCount; ++k) {
        rm[k] = 1000 + k * k;
        rf[k] = 0;
    }
    const IntakeFactors f = factors(p, rm, rf, 0, 1);
    // The rate rises from 1 to 1.5 over the year, so its mean is 1.25.
    expect_close(f.male, 365.25 * 1.25);
    expect_close(f.female, 365.25 * 1.25);
    expect_close(f.both, 365.25 * 1.25);
}

TEST(IntakeFactors, EqualSexesGiveThatValueForBoth) {
    const AgeFunction survival = [](double t) {
        return std::exp(-t / 70) * (1 + 0.1 * std::sin(t));
    };
    const PopulationTables p = population(survival, survival);
    const AgeTable rate = tabulate([](double t) { return 5 + t * (30 - t / 5) / 10; });
    const IntakeFactors f = factors(p, rate, rate, 5, 25);
    // Both sexes go through the same arithmetic on the same data, so the match is exact; the
    // weighted mean rounds once more and gets a tolerance.
    EXPECT_EQ(f.male, f.female);
    expect_close(f.both, f.male, 1e-15);
}

TEST(IntakeFactors, ScalingBothSurvivalColumnsChangesNothing) {
    const AgeFunction sm = [](double t) { return std::exp(-t / 60); };
    const AgeFunction sf = [](double t) { return std::exp(-t / 75) * (1 - t / 300); };
    const AgeTable rm = tabulate([](double t) { return 1 + t / 7 + std::cos(t / 3); });
    const AgeTable rf = tabulate([](double t) { return 2 + t / 9; });
    const PopulationTables p = population(sm, sf);
    // The common factor 37000 stands in both the integrals and the survivors at the start, so it
    // cancels except for rounding.
    const PopulationTables scaled = population([&](double t) { return 1e5 * 0.37 * sm(t); },
                                               [&](double t) { return 1e5 * 0.37 * sf(t); });
    for (int initial : {0, 5, 70}) {
        const IntakeFactors a = factors(p, rm, rf, initial, initial + 20);
        const IntakeFactors b = factors(scaled, rm, rf, initial, initial + 20);
        expect_close(b.male, a.male, 1e-14);
        expect_close(b.female, a.female, 1e-14);
        expect_close(b.both, a.both, 1e-14);
    }
}

TEST(IntakeFactors, AgesOutsideTheGridGiveNoNumber) {
    const PopulationTables p = population(constant(1), constant(1));
    const AgeTable rate = tabulate(constant(1));
    // In turn: below the first age, past the last age 110, an empty span, and ages in reverse
    // order.
    for (auto [initial, final] : {std::pair{-1, 5}, {5, 111}, {7, 7}, {9, 3}}) {
        const IntakeFactors f = factors(p, rate, rate, initial, final);
        EXPECT_TRUE(std::isnan(f.male) && std::isnan(f.female) && std::isnan(f.both));
    }
}

}  // namespace
}  // namespace pellion
