/*
 * Computes the lifetime risk from exposure over an age range to given concentrations and writes it
 * as text, CSV or JSON. setup_risk declares the options and keeps each concentration as typed
 * beside its medium. run_risk checks them, loads the population tables and the nuclide's block,
 * and passes the tables for the range with the concentrations to concentration_risks. Checks that
 * need no data come before the loading, and the first failure ends the command with a message on
 * context.err. The text is complete before an output file is opened.
 */
#include "app/cli_risk.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <variant>

#include "app/age_line.h"
#include "app/cli_options.h"
#include "app/cli_output.h"
#include "app/cli_reference.h"
#include "app/output_words.h"
#include "app/provenance.h"
#include "calc/concentration_risk.h"
#include "textio/codepage.h"

namespace pellion {

namespace {

// Diet leaves the switch and takes the last return. A medium added to the enumeration needs its
// own case here, or its option and its messages would say --diet.
std::string_view option_of(Medium medium) {
    switch (medium) {
        case Medium::Air:
            return "--air";
        case Medium::DrinkingWater:
            return "--water";
        case Medium::Diet:
            break;
    }
    return "--diet";
}

// Whatever is not air counts as ingestion, so drinking water and diet can be given together in one
// run, while air goes with neither.
IntakeRoute route_of(Medium medium) {
    return medium == Medium::Air ? IntakeRoute::Inhalation : IntakeRoute::Ingestion;
}

// "--water (Bq/L) or --diet (Bq/kcal)": what the route takes.
std::string media_options(IntakeRoute route) {
    std::string text;
    const auto media = media_of(route);
    for (std::size_t i = 0; i < media.size(); ++i) {
        // The last of several media is joined by " or ", those before it by ", ": two read "A or
        // B", three "A, B or C".
        if (i > 0) text += i + 1 == media.size() ? " or " : ", ";
        text += std::string(option_of(media[i])) + " (" +
                std::string(concentration_unit(media[i])) + ")";
    }
    return text;
}

// A concentration as typed: a finite number, 0 or more, in the plain decimal
// or exponent form; nothing else.
std::optional<double> concentration_value(std::string_view typed) {
    while (!typed.empty() && typed.front() == ' ') typed.remove_prefix(1);
    while (!typed.empty() && typed.back() == ' ') typed.remove_suffix(1);
    // std::from_chars takes a minus sign but not a plus, so "+2.5" is passed on as "2.5".
    if (!typed.empty() && typed.front() == '+') typed.remove_prefix(1);
    double value = 0;
    const char* end = typed.data() + typed.size();
    const auto result = std::from_chars(typed.data(), end, value, std::chars_format::general);
    // The number must use up the whole text: "1,5" stops at the comma and "5 Bq" at the blank, so
    // both are refused. "1e999" is out of range, and "inf" and "nan", which from_chars does
    // accept, fail the test for a finite value.
    if (typed.empty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value + 0.0;  // -0 as 0
}

void add_concentration_option(CLI::App& command, RiskOptions& options, Medium medium,
                              const std::string& help) {
    command
        .add_option_function<std::string>(
            std::string(option_of(medium)),
            [&options, medium](const std::string& typed) {
                // Kept as text, because the route may not be known yet while the options are read;
                // run_risk compares the two later. options is captured by reference and stays
                // alive through the shared pointer held by the callback in setup_risk.
                options.concentrations.emplace_back(medium, typed);
            },
            help)
        ->type_name("NUMBER");
}

}  // namespace

void setup_risk(CLI::App& app, CommandContext& context) {
    auto options = std::make_shared<RiskOptions>();
    CLI::App* risk = app.add_subcommand(
        "risk",
        "The lifetime cancer risk of a person alive at the initial age and exposed over the "
        "range to the concentrations given, by form, site and sex.");
    risk->add_option("NUCLIDE", options->nuclide, "Nuclide name, e.g. Am-241 (any case)")
        ->required();
    add_route_option(*risk, options->route);
    risk->add_option("--ages", options->age_line, "Initial and final age at exposure, e.g. 5,25")
        ->required();
    add_concentration_option(*risk, *options, Medium::Air,
                             "Concentration in air, Bq/m3 (inhalation)");
    add_concentration_option(*risk, *options, Medium::DrinkingWater,
                             "Concentration in drinking water, Bq/L (ingestion)");
    add_concentration_option(*risk, *options, Medium::Diet,
                             "Concentration in the diet, Bq/kcal (ingestion)");
    add_data_option(*risk, options->data);
    const std::map<std::string, RiskFormat> formats = {
        {"text", RiskFormat::Text}, {"csv", RiskFormat::Csv}, {"json", RiskFormat::Json}};
    // one_of replaces the word by its value before it is stored, so "CSV" gives RiskFormat::Csv
    // and "xml" is refused.
    risk->add_option("--format", options->format, "text (the default), csv or json")
        ->type_name("TEXT")
        ->transform(one_of(formats, "{text,csv,json}"));
    add_output_options(*risk, options->output, options->force,
                       "Write to this file (default, or -: standard output)");
    risk->callback([options, &context] { context.status = run_risk(*options, context); });
}

int run_risk(const RiskOptions& options, CommandContext& context) {
    std::ostream& err = context.err;
    auto refuse = [&](std::string_view message) {
        err << "pellion risk: " << message << "\n";
        return ExitUsage;
    };
    const std::variant<AgeRange, std::string> parsed =
        parse_age_option(eight_bit_of(options.age_line));
    if (const std::string* problem = std::get_if<std::string>(&parsed)) {
        return refuse("--ages \"" + options.age_line + "\": " + *problem);
    }
    const AgeRange ages = std::get<AgeRange>(parsed);

    std::vector<MediumConcentration> concentrations;
    for (const auto& [medium, typed] : options.concentrations) {
        const std::string option(option_of(medium));
        // Tested before the number is read, so a medium of the other route is reported as such
        // even when its value is malformed too.
        if (route_of(medium) != options.route) {
            return refuse(option + " is a medium of " + std::string(route_name(route_of(medium))) +
                          "; for " + std::string(route_name(options.route)) + " give " +
                          media_options(options.route));
        }
        const std::optional<double> value = concentration_value(typed);
        if (!value) {
            return refuse(option + " \"" + typed + "\": not a number of " +
                          std::string(concentration_unit(medium)));
        }
        // Zero passes, and so counts as a given medium in the test after the loop.
        if (*value < 0) {
            return refuse(option + " \"" + typed + "\": a concentration cannot be negative");
        }
        concentrations.push_back({medium, *value});
    }
    if (concentrations.empty()) {
        return refuse("give the concentration of at least one medium: " +
                      media_options(options.route));
    }
    // Puts the media in the order of the enumeration, so --diet before --water gives the same list
    // as the other way round.
    std::sort(concentrations.begin(), concentrations.end(),
              [](const MediumConcentration& a, const MediumConcentration& b) {
                  return a.medium < b.medium;
              });

    const bool to_file = !OutputTarget::is_standard_output(options.output);
    if (to_file) {
        if (auto problem = OutputTarget::check_file(options.output, options.force, options.data)) {
            return refuse(*problem);
        }
    }

    std::variant<ReferenceTables, CommandFailure> reference = load_reference_tables(options.data);
    if (const CommandFailure* failure = std::get_if<CommandFailure>(&reference)) {
        err << "pellion risk: " << failure->message << "\n";
        return failure->status;
    }
    const ReferenceTables& tables = std::get<ReferenceTables>(reference);
    // Needs the population tables, so it cannot be joined to the earlier check of --ages, which
    // works on the typed text alone.
    if (auto problem =
            range_problem(tables.population, options.route, ages.initial_age, ages.final_age)) {
        // refuse prints the message whatever the kind of problem; only the status differs,
        // ExitDataProblem for Overflow and ExitUsage for the rest.
        const int status = refuse("--ages \"" + options.age_line + "\": " + problem_text(*problem));
        return problem->kind == RangeProblem::Kind::Overflow ? ExitDataProblem : status;
    }
    std::variant<NuclideBlock, CommandFailure> loaded =
        load_nuclide_block(tables, options.data, options.route, options.nuclide);
    if (const CommandFailure* failure = std::get_if<CommandFailure>(&loaded)) {
        err << "pellion risk: " << failure->message << "\n";
        return failure->status;
    }
    const NuclideBlock& nuclide = std::get<NuclideBlock>(loaded);

    const RangeTables range = range_tables(options.route, nuclide.block, tables.population, ages);
    ConcentrationRiskResult result;
    result.facts = nuclide_facts(nuclide.nuclide.name, options.route, nuclide.block);
    result.ages = ages;
    result.concentrations = concentrations;
    result.forms = concentration_risks(range, tables.population, concentrations);
    const AgeRange asked[] = {ages};
    const std::string text = risk_text(
        result, options.format, provenance_of(tables.files, options.data, options.route, asked));

    OutputTarget target(context.out);
    if (to_file) {
        std::string error;
        // Can still refuse a name that passed check_file above: it may have been taken during the
        // calculation, or the temporary file beside it cannot be created.
        if (!target.open_file(options.output, options.force, options.data, error))
            return refuse(error);
    }
    target.write(text);
    // Reports a failed write as well, whose own result is not tested.
    if (!target.finish()) {
        err << "pellion risk: " << target.error() << "\n";
        return ExitDataProblem;
    }
    return ExitSuccess;
}

}  // namespace pellion
