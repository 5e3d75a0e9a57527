// A risk-coefficient file (KARVOINH.RSK or KARVOING.RSK): 61-byte records in one
// block per nuclide of label, site and age records.
#pragma once

#include <filesystem>
#include <optional>

#include "refdata/loaded.h"
#include "refdata/nuclide_index.h"
#include "refdata/record_file.h"
#include "refdata/tables.h"

namespace pellion {

// Whether the block of a nuclide lies wholly inside the file, has a form count
// of 0..10 (what the arrays hold) and is made of 61-byte records (its label and
// site records hold no line end in their text); a problem names the file by shown.
std::optional<DataProblem> check_risk_block(RecordFile& file, const std::filesystem::path& shown,
                                            BlockLocation block);

// The block of a nuclide, once it passes check_risk_block. A block given as
// storage is cleared and refilled, which spares a run over many nuclides the
// allocation of a megabyte for each.
Loaded<RiskBlock> load_risk_block(RecordFile& file, const std::filesystem::path& shown,
                                  BlockLocation block, RiskBlock storage = RiskBlock());

// The block read without a check: labels (first 50 bytes, blanks trimmed), site
// names (up to 40 bytes after the first colon, the last form's names kept) and
// the four coefficients of every age record. The form count is held to 0..10,
// and records past the end of the file read as zeros.
RiskBlock read_risk_block(RecordFile& file, BlockLocation block, RiskBlock storage = RiskBlock());

}  // namespace pellion
