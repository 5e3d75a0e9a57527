// The life-table and intake-rate loaders and their checks on any bytes. A
// file the check accepts has all its rows, and its ages increase strictly.
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "refdata/population.h"
#include "refdata/tables.h"
#include "refdata/text_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pellion;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t lines = split_cr_lines(bytes).size();

    const auto life_path = fuzz::scratch_file("Surv90e.dat", bytes);
    PopulationTables tables;
    load_life_table(life_path, tables.age_grid, tables.survival_male, tables.survival_female);
    FUZZ_CHECK(tables.age_grid[0] == 0 && tables.survival_male[0] == 0 &&
               tables.survival_female[0] == 0);
    const auto life_problem = check_life_table(life_path, "DATA/Surv90e.dat");
    if (life_problem) {
        FUZZ_CHECK(life_problem->message.rfind("DATA/Surv90e.dat: ", 0) == 0);
    } else {
        FUZZ_CHECK(lines >= std::size_t(LifeTableHeaderLines + AgeRowCount));
        for (int k = 2; k <= AgeRowCount; ++k)
            FUZZ_CHECK(tables.age_grid[k] > tables.age_grid[k - 1]);
    }

    const auto rates_path = fuzz::scratch_file("usage.dat", bytes);
    IntakeRateTable& r = tables.rates;
    load_intake_rates(rates_path, r.inhalation_male, r.inhalation_female, r.water_male,
                      r.water_female, r.diet_male, r.diet_female);
    for (const AgeTable* column : {&r.inhalation_male, &r.inhalation_female, &r.water_male,
                                   &r.water_female, &r.diet_male, &r.diet_female}) {
        FUZZ_CHECK((*column)[0] == 0);
    }
    const auto rates_problem = check_intake_rates(rates_path, "DATA/usage.dat");
    if (rates_problem) {
        FUZZ_CHECK(rates_problem->message.rfind("DATA/usage.dat: ", 0) == 0);
    } else {
        FUZZ_CHECK(lines >= std::size_t(IntakeRatesHeaderLines + AgeRowCount));
    }
    return 0;
}
