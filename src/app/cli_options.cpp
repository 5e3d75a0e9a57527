/*
 * Declares options for commands to share, bound to variables that the caller owns and must keep
 * alive until the parse is over.
 */
#include "app/cli_options.h"

namespace pellion {

CLI::Option* add_route_option(CLI::App& command, IntakeRoute& route) {
    const std::map<std::string, IntakeRoute> routes = {{"inhalation", IntakeRoute::Inhalation},
                                                       {"ingestion", IntakeRoute::Ingestion},
                                                       {"h", IntakeRoute::Inhalation},
                                                       {"g", IntakeRoute::Ingestion}};
    // The transform swaps the typed word for its mapped route before CLI11 converts it, so "h" and
    // "inhalation" store the same value.
    return command.add_option("--route", route, "inhalation or ingestion (or their letters h, g)")
        ->required()
        ->type_name("TEXT")
        ->transform(one_of(routes, "{inhalation,ingestion,h,g}"));
}

// Neither option is required; output and force keep the caller's values when not given.
void add_output_options(CLI::App& command, std::filesystem::path& output, bool& force,
                        const std::string& output_help) {
    command.add_option("--output", output, output_help);
    command.add_flag("--force", force, "Replace an existing output file");
}

}  // namespace pellion
