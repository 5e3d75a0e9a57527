#include "app/cli_check_data.h"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <system_error>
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

// Each problem once, in the order found.
class Findings {
  public:
    void add(const std::string& message) {
        if (seen_.insert(message).second) lines_.push_back(message);
    }
    void add(const DataProblem& problem) { add(utf8_of(problem.message)); }
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    std::vector<std::string> lines_;
    std::set<std::string> seen_;
};

std::string shown(const fs::path& path, const fs::path& data) {
    return shown_path(path, data).generic_string();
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
    RecordFile inhalation(files.inhalation, RiskRecordLength);
    RecordFile ingestion(files.ingestion, RiskRecordLength);
    struct Route {
        IntakeRoute route;
        RecordFile& file;
        std::string shown;
        bool usable;
    };
    const Route routes[] = {
        {IntakeRoute::Inhalation, inhalation, shown(files.inhalation, data), inhalation_usable},
        {IntakeRoute::Ingestion, ingestion, shown(files.ingestion, data), ingestion_usable}};
    std::string previous;
    int checked = 0;
    for (int n = 1; n <= present; ++n) {
        const NuclideIndexRecord record = index.read_record(n);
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
        for (const Route& r : routes) {
            if (!r.usable) continue;
            if (auto problem = check_risk_block(r.file, r.shown, block_location(record, r.route))) {
                findings.add(where + ": " + utf8_of(problem->message));
            }
        }
    }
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
        const Loaded<LifeTable> life =
            load_life_table(files.life_table, shown(files.life_table, data));
        if (const DataProblem* problem = life.problem()) findings.add(*problem);
    }
    if (folder_found && usable(files.intake_rates, found.file_problems.intake_rates)) {
        const Loaded<IntakeRateTable> rates =
            load_intake_rates(files.intake_rates, shown(files.intake_rates, data));
        if (const DataProblem* problem = rates.problem()) findings.add(*problem);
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
    if (lines.empty()) {
        out << "pellion check-data: " << data.string() << ": no problems in " << records_checked
            << " index records, their blocks in both risk files, the life table and the "
               "intake rates.\n";
    } else {
        out << "pellion check-data: " << data.string() << ": " << lines.size()
            << (lines.size() == 1 ? " problem" : " problems") << " found.\n";
    }
    return checked_output_status(context, "check-data",
                                 lines.empty() ? ExitSuccess : ExitDataProblem);
}

}  // namespace pellion
