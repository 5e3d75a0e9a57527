/*
 * Draws one form's risk coefficients by age at intake as an SVG, with a mortality and a morbidity
 * panel of three curves each. setup_plot declares the options and hands them to run_plot, which
 * first checks what needs no data, then loads the population tables and the nuclide's block, and
 * only then checks the form and site against that block. coefficient_plot gathers curves and texts
 * into a Plot, plot_svg turns it into text, and OutputTarget writes it. Messages go to
 * context.err, and the callback stores the returned exit status in context.status.
 */
#include "app/cli_plot.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <variant>

#include "app/age_line.h"
#include "app/cli_options.h"
#include "app/cli_output.h"
#include "app/cli_reference.h"
#include "app/output_words.h"
#include "app/plot_svg.h"
#include "calc/age_curves.h"
#include "refdata/nuclide_index.h"
#include "textio/codepage.h"

namespace pellion {

namespace {

// The both-sexes curve weights the sexes by their intake at each age; for
// ingestion that is the diet's, the medium of most of what is ingested.
Medium weighting_medium(IntakeRoute route) {
    return route == IntakeRoute::Inhalation ? Medium::Air : Medium::Diet;
}

std::string_view taken_in(IntakeRoute route) {
    return route == IntakeRoute::Inhalation ? "inhaled" : "ingested";
}

// The site typed, in any case and with blanks around it ignored: 1..14, or
// AllSites for "Total"; nothing when the block has no such site.
std::optional<int> site_number(const SiteNames& names, std::string_view typed) {
    // The typed text is brought to the tables' 8-bit form before it is compared, and both sides
    // are trimmed and put in lower case, so blanks that pad a name in the tables do not matter
    // either.
    const std::string key = to_lower_case(trim_blanks(eight_bit_of(typed)));
    if (key == "total") return AllSites;
    for (int s = 1; s <= SiteCount; ++s) {
        // Without the test for an empty key, a blank --site would match a site whose name is blank
        // in the block.
        if (!key.empty() && to_lower_case(trim_blanks(names[std::size_t(s)])) == key) return s;
    }
    return std::nullopt;
}

std::string site_list(const SiteNames& names) {
    std::string list;
    for (int s = 1; s <= SiteCount; ++s) {
        if (s > 1) list += ", ";
        list += utf8_of(mixed_case(trim_blanks(names[std::size_t(s)])));
    }
    return list;
}

// Only 1 takes the singular: 1 gives "1 form", while 0 and 3 give "0 forms" and "3 forms".
std::string counted(int count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

PlotPanel panel_of(std::string key, std::string title, const SexCurves& sexes) {
    PlotPanel panel{std::move(key), std::move(title), {}};
    const struct {
        const char* key;
        const char* label;
        const char* colour;
        bool dashed;
        // A reference, so the array copies no table; the values are copied into each curve before
        // the function returns, and the panel does not depend on sexes afterwards.
        const AgeTable& values;
    } curves[] = {{"male", "Male", "#1f77b4", false, sexes.male},
                  {"female", "Female", "#d62728", false, sexes.female},
                  {"both", "Both sexes", "#222222", true, sexes.both}};
    for (const auto& c : curves) {
        PlotCurve curve{c.key, c.label, c.colour, c.dashed, {}};
        // The tables count age rows from 1 and the curves from 0: row 1 goes to values[0], row 2
        // to values[1].
        for (int a = 1; a <= AgeRowCount; ++a) curve.values[std::size_t(a - 1)] = c.values[a];
        panel.curves.push_back(std::move(curve));
    }
    return panel;
}

bool has_gaps(const Plot& plot) {
    for (const PlotPanel& panel : plot.panels) {
        for (const PlotCurve& curve : panel.curves) {
            for (const double value : curve.values) {
                // Written as a negation so that NaN, for which the comparison is false, counts as
                // a gap along with 0 and negative values.
                if (!(value > 0)) return true;
            }
        }
    }
    return false;
}

// The plot of a form's curves for a site (or AllSites), titled and explained.
Plot coefficient_plot(const NuclideBlock& nuclide, const PopulationTables& population,
                      const PlotOptions& options, int site, std::optional<AgeRange> shaded) {
    const RiskBlock& block = nuclide.block;
    const Medium weighting = weighting_medium(options.route);
    const CoefficientCurves curves =
        coefficient_curves(block, options.form, site, population, weighting);
    const NuclideFacts facts = nuclide_facts(nuclide.nuclide.name, options.route, block);
    Plot plot;
    plot.title = utf8_of(nuclide.nuclide.name) + " by " + std::string(route_name(options.route)) +
                 ": risk coefficients by age at intake";
    // options.form counts from 1 and facts.forms from 0, so form 2 reads facts.forms[1]. The index
    // relies on run_plot having refused a form outside 1 to form_count.
    plot.subtitle =
        utf8_of(form_title(options.route, options.form, block.form_count,
                           facts.forms[std::size_t(options.form - 1)])) +
        "; " +
        (site == AllSites
             ? std::string("sum of the 14 sites")
             : "site " + utf8_of(mixed_case(trim_blanks(block.site_names[std::size_t(site)]))));
    plot.y_label = "Risk per Bq " + std::string(taken_in(options.route));
    plot.panels.push_back(panel_of("mortality", "Mortality", curves.mortality));
    plot.panels.push_back(panel_of("morbidity", "Morbidity", curves.morbidity));
    plot.shaded = shaded;
    plot.notes.push_back(
        "Both sexes: male and female weighted at each age as the tables weight a range, by "
        "1.05 Sm\xC2\xB2 rm and Sf\xC2\xB2 rf");
    // Ends the sentence that the note before began, so the two must stay together and in this
    // order.
    plot.notes.push_back("(S the survival and r the daily intake of " +
                         std::string(medium_noun(weighting)) + " at that age).");
    // Must come after the panels are added, since has_gaps looks at the values stored in them.
    if (has_gaps(plot)) {
        plot.notes.push_back(
            "Gaps: ages with a value of 0, which a logarithmic axis cannot show, or for both "
            "sexes with nobody alive.");
    }
    return plot;
}

}  // namespace

void setup_plot(CLI::App& app, CommandContext& context) {
    // Shared because the parser writes into it and the callback reads it after this function has
    // returned; the callback's copy of the pointer keeps it alive. context is held by reference
    // and must outlive the parsing.
    auto options = std::make_shared<PlotOptions>();
    CLI::App* plot = app.add_subcommand(
        "plot", "Draw the risk coefficients per Bq of one form against the age at intake, as SVG.");
    plot->add_option("NUCLIDE", options->nuclide, "Nuclide name, e.g. Am-241 (any case)")
        ->required();
    add_route_option(*plot, options->route);
    plot->add_option("--form", options->form,
                     "The form (ingestion) or absorption type (inhalation), from 1 (default: 1)");
    plot->add_option("--site", options->site,
                     "A cancer site, as the tables name it (default: the sum of the 14, Total)");
    plot->add_option("--ages", options->age_line,
                     "A range of ages at exposure to shade, e.g. 5,25");
    add_data_option(*plot, options->data);
    add_output_options(*plot, options->output, options->force,
                       "The SVG file to write (-: standard output)");
    // Must follow add_output_options, as get_option throws for an option that is not declared yet.
    plot->get_option("--output")->required();
    plot->callback([options, &context] { context.status = run_plot(*options, context); });
}

int run_plot(const PlotOptions& options, CommandContext& context) {
    std::ostream& err = context.err;
    auto refuse = [&](std::string_view message) {
        err << "pellion plot: " << message << "\n";
        return ExitUsage;
    };
    std::optional<AgeRange> shaded;
    if (options.age_line) {
        const std::variant<AgeRange, std::string> parsed =
            parse_age_option(eight_bit_of(*options.age_line));
        if (const std::string* problem = std::get_if<std::string>(&parsed)) {
            return refuse("--ages \"" + *options.age_line + "\": " + *problem);
        }
        shaded = std::get<AgeRange>(parsed);
    }
    // is_standard_output takes an empty path for the standard output, so an empty one is refused
    // before that test; here only "-" selects the standard output.
    if (options.output.empty()) return refuse("--output is required");
    const bool to_file = !OutputTarget::is_standard_output(options.output);
    if (to_file) {
        // Checked before the tables are loaded, so that a refused name is reported without that
        // work; open_file checks once more just before writing.
        if (auto problem = OutputTarget::check_file(options.output, options.force, options.data)) {
            return refuse(*problem);
        }
    }

    std::variant<ReferenceTables, CommandFailure> reference = load_reference_tables(options.data);
    if (const CommandFailure* failure = std::get_if<CommandFailure>(&reference)) {
        err << "pellion plot: " << failure->message << "\n";
        return failure->status;
    }
    const ReferenceTables& tables = std::get<ReferenceTables>(reference);
    std::variant<NuclideBlock, CommandFailure> loaded =
        load_nuclide_block(tables, options.data, options.route, options.nuclide);
    if (const CommandFailure* failure = std::get_if<CommandFailure>(&loaded)) {
        err << "pellion plot: " << failure->message << "\n";
        return failure->status;
    }
    const NuclideBlock& nuclide = std::get<NuclideBlock>(loaded);
    const RiskBlock& block = nuclide.block;
    const std::string name = utf8_of(nuclide.nuclide.name);
    const bool inhalation = options.route == IntakeRoute::Inhalation;

    // Only the loaded block tells how many forms there are. With a form_count of 2, --form 3 is
    // refused with "give 1 to 2".
    if (options.form < 1 || options.form > block.form_count) {
        return refuse("--form " + std::to_string(options.form) + ": " + name + " has " +
                      counted(block.form_count, inhalation ? "absorption type" : "form",
                              inhalation ? "absorption types" : "forms") +
                      " by " + std::string(route_name(options.route)) + "; give 1 to " +
                      std::to_string(block.form_count));
    }
    int site = AllSites;
    if (options.site) {
        const std::optional<int> found = site_number(block.site_names, *options.site);
        if (!found) {
            return refuse("--site \"" + *options.site + "\": not a site of " + name +
                          "; the sites are " + site_list(block.site_names) +
                          " (Total, or no --site, for their sum)");
        }
        site = *found;
    }

    const Plot plot = coefficient_plot(nuclide, tables.population, options, site, shaded);
    const std::string svg = plot_svg(plot);

    OutputTarget target(context.out);
    if (to_file) {
        std::string error;
        if (!target.open_file(options.output, options.force, options.data, error))
            return refuse(error);
    }
    // The result is not looked at, because the target keeps the error of a failed write and finish
    // then returns false.
    target.write(svg);
    if (!target.finish()) {
        err << "pellion plot: " << target.error() << "\n";
        return ExitDataProblem;
    }
    return ExitSuccess;
}

}  // namespace pellion
