// Monotone piecewise cubic Hermite interpolation of tabulated data and its
// exact integral between two knots. Arrays are indexed from 1 (slot 0 unused),
// so each span must hold at least n + 1 values.
#pragma once

#include <span>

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

}  // namespace pellion
