/*
 * Turns one computed risk result into a single string, as a readable table, CSV or JSON. The
 * caller's format picks one of three appenders, which write to the same kind of buffer and share
 * the small helpers for rows, site names and numbers. In each of them the concentrations come
 * first and the forms follow, with the sites in number order and the Total last. Nothing is kept
 * between calls.
 */
#include "app/risk_writers.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/output_text.h"
#include "app/output_words.h"
#include "app/table_writers.h"
#include "refdata/nuclide_index.h"
#include "textio/codepage.h"
#include "textio/numbers.h"

namespace pellion {

namespace {

// Rows 1..14 are the sites, TotalRow the Total.
const RiskRow& row_of(const RiskTable& table, int row) {
    // The site array is read from index 1, so row numbers and site numbers agree and slot 0 goes
    // unread; the Total sits in a field of its own.
    return row == TotalRow ? table.total : table.sites[std::size_t(row)];
}

std::string site_name(const NuclideFacts& facts, int row) {
    return row == TotalRow ? std::string("Total") : mixed_case(facts.site_names[std::size_t(row)]);
}

std::string shortest(double value) {
    std::string out;
    append_shortest(out, value);
    return out;
}

// A risk row covers the media together, so it names them in list order joined by plus signs. The
// sign goes in before a key once there is text, which leaves none at either end.
std::string media_summed(const ConcentrationRiskResult& result) {
    std::string media;
    for (const MediumConcentration& c : result.concentrations) {
        if (!media.empty()) media += '+';
        media += medium_key(c.medium);
    }
    return media;
}

// A value in the report's three digits, " 1.23E-07"; "n/a" where there is none.
std::string risk_number(double value) {
    // Infinity and NaN have no digits to print. The replacement is nine characters wide, like the
    // picture ##.##^^^^, so the columns to its right stay in line.
    if (!std::isfinite(value)) return "      n/a";
    const PictureValue values[] = {value};
    return format_picture("##.##^^^^", values);
}

// Widens with blanks and never cuts: a text at or over the width comes back whole. The width
// counts bytes, so site names are padded before they are converted to UTF-8.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text;
}

// Goes over the media and the site names twice, first to find the widest and then to write,
// because a column's width must be known before its first row.
void append_text(std::string& out, const ConcentrationRiskResult& result) {
    const NuclideFacts& facts = result.facts;
    const std::string from = std::to_string(result.ages.initial_age);
    const std::string to = std::to_string(result.ages.final_age);
    out += "Lifetime cancer risk from ";
    append_utf8(out, facts.nuclide);
    out += " by " + std::string(route_name(facts.route)) + ", ages " + from + " to " + to + "\n";
    out += "For a person alive at age " + from + " and exposed until age " + to + " to:\n";
    std::size_t noun_width = 0;
    for (const MediumConcentration& c : result.concentrations) {
        noun_width = std::max(noun_width, medium_noun(c.medium).size());
    }
    for (const MediumConcentration& c : result.concentrations) {
        out += "  " + padded(std::string(medium_noun(c.medium)), noun_width) + "  " +
               shortest(c.value) + " " + std::string(concentration_unit(c.medium)) + "\n";
    }
    out +=
        "Values: expected lifetime risk, a probability (unit 1), summed over the media.\n"
        "Both sexes: the male and female risks weighted by the numbers alive at age " +
        from + ",\n1.05 males born per female.\n";

    // Total is the one row the loop over the sites leaves out, so its length is the starting
    // value; a longer site name widens the column for all forms.
    std::size_t width = 5;  // "Total"
    for (int s = 1; s <= SiteCount; ++s) {
        width = std::max(width, site_name(facts, s).size());
    }
    const std::string gap(2, ' ');
    const int form_count = static_cast<int>(result.forms.size());
    for (int j = 1; j <= form_count; ++j) {
        // A form without an entry in the facts still gets its table, under a title made from
        // default facts. The fallback is declared ahead of the reference because that reference
        // may bind to it.
        const FormFacts no_facts;
        const FormFacts& form_facts =
            std::size_t(j) <= facts.forms.size() ? facts.forms[std::size_t(j - 1)] : no_facts;
        out += '\n';
        append_utf8(out, form_title(facts.route, j, form_count, form_facts));
        out += '\n';
        // Each group heading is 20 characters: two 9-character columns and the 2-character gap
        // between them. The gap, the number picture and the headings must be changed together.
        out += std::string(width, ' ') + gap + "------- Male -------" + gap +
               "------ Female ------" + gap + "------- Both -------\n";
        out += padded("Site", width);
        for (int k = 0; k < 3; ++k) out += gap + "Mortality" + gap + "Morbidity";
        out += '\n';
        const RiskTable& table = result.forms[std::size_t(j - 1)];
        for (int row = 1; row <= TotalRow; ++row) {
            std::string line = padded(site_name(facts, row), width);
            for (const double value : row_of(table, row).columns())
                line += gap + risk_number(value);
            // Conversion comes last: a character that takes several bytes in UTF-8 would otherwise
            // be counted as several columns by the padding.
            append_utf8(out, line);
            out += '\n';
        }
    }
}

// Writes one row per medium for its concentration, then 90 rows per form: 15 table rows, 2
// quantities and 3 sexes. Both kinds of row must fill the 14 columns of the shared header.
void append_csv(std::string& out, const ConcentrationRiskResult& result) {
    const NuclideFacts& facts = result.facts;
    std::string head;
    append_csv_field(head, facts.nuclide);
    head += ',';
    head += route_name(facts.route);
    head += ',';
    const std::string ages =
        std::to_string(result.ages.initial_age) + ',' + std::to_string(result.ages.final_age);
    out += csv_header();
    for (const MediumConcentration& c : result.concentrations) {
        out += head;
        out += medium_key(c.medium);
        // The five commas end the medium and leave the four form columns empty. After the two
        // ages, site and sex are empty too, as a concentration belongs to neither.
        out += ",,,,," + ages + ",,concentration,,";
        append_csv_number(out, c.value);
        out += ',';
        out += concentration_unit(c.medium);
        out += '\n';
    }
    const std::string media = media_summed(result);
    for (std::size_t j = 0; j < result.forms.size(); ++j) {
        const FormFacts no_facts;
        const FormFacts& form_facts = j < facts.forms.size() ? facts.forms[j] : no_facts;
        // Holds the nine fields up to the final age with their closing comma, built once per form
        // because its rows differ only in what comes after.
        std::string prefix = head + media + ',' + std::to_string(j + 1) + ',';
        append_csv_field(prefix, form_facts.form_name);
        prefix += ',';
        append_csv_field(prefix, trim_blanks(form_facts.f1_value));
        prefix += ',';
        append_csv_field(prefix, trim_blanks(form_facts.absorption_type));
        prefix += ',' + ages + ',';
        for (int row = 1; row <= TotalRow; ++row) {
            std::string site;
            append_csv_field(site, site_name(facts, row));
            for (int q = 0; q < 2; ++q) {
                // Index 0 is mortality and 1 morbidity, as in append_json. QuantityNames and
                // SexNames have to follow the order of by_sex, or values would appear under the
                // wrong label.
                const std::array<double, 3> values = by_sex(row_of(result.forms[j], row), q);
                for (std::size_t k = 0; k < 3; ++k) {
                    out += prefix + site + ',';
                    out += QuantityNames[std::size_t(q)];
                    out += ',';
                    out += SexNames[k];
                    out += ',';
                    append_csv_number(out, values[k]);
                    out += ',';
                    out += RiskUnit;
                    out += '\n';
                }
            }
        }
    }
}

void append_json(std::string& out, const ConcentrationRiskResult& result,
                 const Provenance& provenance) {
    const NuclideFacts& facts = result.facts;
    out += '{';
    append_json_head(out, provenance);
    // The leading comma relies on append_json_head having put members into the object already. In
    // the lists below, a comma goes before each element but the first, so an empty list stays
    // valid JSON.
    out += ",\"concentrations\":[";
    for (std::size_t i = 0; i < result.concentrations.size(); ++i) {
        const MediumConcentration& c = result.concentrations[i];
        if (i > 0) out += ',';
        out += "{\"medium\":\"";
        out += medium_key(c.medium);
        out += "\",\"value\":";
        append_json_number(out, c.value);
        out += ",\"unit\":\"";
        out += concentration_unit(c.medium);
        out += "\"}";
    }
    out += "],\"nuclide\":";
    append_json_text(out, facts.nuclide);
    out += ",\"forms\":[";
    for (std::size_t j = 0; j < result.forms.size(); ++j) {
        const FormFacts no_facts;
        const FormFacts& form_facts = j < facts.forms.size() ? facts.forms[j] : no_facts;
        if (j > 0) out += ',';
        out += "{\"form_index\":" + std::to_string(j + 1) + ",\"form_label\":";
        append_json_text(out, form_facts.form_name);
        out += ",\"f1_value\":";
        append_json_text(out, trim_blanks(form_facts.f1_value));
        out += ",\"absorption_type\":";
        append_json_text(out, trim_blanks(form_facts.absorption_type));
        out += ",\"unit\":\"";
        out += RiskUnit;
        out += "\",\"sites\":[";
        for (int row = 1; row <= TotalRow; ++row) {
            if (row > 1) out += ',';
            out += "{\"site\":";
            append_json_text(out, site_name(facts, row));
            out += ",\"mortality\":";
            append_json_sexes(out, by_sex(row_of(result.forms[j], row), 0));
            out += ",\"morbidity\":";
            append_json_sexes(out, by_sex(row_of(result.forms[j], row), 1));
            out += '}';
        }
        // Closes the sites array and then the form object; the last line of the function does the
        // same for the forms array and the outermost object.
        out += "]}";
    }
    out += "]}\n";
}

}  // namespace

std::string risk_text(const ConcentrationRiskResult& result, RiskFormat format,
                      const Provenance& provenance) {
    // Stays empty if format is none of the three values. The provenance reaches the JSON output
    // alone.
    std::string out;
    switch (format) {
        case RiskFormat::Text:
            append_text(out, result);
            break;
        case RiskFormat::Csv:
            append_csv(out, result);
            break;
        case RiskFormat::Json:
            append_json(out, result, provenance);
            break;
    }
    return out;
}

}  // namespace pellion
