#include "calc/hermite.h"

#include <algorithm>
#include <charconv>
#include <cmath>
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

MonotoneCubic::MonotoneCubic(int n, std::span<const double> x, std::span<const double> f)
    : n_(n), x_(x), f_(f) {
    if (n < 2) {
        problem_ = FitProblem{FitProblem::Kind::TooFewKnots, n, 0, 0};
        return;
    }
    for (int i = 2; i <= n; ++i) {
        if (!(x[i] > x[i - 1])) {
            problem_ = FitProblem{FitProblem::Kind::KnotsNotIncreasing, i, x[i - 1], x[i]};
            return;
        }
    }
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
