#include "app/cli.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/cli_tabulate.h"
#include "app/cli_text.h"
#include "refdata/data_folder.h"
#include "refdata/nuclide_index.h"
#include "refdata/population.h"
#include "refdata/record_file.h"
#include "refdata/risk_file.h"
#include "refdata/tables.h"
#include "textio/codepage.h"

#ifndef PELLION_VERSION
#define PELLION_VERSION "unknown"
#endif

namespace pellion {

namespace fs = std::filesystem;

namespace {

std::string shown(const fs::path& path, const fs::path& base) {
    return shown_path(path, base).generic_string();
}

std::string data_problem_text(const DataProblem& problem, const fs::path& data) {
    return utf8_of(problem.message) + " (looked in " + data.string() + ")";
}

int run_list(const fs::path& data, std::ostream& out, std::ostream& err) {
    const DataFolderResult found = locate_data_files(data);
    if (found.problem) {
        err << "pellion list: the reference data cannot be used: "
            << data_problem_text(*found.problem, data) << "\n";
        return ExitDataProblem;
    }
    NuclideIndex index(found.files.index);
    std::string text;
    for (int n = 1; n <= IndexRecordCount; ++n) {
        const NuclideIndexRecord& record = index.read_record(n);
        char counts[32];
        std::snprintf(counts, sizeof counts, " %3d %3d\n", record.ingestion_form_count(),
                      record.inhalation_form_count());
        std::string name = utf8_of(record.nuclide_name());
        if (name.size() < 7) name.resize(7, ' ');
        text += name;
        text += counts;
    }
    out << text << std::flush;
    return out ? ExitSuccess : ExitDataProblem;
}

// Every check of the reference data, not just the first problem: each finding
// names the file and the record or line.
int run_check_data(const fs::path& data, std::ostream& out) {
    const DataFolderResult found = locate_data_files(data);
    std::vector<std::string> findings;
    std::set<std::string> seen;
    auto add = [&](const std::string& message) {
        if (seen.insert(message).second) findings.push_back(message);
    };
    if (found.problem) add(utf8_of(found.problem->message));

    const DataFiles& files = found.files;
    std::error_code ignored;
    auto usable = [&](const fs::path& path) {
        const bool regular = fs::is_regular_file(path, ignored);
        if (!regular) add(shown(path, data) + ": not found or not a regular file.");
        return regular;
    };
    // Without the folder there is nothing more to look at.
    const bool folder_found = fs::is_directory(files.index.parent_path(), ignored) &&
                              fs::is_directory(files.life_table.parent_path(), ignored);

    int records_checked = 0;
    if (folder_found && usable(files.life_table)) {
        const auto life = load_life_table(files.life_table, shown(files.life_table, data));
        if (auto* p = life.problem()) add(utf8_of(p->message));
    }
    if (folder_found && usable(files.intake_rates)) {
        const auto rates = load_intake_rates(files.intake_rates, shown(files.intake_rates, data));
        if (auto* p = rates.problem()) add(utf8_of(p->message));
    }
    const bool inhalation_ok = folder_found && usable(files.inhalation);
    const bool ingestion_ok = folder_found && usable(files.ingestion);
    if (folder_found && usable(files.index)) {
        const std::string index_name = shown(files.index, data);
        if (auto p = check_index_size(files.index, index_name)) add(utf8_of(p->message));
        NuclideIndex index(files.index);
        RecordFile inhalation(files.inhalation, RiskRecordLength);
        RecordFile ingestion(files.ingestion, RiskRecordLength);
        std::string previous;
        for (int n = 1; n <= IndexRecordCount; ++n) {
            const NuclideIndexRecord record = index.read_record(n);
            const std::string name = record.nuclide_name();
            const std::string where =
                index_name + ": record " + std::to_string(n) + " (" + utf8_of(name) + ")";
            ++records_checked;
            if (name.empty()) add(where + ": the name is empty.");
            if (n > 1 && compare_names(previous, name) >= 0) {
                add(where + ": out of order; it must sort after \"" + utf8_of(previous) +
                    "\" of record " + std::to_string(n - 1) + ".");
            }
            previous = name;
            struct Route {
                IntakeRoute route;
                RecordFile& file;
                const fs::path& path;
                bool usable;
            };
            for (const Route& r :
                 {Route{IntakeRoute::Inhalation, inhalation, files.inhalation, inhalation_ok},
                  Route{IntakeRoute::Ingestion, ingestion, files.ingestion, ingestion_ok}}) {
                if (!r.usable) continue;
                const BlockLocation location = block_location(record, r.route);
                if (auto p = check_risk_block(r.file, shown(r.path, data), location)) {
                    add(where + ": " + utf8_of(p->message));
                }
            }
        }
    }

    for (const std::string& finding : findings) out << finding << "\n";
    if (findings.empty()) {
        out << "pellion check-data: " << data.string() << ": no problems in " << records_checked
            << " index records, their blocks in both risk files, the life table and the "
               "intake rates.\n";
    } else {
        out << "pellion check-data: " << data.string() << ": " << findings.size()
            << (findings.size() == 1 ? " problem" : " problems") << " found.\n";
    }
    out << std::flush;
    return findings.empty() ? ExitSuccess : ExitDataProblem;
}

}  // namespace

int run_command_line(int argc, const char* const* argv, Clock& clock, std::ostream& out,
                     std::ostream& err, bool progress) {
    CLI::App app{
        "Pellion: lifetime cancer risk per unit intake of a radionuclide, by age at "
        "exposure, sex and cancer site. Without a command it runs interactively.",
        "pellion"};
    app.set_version_flag("--version", "pellion " PELLION_VERSION);
    // A missing command is told after parsing, so that a stray word is named.
    app.require_subcommand(0, 1);

    TabulateRequest request;
    std::string route_text;
    std::string format_text = "report";
    std::string output_text;
    std::string data_text = ".";
    CLI::App* tabulate = app.add_subcommand(
        "tabulate", "Write the tables of one route for nuclides and ranges of ages at exposure.");
    tabulate->add_option("NUCLIDE", request.nuclides, "Nuclide names, e.g. Am-241 (any case)");
    tabulate->add_flag("--all", request.all, "Every nuclide of the index, in index order");
    tabulate->add_option("--route", route_text, "inhalation or ingestion (or their letters h, g)")
        ->required()
        ->check(CLI::IsMember({"inhalation", "ingestion", "h", "g"}, CLI::ignore_case));
    tabulate
        ->add_option("--ages", request.age_lines,
                     "Initial and final age at exposure, e.g. 5,25; may be repeated")
        ->required()
        ->allow_extra_args(false)
        ->take_all();
    tabulate->add_option("--data", data_text, "The folder that holds DATA (default: .)");
    tabulate->add_option("--format", format_text, "report (the default), csv or json")
        ->check(CLI::IsMember({"report", "csv", "json"}, CLI::ignore_case));
    tabulate->add_option("--output", output_text, "Write to this file (default: standard output)");
    tabulate->add_flag("--force", request.force, "Replace an existing output file");

    std::string check_data_text = ".";
    CLI::App* check_data =
        app.add_subcommand("check-data", "Check every file and record of the reference data.");
    check_data->add_option("--data", check_data_text, "The folder that holds DATA (default: .)");

    std::string list_data_text = ".";
    CLI::App* list = app.add_subcommand(
        "list", "One line per nuclide: name, ingestion form count, inhalation type count.");
    list->add_option("--data", list_data_text, "The folder that holds DATA (default: .)");

    // CLI11 reports through exceptions; they end here.
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e, out, err);
    } catch (const CLI::ParseError& e) {
        app.exit(e, out, err);
        return ExitUsage;
    }

    if (list->parsed()) return run_list(list_data_text, out, err);
    if (!tabulate->parsed() && !check_data->parsed()) {
        err << "pellion: a command is needed: tabulate, check-data or list (see pellion --help)\n";
        return ExitUsage;
    }
    if (check_data->parsed()) return run_check_data(check_data_text, out);

    const std::string route = CLI::detail::to_lower(route_text);
    request.route =
        route == "h" || route == "inhalation" ? IntakeRoute::Inhalation : IntakeRoute::Ingestion;
    const std::string format = CLI::detail::to_lower(format_text);
    request.format = format == "csv"    ? TableFormat::Csv
                     : format == "json" ? TableFormat::Json
                                        : TableFormat::Report;
    request.data = data_text;
    if (!output_text.empty()) request.output = fs::path(output_text);
    CommandStreams streams{out, err, progress};
    return run_tabulate(request, clock, streams);
}

}  // namespace pellion
