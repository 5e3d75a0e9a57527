// Options that several commands declare alike: words mapped to enumerations,
// the route, and where the output goes.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <map>
#include <string>

#include "refdata/tables.h"

namespace pellion {

// The words of an option mapped, in any case, to their values; anything else
// is refused as "x not in {a,b}". The transformer alone would also let the
// values' own numbers through ("--route 1").
template <typename Value>
CLI::Validator one_of(const std::map<std::string, Value>& words, const std::string& listed) {
    const CLI::Validator mapped = CLI::CheckedTransformer(words, CLI::ignore_case);
    return CLI::Validator(
        [mapped, listed](std::string& value) {
            const std::string typed = value;
            if (!mapped(value).empty() || value == typed) return typed + " not in " + listed;
            return std::string();
        },
        listed);
}

// --route: inhalation or ingestion, or their letters h and g; required.
CLI::Option* add_route_option(CLI::App& command, IntakeRoute& route);

// --output FILE ("-" for the standard output) and --force.
void add_output_options(CLI::App& command, std::filesystem::path& output, bool& force,
                        const std::string& output_help);

}  // namespace pellion
