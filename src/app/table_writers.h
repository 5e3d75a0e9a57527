// One nuclide's tables as text in each format of the command line: the
// dialogue's report, tidy CSV, nested JSON. A walk over the computed tables
// feeds a writer per format; the text of each nuclide is made on its own, so
// nuclides can be written apart and joined in order with the frame around them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/provenance.h"
#include "calc/nuclide_tables.h"

namespace pellion {

enum class TableFormat { Report, Csv, Json };

// The row number of the Total in site_row, after the 14 sites.
inline constexpr int TotalRow = SiteCount + 1;

// Receives the tables of one nuclide part by part, in the order of the report.
class TablesWriter {
  public:
    virtual ~TablesWriter() = default;
    virtual void begin_nuclide(const NuclideTables& /*tables*/) {}
    virtual void begin_range(const RangeTables& /*range*/, std::size_t /*index*/) {}
    virtual void begin_medium(const MediumTables& /*medium*/, std::size_t /*index*/) {}
    // Forms count from 1.
    virtual void begin_form(int /*form*/, const FormFacts& /*facts*/) {}
    // Sites 1..14, then the Total as TotalRow.
    virtual void site_row(int /*site*/, const RiskRow& /*row*/) {}
    virtual void end_form() {}
    virtual void end_medium() {}
    virtual void end_range() {}
    virtual void end_nuclide() {}
};

// Every range, medium by medium, form by form, the 14 sites and the Total.
void walk_tables(const NuclideTables& tables, TablesWriter& writer);

// What a format writes once before the first nuclide, between two, and after
// the last. JSON opens with the head of the run's provenance.
struct OutputFrame {
    std::string head;
    std::string separator;
    std::string tail;
};
OutputFrame output_frame(TableFormat format, const Provenance& provenance);

// The CSV header line, which other commands' CSV share: nuclide, route,
// medium, form_index, form_label, f1_value, absorption_type, initial_age,
// final_age, site, quantity, sex, value, unit.
std::string_view csv_header();

// Appends the text of one nuclide. The report format heads each range with
// date_line, as the dialogue does.
void append_nuclide_text(std::string& out, TableFormat format, const NuclideTables& tables,
                         std::string_view date_line);

}  // namespace pellion
