// The result blocks laid out as lines for the screen and the report: the
// intake factors of a range and the risk table of each medium and form.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/layout.h"
#include "calc/nuclide_tables.h"

namespace pellion {

// The intake block of a range: the factors of every medium, then the key wait.
Layout intake_block_layout(const RangeTables& range);

// The table of one medium (its place in range.media) and form (from 1), on a
// cleared screen.
Layout risk_table_layout(const NuclideFacts& facts, const RangeTables& range, std::size_t medium,
                         int form);

// Every table of a range, medium by medium and form by form, with a key wait
// between neighbouring tables and none after the last.
Layout risk_tables_layout(const NuclideFacts& facts, const RangeTables& range);

// The chemical-form or absorption-type label of a nuclide's form as the table
// heading shows it (" (Organic)"); empty when the element names none.
std::string ingestion_form_label(std::string_view nuclide, int form);
std::string inhalation_form_label(std::string_view nuclide, int absorption_type);

}  // namespace pellion
