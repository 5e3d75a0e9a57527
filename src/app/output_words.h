// The words the command line's outputs share: routes, media, sexes and the
// units of each kind of value.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "calc/intake.h"
#include "calc/nuclide_tables.h"

namespace pellion {

std::string_view route_name(IntakeRoute route);  // "inhalation", "ingestion"
std::string_view medium_key(Medium medium);      // "air", "water", "diet"
std::string_view medium_noun(Medium medium);     // "air", "drinking water", "diet"

inline constexpr std::array<std::string_view, 3> SexNames = {"male", "female", "both"};
inline constexpr std::array<std::string_view, 2> QuantityNames = {"mortality", "morbidity"};

// The values of a row for a quantity (0 mortality, 1 morbidity), in the order
// of SexNames.
std::array<double, 3> by_sex(const RiskRow& row, int quantity);

// Intake per unit concentration: "Bq per Bq/m3", "Bq per Bq/L", "Bq per Bq/kcal".
std::string_view intake_unit(Medium medium);
// A concentration in the medium: "Bq/m3", "Bq/L", "Bq/kcal".
std::string_view concentration_unit(Medium medium);
// A risk per Bq taken in.
inline constexpr std::string_view RiskPerBqUnit = "per Bq";
// A lifetime risk for given concentrations: a probability, dimensionless.
inline constexpr std::string_view RiskUnit = "1";

// A form as a title names it (8-bit text): "Form 2 of 3 (Methyl), f1 value
// 1.0E+00" by ingestion, "Absorption type 4 of 6: V (Water Vapor), f1 value
// 1.0E+00" by inhalation; the parts the data do not give are left out.
std::string form_title(IntakeRoute route, int form, int form_count, const FormFacts& facts);

}  // namespace pellion
