/*
 * Turns the arguments of one subcommand into the tables of the chosen nuclides, on a stream or in
 * a file. Typed values are checked before the reference data are loaded, and the data before the
 * output is opened, so that a refusal leaves no output behind. Workers then make the text of one
 * nuclide each, while a single consumer gathers the texts into one buffer in the order of the
 * chosen list. A damaged block costs only its own nuclide, but a failed read of the risk file
 * withholds the step that completes the output.
 */
#include "app/cli_tabulate.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "app/age_line.h"
#include "app/cli_options.h"
#include "app/cli_output.h"
#include "app/cli_reference.h"
#include "app/ordered_work.h"
#include "app/provenance.h"
#include "app/report_head.h"
#include "calc/nuclide_tables.h"
#include "calc/population_curves.h"
#include "refdata/data_folder.h"
#include "refdata/nuclide_index.h"
#include "refdata/population.h"
#include "refdata/record_file.h"
#include "refdata/risk_file.h"
#include "textio/codepage.h"

namespace pellion {

namespace fs = std::filesystem;

namespace {

// Output is handed on in pieces of about this size.
constexpr std::size_t BufferSize = std::size_t{1} << 20;

// What one worker keeps from nuclide to nuclide: its own handle on the risk
// file, the storage of a block and of its fitted curves. The block's megabyte
// is first taken on the worker's own thread.
struct NuclideWorker {
    RecordFile risk_file;
    // Empty until this worker has loaded its first block; each later load is handed the storage of
    // the one before.
    std::optional<RiskBlock> block;
    NuclideCurves curves;
    std::optional<BlockLocation> fitted;  // where block and curves came from
};

// A nuclide's text, or why it was left out.
struct NuclideText {
    std::string text;
    std::optional<std::string> problem;  // UTF-8
    bool unreadable = false;             // the problem is a failed open or read
};

}  // namespace

// hardware_concurrency gives 0 when the number is unknown, which becomes one job; 12 threads give
// 12 jobs, and 400 give MaxJobs, 256.
int default_jobs() {
    const unsigned threads = std::thread::hardware_concurrency();
    return threads == 0 ? 1 : int(std::min<unsigned>(threads, MaxJobs));
}

// The parser fills the options after this function has returned, so they live in a shared_ptr that
// the callback's copy keeps alive. The context is captured by reference and must outlive the
// parse.
void setup_tabulate(CLI::App& app, CommandContext& context) {
    auto options = std::make_shared<TabulateOptions>();
    CLI::App* tabulate = app.add_subcommand(
        "tabulate", "Write the tables of one route for nuclides and ranges of ages at exposure.");
    tabulate->add_option("NUCLIDE", options->nuclides, "Nuclide names, e.g. Am-241 (any case)");
    tabulate->add_flag("--all", options->all, "Every nuclide of the index, in index order");
    add_route_option(*tabulate, options->route);
    // Each --ages takes one value only, so that a nuclide name typed after it is not swallowed as
    // another range; take_all keeps every repetition in the order given.
    tabulate
        ->add_option("--ages", options->age_lines,
                     "Initial and final age at exposure, e.g. 5,25; may be repeated")
        ->required()
        ->allow_extra_args(false)
        ->take_all();
    add_data_option(*tabulate, options->data);
    const std::map<std::string, TableFormat> formats = {
        {"report", TableFormat::Report}, {"csv", TableFormat::Csv}, {"json", TableFormat::Json}};
    tabulate->add_option("--format", options->format, "report (the default), csv or json")
        ->type_name("TEXT")
        ->transform(one_of(formats, "{report,csv,json}"));
    add_output_options(*tabulate, options->output, options->force,
                       "Write to this file (default, or -: standard output)");
    // Set before parsing, so that a typed --jobs replaces it.
    options->jobs = default_jobs();
    tabulate
        ->add_option("--jobs", options->jobs,
                     "Nuclides computed at once, on as many threads (default: one per hardware "
                     "thread); the output is the same for any number")
        ->type_name("N")
        ->check(CLI::Range(1, MaxJobs));
    // A callback returns nothing, so the exit status travels in the context.
    tabulate->callback([options, &context] { context.status = run_tabulate(*options, context); });
}

// Returns ExitUsage for arguments or an output file that are refused, ExitDataProblem for unusable
// data, a nuclide left out or output that could not be completed, and ExitSuccess otherwise.
int run_tabulate(const TabulateOptions& options, CommandContext& context) {
    std::ostream& err = context.err;
    auto refuse = [&](std::string_view message) {
        err << "pellion tabulate: " << message << "\n";
        return ExitUsage;
    };
    if (options.all && !options.nuclides.empty()) {
        return refuse("give either nuclide names or --all, not both");
    }
    if (!options.all && options.nuclides.empty()) {
        return refuse("name at least one nuclide (e.g. Am-241), or give --all");
    }
    if (options.age_lines.empty()) return refuse("give at least one range, e.g. --ages 5,25");
    std::vector<AgeRange> ranges;
    for (const std::string& line : options.age_lines) {
        // The parser gets 8-bit text, while the message quotes the line as it was typed.
        const std::variant<AgeRange, std::string> parsed = parse_age_option(eight_bit_of(line));
        if (const std::string* problem = std::get_if<std::string>(&parsed)) {
            return refuse("--ages \"" + line + "\": " + *problem);
        }
        ranges.push_back(std::get<AgeRange>(parsed));
    }
    // Tested before the data are loaded so that a refusal comes early; open_file may still refuse
    // the file later.
    const bool to_file = !OutputTarget::is_standard_output(options.output);
    if (to_file) {
        if (auto problem = OutputTarget::check_file(options.output, options.force, options.data)) {
            return refuse(*problem);
        }
    }

    const DataFolderResult data = locate_data_files(options.data);
    if (data.problem) {
        err << "pellion tabulate: the reference data cannot be used: "
            << data_problem_text(*data.problem, options.data) << "\n";
        return ExitDataProblem;
    }
    const Loaded<PopulationTables> population = load_population(data.files, options.data);
    if (const DataProblem* problem = population.problem()) {
        err << "pellion tabulate: the reference data cannot be used: "
            << data_problem_text(*problem, options.data) << "\n";
        return ExitDataProblem;
    }
    // ranges and age_lines were filled in step, so r finds the typed line that belongs to a range.
    for (std::size_t r = 0; r < ranges.size(); ++r) {
        const AgeRange ages = ranges[r];
        if (auto problem =
                range_problem(*population, options.route, ages.initial_age, ages.final_age)) {
            const int status =
                refuse("--ages \"" + options.age_lines[r] + "\": " + problem_text(*problem));
            // An overflow is put down to the data and not to what was typed, so only the status
            // differs; refuse has already printed the message.
            return problem->kind == RangeProblem::Kind::Overflow ? ExitDataProblem : status;
        }
    }

    const auto unusable = [&](const DataProblem& problem) {
        err << "pellion tabulate: the reference data cannot be used: "
            << data_problem_text(problem, options.data) << "\n";
        return ExitDataProblem;
    };
    const auto unreadable = [&](const fs::path& path, const std::string& failure) {
        return unusable({shown_path(path, options.data).generic_string() + ": " + failure + "."});
    };

    NuclideIndex index(data.files.index);
    std::vector<FoundNuclide> chosen;
    if (options.all) {
        // Records count from 1. A failed read is not tested inside the loop: it stays in the index
        // and is looked at once, before the chosen list is used.
        for (int n = 1; n <= IndexRecordCount; ++n) {
            const NuclideIndexRecord& record = index.read_record(n);
            chosen.push_back({record.nuclide_name(), record});
        }
    } else {
        // The loop goes on after an unknown name, so that one run reports all of them.
        bool unknown = false;
        for (const std::string& typed : options.nuclides) {
            std::variant<FoundNuclide, std::string> found = find_typed_nuclide(index, typed);
            if (const std::string* message = std::get_if<std::string>(&found)) {
                unknown = true;
                refuse(*message);
                continue;
            }
            chosen.push_back(std::get<FoundNuclide>(std::move(found)));
        }
        // A failed read outranks an unknown name, since a name may be missing only because the
        // index could not be read.
        if (!index.failure().empty()) return unreadable(data.files.index, index.failure());
        if (unknown) return ExitUsage;
    }
    if (!index.failure().empty()) return unreadable(data.files.index, index.failure());

    const fs::path& risk_path =
        options.route == IntakeRoute::Inhalation ? data.files.inhalation : data.files.ingestion;
    // A handle on the risk file per worker, the first before any output is
    // opened; should the system refuse more handles, fewer workers do the work.
    std::vector<NuclideWorker> workers;
    // No more workers than nuclides: 16 jobs for 3 nuclides give 3. The inner max keeps the upper
    // bound at 1 or more, as clamp needs a lower bound that does not exceed it.
    const int wanted = std::clamp(options.jobs, 1, std::max(int(chosen.size()), 1));
    workers.reserve(std::size_t(wanted));
    for (int w = 0; w < wanted; ++w) {
        workers.push_back(
            {RecordFile(risk_path, RiskRecordLength), std::nullopt, NuclideCurves(), std::nullopt});
        // The first worker stays in the list even when its file did not open, so that front()
        // exists below and can say why.
        if (w > 0 && !workers.back().risk_file.is_open()) {
            workers.pop_back();
            break;
        }
    }
    if (!workers.front().risk_file.is_open()) {
        return unreadable(risk_path, workers.front().risk_file.failure());
    }

    OutputTarget target(context.out);
    if (to_file) {
        std::string error;
        if (!target.open_file(options.output, options.force, options.data, error))
            return refuse(error);
    }

    const fs::path risk_shown = shown_path(risk_path, options.data);
    // The curves and weights depend on the route and the ages but not on the nuclide, so they are
    // made once and only read by the workers.
    const PopulationCurves population_curves(*population);
    std::vector<RangeWeights> weights;
    for (const AgeRange& ages : ranges) {
        weights.push_back(population_curves.range_weights(options.route, ages));
    }
    // Read once, so that all tables of a run carry the same date however long it takes.
    const std::string date_line = report_date_line(context.clock.now());

    // Runs on a worker's thread. It changes nothing but its own worker and out, and everything
    // else it captures is only read. out is reset first, as it may still hold an earlier nuclide's
    // text.
    const auto make = [&](NuclideWorker& worker, int i, NuclideText& out) {
        const FoundNuclide& nuclide = chosen[std::size_t(i)];
        out.text.clear();
        out.problem.reset();
        out.unreadable = false;
        const BlockLocation location = block_location(nuclide.record, options.route);
        // Index entries that share a block follow each other; the block and its
        // fitted curves are still there.
        if (worker.fitted != location) {
            // Forgotten before the load and set again only after the fit, so that a failed load
            // cannot pass off the earlier curves as those of this block.
            worker.fitted.reset();
            Loaded<RiskBlock> block =
                load_risk_block(worker.risk_file, risk_shown, location,
                                worker.block ? std::move(*worker.block) : RiskBlock());
            if (const DataProblem* problem = block.problem()) {
                out.problem = utf8_of(problem->message);
                // The handle's failure tells a file that could not be read from a block that was
                // read but is damaged. It is cleared so that the next nuclide is not blamed for
                // it.
                out.unreadable = !worker.risk_file.failure().empty();
                worker.risk_file.clear_failure();
                return;
            }
            worker.curves.fit(options.route, *block, population_curves);
            worker.block = std::move(*block);
            worker.fitted = location;
        }
        NuclideFacts facts = nuclide_facts(nuclide.name, options.route, *worker.block);
        const NuclideTables tables = nuclide_tables(std::move(facts), worker.curves, weights);
        append_nuclide_text(out.text, options.format, tables, date_line);
    };

    const OutputFrame frame = output_frame(
        options.format, provenance_of(data.files, options.data, options.route, ranges));
    std::string buffer;
    buffer.reserve(BufferSize);
    buffer += frame.head;
    bool damaged = false;
    bool unread = false;
    bool written = false;
    const bool progress = context.progress && options.all;
    // Must be called for one nuclide at a time and in order, since it changes the buffer, the
    // flags and the error stream without a lock.
    const auto take = [&](int i, NuclideText& made) {
        const FoundNuclide& nuclide = chosen[std::size_t(i)];
        if (progress) {
            // The trailing blanks cover what a longer name before this one left on the row.
            err << "\rpellion: " << i + 1 << " of " << chosen.size() << " nuclides, "
                << utf8_of(nuclide.name) << "        " << std::flush;
        }
        if (made.problem) {
            if (progress) err << "\n";
            err << "pellion tabulate: " << utf8_of(nuclide.name) << " left out: " << *made.problem
                << "\n";
            damaged = true;
            unread = unread || made.unreadable;
            return;
        }
        // Depends on what was written, not on i: when the first nuclide is left out, the second
        // still starts without a separator.
        if (written) buffer += frame.separator;
        buffer += made.text;
        written = true;
        // A piece can exceed BufferSize by nearly the last text added. The result of the write is
        // not looked at here, as finish decides below whether the output succeeded.
        if (buffer.size() >= BufferSize) {
            target.write(buffer);
            buffer.clear();
        }
    };
    for_each_in_order<NuclideText>(int(chosen.size()), std::span(workers), make, take);

    if (progress) err << "\r" << std::string(60, ' ') << "\r" << std::flush;
    // Tables with a block that could not be read are not published at all; the
    // unfinished target removes its temporary file.
    if (unread) {
        if (to_file) {
            err << "pellion tabulate: " << options.output.string()
                << " was not written, as the risk file could not be read.\n";
        }
        return ExitDataProblem;
    }
    buffer += frame.tail;
    target.write(buffer);
    if (!target.finish()) {
        err << "pellion tabulate: " << target.error() << "\n";
        return ExitDataProblem;
    }
    // Output that lacks a damaged nuclide is still completed, and the status tells the caller of
    // the gap.
    return damaged ? ExitDataProblem : ExitSuccess;
}

}  // namespace pellion
