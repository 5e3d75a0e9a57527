// A risk-coefficient file (KARVOINH.RSK or KARVOING.RSK): 61-byte records in one
// block per nuclide of label, site and age records.
#pragma once

#include <filesystem>
#include <optional>

#include "refdata/data_folder.h"
#include "refdata/record_file.h"
#include "refdata/tables.h"

namespace pellion {

// Whether a block of count forms from record first lies wholly inside the file,
// has a form count of 0..10 (what the arrays hold) and is made of 61-byte
// records (its label and site records hold no line end in their text); a
// problem names the file.
std::optional<DataProblem> check_risk_block(RecordFile& file,
                                            const std::filesystem::path& shown_path, int first,
                                            int count);

// Reads the block of count forms starting at record first into the block's
// arrays: labels (first 50 bytes, blanks trimmed), site names (up to 40 bytes
// after the first colon, the last form's names kept) and the four coefficients
// of every age record. The caller checks the block first.
void load_risk_block(RecordFile& file, RiskCoefficientSet& mortality, RiskCoefficientSet& morbidity,
                     FormLabels& form_labels, SiteNames& site_names, int first, int count);

}  // namespace pellion
