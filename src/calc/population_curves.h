// What the tables of every nuclide share, fitted once per data set: the knots
// of the age grid and, per medium and sex, the intake of a survivor by age in
// the two forms the tables integrate: S * 365.25 * r for the intake factors,
// r * S as the weight of the risk averages. Each range then only adds pieces.
#pragma once

#include <array>
#include <vector>

#include "calc/hermite.h"
#include "calc/intake.h"
#include "refdata/tables.h"

namespace pellion {

// What every table of one medium shares over a range.
struct MediumWeights {
    Medium medium = Medium::Air;
    IntakeFactors intake;  // per unit concentration
    // For the risk averages: the integrals of r * S by sex over the range, the
    // survival at its start, and the both-sexes divisor yf * sf0 + sm0 * 1.05 * xm.
    double xm = 0;
    double yf = 0;
    double sm0 = 0;
    double sf0 = 0;
    double w = 0;
};

// What every table of one range shares, worked out once per range. Outside
// the age grid every number is NaN.
struct RangeWeights {
    AgeRange ages;
    bool in_grid = false;
    // The age grid at the two ages, as the tables print them.
    double initial_grid_age = 0;
    double final_grid_age = 0;
    std::vector<MediumWeights> media;  // in the order of media_of(route)
};

class PopulationCurves {
  public:
    explicit PopulationCurves(const PopulationTables& population);

    const HermiteKnots& knots() const { return knots_; }
    // r(a) * S(a) of a medium and sex at the ages a = 1..111: the weight of
    // the risk integrands.
    const AgeTable& risk_weight(Medium medium, Gender gender) const;

    MediumWeights medium_weights(Medium medium, AgeRange ages) const;
    RangeWeights range_weights(IntakeRoute route, AgeRange ages) const;

  private:
    static constexpr int MediumCount = 3;
    // The curves of medium m from 4 m on: the intake of males and of females,
    // then the risk weight of males and of females.
    static constexpr int CurvesPerMedium = 4;

    AgeGrid age_grid_;
    SurvivalCurve survival_male_;
    SurvivalCurve survival_female_;
    HermiteKnots knots_;
    std::array<AgeTable, MediumCount * 2> risk_weights_{};  // 2 m + gender - 1
    CubicBundle curves_;
};

}  // namespace pellion
