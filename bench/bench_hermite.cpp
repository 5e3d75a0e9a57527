/*
 * Times a cubic Hermite slope fit on a fixed 111-point curve together with one integral that takes
 * the fresh slopes.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "calc/hermite.h"

namespace {

constexpr int Ages = 111;

// A survival-like curve over the age grid: smooth, decreasing, with a hump.
void BM_SlopesAndIntegral(benchmark::State& state) {
    // Element 0 is only padding, as the grid counts from 1: x[1] is age 0 and x[111] is age 110.
    std::vector<double> x(Ages + 1, 0.0), f(Ages + 1, 0.0), d(Ages + 1, 0.0);
    for (int k = 1; k <= Ages; ++k) {
        x[k] = k - 1;
        f[k] = std::exp(-0.0001 * x[k] * x[k]) * (1.0 + 0.1 * std::sin(0.2 * x[k]));
    }
    for (auto _ : state) {
        pellion::cubic_hermite_slopes(Ages, x, f, d);
        bool skip_checks = false;
        int status = 0;
        benchmark::DoNotOptimize(
            pellion::cubic_hermite_integral(Ages, x, f, d, skip_checks, 6, 26, status));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SlopesAndIntegral);

}  // namespace
