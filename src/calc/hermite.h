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

// Why the knots x(1..n) carry no curve, or nothing when they do.
std::optional<FitProblem> fit_problem(int n, std::span<const double> x);

// What the slope rule and the piece integrals take from the knots alone: the
// widths h(i) = x(i+1) - x(i) with h(i) / 6, and the weights w1, w2 of the
// slope at each knot. Formed once, they serve every curve over the same knots.
class HermiteKnots {
  public:
    HermiteKnots() = default;
    HermiteKnots(int n, std::span<const double> x);

    int count() const { return n_; }
    // Why there are no curves over these knots, or nothing.
    const std::optional<FitProblem>& problem() const { return problem_; }

  private:
    friend class CubicBundle;
    int n_ = 0;
    std::optional<FitProblem> problem_ = FitProblem{};
    std::vector<double> h_;   // h(i), i = 1..n-1
    std::vector<double> h6_;  // h(i) / 6
    std::vector<double> w1_;  // at knot k = 1..n, by the formula of its place
    std::vector<double> w2_;
};

// Curves over the same knots, fitted together and integrated between any two
// knots. The values are laid out knot by knot with the curves side by side, so
// that the slope rule and the integrals run over several curves at once; each
// curve gets the very operations, in the same order, of cubic_hermite_slopes
// and cubic_hermite_integral, and so the same bits.
class CubicBundle {
  public:
    // Room for `curves` curves over n knots, all values 0; the storage of an
    // earlier use is kept.
    void reset(int n, int curves);
    int curves() const { return curves_; }

    // The values of the curves at knot k (1..n), curve c at c: to be filled
    // before fit.
    std::span<double> values(int k);

    // The slopes and the integral of every piece, which take the place of the
    // values; knots.count() must be n.
    void fit(const HermiteKnots& knots);

    // The integral of each curve from x(ia) to x(ib), into out[c]: negative
    // when ib < ia; NaN before a fit, over knots with a problem, or with a knot
    // outside 1..n.
    void integrals(int ia, int ib, std::span<double> out) const;

  private:
    int n_ = 0;
    int curves_ = 0;
    std::size_t stride_ = 0;  // curves rounded up to whole vectors
    bool fitted_ = false;
    // Curve c at knot k at [k * stride_ + c]: its value, and once fitted twice
    // the integral of its piece [x(k), x(k+1)].
    std::vector<double> table_;
    // The secants and slopes of the curves in one vector, while fitting.
    std::vector<double> del_;
    std::vector<double> d_;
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
