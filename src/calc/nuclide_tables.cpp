#include "calc/nuclide_tables.h"

#include <algorithm>
#include <array>
#include <limits>

namespace pellion {

namespace {

// Names by element: the first forms as listed, every later one as `later`.
struct FormNameRule {
    std::string_view element;
    std::array<std::string_view, 7> names;  // forms 1..7; unused entries empty
    int listed;
    std::string_view later;
};

constexpr std::array<FormNameRule, 4> IngestionNames{{
    {"H", {"Tritiated Water", "Organic Bound"}, 2, "Organic Bound"},
    {"S", {"Inorganic", "Organic"}, 2, "Organic"},
    {"Hg", {"Inorganic", "Methyl"}, 2, "Organic"},
    {"Po", {"Organic", "Inorganic"}, 2, "Inorganic"},
}};

constexpr std::array<FormNameRule, 5> InhalationNames{{
    {"H", {"", "", "", "Water Vapor", "Elemental", "Organic"}, 6, ""},
    {"C", {"", "", "", "Carbon Monoxide", "Carbon Dioxide"}, 5, ""},
    {"S", {"", "", "", "Dioxide", "Carbon Disulfide"}, 5, ""},
    {"I", {"", "", "", "", "Methyl Iodine"}, 5, ""},
    {"Hg",
     {"", "", "", "Organic Particulate", "Organic Particulate", "Organic Particulate", "Vapor"},
     7,
     ""},
}};

template <std::size_t N>
std::string_view name_of(const std::array<FormNameRule, N>& rules, std::string_view nuclide,
                         int form) {
    const std::string_view element = nuclide.substr(0, nuclide.find('-'));
    if (form < 1) return {};
    for (const FormNameRule& rule : rules) {
        if (rule.element != element) continue;
        return form <= rule.listed ? rule.names[std::size_t(form - 1)] : rule.later;
    }
    return {};
}

std::string from_position(const std::string& text, std::size_t position) {
    return text.size() > position ? text.substr(position) : std::string();
}

int usable_form_count(const RiskBlock& block) {
    return std::clamp(block.form_count, 0, MaxForms);
}

}  // namespace

std::string_view form_name(IntakeRoute route, std::string_view nuclide, int form) {
    if (route == IntakeRoute::Ingestion) return name_of(IngestionNames, nuclide, form);
    return name_of(InhalationNames, nuclide, form);
}

FormFacts form_facts(IntakeRoute route, std::string_view nuclide, const std::string& label,
                     int form) {
    FormFacts facts;
    facts.form_name = form_name(route, nuclide, form);
    if (route == IntakeRoute::Ingestion) {
        facts.f1_value = from_position(label, 9);
    } else {
        facts.f1_value = from_position(label, 17);
        if (label.size() >= 14) facts.absorption_type = label.substr(13, 1);
    }
    return facts;
}

NuclideFacts nuclide_facts(std::string_view nuclide, IntakeRoute route, const RiskBlock& block) {
    NuclideFacts facts;
    facts.nuclide = std::string(nuclide);
    facts.route = route;
    const int forms = usable_form_count(block);
    for (int j = 1; j <= forms; ++j) {
        facts.forms.push_back(form_facts(route, nuclide, block.form_labels[j], j));
    }
    facts.site_names = block.site_names;
    return facts;
}

RangeTables range_intake(IntakeRoute route, const PopulationTables& population, AgeRange ages) {
    RangeTables range;
    range.ages = ages;
    const bool in_grid = ages_in_grid(ages.initial_age, ages.final_age);
    const double none = std::numeric_limits<double>::quiet_NaN();
    range.initial_grid_age = in_grid ? population.age_grid[ages.initial_age + 1] : none;
    range.final_grid_age = in_grid ? population.age_grid[ages.final_age + 1] : none;
    for (const Medium medium : media_of(route)) {
        range.media.push_back({medium, intake_factors(population, medium, ages), {}});
    }
    return range;
}

RangeTables range_tables(IntakeRoute route, const RiskBlock& block,
                         const PopulationTables& population, AgeRange ages) {
    RangeTables range = range_intake(route, population, ages);
    const int forms = usable_form_count(block);
    for (MediumTables& medium : range.media) {
        for (int j = 1; j <= forms; ++j) {
            medium.forms.push_back(risk_table(block, j, population, medium.medium, ages));
        }
    }
    return range;
}

NuclideTables nuclide_tables(std::string_view nuclide, IntakeRoute route, const RiskBlock& block,
                             const PopulationTables& population, std::span<const AgeRange> ranges) {
    NuclideTables tables;
    tables.facts = nuclide_facts(nuclide, route, block);
    for (const AgeRange& ages : ranges) {
        tables.ranges.push_back(range_tables(route, block, population, ages));
    }
    return tables;
}

}  // namespace pellion
