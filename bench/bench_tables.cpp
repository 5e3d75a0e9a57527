// The tables of a nuclide: the fit of its curves and the tables of one range
// from them, the dialogue's range on a console and into a report, one nuclide
// of the sample data from its block to the last line of its report text, and
// the fit and tables of every nuclide of the sample data.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/layout.h"
#include "app/report.h"
#include "app/report_head.h"
#include "app/table_writers.h"
#include "app/tables_layout.h"
#include "app/tables_view.h"
#include "calc/nuclide_tables.h"
#include "calc/population_curves.h"
#include "refdata/data_folder.h"
#include "refdata/nuclide_index.h"
#include "refdata/population.h"
#include "refdata/risk_file.h"
#include "textio/scripted_backend.h"

namespace pellion {
namespace {

namespace fs = std::filesystem;

// Smooth made-up tables of the usual shapes: survival falling with age,
// rates rising to adulthood, coefficients falling with age at intake.
PopulationTables synthetic_population() {
    PopulationTables p;
    for (int k = 1; k <= AgeRowCount; ++k) {
        const double t = k - 1;
        p.age_grid[k] = t;
        p.survival_male[k] = 1e5 * std::exp(-std::pow(t / 78, 6));
        p.survival_female[k] = 1e5 * std::exp(-std::pow(t / 84, 6));
        const double growth = 1 - std::exp(-t / 8);
        p.rates.inhalation_male[k] = 5 + 17 * growth;
        p.rates.inhalation_female[k] = 5 + 13 * growth;
        p.rates.water_male[k] = 0.3 + 1.6 * growth;
        p.rates.water_female[k] = 0.3 + 1.2 * growth;
        p.rates.diet_male[k] = 900 + 1900 * growth;
        p.rates.diet_female[k] = 900 + 1300 * growth;
    }
    return p;
}

std::unique_ptr<RiskBlock> synthetic_block(int forms) {
    auto block = std::make_unique<RiskBlock>();
    block->form_count = forms;
    for (int f = 1; f <= forms; ++f) {
        block->form_labels[f] = "Class/Type:  " + std::string(1, "FMS"[(f - 1) % 3]) + "   1.0E-02";
        for (int a = 1; a <= AgeRowCount; ++a) {
            for (int s = 1; s <= SiteCount; ++s) {
                for (int g : {Male, Female}) {
                    const double c = 1e-9 * s * f * (1 + g) * std::exp(-(a - 1) / 40.0);
                    block->mortality.at(a, s, f, g) = c;
                    block->morbidity.at(a, s, f, g) = 1.7 * c;
                }
            }
        }
    }
    for (int s = 1; s <= SiteCount; ++s) block->site_names[s] = "SITE " + std::to_string(s);
    return block;
}

IntakeRoute route_of(const benchmark::State& state) {
    return state.range(0) == 0 ? IntakeRoute::Ingestion : IntakeRoute::Inhalation;
}

const char* route_label(IntakeRoute route) {
    return route == IntakeRoute::Ingestion ? "ingestion" : "inhalation";
}

// A three-form nuclide: the fit of its curves, once per nuclide.
void BM_FitNuclideCurves(benchmark::State& state) {
    const PopulationCurves population(synthetic_population());
    const auto block = synthetic_block(3);
    const IntakeRoute route = route_of(state);
    NuclideCurves curves;
    for (auto _ : state) {
        curves.fit(route, *block, population);
        benchmark::ClobberMemory();
    }
    state.SetLabel(route == IntakeRoute::Ingestion ? "ingestion, 6 tables"
                                                   : "inhalation, 3 tables");
}
BENCHMARK(BM_FitNuclideCurves)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same nuclide, ages 5 to 25: the intake factors and every table of the
// range from the fitted curves, once per range.
void BM_RangeTablesFromFittedCurves(benchmark::State& state) {
    const PopulationCurves population(synthetic_population());
    const auto block = synthetic_block(3);
    const IntakeRoute route = route_of(state);
    NuclideCurves curves;
    curves.fit(route, *block, population);
    for (auto _ : state) {
        benchmark::DoNotOptimize(curves.range_tables(population.range_weights(route, {5, 25})));
    }
    state.SetLabel(route_label(route));
}
BENCHMARK(BM_RangeTablesFromFittedCurves)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

fs::path make_temp_folder() {
    std::string pattern = (fs::temp_directory_path() / "pellion_bench_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

// The dialogue's range: the intake block and the tables from the fitted
// curves, laid out on a scripted console and appended to a report file.
void BM_DialogueRangeWithOutput(benchmark::State& state) {
    const PopulationCurves population(synthetic_population());
    const auto block = synthetic_block(3);
    const fs::path folder = make_temp_folder();
    ReportFile report;
    if (folder.empty() || !report.create(folder)) {
        state.SkipWithError("cannot create a report in a temporary folder");
        return;
    }
    ScriptedBackend backend;
    Console console(backend);
    const IntakeRoute route = route_of(state);
    NuclideCurves curves;
    curves.fit(route, *block, population);
    const NuclideFacts facts = nuclide_facts("Pu-239", route, *block);
    for (auto _ : state) {
        backend.type("xxxxxxxx");  // more than the waits of one set
        const RangeWeights weights = population.range_weights(route, {5, 25});
        tabulate_intake_factors(console, report, weights);
        tabulate_risk_tables(console, report, facts, curves, weights);
    }
    report.close();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    state.SetLabel(route_label(route));
}
BENCHMARK(BM_DialogueRangeWithOutput)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The generated sample data, made once per run and removed at exit.
struct SampleData {
    fs::path folder;
    DataFiles files;
    PopulationTables population;
    std::string problem;

    SampleData() {
        folder = make_temp_folder();
        if (folder.empty()) {
            problem = "no temporary folder";
            return;
        }
        const std::string command =
            std::string("'") + PELLION_SAMPLE_GENERATOR + "' '" + folder.string() + "' >/dev/null";
        if (std::system(command.c_str()) != 0) {
            problem = "the sample generator failed";
            return;
        }
        const DataFolderResult located = locate_data_files(folder);
        if (located.problem) {
            problem = located.problem->message;
            return;
        }
        files = located.files;
        Loaded<PopulationTables> loaded = load_population(files, folder);
        if (const DataProblem* failed = loaded.problem()) {
            problem = failed->message;
            return;
        }
        population = *loaded;
    }
    ~SampleData() {
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }
    const fs::path& risk_file(IntakeRoute route) const {
        return route == IntakeRoute::Ingestion ? files.ingestion : files.inhalation;
    }
};

SampleData& sample_data() {
    static SampleData data;
    return data;
}

// One nuclide of the sample data (Am-241: three absorption types, one
// chemical form), ages 5 to 25, from the load of its block to the last line of
// its report text, as tabulate makes it: block, curves, tables, text. The
// storage of the block and the curves is kept from one nuclide to the next.
void BM_OneNuclideBlockToLastLine(benchmark::State& state) {
    SampleData& data = sample_data();
    if (!data.problem.empty()) {
        state.SkipWithError(data.problem.c_str());
        return;
    }
    const IntakeRoute route = route_of(state);
    const PopulationCurves population(data.population);
    const std::vector<RangeWeights> ranges = {population.range_weights(route, {5, 25})};
    NuclideIndex index(data.files.index);
    const BlockLocation where =
        block_location(index.read_record(index.find_nuclide("Am-241")), route);
    RecordFile risks(data.risk_file(route), RiskRecordLength);
    const std::string date_line = report_date_line({2013, 1, 5, 9, 7});
    RiskBlock storage;
    NuclideCurves curves;
    std::string text;
    for (auto _ : state) {
        Loaded<RiskBlock> block = load_risk_block(risks, "risk file", where, std::move(storage));
        if (!block) {
            state.SkipWithError("the block of Am-241 is damaged");
            return;
        }
        NuclideFacts facts = nuclide_facts("Am-241", route, *block);
        curves.fit(route, *block, population);
        storage = std::move(*block);
        text.clear();
        append_nuclide_text(text, TableFormat::Report,
                            nuclide_tables(std::move(facts), curves, ranges), date_line);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["forms"] = where.form_count;
    state.SetLabel(route_label(route));
}
BENCHMARK(BM_OneNuclideBlockToLastLine)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What the dialogue does between the route answer and its first table, for
// Am-241 of the sample data: load the block (into new storage, as the
// dialogue does once), fit its curves, then for a typed range the intake block
// and the first table on a scripted console and into a report.
void BM_DialogueRouteAnswerToFirstTable(benchmark::State& state) {
    SampleData& data = sample_data();
    const fs::path folder = make_temp_folder();
    ReportFile report;
    if (!data.problem.empty() || folder.empty() || !report.create(folder)) {
        state.SkipWithError("no sample data or no report");
        return;
    }
    const IntakeRoute route = route_of(state);
    const PopulationCurves population(data.population);
    NuclideIndex index(data.files.index);
    const BlockLocation where =
        block_location(index.read_record(index.find_nuclide("Am-241")), route);
    RecordFile risks(data.risk_file(route), RiskRecordLength);
    ScriptedBackend backend;
    Console console(backend);
    for (auto _ : state) {
        const Loaded<RiskBlock> block = load_risk_block(risks, "risk file", where);
        if (!block) {
            state.SkipWithError("the block of Am-241 is damaged");
            return;
        }
        NuclideCurves curves;
        curves.fit(route, *block, population);
        const NuclideFacts facts = nuclide_facts("Am-241", route, *block);
        const RangeWeights weights = population.range_weights(route, {5, 25});
        backend.type("x");
        tabulate_intake_factors(console, report, weights);
        play(risk_table_layout(facts, curves.range_tables(weights), 0, 1), console, report);
    }
    report.close();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    state.SetLabel(route_label(route));
}
BENCHMARK(BM_DialogueRouteAnswerToFirstTable)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Every nuclide of the index, one route, ages 5 to 25: the fit of its curves
// and the tables of the range. Loading a block is reading, not computing, so
// it is left out of the time.
void BM_AllSampleNuclides(benchmark::State& state) {
    SampleData& data = sample_data();
    if (!data.problem.empty()) {
        state.SkipWithError(data.problem.c_str());
        return;
    }
    const IntakeRoute route = route_of(state);
    const PopulationCurves population(data.population);
    NuclideIndex index(data.files.index);
    RecordFile risks(data.risk_file(route), RiskRecordLength);
    std::vector<BlockLocation> blocks;
    for (int n = 1; n <= IndexRecordCount; ++n) {
        blocks.push_back(block_location(index.read_record(n), route));
    }
    NuclideCurves curves;
    std::int64_t tables = 0;
    for (auto _ : state) {
        for (const BlockLocation& where : blocks) {
            state.PauseTiming();
            const Loaded<RiskBlock> block = load_risk_block(risks, "risk file", where);
            state.ResumeTiming();
            if (!block) continue;
            curves.fit(route, *block, population);
            benchmark::DoNotOptimize(curves.range_tables(population.range_weights(route, {5, 25})));
            tables += (route == IntakeRoute::Ingestion ? 2 : 1) * where.form_count;
        }
    }
    state.counters["tables"] =
        benchmark::Counter(static_cast<double>(tables), benchmark::Counter::kAvgIterations);
    state.SetLabel(route_label(route));
}
BENCHMARK(BM_AllSampleNuclides)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace pellion
