// The command line's documented speed case on the sample data:
//   pellion tabulate --all --route inhalation --ages 0,110 --format csv
// and the same for ingestion, written to a stream that discards the bytes.
// Target: both together in under one second on one core.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/clock.h"

namespace pellion {
namespace {

namespace fs = std::filesystem;

struct SampleData {
    fs::path folder;
    SampleData() {
        std::string pattern = (fs::temp_directory_path() / "pellion_bench_cli_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        folder = pattern;
        const std::string command =
            std::string("'") + PELLION_SAMPLE_GENERATOR + "' '" + folder.string() + "' >/dev/null";
        if (std::system(command.c_str()) != 0) folder.clear();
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

// Counts the bytes and keeps none.
class CountingBuffer final : public std::streambuf {
  public:
    std::streamsize bytes = 0;

  protected:
    std::streamsize xsputn(const char*, std::streamsize n) override {
        bytes += n;
        return n;
    }
    int_type overflow(int_type c) override {
        ++bytes;
        return c;
    }
};

class FixedClock final : public Clock {
  public:
    LocalDateTime now() override { return {2013, 1, 5, 9, 7}; }
};

void tabulate_all(benchmark::State& state, const char* route, const char* format) {
    SampleData& data = sample_data();
    if (data.folder.empty()) {
        state.SkipWithError("no sample data");
        return;
    }
    const std::string folder = data.folder.string();
    const std::vector<const char*> argv = {"pellion", "tabulate", "--all",       "--route",
                                           route,     "--ages",   "0,110",       "--format",
                                           format,    "--data",   folder.c_str()};
    FixedClock clock;
    std::streamsize bytes = 0;
    for (auto _ : state) {
        CountingBuffer sink;
        std::ostream out(&sink);
        std::ostream err(&sink);
        const int status =
            run_command_line(static_cast<int>(argv.size()), argv.data(), clock, out, err, false);
        if (status != 0) state.SkipWithError("tabulate failed");
        bytes = sink.bytes;
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_TabulateAllInhalationCsv(benchmark::State& state) {
    tabulate_all(state, "inhalation", "csv");
}
void BM_TabulateAllIngestionCsv(benchmark::State& state) {
    tabulate_all(state, "ingestion", "csv");
}
void BM_TabulateAllIngestionJson(benchmark::State& state) {
    tabulate_all(state, "ingestion", "json");
}

BENCHMARK(BM_TabulateAllInhalationCsv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TabulateAllIngestionCsv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TabulateAllIngestionJson)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace pellion
