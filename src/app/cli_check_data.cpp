#include "app/cli_check_data.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "refdata/data_folder.h"
#include "refdata/nuclide_index.h"
#include "refdata/population.h"
#include "refdata/record_file.h"
#include "refdata/risk_file.h"
#include "textio/codepage.h"

namespace pellion {

namespace fs = std::filesystem;

namespace {

// Each problem once, in the order found; warnings apart.
class Findings {
  public:
    void add(const std::string& message) {
        if (seen_.insert(message).second) lines_.push_back(message);
    }
    void add(const DataProblem& problem) { add(utf8_of(problem.message)); }
    void warn(const std::string& message) {
        if (seen_.insert(message).second) warnings_.push_back(message);
    }
    void add_all(const DataFindings& found, const std::string& prefix = "") {
        for (const DataProblem& p : found.damage) add(prefix + utf8_of(p.message));
        for (const DataProblem& p : found.warnings) warn(prefix + utf8_of(p.message));
    }
    void add_all(const Findings& other) {
        for (const std::string& line : other.lines_) add(line);
        for (const std::string& line : other.warnings_) warn(line);
    }
    const std::vector<std::string>& lines() const { return lines_; }
    const std::vector<std::string>& warnings() const { return warnings_; }

  private:
    std::vector<std::string> lines_;
    std::vector<std::string> warnings_;
    std::set<std::string> seen_;
};

std::string shown(const fs::path& path, const fs::path& data) {
    return shown_path(path, data).generic_string();
}

struct InFileOrder {
    bool operator()(const BlockLocation& a, const BlockLocation& b) const {
        return std::pair(a.first_record, a.form_count) < std::pair(b.first_record, b.form_count);
    }
};

// The bytes of a risk file read front to back once, whatever blocks are asked
// for, as long as they are asked for in the order of their first records.
class SequentialRecords {
  public:
    explicit SequentialRecords(RecordFile& file) : file_(file) {}

    // Records first .. first + count - 1, and how many of their bytes the file held.
    std::span<const char> records(std::int64_t first, std::int64_t count, std::size_t& available) {
        // Records before first are done with; their bytes are let go of once
        // they are half the buffer, so that little is moved.
        if (first > start_) {
            const std::int64_t drop = std::min(first, end_) - start_;
            skipped_ += std::size_t(drop * Length);
            start_ += drop;
            if (end_ < first) {
                start_ = end_ = first;
                skipped_ = held_ = 0;
                buffer_.clear();
            } else if (skipped_ > buffer_.size() / 2) {
                buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(skipped_));
                held_ -= std::min(held_, skipped_);
                skipped_ = 0;
            }
        }
        while (end_ < first + count) {
            const std::int64_t chunk = std::max<std::int64_t>(first + count - end_, ChunkRecords);
            const std::size_t at = buffer_.size();
            buffer_.resize(at + std::size_t(chunk * Length));
            const std::size_t got = file_.read_records(
                end_, chunk, std::span<char>(buffer_).subspan(at, std::size_t(chunk * Length)));
            // Bytes past the end of the file are zeros and not counted as held.
            if (held_ == at) held_ += got;
            end_ += chunk;
            if (got < std::size_t(chunk * Length)) break;
        }
        const std::size_t offset = skipped_ + std::size_t((first - start_) * Length);
        available = held_ > offset ? held_ - offset : 0;
        return std::span<const char>(buffer_).subspan(offset, std::size_t(count * Length));
    }

  private:
    static constexpr std::int64_t Length = RiskRecordLength;
    static constexpr std::int64_t ChunkRecords = 16384;  // about 1 MB a read
    RecordFile& file_;
    std::vector<char> buffer_;  // from byte skipped_ on, records start_ .. end_ - 1
    std::size_t skipped_ = 0;
    std::int64_t start_ = 1, end_ = 1;
    std::size_t held_ = 0;  // bytes of buffer_ that came from the file
};

struct IndexEntry {
    std::string where;  // "DATA/RskInd.NDX: record 5 (Am-241)"
    NuclideIndexRecord record;
};

// The blocks of every index entry in one risk file, each read once in file
// order; the findings are listed in index order.
void check_route_blocks(const std::vector<IndexEntry>& entries, IntakeRoute route,
                        const fs::path& path, const std::string& name, Findings& findings) {
    RecordFile file(path, RiskRecordLength);
    std::vector<std::optional<DataProblem>> placed(entries.size());
    std::map<BlockLocation, DataFindings, InFileOrder> blocks;
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const BlockLocation block = block_location(entries[e].record, route);
        placed[e] =
            check_block_location(file.is_open(), file.failure(), file.size_in_bytes(), name, block);
        if (!placed[e] && block.form_count > 0) blocks.emplace(block, DataFindings());
    }
    SequentialRecords reader(file);
    for (auto& [block, found] : blocks) {
        std::size_t available = 0;
        const std::span<const char> bytes = reader.records(
            block.first_record, std::int64_t(block.form_count) * RecordsPerForm, available);
        if (!file.failure().empty()) {
            found.damage.push_back({name + ": " + file.failure() + "."});
            continue;
        }
        check_block_bytes(bytes, available, block, name, found);
    }
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const std::string prefix = entries[e].where + ": ";
        if (placed[e]) {
            findings.add(prefix + utf8_of(placed[e]->message));
            continue;
        }
        const auto found = blocks.find(block_location(entries[e].record, route));
        if (found != blocks.end()) findings.add_all(found->second, prefix);
    }
}

// Every record of the index: its name, its order, and its block in each risk
// file that can be read.
int check_index_records(const DataFiles& files, const fs::path& data, bool inhalation_usable,
                        bool ingestion_usable, Findings& findings) {
    const std::string index_name = shown(files.index, data);
    // Records the file does not hold in whole are told by the size alone, not
    // once more each as a blank name out of order.
    int present = IndexRecordCount;
    if (auto problem = check_index_size(files.index, index_name)) {
        findings.add(*problem);
        std::error_code error;
        const std::uintmax_t size = fs::file_size(files.index, error);
        present = error ? 0 : static_cast<int>(size / IndexRecordLength);
    }
    NuclideIndex index(files.index);
    std::vector<IndexEntry> entries;
    std::string previous;
    int checked = 0;
    for (int n = 1; n <= present; ++n) {
        const NuclideIndexRecord record = index.read_record(n);
        if (!index.failure().empty()) {
            findings.add(index_name + ": " + index.failure() + ".");
            return checked;
        }
        const std::string name = record.nuclide_name();
        const std::string where =
            index_name + ": record " + std::to_string(n) + " (" + utf8_of(name) + ")";
        ++checked;
        if (name.empty()) findings.add(where + ": the name is empty.");
        if (n > 1 && compare_names(previous, name) >= 0) {
            findings.add(where + ": out of order; it must sort after \"" + utf8_of(previous) +
                         "\" of record " + std::to_string(n - 1) + ".");
        }
        previous = name;
        entries.push_back({where, record});
    }
    // The two risk files side by side, their findings listed one file after the other.
    Findings inhalation, ingestion;
    {
        std::jthread other;
        if (inhalation_usable) {
            other = std::jthread([&] {
                check_route_blocks(entries, IntakeRoute::Inhalation, files.inhalation,
                                   shown(files.inhalation, data), inhalation);
            });
        }
        if (ingestion_usable) {
            check_route_blocks(entries, IntakeRoute::Ingestion, files.ingestion,
                               shown(files.ingestion, data), ingestion);
        }
    }
    findings.add_all(inhalation);
    findings.add_all(ingestion);
    return checked;
}

}  // namespace

void setup_check_data(CLI::App& app, CommandContext& context) {
    auto options = std::make_shared<CheckDataOptions>();
    CLI::App* check_data =
        app.add_subcommand("check-data", "Check every file and record of the reference data.");
    add_data_option(*check_data, options->data);
    check_data->callback(
        [options, &context] { context.status = run_check_data(*options, context); });
}

// Every check of the reference data, not just the first problem: each finding
// names the file and the record or line.
int run_check_data(const CheckDataOptions& options, CommandContext& context) {
    const fs::path& data = options.data;
    const DataFolderResult found = locate_data_files(data);
    Findings findings;
    if (found.problem) findings.add(*found.problem);

    const DataFiles& files = found.files;
    std::error_code ignored;
    auto usable = [&](const fs::path& path, const std::optional<DataProblem>& problem) {
        if (problem) {
            findings.add(*problem);
            return false;
        }
        const bool regular = fs::is_regular_file(path, ignored);
        if (!regular) findings.add(shown(path, data) + ": not found or not a regular file.");
        return regular;
    };
    // Without the folder there is nothing more to look at.
    const bool folder_found = fs::is_directory(files.index.parent_path(), ignored) &&
                              fs::is_directory(files.life_table.parent_path(), ignored);

    int records_checked = 0;
    if (folder_found && usable(files.life_table, found.file_problems.life_table)) {
        findings.add_all(check_life_table(files.life_table, shown(files.life_table, data)));
    }
    if (folder_found && usable(files.intake_rates, found.file_problems.intake_rates)) {
        findings.add_all(check_intake_rates(files.intake_rates, shown(files.intake_rates, data)));
    }
    const bool inhalation_usable =
        folder_found && usable(files.inhalation, found.file_problems.inhalation);
    const bool ingestion_usable =
        folder_found && usable(files.ingestion, found.file_problems.ingestion);
    if (folder_found && usable(files.index, found.file_problems.index)) {
        records_checked =
            check_index_records(files, data, inhalation_usable, ingestion_usable, findings);
    }

    std::ostream& out = context.out;
    const std::vector<std::string>& lines = findings.lines();
    for (const std::string& line : lines) out << line << "\n";
    const std::vector<std::string>& warnings = findings.warnings();
    for (const std::string& line : warnings) out << "warning: " << line << "\n";
    if (lines.empty()) {
        out << "pellion check-data: " << data.string() << ": no problems in " << records_checked
            << " index records, their blocks in both risk files, the life table and the "
               "intake rates";
        if (!warnings.empty()) {
            out << "; " << warnings.size() << (warnings.size() == 1 ? " warning" : " warnings");
        }
        out << ".\n";
    } else {
        out << "pellion check-data: " << data.string() << ": " << lines.size()
            << (lines.size() == 1 ? " problem" : " problems") << " found.\n";
    }
    return checked_output_status(context, "check-data",
                                 lines.empty() ? ExitSuccess : ExitDataProblem);
}

}  // namespace pellion
