// The number conversions: reading the coefficient fields of a risk block of the
// generated sample data (the reader, the checked field reader, the reference
// reader it replaced, and std::from_chars on the same digits), formatting a table
// row and the default text of a number.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "../tests/reference_number_reader.h"
#include "../tests/test_files.h"
#include "textio/numbers.h"

namespace {

using pellion::test_files::read_file;
using pellion::test_files::TempDir;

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

// The coefficient fields of the first nuclide's inhalation block (3 forms of
// 14 sites of 111 ages) of a generated sample set, as the loader cuts them, and
// the same digits as std::from_chars takes them: no leading blanks, E for D.
struct BlockFields {
    std::string records;
    std::vector<std::string_view> fields;
    std::vector<std::string> plain_digits;
    std::string problem;

    BlockFields() {
        const TempDir folder("bench-numbers");
        const std::string command = std::string("'") + PELLION_SAMPLE_GENERATOR + "' '" +
                                    folder.path().string() + "' >/dev/null";
        if (std::system(command.c_str()) != 0) {
            problem = "the sample generator failed";
            return;
        }
        constexpr std::size_t IndexRecordLength = 39, RiskRecordLength = 61;
        constexpr std::size_t RecordsPerForm = 1 + 14 * (1 + 111);
        const std::string index = read_file(folder / "DATA/RskInd.NDX");
        const std::string risks = read_file(folder / "DATA/KARVOINH.RSK");
        if (index.size() < IndexRecordLength) {
            problem = "no index record";
            return;
        }
        const auto first = static_cast<std::size_t>(pellion::text_to_number(index.substr(27, 8)));
        const auto forms = static_cast<std::size_t>(pellion::text_to_number(index.substr(35, 2)));
        const std::size_t length = forms * RecordsPerForm * RiskRecordLength;
        if (first < 1 || forms < 1 || (first - 1) * RiskRecordLength + length > risks.size()) {
            problem = "no risk block";
            return;
        }
        const std::size_t start = (first - 1) * RiskRecordLength;
        records = risks.substr(start, length);
        for (std::size_t r = 0; r < forms * RecordsPerForm; ++r) {
            const std::size_t in_form = r % RecordsPerForm;
            if (in_form == 0 || (in_form - 1) % 112 == 0) continue;  // label or site record
            const std::string_view record(records.data() + r * RiskRecordLength, RiskRecordLength);
            for (const Field& f : Coefficients) fields.push_back(record.substr(f.offset, f.width));
        }
        for (std::string_view field : fields) {
            std::string digits(field.substr(std::min(field.find_first_not_of(' '), field.size())));
            std::replace(digits.begin(), digits.end(), 'D', 'E');
            plain_digits.push_back(std::move(digits));
        }
    }
};

const BlockFields& block_fields() {
    static const BlockFields block;
    return block;
}

// One iteration reads the whole block; "per_field" is the time of one field.
template <class Texts, class Read>
void read_block(benchmark::State& state, const Texts& texts, Read read) {
    if (!block_fields().problem.empty()) {
        state.SkipWithError(block_fields().problem.c_str());
        return;
    }
    for (auto _ : state) {
        double sum = 0.0;
        for (const auto& text : texts) sum += read(text);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["fields"] = static_cast<double>(texts.size());
    state.counters["per_field"] = benchmark::Counter(
        static_cast<double>(texts.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_RiskBlock_TextToNumber(benchmark::State& state) {
    read_block(state, block_fields().fields,
               [](std::string_view field) { return pellion::text_to_number(field); });
}
BENCHMARK(BM_RiskBlock_TextToNumber);

void BM_RiskBlock_FieldToNumber(benchmark::State& state) {
    read_block(state, block_fields().fields,
               [](std::string_view field) { return pellion::field_to_number(field).value_or(0); });
}
BENCHMARK(BM_RiskBlock_FieldToNumber);

// Out of line, as the reader it replaced was: the same call for both.
[[gnu::noinline]] double reference_reader(std::string_view field) {
    return pellion::reference::reference_text_to_number(field);
}

void BM_RiskBlock_ReferenceReader(benchmark::State& state) {
    read_block(state, block_fields().fields, reference_reader);
}
BENCHMARK(BM_RiskBlock_ReferenceReader);

void BM_RiskBlock_StdFromChars(benchmark::State& state) {
    read_block(state, block_fields().plain_digits, [](const std::string& digits) {
        double value = 0.0;
        std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return value;
    });
}
BENCHMARK(BM_RiskBlock_StdFromChars);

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
