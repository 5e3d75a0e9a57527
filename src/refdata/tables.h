// The reference tables shared by the loaders, the calculation and the dialogue.
// Every dimension keeps its slot 0 unused, so indexes read as in the data:
// age index k is the age k - 1 years, sites 1..14, forms 1..10, genders 1..2.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace pellion {

inline constexpr int AgeRowCount = 111;
inline constexpr int SiteCount = 14;
inline constexpr int MaxForms = 10;
inline constexpr int IndexRecordCount = 733;
inline constexpr int IndexRecordLength = 39;
inline constexpr int RiskRecordLength = 61;
// Records of one form in a risk block: a label, then per site a name and 111 ages.
inline constexpr int RecordsPerForm = 1 + SiteCount * (1 + AgeRowCount);

enum Gender : int { Male = 1, Female = 2 };

enum class IntakeRoute { Inhalation, Ingestion };
// "h" or "g", as the dialogue writes it.
inline char route_letter(IntakeRoute route) {
    return route == IntakeRoute::Inhalation ? 'h' : 'g';
}

// One value per age index 0..111; 1..111 are filled.
using AgeTable = std::array<double, AgeRowCount + 1>;
using AgeGrid = AgeTable;
using SurvivalCurve = AgeTable;

struct IntakeRateTable {
    AgeTable inhalation_male{};  // m3 of air per day
    AgeTable inhalation_female{};
    AgeTable water_male{};  // L of drinking water per day
    AgeTable water_female{};
    AgeTable diet_male{};  // kcal of food per day
    AgeTable diet_female{};
};

// Risk per Bq taken in, [age index 0..111][site 0..15][form 0..10][gender 0..2].
// About 470 kB, so it lives on the heap.
class RiskCoefficientSet {
  public:
    static constexpr int Ages = AgeRowCount + 1, Sites = 16, Forms = MaxForms + 1, Genders = 3;

    RiskCoefficientSet() : values_(Size, 0.0) {}

    double& at(int age, int site, int form, int gender) {
        return values_[offset(age, site, form, gender)];
    }
    double at(int age, int site, int form, int gender) const {
        return values_[offset(age, site, form, gender)];
    }
    // Every value back to 0 in the storage it has (a set moved from gets new).
    void clear() { values_.assign(Size, 0.0); }

  private:
    static constexpr std::size_t Size = std::size_t{Ages} * Sites * Forms * Genders;
    static std::size_t offset(int age, int site, int form, int gender) {
        return ((std::size_t(age) * Sites + site) * Forms + form) * Genders + gender;
    }
    std::vector<double> values_;
};

using FormLabels = std::array<std::string, MaxForms + 1>;  // 1..count filled
using SiteNames = std::array<std::string, SiteCount + 2>;  // 1..14 filled

// Everything the tables of one run are computed from.
struct PopulationTables {
    AgeGrid age_grid{};
    SurvivalCurve survival_male{};
    SurvivalCurve survival_female{};
    IntakeRateTable rates;
};

// The loaded block of one nuclide for one route.
struct RiskBlock {
    RiskCoefficientSet mortality;
    RiskCoefficientSet morbidity;
    FormLabels form_labels;
    SiteNames site_names;
    int form_count = 0;
};

}  // namespace pellion
