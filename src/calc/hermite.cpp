#include "calc/hermite.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <experimental/simd>
#include <limits>

namespace pellion {

double transfer_sign(double a, double b) {
    return b < 0.0 ? -std::fabs(a) : std::fabs(a);
}

double sign_test(double a, double b) {
    if (a == 0.0 || b == 0.0) return 0.0;
    return transfer_sign(1.0, a) * transfer_sign(1.0, b);
}

// Fritsch-Carlson slopes: inside, a weighted harmonic mean of the two neighbouring
// secants, or 0 where the data turn or go flat, so no piece overshoots its data; at
// the ends a one-sided three-point formula, kept from reversing or tripling the secant.
int cubic_hermite_slopes(int n, std::span<const double> x, std::span<const double> f,
                         std::span<double> d) {
    if (n < 2) return -1;
    for (int i = 2; i <= n; ++i) {
        if (x[i - 1] >= x[i]) return -3;
    }

    int status = 0;
    double h1 = x[2] - x[1];
    double del1 = (f[2] - f[1]) / h1;
    double dsave = del1;
    if (n == 2) {
        d[1] = del1;
        d[2] = del1;
        return status;
    }

    double h2 = x[3] - x[2];
    double del2 = (f[3] - f[2]) / h2;
    double hsum = h1 + h2;
    double w1 = (h1 + hsum) / hsum;
    double w2 = -h1 / hsum;
    d[1] = w1 * del1 + w2 * del2;
    if (sign_test(d[1], del1) <= 0.0) {
        d[1] = 0.0;
    } else if (sign_test(del1, del2) < 0.0) {
        const double dmax = 3.0 * del1;
        if (std::fabs(d[1]) > std::fabs(dmax)) d[1] = dmax;
    }

    for (int i = 2; i <= n - 1; ++i) {
        if (i > 2) {
            h1 = h2;
            h2 = x[i + 1] - x[i];
            hsum = h1 + h2;
            del1 = del2;
            del2 = (f[i + 1] - f[i]) / h2;
        }
        d[i] = 0.0;
        const double s = sign_test(del1, del2);
        if (s < 0.0) {
            ++status;
            dsave = del2;
        } else if (s == 0.0) {
            if (del2 != 0.0) {
                if (sign_test(dsave, del2) < 0.0) ++status;
                dsave = del2;
            }
        } else {
            const double hsumt3 = hsum + hsum + hsum;
            w1 = (hsum + h1) / hsumt3;
            w2 = (hsum + h2) / hsumt3;
            const double dmax = std::max(std::fabs(del1), std::fabs(del2));
            const double dmin = std::min(std::fabs(del1), std::fabs(del2));
            const double drat1 = del1 / dmax;
            const double drat2 = del2 / dmax;
            d[i] = dmin / (w1 * drat1 + w2 * drat2);
        }
    }

    // Only a slope strictly against the last secant is zeroed here: after a flat
    // last interval the three-point value stands.
    w1 = -h2 / hsum;
    w2 = (h2 + hsum) / hsum;
    d[n] = w1 * del1 + w2 * del2;
    if (sign_test(d[n], del2) < 0.0) {
        d[n] = 0.0;
    } else if (sign_test(del1, del2) < 0.0) {
        const double dmax = 3.0 * del2;
        if (std::fabs(d[n]) > std::fabs(dmax)) d[n] = dmax;
    }
    return status;
}

// Each piece integrates exactly to h/2 (f(i) + f(i+1)) + h^2/12 (d(i) - d(i+1)).
// Equal neighbouring abscissas pass the check: a piece of zero width adds nothing.
double cubic_hermite_integral(int n, std::span<const double> x, std::span<const double> f,
                              std::span<const double> d, bool& skip_checks, int ia, int ib,
                              int& status) {
    if (!skip_checks) {
        if (n < 2) {
            status = -1;
            return 0.0;
        }
        for (int i = 2; i <= n; ++i) {
            if (x[i - 1] > x[i]) {
                status = -3;
                return 0.0;
            }
        }
    }
    skip_checks = true;
    if (ia < 1 || ia > n || ib < 1 || ib > n) {
        status = -4;
        return 0.0;
    }
    status = 0;
    if (ia == ib) return 0.0;

    const int low = std::min(ia, ib);
    const int up = std::max(ia, ib) - 1;
    double sum = 0.0;
    for (int i = low; i <= up; ++i) {
        const double h = x[i + 1] - x[i];
        sum = sum + h * ((h / 6.0) * (d[i] - d[i + 1]) + (f[i + 1] + f[i]));
    }
    const double result = 0.5 * sum;
    return ib < ia ? -result : result;
}

namespace {

std::string number(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::string FitProblem::message() const {
    if (kind == Kind::TooFewKnots) {
        return "a curve needs at least 2 knots, not " + std::to_string(knot);
    }
    return "knot " + std::to_string(knot) + " lies at x = " + number(value) +
           ", not above x = " + number(previous) + " of knot " + std::to_string(knot - 1);
}

std::optional<FitProblem> fit_problem(int n, std::span<const double> x) {
    if (n < 2) return FitProblem{FitProblem::Kind::TooFewKnots, n, 0, 0};
    for (int i = 2; i <= n; ++i) {
        if (!(x[i] > x[i - 1])) {
            return FitProblem{FitProblem::Kind::KnotsNotIncreasing, i, x[i - 1], x[i]};
        }
    }
    return std::nullopt;
}

// The weights as cubic_hermite_slopes forms them for each knot: the
// three-point formulas at the two ends, the Brodlie weights inside.
HermiteKnots::HermiteKnots(int n, std::span<const double> x) : n_(n), problem_(fit_problem(n, x)) {
    if (problem_) return;
    const std::size_t size = std::size_t(n) + 1;
    h_.assign(size, 0.0);
    h6_.assign(size, 0.0);
    w1_.assign(size, 0.0);
    w2_.assign(size, 0.0);
    for (int i = 1; i <= n - 1; ++i) {
        h_[i] = x[i + 1] - x[i];
        h6_[i] = h_[i] / 6.0;
    }
    if (n == 2) return;  // a straight line: no weights
    {
        const double h1 = h_[1];
        const double hsum = h1 + h_[2];
        w1_[1] = (h1 + hsum) / hsum;
        w2_[1] = -h1 / hsum;
    }
    for (int i = 2; i <= n - 1; ++i) {
        const double h1 = h_[i - 1];
        const double h2 = h_[i];
        const double hsum = h1 + h2;
        const double hsumt3 = hsum + hsum + hsum;
        w1_[i] = (hsum + h1) / hsumt3;
        w2_[i] = (hsum + h2) / hsumt3;
    }
    {
        const double h2 = h_[n - 1];
        const double hsum = h_[n - 2] + h2;
        w1_[n] = -h2 / hsum;
        w2_[n] = (h2 + hsum) / hsum;
    }
}

namespace {

namespace stdx = std::experimental;
// As many curves as the machine's vectors hold doubles.
using Lanes = stdx::native_simd<double>;
using LaneMask = Lanes::mask_type;
constexpr std::size_t LaneCount = Lanes::size();

Lanes load(const std::vector<double>& values, std::size_t at) {
    return Lanes(values.data() + at, stdx::element_aligned);
}

void store(const Lanes& lanes, std::vector<double>& values, std::size_t at) {
    lanes.copy_to(values.data() + at, stdx::element_aligned);
}

// sign_test(a, b) > 0 and sign_test(a, b) < 0, lane by lane. As there, a zero
// of either sign has no sign, and a NaN counts as positive.
LaneMask same_sign(const Lanes& a, const Lanes& b) {
    return a != 0.0 && b != 0.0 && (a < 0.0) == (b < 0.0);
}
LaneMask opposite_sign(const Lanes& a, const Lanes& b) {
    return a != 0.0 && b != 0.0 && (a < 0.0) != (b < 0.0);
}

// The three-point slope at an end knot: 0 where it turns against the data
// (reverses, as each end tests it), else held to three times the secant of
// the end interval (outer) where the data turn at the next knot.
Lanes end_slope(const Lanes& three_point, const Lanes& outer, const Lanes& inner,
                const LaneMask& reverses) {
    Lanes d = three_point;
    const Lanes dmax = 3.0 * outer;
    where(!reverses && opposite_sign(outer, inner) && stdx::abs(d) > stdx::abs(dmax), d) = dmax;
    where(reverses, d) = 0.0;
    return d;
}

}  // namespace

void CubicBundle::reset(int n, int curves) {
    n_ = std::max(n, 0);
    curves_ = std::max(curves, 0);
    stride_ = (std::size_t(curves_) + LaneCount - 1) / LaneCount * LaneCount;
    fitted_ = false;
    table_.assign((std::size_t(n_) + 1) * stride_, 0.0);
}

std::span<double> CubicBundle::values(int k) {
    return std::span<double>(table_).subspan(std::size_t(k) * stride_, std::size_t(curves_));
}

// cubic_hermite_slopes over a vector of curves at a time: the secants first,
// then each knot's slope from the secants on its two sides, then the pieces of
// cubic_hermite_integral. Every branch of the rule is taken lane by lane, as a
// choice between values all computed.
void CubicBundle::fit(const HermiteKnots& knots) {
    fitted_ = !knots.problem() && knots.count() == n_;
    if (!fitted_) return;
    const int n = n_;
    const std::vector<double>& h = knots.h_;
    const std::vector<double>& w1 = knots.w1_;
    const std::vector<double>& w2 = knots.w2_;
    del_.assign(std::size_t(n + 1) * LaneCount, 0.0);
    d_.assign(std::size_t(n + 1) * LaneCount, 0.0);
    const auto lane = [](int k) { return std::size_t(k) * LaneCount; };
    for (std::size_t c = 0; c < stride_; c += LaneCount) {
        const auto at = [this, c](int k) { return std::size_t(k) * stride_ + c; };
        for (int i = 1; i <= n - 1; ++i) {
            store((load(table_, at(i + 1)) - load(table_, at(i))) / h[i], del_, lane(i));
        }
        if (n == 2) {
            store(load(del_, lane(1)), d_, lane(1));
            store(load(del_, lane(1)), d_, lane(2));
        } else {
            {
                const Lanes del1 = load(del_, lane(1));
                const Lanes del2 = load(del_, lane(2));
                const Lanes d = w1[1] * del1 + w2[1] * del2;
                store(end_slope(d, del1, del2, !same_sign(d, del1)), d_, lane(1));
            }
            for (int i = 2; i <= n - 1; ++i) {
                const Lanes del1 = load(del_, lane(i - 1));
                const Lanes del2 = load(del_, lane(i));
                const Lanes abs1 = stdx::abs(del1);
                const Lanes abs2 = stdx::abs(del2);
                Lanes dmax = abs1;  // std::max and std::min, NaNs taken alike
                where(abs1 < abs2, dmax) = abs2;
                Lanes dmin = abs1;
                where(abs2 < abs1, dmin) = abs2;
                const Lanes drat1 = del1 / dmax;
                const Lanes drat2 = del2 / dmax;
                Lanes d = dmin / (w1[i] * drat1 + w2[i] * drat2);
                where(!same_sign(del1, del2), d) = 0.0;
                store(d, d_, lane(i));
            }
            {
                const Lanes del1 = load(del_, lane(n - 2));
                const Lanes del2 = load(del_, lane(n - 1));
                const Lanes d = w1[n] * del1 + w2[n] * del2;
                store(end_slope(d, del2, del1, opposite_sign(d, del2)), d_, lane(n));
            }
        }
        // Piece i takes the place of f(i), which no later piece needs.
        for (int i = 1; i <= n - 1; ++i) {
            const Lanes terms = knots.h6_[i] * (load(d_, lane(i)) - load(d_, lane(i + 1))) +
                                (load(table_, at(i + 1)) + load(table_, at(i)));
            store(h[i] * terms, table_, at(i));
        }
    }
}

void CubicBundle::integrals(int ia, int ib, std::span<double> out) const {
    const std::size_t count = std::min(out.size(), std::size_t(curves_));
    if (!fitted_ || ia < 1 || ia > n_ || ib < 1 || ib > n_) {
        std::fill_n(out.begin(), count, std::numeric_limits<double>::quiet_NaN());
        return;
    }
    const int low = std::min(ia, ib);
    const int up = std::max(ia, ib) - 1;
    for (std::size_t c = 0; c < count; c += LaneCount) {
        Lanes sum = 0.0;
        for (int i = low; i <= up; ++i) sum = sum + load(table_, std::size_t(i) * stride_ + c);
        Lanes result = 0.5 * sum;
        if (ib < ia) result = -result;
        alignas(Lanes) double lanes[LaneCount];
        result.copy_to(lanes, stdx::vector_aligned);
        std::copy_n(lanes, std::min(LaneCount, count - c), out.begin() + std::ptrdiff_t(c));
    }
}

MonotoneCubic::MonotoneCubic(int n, std::span<const double> x, std::span<const double> f)
    : n_(n), x_(x), f_(f), problem_(fit_problem(n, x)) {
    if (problem_) return;
    d_.assign(std::size_t(n) + 1, 0.0);
    cubic_hermite_slopes(n, x, f, d_);
}

double MonotoneCubic::integral(int ia, int ib) const {
    const double none = std::numeric_limits<double>::quiet_NaN();
    if (problem_) return none;
    // The fit has checked the knots.
    bool skip_checks = true;
    int status = 0;
    const double value = cubic_hermite_integral(n_, x_, f_, d_, skip_checks, ia, ib, status);
    return status < 0 ? none : value;
}

}  // namespace pellion
