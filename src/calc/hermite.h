// Monotone piecewise cubic Hermite interpolation of tabulated data and its
// exact integral between two knots. Arrays are indexed from 1 (slot 0 unused),
// so each span must hold at least n + 1 values.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pellion {

// -1, 0 or +1: whether a and b have the same sign (0 when either is zero).
double sign_test(double a, double b);
// |a| with the sign of b; a negative zero in b counts as non-negative.
double transfer_sign(double a, double b);

// Slopes d(1..n) that keep the interpolant monotone wherever the data are.
// Returns the number of changes of direction (0 or more), -1 for n < 2, -3 for
// abscissas that do not increase strictly; d is then left untouched.
int cubic_hermite_slopes(int n, std::span<const double> x, std::span<const double> f,
                         std::span<double> d);

// The integral of the interpolant from x(ia) to x(ib); 0 on any error, with
// status -1 (n < 2), -3 (decreasing abscissas; equal ones are accepted) or -4
// (ia or ib outside 1..n). skip_checks false validates and sets it true.
double cubic_hermite_integral(int n, std::span<const double> x, std::span<const double> f,
                              std::span<const double> d, bool& skip_checks, int ia, int ib,
                              int& status);

// Why no curve could be fitted: fewer than two knots, or an abscissa that does
// not rise above the one before it.
struct FitProblem {
    enum class Kind { TooFewKnots, KnotsNotIncreasing };
    Kind kind = Kind::TooFewKnots;
    int knot = 0;         // the knot that breaks the order; for too few, their number
    double previous = 0;  // x(knot - 1)
    double value = 0;     // x(knot)
    std::string message() const;
};

// The monotone cubic through (x(k), f(k)), k = 1..n, fitted once, whose
// integral between any two knots can then be taken. It refers to x and f,
// which must outlive it.
class MonotoneCubic {
  public:
    MonotoneCubic(int n, std::span<const double> x, std::span<const double> f);

    // Why there is no curve, or nothing when there is one.
    const std::optional<FitProblem>& problem() const { return problem_; }

    // The integral from x(ia) to x(ib), negative when ib < ia; NaN without a
    // curve or with a knot outside 1..n.
    double integral(int ia, int ib) const;

  private:
    int n_;
    std::span<const double> x_;
    std::span<const double> f_;
    std::vector<double> d_;
    std::optional<FitProblem> problem_;
};

}  // namespace pellion
