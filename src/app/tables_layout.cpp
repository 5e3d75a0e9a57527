/*
 * Turns the computed figures of an age range into Layout objects: ordered lines, colours, pauses
 * and screen clears that are played elsewhere, so nothing is printed here. Small helpers format
 * titles, ages and number rows from fixed pictures; the intake block and the single risk table
 * assemble them, and risk_tables_layout chains the single tables. An empty Layout is the shared
 * signal for nothing to show: both block builders return it for ages outside the grid, and the
 * chaining loop tests for it.
 */
#include "app/tables_layout.h"

#include <array>
#include <string>

#include "textio/codepage.h"
#include "textio/numbers.h"

namespace pellion {

namespace {

constexpr std::string_view PressAnyKey = " Press any key to continue...";
const std::string TableTitle =
    std::string(14, ' ') + " KARVO Age- and Gender-Specific Risk Coefficients";
// One space and 75 dashes make 76 columns, the width of a RowPicture row: 1, then 10 for the name,
// 1, six numbers of 9 and five gaps of 2. A change to one must be carried to the other and to the
// headings.
const std::string RuleLine = " " + std::string(75, '-');
constexpr std::string_view RowPicture =
    " \\        \\ ##.##^^^^  ##.##^^^^  ##.##^^^^  ##.##^^^^  ##.##^^^^  ##.##^^^^";

std::string_view intake_title(Medium medium) {
    switch (medium) {
        case Medium::Air:
            return " Inhalation Intake (Bq-inhaled per Bq/m3)";
        case Medium::DrinkingWater:
            return " Drinking Water Intake (Bq-ingested per Bq/L)";
        case Medium::Diet:
            // Diet leaves the switch for the final return, so a value matching no case would get
            // the dietary title too.
            break;
    }
    return " Dietary Intake (Bq-ingested per Bq/kcal)";
}

std::string_view medium_name(Medium medium) {
    // Air would come out as "Drinking Water" here, so the call belongs in the ingestion branch of
    // the table.
    return medium == Medium::Diet ? "Diet" : "Drinking Water";
}

std::string labelled(std::string_view name) {
    // The leading space is part of the label, so a caller can append the result unconditionally
    // and an unnamed form leaves no stray blank or brackets.
    return name.empty() ? std::string() : " (" + std::string(name) + ")";
}

std::string labelled_value(std::string_view picture, double value) {
    const PictureValue values[] = {value};
    return format_picture(picture, values);
}

std::string initial_age_line(const RangeTables& range) {
    // The printed age is the grid age, while in_grid tests range.ages. The text is 26 columns
    // wide, as in the final-age line, so the two numbers start in the same column.
    return " Age of Initial Exposure: " + number_text(range.initial_grid_age);
}

std::string final_age_line(const RangeTables& range) {
    return " Age of Final Exposure:   " + number_text(range.final_grid_age);
}

std::string row_text(std::string_view name, const RiskRow& row) {
    // Values are matched to the picture by position, so this order must follow the column
    // headings: a swapped pair would still print, but under the wrong heading.
    const std::array<PictureValue, 7> values{name,
                                             row.male_mortality,
                                             row.male_morbidity,
                                             row.female_mortality,
                                             row.female_morbidity,
                                             row.both_mortality,
                                             row.both_morbidity};
    return format_picture(RowPicture, values);
}

bool in_grid(const RangeTables& range) {
    return ages_in_grid(range.ages.initial_age, range.ages.final_age);
}

}  // namespace

std::string ingestion_form_label(std::string_view nuclide, int form) {
    return labelled(form_name(IntakeRoute::Ingestion, nuclide, form));
}

std::string inhalation_form_label(std::string_view nuclide, int absorption_type) {
    return labelled(form_name(IntakeRoute::Inhalation, nuclide, absorption_type));
}

// The screen opens the block with an empty line, the report with the ages;
// the diet block has no ages of its own.
Layout intake_block_layout(const RangeTables& range) {
    Layout out;
    if (!in_grid(range)) return out;
    out.colour(ColourRole::Text);
    out.line("", Destination::Screen);
    out.line(initial_age_line(range), Destination::Report);
    out.line(final_age_line(range), Destination::Report);
    for (std::size_t m = 0; m < range.media.size(); ++m) {
        const MediumTables& medium = range.media[m];
        if (m > 0) out.line("");
        out.line(intake_title(medium.medium));
        out.line(labelled_value("    Male: ##.##^^^^", medium.intake.male));
        out.line(labelled_value("  Female: ##.##^^^^", medium.intake.female));
        out.line(labelled_value("    Both: ##.##^^^^", medium.intake.both));
    }
    out.line("");
    out.pause(PressAnyKey);
    return out;
}

Layout risk_table_layout(const NuclideFacts& facts, const RangeTables& range, std::size_t medium,
                         int form) {
    Layout out;
    // The order of the tests matters: medium is bounded before it indexes range.media. Form 0
    // needs its own test, since it would pass both size tests and then index at -1. The form must
    // exist in both lists because both are read at form - 1.
    if (!in_grid(range) || medium >= range.media.size() || form < 1 ||
        std::size_t(form) > facts.forms.size() ||
        std::size_t(form) > range.media[medium].forms.size()) {
        return out;
    }
    const FormFacts& form_facts = facts.forms[std::size_t(form - 1)];
    const RiskTable& table = range.media[medium].forms[std::size_t(form - 1)];

    // The title on a cleared screen, in yellow, and in the report.
    out.clear_screen();
    out.line("", Destination::Screen);
    out.colour(ColourRole::Title);
    out.line(TableTitle);
    out.colour(ColourRole::Text);
    out.line("");
    out.line(" Radionuclide: " + facts.nuclide);
    out.line(initial_age_line(range));
    out.line(final_age_line(range));
    // Both route titles are 43 columns long, so 12 blanks, 11 dashes, the title and 10 dashes fill
    // the 76 columns of the rule.
    std::string_view coefficient_title;
    if (facts.route == IntakeRoute::Ingestion) {
        out.line(" Intake of: " + std::string(medium_name(range.media[medium].medium)) +
                 labelled(form_facts.form_name));
        coefficient_title = " Ingestion Risk Coefficient (/Bq-ingested) ";
    } else {
        out.line(" Route of Intake: Inhalation");
        out.line(" Absorption Type: " + form_facts.absorption_type +
                 labelled(form_facts.form_name));
        coefficient_title = " Inhalation Risk Coefficient (/Bq-inhaled) ";
    }
    out.line(" f1 value: " + form_facts.f1_value);
    out.line("");

    // The column heading, the 14 site rows and the Total row.
    out.line(std::string(12, ' ') + std::string(11, '-') + std::string(coefficient_title) +
             std::string(10, '-'));
    out.line("            ------- Male -------  ------ Female ------  ------- Both -------");
    out.line(" Cancer     Mortality  Morbidity  Mortality  Morbidity  Mortality  Morbidity");
    out.line(RuleLine);
    // Sites are numbered from 1 in the names and in the table alike, so one index keeps a name
    // with its figures.
    for (int s = 1; s <= SiteCount; ++s) {
        out.line(
            row_text(mixed_case(facts.site_names[std::size_t(s)]), table.sites[std::size_t(s)]));
    }
    out.line(RuleLine);
    out.line(row_text(" Total ", table.total));
    out.line("", Destination::Report);
    out.line("", Destination::Report);
    out.line("", Destination::Screen);
    return out;
}

Layout risk_tables_layout(const NuclideFacts& facts, const RangeTables& range) {
    Layout out;
    const int forms = static_cast<int>(facts.forms.size());
    for (std::size_t m = 0; m < range.media.size(); ++m) {
        for (int j = 1; j <= forms; ++j) {
            const Layout table = risk_table_layout(facts, range, m, j);
            // Skipping comes before the pause, so a missing table leaves no key wait behind. With
            // 2 media and 3 forms all present, this gives six tables and five waits.
            if (table.empty()) continue;
            if (!out.empty()) out.pause(PressAnyKey);
            out.append(table);
        }
    }
    return out;
}

}  // namespace pellion
