// The reference-data readers: the one block load of a run (ten forms, the
// largest a block can be), the index search, and the checks at start-up.
#include <benchmark/benchmark.h>

#include "../tests/test_refdata_fixtures.h"
#include "refdata/data_folder.h"
#include "refdata/nuclide_index.h"
#include "refdata/risk_file.h"

namespace pellion {
namespace {

void BM_LoadRiskBlockTenForms(benchmark::State& state) {
    fixture::TempDir dir;
    fixture::write_file(dir / "KARVOING.RSK", fixture::block_records(MaxForms));
    for (auto _ : state) {
        RecordFile file(dir / "KARVOING.RSK", RiskRecordLength);
        const RiskBlock block = read_risk_block(file, {1, MaxForms});
        benchmark::DoNotOptimize(block.mortality.at(111, 14, 10, 2));
    }
}
BENCHMARK(BM_LoadRiskBlockTenForms)->Unit(benchmark::kMillisecond);

// The same block checked as a run loads it: one read, its text records and
// every number field checked from memory, filled as it is checked.
void BM_LoadCheckedRiskBlockTenForms(benchmark::State& state) {
    fixture::TempDir dir;
    fixture::write_file(dir / "KARVOING.RSK", fixture::block_records(MaxForms));
    RecordFile file(dir / "KARVOING.RSK", RiskRecordLength);
    RiskBlock storage;
    for (auto _ : state) {
        Loaded<RiskBlock> block =
            load_risk_block(file, "DATA/KARVOING.RSK", {1, MaxForms}, std::move(storage));
        if (!block) {
            state.SkipWithError(block.problem()->message.c_str());
            return;
        }
        benchmark::DoNotOptimize(block->mortality.at(111, 14, 10, 2));
        storage = std::move(*block);
    }
}
BENCHMARK(BM_LoadCheckedRiskBlockTenForms)->Unit(benchmark::kMillisecond);

void BM_FindNuclide(benchmark::State& state) {
    fixture::TempDir dir;
    const auto names = fixture::index_names();
    fixture::write_file(dir / "RskInd.NDX", fixture::index_bytes(names));
    NuclideIndex index(dir / "RskInd.NDX");
    std::size_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(index.find_nuclide(names[n]));
        n = (n + 97) % names.size();
    }
}
BENCHMARK(BM_FindNuclide)->Unit(benchmark::kMicrosecond);

void BM_LocateDataFiles(benchmark::State& state) {
    fixture::TempDir dir;
    fixture::write_data_folder(dir.path());
    for (auto _ : state) benchmark::DoNotOptimize(locate_data_files(dir.path()).problem);
}
BENCHMARK(BM_LocateDataFiles)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pellion
