/*
 * Prints the name and form counts of each index record as aligned columns. setup_list registers
 * the command, and its callback runs run_list and stores the status in the context.
 */
#include "app/cli_list.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "refdata/data_folder.h"
#include "refdata/nuclide_index.h"
#include "textio/codepage.h"

namespace pellion {

void setup_list(CLI::App& app, CommandContext& context) {
    // Shared with the callback, which runs after setup_list has returned; a local object would be
    // gone by then.
    auto options = std::make_shared<ListOptions>();
    CLI::App* list = app.add_subcommand(
        "list", "One line per nuclide: name, ingestion form count, inhalation type count.");
    add_data_option(*list, options->data);
    list->callback([options, &context] { context.status = run_list(*options, context); });
}

int run_list(const ListOptions& options, CommandContext& context) {
    const DataFolderResult found = locate_data_files(options.data);
    if (found.problem) {
        context.err << "pellion list: the reference data cannot be used: "
                    << data_problem_text(*found.problem, options.data) << "\n";
        return ExitDataProblem;
    }
    NuclideIndex index(found.files.index);
    // Lines are gathered here first, so a failed read leaves no partial list on the standard
    // output.
    std::string text;
    for (int n = 1; n <= IndexRecordCount; ++n) {
        const NuclideIndexRecord& record = index.read_record(n);
        char counts[32];
        // Two ints of up to 11 characters, two spaces, the newline and the closing null make 26
        // bytes, within the 32.
        std::snprintf(counts, sizeof counts, " %3d %3d\n", record.ingestion_form_count(),
                      record.inhalation_form_count());
        std::string name = utf8_of(record.nuclide_name());
        // "Am-241" gets one space; a name of seven bytes or more stays whole.
        if (name.size() < 7) name.resize(7, ' ');
        text += name;
        text += counts;
    }
    if (!index.failure().empty()) {
        context.err << "pellion list: the reference data cannot be used: "
                    << data_problem_text(
                           {shown_path(found.files.index, options.data).generic_string() + ": " +
                            index.failure() + "."},
                           options.data)
                    << "\n";
        return ExitDataProblem;
    }
    context.out << text;
    return checked_output_status(context, "list", ExitSuccess);
}

}  // namespace pellion
