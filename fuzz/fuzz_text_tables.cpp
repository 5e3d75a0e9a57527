// The life-table and intake-rate loaders and their checks on any bytes. A
// file the check accepts has all its rows, and its ages increase strictly.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "refdata/population.h"
#include "refdata/tables.h"
#include "refdata/text_lines.h"

// The same bytes are tried as both files. Each time an unchecked reader runs first and must leave
// slot 0 of its columns at zero, then the checking loader must return either a table or a problem.
// An accepted table is held to its line count and to finite values, and the full check has to
// reach the same verdict as the loader.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pellion;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Counted from the raw bytes, apart from the loaders, so that an accepted table can be
    // measured against it.
    const std::size_t lines = split_cr_lines(bytes).size();

    const auto life_path = fuzz::scratch_file("Surv90e.dat", bytes);
    const LifeTable life = read_life_table(life_path);
    // Rows are numbered from 1, so slot 0 belongs to no row and stays zero whatever the bytes are.
    FUZZ_CHECK(life.age_grid[0] == 0 && life.survival_male[0] == 0 && life.survival_female[0] == 0);
    const Loaded<LifeTable> checked_life = load_life_table(life_path, "DATA/Surv90e.dat");
    if (const DataProblem* problem = checked_life.problem()) {
        // rfind with position 0 tests the prefix only: the message has to open with the label
        // passed in, not with the scratch path.
        FUZZ_CHECK(problem->message.rfind("DATA/Surv90e.dat: ", 0) == 0);
    } else {
        // A lower bound only, so an accepted file may have further lines after the last row.
        FUZZ_CHECK(lines >= std::size_t(LifeTableHeaderLines + AgeRowCount));
        // Starts at 2 because row 1 has no predecessor; a repeated age or a NaN fails the
        // comparison.
        for (int k = 2; k <= AgeRowCount; ++k)
            FUZZ_CHECK(checked_life->age_grid[k] > checked_life->age_grid[k - 1]);
        for (int k = 1; k <= AgeRowCount; ++k) {
            FUZZ_CHECK(std::isfinite(checked_life->survival_male[k]) &&
                       std::isfinite(checked_life->survival_female[k]));
        }
    }
    // The full check finds damage exactly when the loader refuses the file.
    FUZZ_CHECK(check_life_table(life_path, "DATA/Surv90e.dat").damage.empty() ==
               bool(checked_life));

    const auto rates_path = fuzz::scratch_file("usage.dat", bytes);
    const IntakeRateTable r = read_intake_rates(rates_path);
    for (const AgeTable* column : {&r.inhalation_male, &r.inhalation_female, &r.water_male,
                                   &r.water_female, &r.diet_male, &r.diet_female}) {
        FUZZ_CHECK((*column)[0] == 0);
    }
    const Loaded<IntakeRateTable> checked_rates = load_intake_rates(rates_path, "DATA/usage.dat");
    if (const DataProblem* problem = checked_rates.problem()) {
        FUZZ_CHECK(problem->message.rfind("DATA/usage.dat: ", 0) == 0);
    } else {
        FUZZ_CHECK(lines >= std::size_t(IntakeRatesHeaderLines + AgeRowCount));
        for (const AgeTable* column :
             {&checked_rates->inhalation_male, &checked_rates->inhalation_female,
              &checked_rates->water_male, &checked_rates->water_female, &checked_rates->diet_male,
              &checked_rates->diet_female}) {
            for (int k = 1; k <= AgeRowCount; ++k) FUZZ_CHECK(std::isfinite((*column)[k]));
        }
    }
    FUZZ_CHECK(check_intake_rates(rates_path, "DATA/usage.dat").damage.empty() ==
               bool(checked_rates));
    return 0;
}
