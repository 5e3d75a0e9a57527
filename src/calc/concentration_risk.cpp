/*
 * Combines concentrations, intake factors and risks per Bq into one risk table per form. Male and
 * female risks are first summed over the media; the both-sexes columns are then derived from those
 * sums, so the weighting must come last.
 */
#include "calc/concentration_risk.h"

#include <algorithm>
#include <limits>

namespace pellion {

namespace {

// The risk of each sex at concentration c from one medium: c x intake x risk per Bq.
RiskRow sex_risks(double c, const IntakeFactors& intake, const RiskRow& per_bq) {
    // The both-sexes fields are not computed here; weight_both assigns them once the sums are
    // complete.
    RiskRow risk;
    risk.male_mortality = c * intake.male * per_bq.male_mortality;
    risk.male_morbidity = c * intake.male * per_bq.male_morbidity;
    risk.female_mortality = c * intake.female * per_bq.female_mortality;
    risk.female_morbidity = c * intake.female * per_bq.female_morbidity;
    return risk;
}

void weight_both(RiskRow& risk, double male_weight, double female_weight) {
    const double sum = male_weight + female_weight;
    // With weights 1.05 and 1, a male risk of 2 and a female risk of 4.05 give (2.1 + 4.05) / 2.05
    // = 3.
    risk.both_mortality =
        (male_weight * risk.male_mortality + female_weight * risk.female_mortality) / sum;
    risk.both_morbidity =
        (male_weight * risk.male_morbidity + female_weight * risk.female_morbidity) / sum;
}

}  // namespace

std::vector<RiskTable> concentration_risks(const RangeTables& range,
                                           const PopulationTables& population,
                                           std::span<const MediumConcentration> concentrations) {
    std::size_t forms = 0;
    // The longest form list sets the result size, so risks[j] exists for each medium; one with
    // fewer forms adds nothing to the later tables.
    for (const MediumTables& medium : range.media) forms = std::max(forms, medium.forms.size());
    std::vector<RiskTable> risks(forms);

    // Outside the grid the weights stay NaN, which makes the both-sexes risks NaN and avoids
    // indexing the survival tables.
    double male_weight = std::numeric_limits<double>::quiet_NaN();
    double female_weight = male_weight;
    if (ages_in_grid(range.ages.initial_age, range.ages.final_age)) {
        // Survival is indexed from 1, so age 0 is entry 1.
        const int i0 = range.ages.initial_age + 1;
        male_weight = BirthSexRatio * population.survival_male[i0];
        female_weight = population.survival_female[i0];
    }

    // Summed in the order of the route's media, whatever the order given.
    for (const MediumTables& medium : range.media) {
        // The first match is taken: a second concentration for the same medium is ignored, not
        // added.
        const auto given =
            std::find_if(concentrations.begin(), concentrations.end(),
                         [&](const MediumConcentration& c) { return c.medium == medium.medium; });
        if (given == concentrations.end()) continue;
        for (std::size_t j = 0; j < medium.forms.size(); ++j) {
            const RiskTable& per_bq = medium.forms[j];
            RiskTable& table = risks[j];
            for (int s = 1; s <= SiteCount; ++s) {
                table.sites[s] += sex_risks(given->value, medium.intake, per_bq.sites[s]);
            }
            // The total comes from the range's own total row, not from adding up the site risks
            // above.
            table.total += sex_risks(given->value, medium.intake, per_bq.total);
        }
    }
    for (RiskTable& table : risks) {
        for (int s = 1; s <= SiteCount; ++s)
            weight_both(table.sites[s], male_weight, female_weight);
        weight_both(table.total, male_weight, female_weight);
    }
    return risks;
}

}  // namespace pellion
