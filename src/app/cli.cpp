/*
 * Builds the CLI11 parser, registers the commands on it and turns the outcome of a parse into an
 * exit status. Each command receives the same CommandContext, writes to its streams and leaves its
 * status there. The other functions are helpers the commands share.
 */
#include "app/cli.h"

#include <CLI/CLI.hpp>

#include "app/cli_check_data.h"
#include "app/cli_command.h"
#include "app/cli_list.h"
#include "app/cli_plot.h"
#include "app/cli_risk.h"
#include "app/cli_tabulate.h"
#include "textio/codepage.h"

#ifndef PELLION_VERSION
// Must be a string literal, because it is joined to "pellion " at compile time below.
#define PELLION_VERSION "unknown"
#endif

namespace pellion {

// CLI11 writes to data during the parse, so it must outlive this call.
CLI::Option* add_data_option(CLI::App& command, std::filesystem::path& data) {
    return command.add_option("--data", data, "The folder that holds DATA (default: .)");
}

std::string data_problem_text(const DataProblem& problem, const std::filesystem::path& data) {
    return utf8_of(problem.message) + " (looked in " + data.string() + ")";
}

int checked_output_status(CommandContext& context, std::string_view command, int status) {
    // Buffered text may fail only when it is written out, so the flush has to precede the test of
    // the stream.
    context.out.flush();
    if (context.out) return status;
    context.err << "pellion" << (command.empty() ? "" : " ") << command
                << ": cannot write to the standard output\n";
    return ExitDataProblem;
}

int run_command_line(int argc, const char* const* argv, Clock& clock, std::ostream& out,
                     std::ostream& err, bool progress) {
    CLI::App app{
        "Pellion: lifetime cancer risk per unit intake of a radionuclide, by age at "
        "exposure, sex and cancer site. Without a command it runs interactively.",
        "pellion"};
    app.set_version_flag("--version", "pellion " PELLION_VERSION);
    // A missing command is told after parsing, so that a stray word is named.
    app.require_subcommand(0, 1);

    // The command callbacks keep a reference to this, so it must live until parse has returned.
    CommandContext context{clock, out, err, progress};
    setup_tabulate(app, context);
    setup_check_data(app, context);
    setup_list(app, context);
    setup_risk(app, context);
    setup_plot(app, context);

    // CLI11 reports through exceptions; they end here. The command itself runs
    // as its subcommand's callback, within parse.
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        // Help and version requests arrive here. Success derives from ParseError, so it must be
        // caught first.
        const std::vector<CLI::App*> named = app.get_subcommands();
        const std::string command = named.empty() ? "" : named.front()->get_name();
        return checked_output_status(context, command, app.exit(e, out, err));
    } catch (const CLI::ParseError& e) {
        // Prints the message; CLI11's own exit code is dropped for ExitUsage.
        app.exit(e, out, err);
        return ExitUsage;
    }
    if (app.get_subcommands().empty()) {
        err << "pellion: a command is needed: tabulate, risk, plot, check-data or list "
               "(see pellion --help)\n";
        return ExitUsage;
    }
    return context.status;
}

}  // namespace pellion
