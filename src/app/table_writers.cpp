/*
 * Turns the computed tables of one nuclide into text. walk_tables alone knows the nesting of
 * ranges, media, forms and sites, and calls a writer at the start and end of each level; the
 * writers keep what they need from the outer levels until an inner call produces text.
 * append_nuclide_text picks the writer and makes a new one per nuclide, while output_frame
 * supplies what stands before, between and after the nuclides. The calls must come in the walk's
 * order, since inner ones use state set by outer ones.
 */
#include "app/table_writers.h"

#include <array>

#include "app/layout.h"
#include "app/output_text.h"
#include "app/output_words.h"
#include "app/provenance.h"
#include "app/report_head.h"
#include "app/tables_layout.h"
#include "refdata/nuclide_index.h"
#include "textio/codepage.h"

namespace pellion {

namespace {

// Fourteen columns. The rows are put together by hand from literal commas, here in CsvWriter and
// in append_csv of the risk output, so a change of column has to be made in all of them.
constexpr std::string_view CsvHeader =
    "nuclide,route,medium,form_index,form_label,f1_value,absorption_type,initial_age,"
    "final_age,site,quantity,sex,value,unit\n";

std::string site_name(const NuclideFacts& facts, int site) {
    return site == TotalRow ? std::string("Total")
                            : mixed_case(facts.site_names[std::size_t(site)]);
}

// The report as the dialogue writes it: per range its head, the intake block
// and every table.
class ReportWriter final : public TablesWriter {
  public:
    // Keeps a reference to the output and a view of the date line, so both must outlive the
    // writer.
    ReportWriter(std::string& out, std::string_view date_line) : out_(out), date_line_(date_line) {}

    void begin_nuclide(const NuclideTables& tables) override { facts_ = &tables.facts; }
    // The range is remembered by address for begin_form, which needs it for the table layout. That
    // holds because the walk passes references into tables that stay in place until it ends.
    void begin_range(const RangeTables& range, std::size_t) override {
        range_ = &range;
        append_report_text(out_, report_head_layout(date_line_));
        append_report_text(out_, intake_block_layout(range));
    }
    void begin_medium(const MediumTables&, std::size_t index) override { medium_ = index; }
    // The layout gives the whole table at once from facts, range, medium index and form number.
    // That is why this writer leaves site_row and the end calls at their empty defaults.
    void begin_form(int form, const FormFacts&) override {
        append_report_text(out_, risk_table_layout(*facts_, *range_, medium_, form));
    }

  private:
    std::string& out_;
    std::string_view date_line_;
    const NuclideFacts* facts_ = nullptr;
    const RangeTables* range_ = nullptr;
    std::size_t medium_ = 0;
};

// One line per value: the intake factors of every medium of a range first,
// then per medium and form the two quantities of each sex for every site.
class CsvWriter final : public TablesWriter {
  public:
    explicit CsvWriter(std::string& out) : out_(out) {}

    // Prepares the fields that stay the same for the whole nuclide, so that quoting a site name is
    // done once and not per row. The texts are appended to members that start empty and are not
    // cleared, so one writer serves one nuclide. Slot 0 of sites_ stays empty.
    void begin_nuclide(const NuclideTables& tables) override {
        for (int s = 1; s <= TotalRow; ++s) {
            append_csv_field(sites_[std::size_t(s)], site_name(tables.facts, s));
        }
        append_csv_field(head_, tables.facts.nuclide);
        head_ += ',';
        head_ += route_name(tables.facts.route);
        head_ += ',';
    }
    void begin_range(const RangeTables& range, std::size_t) override {
        ages_ = std::to_string(range.ages.initial_age) + ',' + std::to_string(range.ages.final_age);
        // Three intake rows per medium, for male, female and both, are written for all media
        // before any risk row of the range. The order of the values has to match SexNames.
        for (const MediumTables& medium : range.media) {
            const std::array<double, 3> values = {medium.intake.male, medium.intake.female,
                                                  medium.intake.both};
            for (std::size_t k = 0; k < 3; ++k) {
                out_ += head_;
                out_ += medium_key(medium.medium);
                // These five commas end the medium and leave form_index, form_label, f1_value and
                // absorption_type empty; the two commas before the word intake leave the site
                // empty.
                out_ += ",,,,,";
                out_ += ages_;
                out_ += ",,intake,";
                out_ += SexNames[k];
                out_ += ',';
                append_csv_number(out_, values[k]);
                out_ += ',';
                out_ += intake_unit(medium.medium);
                out_ += '\n';
            }
        }
    }
    void begin_medium(const MediumTables& medium, std::size_t) override { medium_ = &medium; }
    void begin_form(int form, const FormFacts& facts) override {
        // Assigning, not appending, drops the previous form's prefix. The result is nine fields
        // and a closing comma, ready for the site.
        prefix_ = head_;
        prefix_ += medium_key(medium_->medium);
        prefix_ += ',';
        prefix_ += std::to_string(form);
        prefix_ += ',';
        append_csv_field(prefix_, facts.form_name);
        prefix_ += ',';
        append_csv_field(prefix_, trim_blanks(facts.f1_value));
        prefix_ += ',';
        append_csv_field(prefix_, trim_blanks(facts.absorption_type));
        prefix_ += ',';
        prefix_ += ages_;
        prefix_ += ',';
    }
    void site_row(int site, const RiskRow& row) override {
        // Writes six lines: the three sexes for mortality, then the three for morbidity. With 14
        // sites and the Total, a form comes to 15 x 6 = 90 lines.
        for (int q = 0; q < 2; ++q) {
            const std::array<double, 3> values = by_sex(row, q);
            for (std::size_t k = 0; k < 3; ++k) {
                out_ += prefix_;
                out_ += sites_[std::size_t(site)];
                out_ += ',';
                out_ += QuantityNames[std::size_t(q)];
                out_ += ',';
                out_ += SexNames[k];
                out_ += ',';
                append_csv_number(out_, values[k]);
                out_ += ',';
                out_ += RiskPerBqUnit;
                out_ += '\n';
            }
        }
    }

  private:
    std::string& out_;
    std::array<std::string, TotalRow + 1> sites_;  // as CSV fields
    std::string head_;                             // nuclide and route
    std::string ages_;
    const MediumTables* medium_ = nullptr;
    std::string prefix_;  // everything before the site
};

// One object per nuclide: ranges, media, forms and sites nested in that order.
class JsonWriter final : public TablesWriter {
  public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    // Leaves the object and its ranges array open; the later calls fill them and end_nuclide
    // closes them. The nuclide gets its quotes from append_json_text, whereas the route name is
    // placed between quotes written here.
    void begin_nuclide(const NuclideTables& tables) override {
        facts_ = &tables.facts;
        out_ += "{\"nuclide\":";
        append_json_text(out_, tables.facts.nuclide);
        out_ += ",\"route\":\"";
        out_ += route_name(tables.facts.route);
        out_ += "\",\"ranges\":[";
    }
    void begin_range(const RangeTables& range, std::size_t index) override {
        if (index > 0) out_ += ',';
        out_ += "{\"initial_age\":";
        out_ += std::to_string(range.ages.initial_age);
        out_ += ",\"final_age\":";
        out_ += std::to_string(range.ages.final_age);
        out_ += ",\"media\":[";
    }
    void begin_medium(const MediumTables& medium, std::size_t index) override {
        if (index > 0) out_ += ',';
        out_ += "{\"medium\":\"";
        out_ += medium_key(medium.medium);
        out_ += "\",\"intake\":{\"unit\":\"";
        out_ += intake_unit(medium.medium);
        out_ += "\",\"male\":";
        append_json_number(out_, medium.intake.male);
        out_ += ",\"female\":";
        append_json_number(out_, medium.intake.female);
        out_ += ",\"both\":";
        append_json_number(out_, medium.intake.both);
        out_ += "},\"forms\":[";
    }
    void begin_form(int form, const FormFacts& facts) override {
        // Forms and sites count from 1, ranges and media from 0, hence the different tests for the
        // first element, which takes no comma.
        if (form > 1) out_ += ',';
        out_ += "{\"form_index\":";
        out_ += std::to_string(form);
        out_ += ",\"form_label\":";
        append_json_text(out_, facts.form_name);
        out_ += ",\"f1_value\":";
        append_json_text(out_, trim_blanks(facts.f1_value));
        out_ += ",\"absorption_type\":";
        append_json_text(out_, trim_blanks(facts.absorption_type));
        out_ += ",\"unit\":\"";
        out_ += RiskPerBqUnit;
        out_ += "\",\"sites\":[";
    }
    void site_row(int site, const RiskRow& row) override {
        if (site > 1) out_ += ',';
        out_ += "{\"site\":";
        append_json_text(out_, site_name(*facts_, site));
        out_ += ",\"mortality\":";
        append_json_sexes(out_, by_sex(row, 0));
        out_ += ",\"morbidity\":";
        append_json_sexes(out_, by_sex(row, 1));
        out_ += '}';
    }
    // Each end call closes the array and the object its begin call left open: sites, forms, media
    // and ranges, from the inside out. A missed call would leave the JSON unbalanced.
    void end_form() override { out_ += "]}"; }
    void end_medium() override { out_ += "]}"; }
    void end_range() override { out_ += "]}"; }
    void end_nuclide() override { out_ += "]}"; }

  private:
    std::string& out_;
    const NuclideFacts* facts_ = nullptr;
};

}  // namespace

// Each begin call is matched by its end call even when the level holds nothing, so a nuclide
// without ranges still gives a complete JSON object with an empty list. The references handed out
// point into tables, which lets a writer keep their addresses for the length of the walk.
void walk_tables(const NuclideTables& tables, TablesWriter& writer) {
    writer.begin_nuclide(tables);
    for (std::size_t r = 0; r < tables.ranges.size(); ++r) {
        const RangeTables& range = tables.ranges[r];
        writer.begin_range(range, r);
        for (std::size_t m = 0; m < range.media.size(); ++m) {
            const MediumTables& medium = range.media[m];
            writer.begin_medium(medium, m);
            // Stops at the shorter of the two lists, because a form needs both its table and its
            // facts: three tables with facts for two forms give two forms.
            for (std::size_t j = 0; j < medium.forms.size() && j < tables.facts.forms.size(); ++j) {
                const RiskTable& table = medium.forms[j];
                writer.begin_form(static_cast<int>(j + 1), tables.facts.forms[j]);
                for (int s = 1; s <= SiteCount; ++s)
                    writer.site_row(s, table.sites[std::size_t(s)]);
                // The Total is stored apart from the sites, so it is sent after the loop under the
                // next number, 15.
                writer.site_row(TotalRow, table.total);
                writer.end_form();
            }
            writer.end_medium();
        }
        writer.end_range();
    }
    writer.end_nuclide();
}

std::string_view csv_header() {
    // The view refers to a constant that lasts for the whole program, so callers may keep it.
    return CsvHeader;
}

OutputFrame output_frame(TableFormat format, const Provenance& provenance) {
    switch (format) {
        case TableFormat::Report:
            // Leads to the empty frame at the end: report texts are joined with nothing around
            // them.
            break;
        case TableFormat::Csv:
            return {std::string(CsvHeader), "", ""};
        case TableFormat::Json: {
            std::string head = "{";
            append_json_head(head, provenance);
            head += ",\"nuclides\":[\n";
            // The head leaves the nuclides array open and the tail closes it and the outer object.
            // Two nuclides A and B give head, A, a comma with a line end, B, tail; with none, head
            // and tail together are still valid JSON.
            return {std::move(head), ",\n", "\n]}\n"};
        }
    }
    return {};
}

// Adds to out without clearing it and writes no frame, so the caller places the head, separators
// and tail itself. The date line matters to the report format alone, and a format outside the
// three adds nothing.
void append_nuclide_text(std::string& out, TableFormat format, const NuclideTables& tables,
                         std::string_view date_line) {
    switch (format) {
        case TableFormat::Report: {
            ReportWriter writer(out, date_line);
            walk_tables(tables, writer);
            return;
        }
        case TableFormat::Csv: {
            CsvWriter writer(out);
            walk_tables(tables, writer);
            return;
        }
        case TableFormat::Json: {
            JsonWriter writer(out);
            walk_tables(tables, writer);
            return;
        }
    }
}

}  // namespace pellion
