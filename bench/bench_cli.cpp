// The command line's speed case on the generated sample data,
//   pellion tabulate --all --route R --ages 0,110 --format csv [--jobs N]
// run in this process with the bytes discarded, and the figures that compare
// runs, each a ratio of two runs measured in the same iteration:
//   - all threads against --jobs 1, and microseconds per table;
//   - 16 ranges against 1, with all threads;
//   - --jobs 1 against an earlier build of the program, both as processes
//     writing to /dev/null: configure with -DPELLION_BENCH_BASELINE=/path/to/
//     that/pellion (for instance one built from the commit before a change);
//   - the peak resident memory of --all with all threads, as a process.
// "All threads" is the default of --jobs: one per hardware thread.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "app/cli.h"
#include "app/clock.h"
#include "refdata/data_folder.h"
#include "refdata/nuclide_index.h"

extern char** environ;

namespace pellion {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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

class FixedClock final : public pellion::Clock {
  public:
    LocalDateTime now() override { return {2013, 1, 5, 9, 7}; }
};

const char* route_word(const benchmark::State& state) {
    return state.range(0) == 0 ? "inhalation" : "ingestion";
}

int all_threads() {
    return std::max(1, int(std::thread::hardware_concurrency()));
}

// The tables of --all for a route: one per form, per medium for ingestion.
double table_count(const fs::path& folder, const char* route) {
    const DataFolderResult data = locate_data_files(folder);
    NuclideIndex index(data.files.index);
    const bool ingestion = std::string(route) == "ingestion";
    double tables = 0;
    for (int n = 1; n <= IndexRecordCount; ++n) {
        const BlockLocation block = block_location(
            index.read_record(n), ingestion ? IntakeRoute::Ingestion : IntakeRoute::Inhalation);
        tables += (ingestion ? 2 : 1) * std::clamp(block.form_count, 0, MaxForms);
    }
    return tables;
}

// --all for a route with the first `ranges` of 16 ranges, and --jobs unless
// jobs is 0: 0-110 first, then 5-year ranges and the two shortest ones.
std::vector<std::string> tabulate_arguments(const char* route, int ranges, int jobs) {
    std::vector<std::string> args = {"tabulate", "--all", "--route", route,
                                     "--format", "csv",   "--data",  sample_data().folder.string()};
    const char* const lines[] = {"0,110", "0,1",   "109,110", "0,5",   "5,10",  "10,15",
                                 "15,20", "20,25", "25,30",   "30,35", "35,40", "40,50",
                                 "50,60", "60,70", "70,90",   "90,110"};
    for (int r = 0; r < ranges && r < 16; ++r) args.insert(args.end(), {"--ages", lines[r]});
    if (jobs > 0) args.insert(args.end(), {"--jobs", std::to_string(jobs)});
    return args;
}

// One run in this process; its seconds, or a negative number when it failed.
double tabulate(const std::vector<std::string>& args, std::streamsize& bytes) {
    std::vector<const char*> argv = {"pellion"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    FixedClock clock;
    CountingBuffer sink;
    std::ostream out(&sink);
    std::ostream err(&sink);
    const auto start = Clock::now();
    const int status =
        run_command_line(static_cast<int>(argv.size()), argv.data(), clock, out, err, false);
    const std::chrono::duration<double> took = Clock::now() - start;
    bytes = sink.bytes;
    return status == 0 ? took.count() : -1;
}

struct ProcessRun {
    double seconds = -1;  // negative when it could not run or failed
    double peak_megabytes = 0;
};

// One run of a program as a process of its own, writing to /dev/null.
ProcessRun run_process(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ProcessRun run;
    const auto start = Clock::now();
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return run;
    const std::chrono::duration<double> took = Clock::now() - start;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) run.seconds = took.count();
    run.peak_megabytes = double(usage.ru_maxrss) / 1024.0;  // Linux gives kilobytes
    return run;
}

bool have_sample(benchmark::State& state) {
    if (!sample_data().folder.empty()) return true;
    state.SkipWithError("no sample data");
    return false;
}

// The peak resident memory of the program over --all with all threads. It is
// registered first, to run while this process is small: a spawned child's
// peak counts this process's size at the spawn (bench_MB) as well.
void BM_PeakMemoryAllThreads(benchmark::State& state) {
    if (!have_sample(state)) return;
    const char* route = route_word(state);
    double peak = 0;
    for (auto _ : state) {
        const ProcessRun run =
            run_process(PELLION_BINARY, tabulate_arguments(route, 1, all_threads()));
        if (run.seconds < 0) state.SkipWithError("the run failed");
        peak = std::max(peak, run.peak_megabytes);
    }
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    state.counters["peak_MB"] = peak;
    state.counters["bench_MB"] = double(self.ru_maxrss) / 1024.0;
    state.counters["threads"] = all_threads();
    state.SetLabel(route);
}
BENCHMARK(BM_PeakMemoryAllThreads)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// --all, one range, CSV, with --jobs 1 and with all threads.
void BM_TabulateAll(benchmark::State& state) {
    if (!have_sample(state)) return;
    const char* route = route_word(state);
    const int jobs = state.range(1) == 0 ? 1 : all_threads();
    const std::vector<std::string> args = tabulate_arguments(route, 1, jobs);
    std::streamsize bytes = 0;
    double seconds = 0;
    for (auto _ : state) {
        const double run = tabulate(args, bytes);
        if (run < 0) state.SkipWithError("tabulate failed");
        state.SetIterationTime(run);
        seconds += run;
    }
    const double tables = table_count(sample_data().folder, route);
    state.counters["jobs"] = jobs;
    state.counters["bytes"] = double(bytes);
    state.counters["tables"] = tables;
    state.counters["us_per_table"] = seconds * 1e6 / double(state.iterations()) / tables;
    state.SetLabel(route);
}
BENCHMARK(BM_TabulateAll)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The same run with all threads and with --jobs 1, alternately.
void BM_AllThreadsAgainstOneJob(benchmark::State& state) {
    if (!have_sample(state)) return;
    const char* route = route_word(state);
    double one = 0, all = 0;
    std::streamsize bytes = 0;
    for (auto _ : state) {
        one += tabulate(tabulate_arguments(route, 1, 1), bytes);
        all += tabulate(tabulate_arguments(route, 1, all_threads()), bytes);
    }
    state.counters["threads"] = all_threads();
    state.counters["speedup"] = one / all;
    state.SetLabel(route);
}
BENCHMARK(BM_AllThreadsAgainstOneJob)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// 16 ranges against 1, both with all threads.
void BM_SixteenRangesAgainstOne(benchmark::State& state) {
    if (!have_sample(state)) return;
    const char* route = route_word(state);
    double one = 0, sixteen = 0;
    std::streamsize bytes = 0;
    for (auto _ : state) {
        one += tabulate(tabulate_arguments(route, 1, all_threads()), bytes);
        sixteen += tabulate(tabulate_arguments(route, 16, all_threads()), bytes);
    }
    state.counters["time_ratio"] = sixteen / one;
    state.counters["bytes_16"] = double(bytes);
    state.SetLabel(route);
}
BENCHMARK(BM_SixteenRangesAgainstOne)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

#ifdef PELLION_BENCH_BASELINE
// --jobs 1 of this build against the earlier build, each as a process.
void BM_OneJobAgainstBaseline(benchmark::State& state) {
    if (!have_sample(state)) return;
    const char* route = route_word(state);
    const std::vector<std::string> base_args = tabulate_arguments(route, 1, 0);  // no --jobs
    double base = 0, now = 0;
    for (auto _ : state) {
        const ProcessRun earlier = run_process(PELLION_BENCH_BASELINE, base_args);
        const ProcessRun current = run_process(PELLION_BINARY, tabulate_arguments(route, 1, 1));
        if (earlier.seconds < 0 || current.seconds < 0) state.SkipWithError("a run failed");
        base += earlier.seconds;
        now += current.seconds;
    }
    state.counters["speedup"] = base / now;
    state.SetLabel(route);
}
BENCHMARK(BM_OneJobAgainstBaseline)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same command of this build and of the earlier one, alternately, each as a
// process: tabulate --jobs 1 of a route (Arg 0, 1), or check-data (Arg 2),
// which reads every block of both risk files. An earlier build without --jobs
// runs one thread anyway.
void BM_SameCommandAgainstBaseline(benchmark::State& state) {
    if (!have_sample(state)) return;
    const bool check = state.range(0) == 2;
    const std::vector<std::string> args =
        check ? std::vector<std::string>{"check-data", "--data", sample_data().folder.string()}
              : tabulate_arguments(route_word(state), 1, 1);
    double base = 0, now = 0;
    for (auto _ : state) {
        const ProcessRun earlier = run_process(PELLION_BENCH_BASELINE, args);
        const ProcessRun current = run_process(PELLION_BINARY, args);
        if (earlier.seconds < 0 || current.seconds < 0) state.SkipWithError("a run failed");
        base += earlier.seconds;
        now += current.seconds;
    }
    state.counters["speedup"] = base / now;
    state.SetLabel(check ? "check-data" : route_word(state));
}
BENCHMARK(BM_SameCommandAgainstBaseline)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
#endif

}  // namespace
}  // namespace pellion
