#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "calc/hermite.h"

namespace pellion {
namespace {

// Prepends the unused slot 0.
std::vector<double> one_based(std::vector<double> values) {
    values.insert(values.begin(), 0.0);
    return values;
}

TEST(HermiteHelpers, SignTestAndTransferSign) {
    EXPECT_EQ(sign_test(2, 3), 1.0);
    EXPECT_EQ(sign_test(-2, -3), 1.0);
    EXPECT_EQ(sign_test(2, -3), -1.0);
    EXPECT_EQ(sign_test(-2, 3), -1.0);
    EXPECT_EQ(sign_test(0, 5), 0.0);
    EXPECT_EQ(sign_test(5, 0), 0.0);
    EXPECT_EQ(sign_test(-0.0, -5), 0.0);

    EXPECT_EQ(transfer_sign(3, -1), -3.0);
    EXPECT_EQ(transfer_sign(-3, 1), 3.0);
    EXPECT_EQ(transfer_sign(-3, 0), 3.0);
    EXPECT_EQ(transfer_sign(-3, -0.0), 3.0);
}

struct HermiteCase {
    std::string name;
    std::vector<double> x, f;
    std::vector<double> slopes;
    int switches;
    double integral;  // from the first knot to the last
};

TEST(CubicHermite, SlopesAndIntegrals) {
    const std::vector<HermiteCase> cases = {
        {"two knots", {0, 1}, {2, 4}, {2, 2}, 0, 3.0},
        {"linear", {0, 1, 2, 3}, {1, 3, 5, 7}, {2, 2, 2, 2}, 0, 12.0},
        // First slope 6.5 clamped to 3 del1; one change of direction.
        {"turn", {0, 1, 2}, {0, 1, -9}, {3, 0, -15.5}, 1, -47.0 / 24.0},
        // Flat last interval: the strict test leaves the three-point value.
        {"flat end", {0, 1, 2}, {0, 1, 1}, {1.5, 0, -0.5}, 0, 5.0 / 3.0},
        // Three-point value 0 at the first knot is forced to 0; x^2 slopes elsewhere.
        {"squares",
         {0, 1, 2, 3, 4},
         {0, 1, 4, 9, 16},
         {0, 1.5, 3.75, 35.0 / 6.0, 8},
         0,
         64.0 / 3.0},
        // Brodlie weights with unequal intervals: d(2) = 1 / (4/9 * 1/2 + 5/9 * 1).
        {"uneven", {0, 1, 3}, {0, 1, 5}, {2.0 / 3.0, 9.0 / 7.0, 8.0 / 3.0}, 0, 503.0 / 84.0},
        // A direction change across a plateau is counted once it resumes.
        {"plateau down", {0, 1, 2, 3}, {0, 1, 1, 0}, {1.5, 0, 0, -1.5}, 1, 2.25},
        {"plateau up", {0, 1, 2, 3}, {0, 1, 1, 2}, {1.5, 0, 0, 1.5}, 0, 3.0},
    };
    for (const HermiteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.x.size());
        const std::vector<double> x = one_based(c.x);
        const std::vector<double> f = one_based(c.f);
        std::vector<double> d(x.size(), 0.0);
        EXPECT_EQ(cubic_hermite_slopes(n, x, f, d), c.switches);
        for (int i = 1; i <= n; ++i) {
            EXPECT_NEAR(d[i], c.slopes[i - 1], 1e-14) << "knot " << i;
        }

        bool skip_checks = false;
        int status = 99;
        EXPECT_NEAR(cubic_hermite_integral(n, x, f, d, skip_checks, 1, n, status), c.integral,
                    1e-14);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(skip_checks);
        skip_checks = false;
        EXPECT_NEAR(cubic_hermite_integral(n, x, f, d, skip_checks, n, 1, status), -c.integral,
                    1e-14);
        EXPECT_EQ(status, 0);
        skip_checks = false;
        EXPECT_EQ(cubic_hermite_integral(n, x, f, d, skip_checks, 2, 2, status), 0.0);
        EXPECT_EQ(status, 0);
    }
}

TEST(CubicHermite, IntegralLimitsOutsideTheKnots) {
    const std::vector<double> x = one_based({0, 1, 2});
    const std::vector<double> f = one_based({1, 2, 3});
    const std::vector<double> d = one_based({1, 1, 1});
    const int limits[][2] = {{0, 2}, {1, 4}, {4, 1}, {2, 0}, {-1, 3}};
    for (const auto& limit : limits) {
        bool skip_checks = false;
        int status = 0;
        EXPECT_EQ(cubic_hermite_integral(3, x, f, d, skip_checks, limit[0], limit[1], status), 0.0);
        EXPECT_EQ(status, -4) << limit[0] << " to " << limit[1];
        EXPECT_TRUE(skip_checks);
    }
}

TEST(CubicHermite, RejectedKnots) {
    const std::vector<double> sentinel = {7, 7, 7, 7, 7};

    // Repeated abscissa: the slopes refuse it, the integral takes the other pieces.
    const std::vector<double> x = one_based({0, 1, 1, 2});
    const std::vector<double> f = one_based({0, 1, 5, 2});
    std::vector<double> d = sentinel;
    EXPECT_EQ(cubic_hermite_slopes(4, x, f, d), -3);
    EXPECT_EQ(d, sentinel);
    const std::vector<double> flat_slopes = one_based({1, 1, 1, 1});
    bool skip_checks = false;
    int status = 0;
    EXPECT_DOUBLE_EQ(cubic_hermite_integral(4, x, f, flat_slopes, skip_checks, 1, 4, status), 4.0);
    EXPECT_EQ(status, 0);

    // Decreasing abscissas: both refuse, and the flag stays unset.
    const std::vector<double> down = one_based({0, 2, 1});
    const std::vector<double> g = one_based({0, 1, 2});
    d = sentinel;
    EXPECT_EQ(cubic_hermite_slopes(3, down, g, d), -3);
    EXPECT_EQ(d, sentinel);
    skip_checks = false;
    EXPECT_EQ(cubic_hermite_integral(3, down, g, flat_slopes, skip_checks, 1, 3, status), 0.0);
    EXPECT_EQ(status, -3);
    EXPECT_FALSE(skip_checks);

    // Once checked, the flag lets the same call through without a look at the abscissas.
    skip_checks = true;
    const std::vector<double> reversed = one_based({1, 0});
    const std::vector<double> line = one_based({2, 4});
    const std::vector<double> two = one_based({2, 2});
    EXPECT_DOUBLE_EQ(cubic_hermite_integral(2, reversed, line, two, skip_checks, 1, 2, status),
                     -3.0);
    EXPECT_EQ(status, 0);

    // Fewer than two knots.
    for (int n : {1, 0, -5}) {
        d = sentinel;
        EXPECT_EQ(cubic_hermite_slopes(n, g, g, d), -1);
        EXPECT_EQ(d, sentinel);
        skip_checks = false;
        status = 0;
        EXPECT_EQ(cubic_hermite_integral(n, g, g, flat_slopes, skip_checks, 1, 1, status), 0.0);
        EXPECT_EQ(status, -1);
        EXPECT_FALSE(skip_checks);
    }
}

constexpr int Ages = 111;

// f = t^2 on t = 0..110: the interior slopes are the harmonic mean of 2t - 1 and
// 2t + 1, that is 2t - 1/(2t); the end ones are 0 and 220. With unit steps the
// integral is the trapezoid sum (exact + 1/6 per step) plus (d(a) - d(b)) / 12,
// which for interior knots a < b gives (b^3 - a^3) / 3 + (1/b - 1/a) / 24, from
// 100 to the end (the exact part) - 1/2400, and exactly 110^3 / 3 over the whole grid.
TEST(CubicHermite, SquaresOverTheAgeGrid) {
    std::vector<double> x(Ages + 1, 0.0), f(Ages + 1, 0.0), d(Ages + 1, 0.0);
    for (int k = 1; k <= Ages; ++k) {
        x[k] = k - 1;
        f[k] = x[k] * x[k];
    }
    ASSERT_EQ(cubic_hermite_slopes(Ages, x, f, d), 0);
    EXPECT_EQ(d[1], 0.0);
    EXPECT_DOUBLE_EQ(d[Ages], 220.0);
    for (int k = 2; k < Ages; ++k) {
        const double t = k - 1;
        EXPECT_NEAR(d[k], 2 * t - 1 / (2 * t), 1e-12) << "knot " << k;
    }

    bool skip_checks = false;
    int status = 0;
    EXPECT_NEAR(cubic_hermite_integral(Ages, x, f, d, skip_checks, 1, Ages, status),
                1331000.0 / 3.0, 1e-8);
    // Ages 5 to 25 are knots 6 to 26.
    skip_checks = false;
    EXPECT_NEAR(cubic_hermite_integral(Ages, x, f, d, skip_checks, 6, 26, status),
                15500.0 / 3.0 - 1.0 / 150.0, 1e-10);
    skip_checks = false;
    EXPECT_NEAR(cubic_hermite_integral(Ages, x, f, d, skip_checks, 111, 101, status),
                -((1331000.0 - 1000000.0) / 3.0 - 1.0 / 2400.0), 1e-9);
}

TEST(CubicHermite, StraightLineOverTheAgeGridIsExact) {
    std::vector<double> x(Ages + 1, 0.0), f(Ages + 1, 0.0), d(Ages + 1, 0.0);
    for (int k = 1; k <= Ages; ++k) {
        x[k] = k - 1;
        f[k] = 2.5 - 0.25 * x[k];
    }
    ASSERT_EQ(cubic_hermite_slopes(Ages, x, f, d), 0);
    for (int k = 1; k <= Ages; ++k) EXPECT_DOUBLE_EQ(d[k], -0.25);
    bool skip_checks = false;
    int status = 0;
    // The integral of 2.5 - t/4 from 5 to 25 is 50 - (625 - 25) / 8.
    EXPECT_DOUBLE_EQ(cubic_hermite_integral(Ages, x, f, d, skip_checks, 6, 26, status), -25.0);
}

// The fitted face gives, for every pair of knots, the very number the two
// routines give with the same slopes.
TEST(MonotoneCubic, IntegratesAnySubRangeAsTheRoutinesDo) {
    std::vector<double> x(Ages + 1, 0.0), f(Ages + 1, 0.0), d(Ages + 1, 0.0);
    for (int k = 1; k <= Ages; ++k) {
        x[k] = k - 1;
        f[k] = std::exp(-x[k] / 40) * (1 + 0.3 * std::sin(x[k] / 7));
    }
    const MonotoneCubic curve(Ages, x, f);
    ASSERT_FALSE(curve.problem());
    cubic_hermite_slopes(Ages, x, f, d);
    for (const auto& [ia, ib] : {std::pair{6, 26}, {1, Ages}, {111, 101}, {40, 40}, {1, 2}}) {
        bool skip_checks = false;
        int status = 0;
        EXPECT_EQ(curve.integral(ia, ib),
                  cubic_hermite_integral(Ages, x, f, d, skip_checks, ia, ib, status))
            << ia << " to " << ib;
    }
    for (const auto& [ia, ib] : {std::pair{0, 5}, {5, 112}, {-1, -1}}) {
        EXPECT_TRUE(std::isnan(curve.integral(ia, ib))) << ia << " to " << ib;
    }
}

TEST(MonotoneCubic, AFailedFitNamesTheKnotAndItsValues) {
    const std::vector<double> f = one_based({0, 1, 2, 3});
    const struct {
        std::vector<double> x;
        int n;
        std::string message;
    } cases[] = {
        {one_based({0, 1, 1, 2}), 4, "knot 3 lies at x = 1, not above x = 1 of knot 2"},
        {one_based({0, 2.5, 1, 3}), 4, "knot 3 lies at x = 1, not above x = 2.5 of knot 2"},
        {one_based({0, 1, 2, 3}), 1, "a curve needs at least 2 knots, not 1"},
    };
    for (const auto& c : cases) {
        const MonotoneCubic curve(c.n, c.x, f);
        ASSERT_TRUE(curve.problem()) << c.message;
        EXPECT_EQ(curve.problem()->message(), c.message);
        EXPECT_TRUE(std::isnan(curve.integral(1, 2))) << c.message;
    }
}

// Knots for the bundle: the age grid, uneven widths, and the shortest grids
// whose end formulas share their secants.
std::vector<std::vector<double>> bundle_knots() {
    std::vector<double> ages(Ages + 1, 0.0), uneven(Ages + 1, 0.0);
    std::mt19937_64 random(15);
    std::uniform_real_distribution<double> width(0.05, 3.0);
    for (int k = 1; k <= Ages; ++k) {
        ages[k] = k - 1;
        uneven[k] = k == 1 ? -7.25 : uneven[k - 1] + width(random);
    }
    return {ages, uneven, one_based({0, 1}), one_based({0, 1, 3}), one_based({0, 0.5, 2, 2.25})};
}

// Curves of every awkward shape for the slope rule over n knots: sign changes,
// plateaus, zeros of both signs, jumps of decades, overflow, infinity, NaN,
// and plain noise. Their number is not a multiple of any vector width.
std::vector<std::vector<double>> awkward_curves(int n) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    std::mt19937_64 random(n);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    std::vector<std::vector<double>> curves;
    const auto add = [&](auto value) {
        std::vector<double> f(std::size_t(n) + 1, 0.0);
        for (int k = 1; k <= n; ++k) f[k] = value(k);
        curves.push_back(f);
    };
    add([](int) { return 0.0; });
    add([](int) { return -0.0; });
    add([](int) { return 3.5; });
    add([](int k) { return 2.0 - 0.25 * k; });
    add([](int k) { return std::exp(-k / 30.0) * 1e-9; });
    add([](int k) { return std::sin(k * 0.7); });
    add([](int k) { return k % 5 < 2 ? 1.0 : 0.0; });
    add([](int k) { return k <= 2 ? 1.0 : 0.5 * k; });
    add([n](int k) { return k >= n - 1 ? 3.0 : -0.1 * k; });
    add([](int k) { return k % 7 == 3 ? -0.0 : (k % 3 == 0 ? 0.0 : 1e-300 * k); });
    add([](int k) { return k < 40 ? 2e-12 : 2e-9; });
    add([](int k) { return k % 2 ? 1e308 : -1e308; });
    add([](int k) { return k == 4 ? inf : 1.0; });
    add([](int k) { return k == 2 ? nan : 1.0 * k; });
    add([](int k) { return k == 2 ? -inf : 0.0; });
    add([](int k) { return std::ldexp(1.0 + k, -1070); });
    for (int c = 0; c < 5; ++c) add([&](int) { return noise(random); });
    return curves;
}

bool same_number(double a, double b) {
    return std::isnan(a) ? std::isnan(b)
                         : std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Curve by curve, the bundle gives for every pair of knots the very bits
// the two routines give.
TEST(CubicBundle, EveryCurveIntegratesToTheBitsOfTheRoutines) {
    for (const std::vector<double>& x : bundle_knots()) {
        const int n = static_cast<int>(x.size()) - 1;
        SCOPED_TRACE(testing::Message() << n << " knots from " << x[1]);
        const std::vector<std::vector<double>> curves = awkward_curves(n);
        const int count = static_cast<int>(curves.size());
        const HermiteKnots knots(n, x);
        ASSERT_FALSE(knots.problem());
        CubicBundle bundle;
        bundle.reset(n, count);
        for (int k = 1; k <= n; ++k) {
            for (int c = 0; c < count; ++c) bundle.values(k)[c] = curves[c][k];
        }
        bundle.fit(knots);

        std::vector<std::vector<double>> slopes;
        for (const std::vector<double>& f : curves) {
            std::vector<double> d(f.size(), 0.0);
            cubic_hermite_slopes(n, x, f, d);
            slopes.push_back(d);
        }
        std::vector<double> integrals(std::size_t(count), 0.0);
        int differences = 0;
        for (int ia = 1; ia <= n; ++ia) {
            for (int ib = 1; ib <= n; ++ib) {
                bundle.integrals(ia, ib, integrals);
                for (int c = 0; c < count; ++c) {
                    bool skip_checks = false;
                    int status = 0;
                    const double expected = cubic_hermite_integral(n, x, curves[c], slopes[c],
                                                                   skip_checks, ia, ib, status);
                    if (!same_number(integrals[c], expected) && ++differences <= 5) {
                        ADD_FAILURE() << "curve " << c << ", knots " << ia << " to " << ib << ": "
                                      << integrals[c] << " against " << expected;
                    }
                }
            }
        }
        EXPECT_EQ(differences, 0);
    }
}

TEST(CubicBundle, NoNumbersWithoutAFitOrOutsideTheKnots) {
    const std::vector<double> x = one_based({0, 1, 2, 3});
    std::vector<double> out(3, 0.0);
    const auto all_nan = [&] {
        return std::isnan(out[0]) && std::isnan(out[1]) && std::isnan(out[2]);
    };
    CubicBundle bundle;
    bundle.reset(4, 3);
    for (int k = 1; k <= 4; ++k) {
        for (int c = 0; c < 3; ++c) bundle.values(k)[c] = k + c;
    }
    bundle.integrals(1, 4, out);
    EXPECT_TRUE(all_nan()) << "before the fit";

    bundle.fit(HermiteKnots(4, one_based({0, 1, 1, 2})));
    bundle.integrals(1, 4, out);
    EXPECT_TRUE(all_nan()) << "knots that do not increase";
    bundle.fit(HermiteKnots(3, one_based({0, 1, 2})));
    bundle.integrals(1, 3, out);
    EXPECT_TRUE(all_nan()) << "knots of another number";

    bundle.fit(HermiteKnots(4, x));
    for (const auto& [ia, ib] : {std::pair{0, 2}, {1, 5}, {5, 1}, {-1, 3}}) {
        bundle.integrals(ia, ib, out);
        EXPECT_TRUE(all_nan()) << ia << " to " << ib;
    }
    bundle.integrals(1, 4, out);
    EXPECT_EQ(out, (std::vector<double>{7.5, 10.5, 13.5}));
    bundle.integrals(4, 1, out);
    EXPECT_EQ(out, (std::vector<double>{-7.5, -10.5, -13.5}));
    bundle.integrals(2, 2, out);
    EXPECT_EQ(out, (std::vector<double>{0, 0, 0}));
}

}  // namespace
}  // namespace pellion
