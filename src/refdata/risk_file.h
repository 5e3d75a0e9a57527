// A risk-coefficient file (KARVOINH.RSK or KARVOING.RSK): 61-byte records in one
// block per nuclide of label, site and age records.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "refdata/loaded.h"
#include "refdata/nuclide_index.h"
#include "refdata/record_file.h"
#include "refdata/tables.h"

namespace pellion {

// Whether a block of a file of file_size bytes lies inside it and has a form
// count of 0..10 (what the arrays hold); an unopened file (open false, with
// failure saying why) is a problem once a block is needed.
std::optional<DataProblem> check_block_location(bool open, const std::string& failure,
                                                std::uint64_t file_size, const std::string& name,
                                                BlockLocation block);
// The bytes a block needs from the file: its last record may lack its line end.
std::uint64_t block_bytes_needed(BlockLocation block);

// Every finding in the bytes of a block that passed check_block_location
// (bytes holds its records; the first available of them came from the file):
// line ends inside label and site texts, NUL bytes, number fields that hold
// no number or one that is not finite; and as warnings site records without a
// colon and negative coefficients. Beyond 20 of either kind a block gets one
// line of that kind that counts the rest.
void check_block_bytes(std::span<const char> bytes, std::size_t available, BlockLocation block,
                       const std::string& name, DataFindings& findings);

// Whether the block of a nuclide lies wholly inside the file, has a form count
// of 0..10 (what the arrays hold), is made of 61-byte records (its label and
// site records hold no line end in their text) of text, and its number fields
// hold numbers; the first problem names the file by shown. The block is read in
// one read.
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
