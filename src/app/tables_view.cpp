#include "app/tables_view.h"

#include <algorithm>
#include <array>
#include <string>

#include "app/prompts.h"
#include "calc/intake.h"
#include "calc/risk_table.h"
#include "textio/codepage.h"
#include "textio/numbers.h"

namespace pellion {

namespace {

// Labels by element: the first forms as listed, every later one as `later`.
struct FormLabelRule {
    std::string_view element;
    std::array<std::string_view, 7> labels;  // forms 1..7; unused entries empty
    int listed;
    std::string_view later;
};

constexpr std::array<FormLabelRule, 4> IngestionLabels{{
    {"H", {" (Tritiated Water)", " (Organic Bound)"}, 2, " (Organic Bound)"},
    {"S", {" (Inorganic)", " (Organic)"}, 2, " (Organic)"},
    {"Hg", {" (Inorganic)", " (Methyl)"}, 2, " (Organic)"},
    {"Po", {" (Organic)", " (Inorganic)"}, 2, " (Inorganic)"},
}};

constexpr std::array<FormLabelRule, 5> InhalationLabels{{
    {"H", {"", "", "", " (Water Vapor)", " (Elemental)", " (Organic)"}, 6, ""},
    {"C", {"", "", "", " (Carbon Monoxide)", " (Carbon Dioxide)"}, 5, ""},
    {"S", {"", "", "", " (Dioxide)", " (Carbon Disulfide)"}, 5, ""},
    {"I", {"", "", "", "", " (Methyl Iodine)"}, 5, ""},
    {"Hg",
     {"", "", "", " (Organic Particulate)", " (Organic Particulate)", " (Organic Particulate)",
      " (Vapor)"},
     7,
     ""},
}};

template <std::size_t N>
std::string label_of(const std::array<FormLabelRule, N>& rules, std::string_view nuclide,
                     int form) {
    const std::string_view element = nuclide.substr(0, nuclide.find('-'));
    if (form < 1) return {};
    for (const FormLabelRule& rule : rules) {
        if (rule.element != element) continue;
        return std::string(form <= rule.listed ? rule.labels[form - 1] : rule.later);
    }
    return {};
}

constexpr std::string_view PressAnyKey = " Press any key to continue...";
const std::string TableTitle =
    std::string(14, ' ') + " KARVO Age- and Gender-Specific Risk Coefficients";
const std::string RuleLine = " " + std::string(75, '-');
constexpr std::string_view RowPicture =
    " \\        \\ ##.##^^^^  ##.##^^^^  ##.##^^^^  ##.##^^^^  ##.##^^^^  ##.##^^^^";

// Everything but empty lines, titles and the pauses goes to both, screen first.
struct Output {
    Console& console;
    ReportFile& report;

    void text(std::string_view text) {
        console.print_text(text);
        report.write(text);
    }
    void line(std::string_view text) {
        console.print_text(text);
        console.end_line();
        report.write_line(text);
    }
    void pause() {
        console.set_colour(14, -1);
        pause_for_key(console, PressAnyKey);
        console.set_colour(15, -1);
    }
};

std::string labelled_value(std::string_view picture, double value) {
    const PictureValue values[] = {value};
    return format_picture(picture, values);
}

void intake_lines(Output& out, const IntakeFactors& factors) {
    out.line(labelled_value("    Male: ##.##^^^^", factors.male));
    out.line(labelled_value("  Female: ##.##^^^^", factors.female));
    out.line(labelled_value("    Both: ##.##^^^^", factors.both));
}

std::string initial_age_line(const PopulationTables& population, int initial_age) {
    return " Age of Initial Exposure: " + number_text(population.age_grid[initial_age + 1]);
}
std::string final_age_line(const PopulationTables& population, int final_age) {
    return " Age of Final Exposure:   " + number_text(population.age_grid[final_age + 1]);
}

std::string row_text(std::string_view name, const RiskRow& row) {
    const std::array<PictureValue, 7> values{name,
                                             row.male_mortality,
                                             row.male_morbidity,
                                             row.female_mortality,
                                             row.female_morbidity,
                                             row.both_mortality,
                                             row.both_morbidity};
    return format_picture(RowPicture, values);
}

// The column heading, the 14 site rows and the Total row.
void table_body(Output& out, std::string_view coefficient_title, const RiskTable& table,
                const SiteNames& site_names) {
    out.line(std::string(12, ' ') + std::string(11, '-') + std::string(coefficient_title) +
             std::string(10, '-'));
    out.line("            ------- Male -------  ------ Female ------  ------- Both -------");
    out.line(" Cancer     Mortality  Morbidity  Mortality  Morbidity  Mortality  Morbidity");
    out.line(RuleLine);
    for (int s = 1; s <= SiteCount; ++s) {
        out.line(row_text(mixed_case(site_names[s]), table.sites[s]));
    }
    out.line(RuleLine);
    out.line(row_text(" Total ", table.total));
    out.report.end_line();
    out.report.end_line();
}

// The title on a cleared screen, in yellow, and in the report.
void table_title(Output& out) {
    out.console.clear_screen();
    out.console.end_line();
    out.console.set_colour(14, -1);
    out.console.print_text(TableTitle);
    out.console.end_line();
    out.report.write_line(TableTitle);
}

void empty_line(Output& out) {
    out.console.end_line();
    out.report.end_line();
}

// The title, the nuclide and the two ages that open every table.
void table_head(Output& out, std::string_view nuclide, const PopulationTables& population,
                int initial_age, int final_age) {
    table_title(out);
    out.console.set_colour(15, -1);
    empty_line(out);
    out.line(" Radionuclide: " + std::string(nuclide));
    out.line(initial_age_line(population, initial_age));
    out.line(final_age_line(population, final_age));
}

int usable_form_count(const RiskBlock& block) {
    return std::clamp(block.form_count, 0, MaxForms);
}

std::string from_position(const std::string& text, std::size_t position) {
    return text.size() > position ? text.substr(position) : std::string();
}

}  // namespace

std::string ingestion_form_label(std::string_view nuclide, int form) {
    return label_of(IngestionLabels, nuclide, form);
}

std::string inhalation_form_label(std::string_view nuclide, int absorption_type) {
    return label_of(InhalationLabels, nuclide, absorption_type);
}

void tabulate_intake_factors(Console& console, ReportFile& report, IntakeRoute route,
                             const PopulationTables& population, int initial_age, int final_age) {
    if (!ages_in_grid(initial_age, final_age)) return;
    Output out{console, report};
    const IntakeRateTable& rates = population.rates;
    console.set_colour(15, -1);

    // The screen opens the block with an empty line, the report with the ages;
    // the diet block has no ages of its own.
    if (route == IntakeRoute::Ingestion) {
        const IntakeFactors water = intake_factors(population, rates.water_male, rates.water_female,
                                                   initial_age, final_age);
        console.end_line();
        report.write_line(initial_age_line(population, initial_age));
        report.write_line(final_age_line(population, final_age));
        out.line(" Drinking Water Intake (Bq-ingested per Bq/L)");
        intake_lines(out, water);

        const IntakeFactors diet =
            intake_factors(population, rates.diet_male, rates.diet_female, initial_age, final_age);
        empty_line(out);
        out.line(" Dietary Intake (Bq-ingested per Bq/kcal)");
        intake_lines(out, diet);
    } else {
        const IntakeFactors air = intake_factors(population, rates.inhalation_male,
                                                 rates.inhalation_female, initial_age, final_age);
        console.end_line();
        report.write_line(initial_age_line(population, initial_age));
        report.write_line(final_age_line(population, final_age));
        out.line(" Inhalation Intake (Bq-inhaled per Bq/m3)");
        intake_lines(out, air);
    }
    empty_line(out);
    out.pause();
}

void tabulate_ingestion_risks(Console& console, ReportFile& report, std::string_view nuclide,
                              const RiskBlock& block, const PopulationTables& population,
                              int initial_age, int final_age) {
    if (!ages_in_grid(initial_age, final_age)) return;
    Output out{console, report};
    const IntakeRateTable& rates = population.rates;
    struct Medium {
        std::string_view name;
        const AgeTable& male;
        const AgeTable& female;
    };
    const std::array<Medium, 2> media{{{"Drinking Water", rates.water_male, rates.water_female},
                                       {"Diet", rates.diet_male, rates.diet_female}}};
    const int forms = usable_form_count(block);

    for (std::size_t m = 0; m < media.size(); ++m) {
        for (int j = 1; j <= forms; ++j) {
            const RiskTable table = risk_table(block, j, population, media[m].male, media[m].female,
                                               initial_age, final_age);
            table_head(out, nuclide, population, initial_age, final_age);
            out.text(" Intake of: ");
            out.text(media[m].name);
            out.line(ingestion_form_label(nuclide, j));
            out.line(" f1 value: " + from_position(block.form_labels[j], 9));
            empty_line(out);
            table_body(out, " Ingestion Risk Coefficient (/Bq-ingested) ", table, block.site_names);

            console.end_line();
            const bool last = m + 1 == media.size() && j == forms;
            if (!last) out.pause();
        }
    }
}

void tabulate_inhalation_risks(Console& console, ReportFile& report, std::string_view nuclide,
                               const RiskBlock& block, const PopulationTables& population,
                               int initial_age, int final_age) {
    if (!ages_in_grid(initial_age, final_age)) return;
    Output out{console, report};
    const IntakeRateTable& rates = population.rates;
    const int forms = usable_form_count(block);

    for (int i = 1; i <= forms; ++i) {
        const RiskTable table = risk_table(block, i, population, rates.inhalation_male,
                                           rates.inhalation_female, initial_age, final_age);
        table_head(out, nuclide, population, initial_age, final_age);
        out.line(" Route of Intake: Inhalation");
        const std::string& label = block.form_labels[i];
        out.text(" Absorption Type: " + (label.size() >= 14 ? label.substr(13, 1) : std::string()));
        out.line(inhalation_form_label(nuclide, i));
        out.line(" f1 value: " + from_position(label, 17));
        empty_line(out);
        table_body(out, " Inhalation Risk Coefficient (/Bq-inhaled) ", table, block.site_names);

        console.end_line();
        if (i != forms) out.pause();
    }
}

}  // namespace pellion
