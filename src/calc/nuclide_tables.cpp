/*
 * Turns a nuclide's risk block and the shared population curves into the numbers and labels its
 * tables show. NuclideCurves::fit prepares one bundle of risk integrands per medium and form; its
 * range_tables then only integrates them, adding risk tables to the intake factors that
 * intake_tables copies from the range's weights. Labels and form names take a separate path
 * through nuclide_facts, and nuclide_tables joins the two. Fitting has to come before
 * range_tables, and the weights must belong to the route that was fitted.
 */
#include "calc/nuclide_tables.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace pellion {

namespace {

// Names by element: the first forms as listed, every later one as `later`.
struct FormNameRule {
    std::string_view element;
    std::array<std::string_view, 7> names;  // forms 1..7; unused entries empty
    // Entries of names in use, blanks included, so at most 7; a form beyond it takes later.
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
    // Without a "-" find gives npos, and substr then keeps the whole name.
    const std::string_view element = nuclide.substr(0, nuclide.find('-'));
    if (form < 1) return {};
    for (const FormNameRule& rule : rules) {
        if (rule.element != element) continue;
        // Po-210 with ingestion form 3 lies past its 2 listed names and gets "Inorganic", while
        // form 1 reads names[0], "Organic".
        return form <= rule.listed ? rule.names[std::size_t(form - 1)] : rule.later;
    }
    return {};
}

// The size is tested first because substr throws when the position lies past the end; a label that
// is too short gives an empty string.
std::string from_position(const std::string& text, std::size_t position) {
    return text.size() > position ? text.substr(position) : std::string();
}

// Keeps the form loops within 1..MaxForms whatever count the block carries; a negative count gives
// no forms.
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
        // A label of 14 to 17 characters has an absorption type but an empty f1_value.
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

RangeTables intake_tables(const RangeWeights& weights) {
    RangeTables range;
    range.ages = weights.ages;
    range.initial_grid_age = weights.initial_grid_age;
    range.final_grid_age = weights.final_grid_age;
    for (const MediumWeights& medium : weights.media) {
        range.media.push_back({medium.medium, medium.intake, {}});
    }
    return range;
}

void NuclideCurves::fit(IntakeRoute route, const RiskBlock& block,
                        const PopulationCurves& population) {
    route_ = route;
    forms_ = usable_form_count(block);
    const std::span<const Medium> media = media_of(route);
    // With two forms, ingestion gets four bundles in the order water 1, water 2, diet 1, diet 2.
    // range_tables computes its index from this order, so both must change together.
    integrands_.resize(media.size() * std::size_t(forms_));
    auto integrands = integrands_.begin();
    for (const Medium medium : media) {
        for (int j = 1; j <= forms_; ++j, ++integrands) {
            // set_risk_integrands resets the bundle before filling it, so the fit has to follow it
            // for each bundle.
            set_risk_integrands(*integrands, block, j, population.risk_weight(medium, Male),
                                population.risk_weight(medium, Female));
            integrands->fit(population.knots());
        }
    }
}

RangeTables NuclideCurves::range_tables(const RangeWeights& weights) const {
    RangeTables range = intake_tables(weights);
    // The weights of each medium of the route, in the order of the curves.
    const std::size_t media = std::min(range.media.size(), media_of(route_).size());
    // Curves and weights are paired by position alone; the smaller of the two media counts keeps
    // both indexes in bounds.
    for (std::size_t m = 0; m < media; ++m) {
        for (int j = 1; j <= forms_; ++j) {
            const CubicBundle& integrands =
                integrands_[m * std::size_t(forms_) + std::size_t(j - 1)];
            range.media[m].forms.push_back(risk_table(integrands, weights.media[m], weights.ages));
        }
    }
    return range;
}

NuclideTables nuclide_tables(NuclideFacts facts, const NuclideCurves& curves,
                             std::span<const RangeWeights> ranges) {
    NuclideTables tables;
    tables.facts = std::move(facts);
    tables.ranges.reserve(ranges.size());
    for (const RangeWeights& weights : ranges) {
        tables.ranges.push_back(curves.range_tables(weights));
    }
    return tables;
}

// Fits the population and form curves for this one call. The result holds only numbers, so the
// curves can go when it returns.
RangeTables range_tables(IntakeRoute route, const RiskBlock& block,
                         const PopulationTables& population, AgeRange ages) {
    const PopulationCurves population_curves(population);
    NuclideCurves curves;
    curves.fit(route, block, population_curves);
    return curves.range_tables(population_curves.range_weights(route, ages));
}

}  // namespace pellion
