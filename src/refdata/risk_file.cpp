/*
 * Reads one nuclide's block of risk coefficients from a file of fixed-length text records and
 * reports what is wrong with it. The checked path tests the block's place in the file, reads it in
 * one go into a buffer kept per thread, and walks it with BlockScan, which can check, fill the
 * result, or both. The unchecked path takes the same layout as it comes, with the form count and
 * first record forced into range. The layout is a label per form, then for each site a name record
 * followed by its age records.
 */
#include "refdata/risk_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "refdata/nuclide_index.h"
#include "textio/numbers.h"

namespace pellion {

namespace {

constexpr std::size_t LabelWidth = 50;
constexpr std::size_t SiteNameWidth = 40;
// The bytes of a record that hold text; a last record without its line end
// still holds all of them.
constexpr std::uint64_t RecordTextBytes = 50;
// The text of a record; its last two bytes are the line end.
constexpr std::size_t RecordTextLength = RiskRecordLength - 2;

// Offsets count from 0 within the record, while messages count columns from 1.
struct CoefficientField {
    std::size_t offset, width;
    const char* name;
};
// Bytes 22 to 30, between the mortality and morbidity pairs, are not read. The last field ends at
// byte 50, so a record with its first 50 bytes present holds all four.
constexpr CoefficientField MortalityMale{3, 10, "male mortality"},
    MortalityFemale{13, 9, "female mortality"}, MorbidityMale{31, 10, "male morbidity"},
    MorbidityFemale{41, 9, "female morbidity"};
constexpr std::array CoefficientFields{MortalityMale, MortalityFemale, MorbidityMale,
                                       MorbidityFemale};

std::string site_name(std::string_view whole) {
    // Without a colon the name is taken from the start of the record. A colon at the very end
    // gives an empty name, since a substr that starts at the size is valid.
    const auto colon = whole.find(':');
    const std::size_t start = colon == std::string_view::npos ? 0 : colon + 1;
    return std::string(trim_blanks(whole.substr(start, SiteNameWidth)));
}

// Damage or warnings past this many in one block are counted, not listed: a
// file of zeros or a block one record off would otherwise give thousands of lines.
constexpr int ListedPerBlock = 20;

// The record number of form f's label (s = 0) or site s's name record.
std::int64_t text_record(std::int64_t first, int f, int s) {
    // Forms and sites count from 1. Site 1's name record is label + 1, and site 2's comes 1 +
    // AgeRowCount records later, after site 1's name and ages.
    const std::int64_t label = first + std::int64_t(RecordsPerForm) * (f - 1);
    return s == 0 ? label : label + 1 + std::int64_t(s - 1) * (1 + AgeRowCount);
}

// Walks a block's bytes (records first.. in memory, available of them read
// from the file): first the line ends in the label and site records, then every
// record in file order for NUL bytes and damaged number fields. With all, every
// finding is collected; without, the walk stops at the first damage. With out,
// the block is filled as it is read.
class BlockScan {
  public:
    // Nothing is copied: bytes and name must outlive the scan. bytes has to span all records of
    // the block, even where available is smaller.
    BlockScan(std::span<const char> bytes, std::size_t available, BlockLocation block,
              const std::string& name, DataFindings* all)
        : bytes_(bytes),
          available_(available),
          block_(block),
          name_(name),
          all_(all),
          // Records are looked at one by one only in a block that holds a NUL.
          any_nul_(std::string_view(bytes.data(), std::min(available, bytes.size())).find('\0') !=
                   std::string_view::npos) {}

    // The first damage, if any.
    std::optional<DataProblem> run(RiskBlock* out) {
        const int count = block_.form_count;
        for (int f = 1; f <= count && more(); ++f) {
            for (int s = 0; s <= SiteCount && more(); ++s) {
                const std::int64_t number = text_record(block_.first_record, f, s);
                const std::string_view text = record(number).substr(0, RecordTextLength);
                // A line end inside the text means the records are out of step with the fixed
                // length, which would also spoil the number fields. This pass comes first so that,
                // when only the first damage is returned, it names this cause and not a field that
                // merely looks wrong.
                if (text.find_first_of("\r\n") != std::string_view::npos) {
                    damage(number, " holds a line end inside its text; expected records of " +
                                       std::to_string(RecordTextLength) +
                                       " characters, each ended by CR LF.");
                }
            }
        }
        for (int f = 1; f <= count && more(); ++f) {
            const std::int64_t label = text_record(block_.first_record, f, 0);
            // The result is not needed here: damage has been noted, and filling goes on with
            // whatever the label holds. The loader drops the block if any damage was found.
            check_text(label);
            if (out) {
                out->form_labels[f] = std::string(trim_blanks(record(label).substr(0, LabelWidth)));
            }
            for (int s = 1; s <= SiteCount && more(); ++s) {
                const std::int64_t site = text_record(block_.first_record, f, s);
                check_text(site);
                const std::string_view site_text = record(site);
                // The test on all_ has to come first because warn writes through it. A missing
                // colon is no damage, since site_name then uses the record from its start.
                if (all_ && site_text.substr(0, RecordTextLength).find(':') == site_text.npos) {
                    warn(site, ": the site record has no colon before the site name.");
                }
                // Names are kept per site and not per form, so in a block of several forms the
                // last form's name for a site stays.
                if (out) out->site_names[s] = site_name(site_text);
                for (int k = 1; k <= AgeRowCount && more(); ++k) {
                    const std::int64_t number = site + k;
                    const char* const age = record(number).data();
                    double mm = 0, mf = 0, bm = 0, bf = 0;
                    bool read = true, negative = false;
                    if (out) {
                        // Every field is read, even after a damaged one.
                        const bool male_mortality = field_of(age, MortalityMale, mm);
                        const bool female_mortality = field_of(age, MortalityFemale, mf);
                        const bool male_morbidity = field_of(age, MorbidityMale, bm);
                        const bool female_morbidity = field_of(age, MorbidityFemale, bf);
                        // The four results are stored before they are combined. Calling field_of
                        // inside this && chain would stop at the first damaged field and leave the
                        // later values unread.
                        read = male_mortality && female_mortality && male_morbidity &&
                               female_morbidity;
                        negative = mm < 0 || mf < 0 || bm < 0 || bf < 0;
                    } else {
                        // Only whether each field holds a number, and its sign.
                        for (const CoefficientField c : CoefficientFields) {
                            bool below = false;
                            // The compound operators do not short-circuit, so a damaged field does
                            // not hide the sign of the ones after it.
                            read &=
                                field_is_number(std::string_view(age + c.offset, c.width), below);
                            negative |= below;
                        }
                    }
                    // The usual record passes with one test; the details are worked out again in
                    // report_age_record only when something is wrong. A damaged record is skipped
                    // whole: none of its values are stored and its negative fields get no warning.
                    if (!read || !is_text(number)) [[unlikely]] {
                        report_age_record(number);
                        continue;
                    }
                    if (out) {
                        out->mortality.at(k, s, f, Male) = mm;
                        out->mortality.at(k, s, f, Female) = mf;
                        out->morbidity.at(k, s, f, Male) = bm;
                        out->morbidity.at(k, s, f, Female) = bf;
                    }
                    // Negative coefficients are warnings, so a load that looks only for damage
                    // accepts them and stores them as they are.
                    if (all_ && negative) {
                        warn_negatives(number);
                    }
                }
            }
        }
        // The totals are known only after the walk, so the summary lines follow the listed
        // findings.
        if (all_) {
            unlisted(damage_found_, all_->damage, "damaged fields or records");
            unlisted(warnings_found_, all_->warnings, "warnings");
        }
        return first_;
    }

  private:
    // The loops test this at each level, so that without all_ the first damage ends the whole
    // walk. With all_ it stays true.
    bool more() const { return all_ || !first_; }

    std::string_view record(std::int64_t number) const {
        // The number is that of the file, not of the block: the block's first record is at byte 0.
        // Numbers outside the block would point outside the buffer.
        const std::size_t at = std::size_t(number - block_.first_record) * RiskRecordLength;
        return std::string_view(bytes_.data() + at, RiskRecordLength);
    }

    static bool field_of(const char* record, CoefficientField f, double& value) {
        return field_to_number(std::string_view(record + f.offset, f.width), value);
    }

    // Whether the text of the record holds no NUL byte (past the end of the
    // file, where it reads as zeros, it is not looked at).
    bool is_text(std::int64_t number) const {
        if (!any_nul_) return true;
        const std::size_t at = std::size_t(number - block_.first_record) * RiskRecordLength;
        // A last record that stops after 50 bytes is searched over those 50 at most. The zeros
        // that fill the rest of the buffer are not bytes of the file and must not count as NULs.
        if (at >= available_) return true;
        const std::size_t length = std::min(RecordTextLength, available_ - at);
        return std::string_view(bytes_.data() + at, length).find('\0') == std::string_view::npos;
    }

    bool check_text(std::int64_t number) {
        if (is_text(number)) return true;
        damage(number, " holds NUL bytes; expected a record of text.");
        return false;
    }

    // An age record that is not text, or each of its damaged fields.
    [[gnu::cold, gnu::noinline]] void report_age_record(std::int64_t number) {
        // A record with NUL bytes gives one finding, not one for each field the NULs spoil.
        if (!check_text(number)) return;
        const std::string_view age = record(number);
        for (const CoefficientField f : CoefficientFields) {
            const std::string_view text = age.substr(f.offset, f.width);
            if (!field_to_number(text)) damage(number, where(f) + field_damage_text(text) + ".");
        }
    }

    [[gnu::cold, gnu::noinline]] void warn_negatives(std::int64_t number) {
        const std::string_view age = record(number);
        for (const CoefficientField f : CoefficientFields) {
            const std::string_view text = age.substr(f.offset, f.width);
            // The result is used without a test because run calls this only for records whose four
            // fields were all accepted as numbers.
            if (*field_to_number(text) < 0) {
                warn(number, where(f) + quoted_text(trim_blanks(text)) +
                                 " is negative; coefficients are expected to be 0 or more.");
            }
        }
    }

    static std::string where(CoefficientField f) {
        // For offset 3 and width 10 this reads "columns 4 to 13".
        return ", field " + std::string(f.name) + " (columns " + std::to_string(f.offset + 1) +
               " to " + std::to_string(f.offset + f.width) + "): ";
    }

    void damage(std::int64_t number, const std::string& what) {
        DataProblem problem{name_ + ": record " + std::to_string(number) + what};
        // Copied, not moved, because the same problem may go into the list on the next line. Later
        // damage does not replace it.
        if (!first_) first_ = problem;
        // The count goes on past the limit so that unlisted can tell how many were left out.
        // Without all_ nothing is counted.
        if (all_ && ++damage_found_ <= ListedPerBlock) all_->damage.push_back(std::move(problem));
    }

    void warn(std::int64_t number, const std::string& what) {
        // Writes through all_ without testing it, so callers must make sure that it is set.
        if (++warnings_found_ <= ListedPerBlock) {
            all_->warnings.push_back({name_ + ": record " + std::to_string(number) + what});
        }
    }

    // One line for the findings of a kind past those listed, with that kind.
    void unlisted(int found, std::vector<DataProblem>& into, const char* what) const {
        // With 25 findings, 20 are already in the list and this adds one line for "5 more"; with
        // exactly 20 it adds nothing.
        if (found <= ListedPerBlock) return;
        const std::int64_t last =
            block_.first_record + std::int64_t(RecordsPerForm) * block_.form_count - 1;
        into.push_back({name_ + ": records " + std::to_string(block_.first_record) + " to " +
                        std::to_string(last) + ": " + std::to_string(found - ListedPerBlock) +
                        " more " + what + " in this block, not listed."});
    }

    std::span<const char> bytes_;
    std::size_t available_;
    BlockLocation block_;
    const std::string& name_;
    // Not owned. Null means that the scan looks only for the first damage and gives no warnings.
    DataFindings* all_;
    bool any_nul_;
    std::optional<DataProblem> first_;
    int damage_found_ = 0, warnings_found_ = 0;
};

// The block may be reused storage that still holds another nuclide, so all labels and names are
// emptied, not just those of the forms about to be read.
void clear_block(RiskBlock& block, int count) {
    block.mortality.clear();
    block.morbidity.clear();
    block.form_labels.fill(std::string());
    block.site_names.fill(std::string());
    block.form_count = count;
}

// The bytes of a block, read once into a buffer each thread keeps.
std::span<char> block_buffer(int count) {
    thread_local std::vector<char> buffer;
    // resize keeps old bytes, so the buffer may still hold an earlier block until the read clears
    // it. The returned span is good until the next call on the same thread, which may move the
    // memory. count must already be checked, as it sets the size.
    buffer.resize(std::size_t(count) * RecordsPerForm * RiskRecordLength);
    return buffer;
}

// When problem is set, bytes must not be used. bytes borrows the thread's buffer, so a second
// block read on that thread overwrites it.
struct ReadBlock {
    std::span<char> bytes;
    std::size_t available = 0;
    std::optional<DataProblem> problem;
};

// The block in one read, once its place in the file is checked.
ReadBlock read_checked_block(RecordFile& file, const std::string& name, BlockLocation block) {
    ReadBlock read;
    // This comes before the buffer is sized: a count from a damaged index could be negative or
    // huge. It also turns away a file that is not open, for which the read would leave old bytes
    // in the buffer.
    read.problem =
        check_block_location(file.is_open(), file.failure(), file.size_in_bytes(), name, block);
    if (read.problem || block.form_count == 0) return read;
    read.bytes = block_buffer(block.form_count);
    read.available = file.read_records(block.first_record,
                                       std::int64_t(block.form_count) * RecordsPerForm, read.bytes);
    // The failure text stays in the file until clear_failure. A caller that goes on with the same
    // file after a failure has to clear it, or the next block is reported as failed too.
    if (!file.failure().empty()) {
        read.problem = DataProblem{name + ": " + file.failure() + "."};
    } else if (read.available < block_bytes_needed(block)) {
        // The file shrank since it was opened.
        read.problem =
            DataProblem{name + ": cannot be read (it ended before the nuclide's block)."};
    }
    return read;
}

}  // namespace

std::uint64_t block_bytes_needed(BlockLocation block) {
    if (block.form_count <= 0) return 0;
    const std::int64_t last =
        std::int64_t(block.first_record) + std::int64_t(RecordsPerForm) * block.form_count - 1;
    // For N records this is N - 1 full records plus the 50 text bytes of the last, so a file
    // without its final line end still passes.
    return std::uint64_t(last - block.first_record) * RiskRecordLength + RecordTextBytes;
}

std::optional<DataProblem> check_block_location(bool open, const std::string& failure,
                                                std::uint64_t file_size, const std::string& name,
                                                BlockLocation block) {
    const int first = block.first_record;
    const int count = block.form_count;
    if (count < 0 || count > MaxForms) {
        return DataProblem{name + ": the nuclide's block has " + std::to_string(count) +
                           " forms; expected 0 to " + std::to_string(MaxForms) +
                           " (check the form count in the index)."};
    }
    // A nuclide without forms needs nothing from the file, so neither its first record nor an
    // unopened file counts as a problem.
    if (count == 0) return std::nullopt;
    if (first < 1) {
        return DataProblem{name + ": the nuclide's block starts at record " +
                           std::to_string(first) +
                           "; records are numbered from 1 (check the index)."};
    }
    if (!open) return DataProblem{name + ": " + failure + "."};

    // Widened before adding, so that a first record near the top of int does not overflow.
    const std::int64_t last = std::int64_t(first) + std::int64_t(RecordsPerForm) * count - 1;
    const std::uint64_t needed =
        std::uint64_t(first - 1) * RiskRecordLength + block_bytes_needed(block);
    if (file_size < needed) {
        // Rounded up, so a partial record at the end counts as one: three full records and one
        // more byte are given as 4.
        const std::uint64_t held = (file_size + RiskRecordLength - 1) / RiskRecordLength;
        return DataProblem{name + ": the nuclide's block of " + std::to_string(count) +
                           " forms, records " + std::to_string(first) + " to " +
                           std::to_string(last) + ", runs past the end of the file (" +
                           std::to_string(held) + " records of " +
                           std::to_string(RiskRecordLength) + " bytes)."};
    }
    return std::nullopt;
}

void check_block_bytes(std::span<const char> bytes, std::size_t available, BlockLocation block,
                       const std::string& name, DataFindings& findings) {
    // The first damage that run returns is dropped because it is already in findings. The block's
    // location is not checked here; the caller must pass bytes that cover it.
    BlockScan(bytes, available, block, name, &findings).run(nullptr);
}

std::optional<DataProblem> check_risk_block(RecordFile& file, const std::filesystem::path& shown,
                                            BlockLocation block) {
    const std::string name = shown.generic_string();
    const ReadBlock read = read_checked_block(file, name, block);
    if (read.problem || block.form_count == 0) return read.problem;
    // Stops at the first damage and stores no values, so it costs no RiskBlock.
    return BlockScan(read.bytes, read.available, block, name, nullptr).run(nullptr);
}

Loaded<RiskBlock> load_risk_block(RecordFile& file, const std::filesystem::path& shown,
                                  BlockLocation block, RiskBlock storage) {
    const std::string name = shown.generic_string();
    const ReadBlock read = read_checked_block(file, name, block);
    if (read.problem) return *read.problem;
    // Takes over the caller's storage so that its memory can be used again. It is cleared before
    // the scan, which fills only the forms the block has.
    RiskBlock loaded = std::move(storage);
    clear_block(loaded, block.form_count);
    if (block.form_count == 0) return loaded;
    if (auto problem = BlockScan(read.bytes, read.available, block, name, nullptr).run(&loaded)) {
        // The partly filled block is discarded here, so a caller gets either a whole block or a
        // problem.
        return *problem;
    }
    return loaded;
}

RiskBlock read_risk_block(RecordFile& file, BlockLocation location, RiskBlock storage) {
    const int first = location.first_record;
    // The arrays hold 10 forms whatever the index says.
    const int count = std::clamp(location.form_count, 0, MaxForms);
    RiskBlock block = std::move(storage);
    clear_block(block, count);
    // The whole block in one read, then record by record in file order; a
    // first record below 1 reads from record 1.
    std::vector<char> records(std::size_t(count) * RecordsPerForm * RiskRecordLength);
    // The vector starts as zeros, which matters for a file that is not open: the read then leaves
    // it untouched. Records past the end of the file read as zeros too.
    file.read_records(std::max(first, 1), std::int64_t(count) * RecordsPerForm, records);
    std::size_t next = 0;
    // Steps through the buffer by position alone. The loops below must take each record once and
    // in file order, as one call too many or too few would shift everything after it.
    const auto next_record = [&records, &next] {
        const std::string_view text(records.data() + next, RiskRecordLength);
        next += RiskRecordLength;
        return text;
    };
    // Gives a bare number with no word of damage, unlike the field_to_number calls of the checked
    // path.
    const auto coefficient = [](std::string_view record, CoefficientField f) {
        return text_to_number(record.substr(f.offset, f.width));
    };
    for (int f = 1; f <= count; ++f) {
        block.form_labels[f] = std::string(trim_blanks(next_record().substr(0, LabelWidth)));
        for (int s = 1; s <= SiteCount; ++s) {
            block.site_names[s] = site_name(next_record());
            for (int k = 1; k <= AgeRowCount; ++k) {
                const std::string_view age = next_record();
                block.mortality.at(k, s, f, Male) = coefficient(age, MortalityMale);
                block.mortality.at(k, s, f, Female) = coefficient(age, MortalityFemale);
                block.morbidity.at(k, s, f, Male) = coefficient(age, MorbidityMale);
                block.morbidity.at(k, s, f, Female) = coefficient(age, MorbidityFemale);
            }
        }
    }
    return block;
}

}  // namespace pellion
