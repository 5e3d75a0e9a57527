// The tables of one age range: computation alone, with screen and report, and
// the computation for every nuclide of the generated sample data.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/report.h"
#include "app/tables_view.h"
#include "calc/intake.h"
#include "calc/risk_table.h"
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

void compute_range(const RiskBlock& block, const PopulationTables& p, IntakeRoute route,
                   int initial_age, int final_age) {
    const AgeRange ages{initial_age, final_age};
    for (const Medium medium : media_of(route)) {
        benchmark::DoNotOptimize(intake_factors(p, medium, ages));
        for (int j = 1; j <= block.form_count; ++j) {
            benchmark::DoNotOptimize(risk_table(block, j, p, medium, ages));
        }
    }
}

IntakeRoute route_of(const benchmark::State& state) {
    return state.range(0) == 0 ? IntakeRoute::Ingestion : IntakeRoute::Inhalation;
}

// A three-form nuclide, ages 5 to 25: intake factors and every table.
void BM_TableSetComputation(benchmark::State& state) {
    const PopulationTables p = synthetic_population();
    const auto block = synthetic_block(3);
    for (auto _ : state) compute_range(*block, p, route_of(state), 5, 25);
    state.SetLabel(route_of(state) == IntakeRoute::Ingestion ? "ingestion, 6 tables"
                                                             : "inhalation, 3 tables");
}
BENCHMARK(BM_TableSetComputation)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

fs::path make_temp_folder() {
    std::string pattern = (fs::temp_directory_path() / "pellion_bench_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

// The same, laid out on a scripted console and appended to a report file.
void BM_TableSetWithOutput(benchmark::State& state) {
    const PopulationTables p = synthetic_population();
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
    for (auto _ : state) {
        backend.type("xxxxxxxx");  // more than the waits of one set
        tabulate_intake_factors(console, report, route, p, 5, 25);
        if (route == IntakeRoute::Ingestion) {
            tabulate_ingestion_risks(console, report, "Pu-239", *block, p, 5, 25);
        } else {
            tabulate_inhalation_risks(console, report, "Pu-239", *block, p, 5, 25);
        }
    }
    report.close();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
BENCHMARK(BM_TableSetWithOutput)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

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
};

SampleData& sample_data() {
    static SampleData data;
    return data;
}

// Every nuclide of the index, one route, ages 5 to 25. Loading a block is
// reading, not computing, so it is left out of the time.
void BM_AllSampleNuclides(benchmark::State& state) {
    SampleData& data = sample_data();
    if (!data.problem.empty()) {
        state.SkipWithError(data.problem.c_str());
        return;
    }
    const IntakeRoute route = route_of(state);
    NuclideIndex index(data.files.index);
    RecordFile risks(route == IntakeRoute::Ingestion ? data.files.ingestion : data.files.inhalation,
                     RiskRecordLength);
    std::vector<BlockLocation> blocks;
    for (int n = 1; n <= IndexRecordCount; ++n) {
        blocks.push_back(block_location(index.read_record(n), route));
    }
    std::int64_t tables = 0;
    for (auto _ : state) {
        for (const BlockLocation& where : blocks) {
            state.PauseTiming();
            const Loaded<RiskBlock> block = load_risk_block(risks, "risk file", where);
            state.ResumeTiming();
            if (!block) continue;
            compute_range(*block, data.population, route, 5, 25);
            tables += (route == IntakeRoute::Ingestion ? 2 : 1) * where.form_count;
        }
    }
    state.counters["tables"] =
        benchmark::Counter(static_cast<double>(tables), benchmark::Counter::kAvgIterations);
    state.SetLabel(route == IntakeRoute::Ingestion ? "ingestion" : "inhalation");
}
BENCHMARK(BM_AllSampleNuclides)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace pellion
