#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "textio/numbers.h"

namespace {

// One age record of a risk file: four coefficients at fixed columns, the rest unread.
constexpr std::string_view AgeRecord =
    " 25 1.234E-09 9.87E-10 1.11E-09 2.345E-09 1.98E-09 2.22E-09\r\n";
static_assert(AgeRecord.size() == 61);

struct Field {
    std::size_t offset;
    std::size_t width;
};
constexpr std::array<Field, 4> Coefficients = {{{3, 10}, {13, 9}, {31, 10}, {41, 9}}};

void BM_ReadAgeRecord(benchmark::State& state) {
    for (auto _ : state) {
        std::string_view record = AgeRecord;
        benchmark::DoNotOptimize(record);
        double sum = 0.0;
        for (const Field& f : Coefficients) {
            sum += pellion::text_to_number(record.substr(f.offset, f.width));
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadAgeRecord);

constexpr std::string_view RowPicture =
    " \\        \\ ##.##^^^^  ##.##^^^^  ##.##^^^^  ##.##^^^^  ##.##^^^^  ##.##^^^^";

void BM_FormatTableRow(benchmark::State& state) {
    const pellion::PictureValue values[] = {std::string_view("Red Marrow"),
                                            1.234567e-09,
                                            5.5e-10,
                                            8.8e-10,
                                            -2.5e-11,
                                            1.25e-09,
                                            3.3333333333333e-10};
    for (auto _ : state) {
        benchmark::DoNotOptimize(pellion::format_picture(RowPicture, values));
    }
}
BENCHMARK(BM_FormatTableRow);

void BM_NumberText(benchmark::State& state) {
    double value = 1.0 / 3.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(pellion::number_text(value));
    }
}
BENCHMARK(BM_NumberText);

}  // namespace
