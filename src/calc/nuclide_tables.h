// Everything the tables of one nuclide and route show, computed for a set of
// age ranges: per range the intake factors of each medium and the risk table
// of each medium and form, with the facts of each form and the site names.
// The dialogue, the report text, CSV and JSON are all laid out from it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calc/hermite.h"
#include "calc/intake.h"
#include "calc/population_curves.h"
#include "calc/risk_table.h"
#include "refdata/tables.h"

namespace pellion {

// What the tables show of a form besides its numbers: the parts of its label
// in the block and, for a few elements, the name the element gives the form.
struct FormFacts {
    std::string f1_value;  // the label from its 10th (ingestion) or 18th (inhalation) character
    std::string absorption_type;  // inhalation: the label's 14th character, if it has one
    std::string_view form_name;   // "Tritiated Water", "Methyl Iodine", ...; mostly empty
};

FormFacts form_facts(IntakeRoute route, std::string_view nuclide, const std::string& label,
                     int form);

// The name an element gives a chemical form (ingestion) or an absorption type
// (inhalation), by the part of the nuclide name before its first "-", case
// kept: "Organic" for form 1 of Po-210. Empty for most.
std::string_view form_name(IntakeRoute route, std::string_view nuclide, int form);

struct NuclideFacts {
    std::string nuclide;  // as accepted, e.g. Am-241
    IntakeRoute route = IntakeRoute::Inhalation;
    std::vector<FormFacts> forms;  // form j at j - 1
    SiteNames site_names;          // 1..14, as in the block
};

NuclideFacts nuclide_facts(std::string_view nuclide, IntakeRoute route, const RiskBlock& block);

struct MediumTables {
    Medium medium = Medium::Air;
    IntakeFactors intake;
    std::vector<RiskTable> forms;  // the table of form j at j - 1
};

struct RangeTables {
    AgeRange ages;
    // The age grid at the two ages, as the tables print them.
    double initial_grid_age = 0;
    double final_grid_age = 0;
    std::vector<MediumTables> media;  // in the order of media_of(route)
};

struct NuclideTables {
    NuclideFacts facts;
    std::vector<RangeTables> ranges;
};

// The intake factors of every medium of a range, without the risk tables.
RangeTables intake_tables(const RangeWeights& weights);

// The risk integrands of every table of a nuclide, fitted once for all its
// ranges: per medium of the route and form, the curves of the 14 sites.
// Fitting the next nuclide reuses the storage.
class NuclideCurves {
  public:
    void fit(IntakeRoute route, const RiskBlock& block, const PopulationCurves& population);

    // The intake factors and the risk table of every medium and form, from
    // the weights of a range for the route fitted.
    RangeTables range_tables(const RangeWeights& weights) const;

  private:
    IntakeRoute route_ = IntakeRoute::Inhalation;
    int forms_ = 0;
    std::vector<CubicBundle> integrands_;  // medium by medium, form j of a medium at j - 1
};

NuclideTables nuclide_tables(NuclideFacts facts, const NuclideCurves& curves,
                             std::span<const RangeWeights> ranges);

// The tables of one range on its own, fitting what they need.
RangeTables range_tables(IntakeRoute route, const RiskBlock& block,
                         const PopulationTables& population, AgeRange ages);

}  // namespace pellion
