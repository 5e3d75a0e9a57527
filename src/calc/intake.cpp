#include "calc/intake.h"

#include <array>
#include <limits>
#include <span>

#include "calc/hermite.h"

namespace pellion {

bool ages_in_grid(int initial_age, int final_age) {
    return 0 <= initial_age && initial_age < final_age && final_age <= AgeRowCount - 1;
}

double period_integral(const AgeGrid& x, const AgeTable& f, AgeTable& d, int ia, int ib) {
    cubic_hermite_slopes(AgeRowCount, x, f, d);
    bool skip_checks = false;
    int status = 0;
    return cubic_hermite_integral(AgeRowCount, x, f, d, skip_checks, ia, ib, status);
}

// Yearly intake of a survivor, S(a) * 365.25 * r(a), integrated over the
// period and divided by the number alive at its start. Both sexes weight the
// two by the numbers alive at the start, born 1.05 males per female; scaling
// the survival columns therefore changes nothing.
IntakeFactors intake_factors(const PopulationTables& population, const AgeTable& rate_male,
                             const AgeTable& rate_female, int initial_age, int final_age) {
    if (!ages_in_grid(initial_age, final_age)) {
        const double none = std::numeric_limits<double>::quiet_NaN();
        return {none, none, none};
    }
    const AgeTable& sm = population.survival_male;
    const AgeTable& sf = population.survival_female;
    AgeTable im{};
    AgeTable if_{};
    AgeTable d{};
    for (int a = 1; a <= AgeRowCount; ++a) {
        im[a] = sm[a] * DaysPerYear * rate_male[a];
        if_[a] = sf[a] * DaysPerYear * rate_female[a];
    }
    const int i0 = initial_age + 1;
    const int ib = final_age + 1;
    const double x = period_integral(population.age_grid, im, d, i0, ib);
    const double y = period_integral(population.age_grid, if_, d, i0, ib);

    IntakeFactors result;
    result.male = x / sm[i0];
    result.female = y / sf[i0];
    result.both = (BirthSexRatio * x + y) / (BirthSexRatio * sm[i0] + sf[i0]);
    return result;
}

}  // namespace pellion
