/*
 * Turns a data folder and a typed nuclide name into the tables a command works on, or into a
 * message with an exit status. load_reference_tables locates the files and reads the population
 * tables; its result goes to load_nuclide_block, which finds the nuclide through
 * find_typed_nuclide and reads its block for the route. The results are variants, so callers test
 * for the failure before taking the value. Unusable data gives ExitDataProblem; a nuclide that is
 * unknown or has no form for the route gives ExitUsage.
 */
#include "app/cli_reference.h"

#include <vector>

#include "app/cli_command.h"
#include "app/output_words.h"
#include "app/prompts.h"
#include "refdata/population.h"
#include "refdata/record_file.h"
#include "refdata/risk_file.h"
#include "textio/codepage.h"

namespace pellion {

namespace fs = std::filesystem;

namespace {

// ASCII case and hyphens ignored: "am241" and "Am-241" fold alike.
std::string folded(std::string_view name) {
    std::string out;
    for (const char c : name) {
        if (c == '-') continue;
        // Only A to Z are changed, whatever the locale; other bytes of the 8-bit name are kept.
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

// Index names that match typed when case and hyphens are ignored.
std::vector<std::string> suggestions(NuclideIndex& index, std::string_view typed) {
    std::vector<std::string> found;
    const std::string key = folded(typed);
    for (int n = 1; n <= IndexRecordCount; ++n) {
        const std::string name = index.read_record(n).nuclide_name();
        if (!name.empty() && folded(name) == key) found.push_back(name);
    }
    return found;
}

CommandFailure unusable(const DataProblem& problem, const fs::path& data) {
    return {ExitDataProblem,
            "the reference data cannot be used: " + data_problem_text(problem, data)};
}

}  // namespace

std::variant<FoundNuclide, std::string> find_typed_nuclide(NuclideIndex& index,
                                                           std::string_view typed) {
    const std::string name = normalise_nuclide(eight_bit_of(typed));
    // Records count from 1, so 0 can stand for not found; a name that normalises to nothing is not
    // looked up.
    const int found = name.empty() ? 0 : index.find_nuclide(name);
    if (found > 0) return FoundNuclide{name, index.read_record(found)};

    // The lookup halves the index, so a record out of order is missed though it is there.
    for (int n = 1; !name.empty() && n <= IndexRecordCount; ++n) {
        if (index.read_record(n).nuclide_name() == name) {
            return "\"" + std::string(typed) + "\" is record " + std::to_string(n) +
                   " of the index but out of order there, so it cannot be looked up (see "
                   "pellion check-data)";
        }
    }
    std::string message = "\"" + std::string(typed) + "\" is not a nuclide of the index";
    const std::vector<std::string> near = suggestions(index, name);
    // Two matches X and Y read "; did you mean X or Y?"; with no match the message ends after
    // "index".
    for (std::size_t i = 0; i < near.size(); ++i) {
        message += i == 0 ? "; did you mean " : " or ";
        message += utf8_of(near[i]);
    }
    return message + (near.empty() ? "" : "?");
}

std::variant<ReferenceTables, CommandFailure> load_reference_tables(const fs::path& data) {
    const DataFolderResult located = locate_data_files(data);
    if (located.problem) return unusable(*located.problem, data);
    Loaded<PopulationTables> population = load_population(located.files, data);
    if (const DataProblem* problem = population.problem()) return unusable(*problem, data);
    return ReferenceTables{located.files, std::move(*population)};
}

std::variant<NuclideBlock, CommandFailure> load_nuclide_block(const ReferenceTables& reference,
                                                              const fs::path& data,
                                                              IntakeRoute route,
                                                              std::string_view typed) {
    NuclideIndex index(reference.files.index);
    std::variant<FoundNuclide, std::string> found = find_typed_nuclide(index, typed);
    // Asked before found is read: find_typed_nuclide has no result for a failed read, so an index
    // that cannot be read could otherwise pass for one that lacks the nuclide.
    if (!index.failure().empty()) {
        return unusable({shown_path(reference.files.index, data).generic_string() + ": " +
                         index.failure() + "."},
                        data);
    }
    if (std::string* message = std::get_if<std::string>(&found)) {
        return CommandFailure{ExitUsage, std::move(*message)};
    }
    FoundNuclide& nuclide = std::get<FoundNuclide>(found);
    const BlockLocation location = block_location(nuclide.record, route);
    if (location.form_count < 1) {
        return CommandFailure{ExitUsage, utf8_of(nuclide.name) + " has no coefficients for " +
                                             std::string(route_name(route)) + " in the index"};
    }
    const fs::path& path =
        route == IntakeRoute::Inhalation ? reference.files.inhalation : reference.files.ingestion;
    RecordFile file(path, RiskRecordLength);
    Loaded<RiskBlock> block = load_risk_block(file, shown_path(path, data), location);
    if (const DataProblem* problem = block.problem()) {
        // Built here and not by unusable, so that the message opens with the nuclide's name.
        return CommandFailure{ExitDataProblem,
                              utf8_of(nuclide.name) + ": " + utf8_of(problem->message)};
    }
    // Both parts can be moved out, as found and block are local and not read again.
    return NuclideBlock{std::move(nuclide), std::move(*block)};
}

}  // namespace pellion
