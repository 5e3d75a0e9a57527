/*
 * Maps routes, media, risk rows and nuclide forms to the wording and value order that the outputs
 * share. Each result depends on the arguments alone. The switches over Medium have no default:
 * Diet leaves the switch for the final return, which also gives every path a value.
 */
#include "app/output_words.h"

#include "refdata/nuclide_index.h"

namespace pellion {

std::string_view route_name(IntakeRoute route) {
    return route == IntakeRoute::Inhalation ? "inhalation" : "ingestion";
}

std::string_view medium_key(Medium medium) {
    switch (medium) {
        case Medium::Air:
            return "air";
        case Medium::DrinkingWater:
            return "water";
        case Medium::Diet:
            break;
    }
    return "diet";
}

std::string_view medium_noun(Medium medium) {
    return medium == Medium::DrinkingWater ? "drinking water" : medium_key(medium);
}

std::string_view intake_unit(Medium medium) {
    switch (medium) {
        case Medium::Air:
            return "Bq per Bq/m3";
        case Medium::DrinkingWater:
            return "Bq per Bq/L";
        case Medium::Diet:
            break;
    }
    return "Bq per Bq/kcal";
}

std::string_view concentration_unit(Medium medium) {
    switch (medium) {
        case Medium::Air:
            return "Bq/m3";
        case Medium::DrinkingWater:
            return "Bq/L";
        case Medium::Diet:
            break;
    }
    return "Bq/kcal";
}

std::array<double, 3> by_sex(const RiskRow& row, int quantity) {
    // Any quantity other than 0 selects morbidity, so an index outside 0 and 1 is not caught here.
    if (quantity == 0) return {row.male_mortality, row.female_mortality, row.both_mortality};
    return {row.male_morbidity, row.female_morbidity, row.both_morbidity};
}

std::string form_title(IntakeRoute route, int form, int form_count, const FormFacts& facts) {
    const bool inhalation = route == IntakeRoute::Inhalation;
    std::string title = inhalation ? "Absorption type " : "Form ";
    title += std::to_string(form) + " of " + std::to_string(form_count);
    // A type of blanks alone counts as absent: form 4 of 6 by inhalation then starts "Absorption
    // type 4 of 6" with no colon. By ingestion the type is left out even when given.
    const std::string_view type = trim_blanks(facts.absorption_type);
    if (inhalation && !type.empty()) title += ": " + std::string(type);
    if (!facts.form_name.empty()) title += " (" + std::string(facts.form_name) + ")";
    const std::string_view f1 = trim_blanks(facts.f1_value);
    if (!f1.empty()) title += ", f1 value " + std::string(f1);
    return title;
}

}  // namespace pellion
