// The output of pellion risk in its three formats: a readable table per form,
// tidy CSV as tabulate writes it, and JSON with the run's provenance.
#pragma once

#include <string>
#include <vector>

#include "app/provenance.h"
#include "calc/concentration_risk.h"
#include "calc/nuclide_tables.h"

namespace pellion {

enum class RiskFormat { Text, Csv, Json };

struct ConcentrationRiskResult {
    NuclideFacts facts;
    AgeRange ages;
    std::vector<MediumConcentration> concentrations;  // in the order of the route's media
    std::vector<RiskTable> forms;                     // form j at j - 1
};

// The whole output. Text: UTF-8, LF line ends, the concentrations and units
// in its head, then one block per form with the 14 sites and the Total.
std::string risk_text(const ConcentrationRiskResult& result, RiskFormat format,
                      const Provenance& provenance);

}  // namespace pellion
