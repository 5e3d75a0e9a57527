// The number reader against the reader it replaced, bit for bit: on every number
// field of a generated sample set and on random texts of every shape the reading
// rules allow, around the 18-digit cut, halfway points and the ends of the range.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "reference_number_reader.h"
#include "test_files.h"
#include "textio/numbers.h"

namespace pellion {
namespace {

namespace fs = std::filesystem;
using reference::reference_text_to_number;
using test_files::TempDir;

std::uint64_t bits(double value) {
    return std::bit_cast<std::uint64_t>(value);
}

// Compares one text; returns whether the readers agree, so that a loop over
// millions of texts can stop at the first few differences.
::testing::AssertionResult reads_as_reference(std::string_view text) {
    const double read = text_to_number(text);
    const double expected = reference_text_to_number(text);
    if (bits(read) == bits(expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << '"' << text << "\" reads as " << read << " (bits " << std::hex << bits(read)
           << "), the reference as " << expected << " (bits " << bits(expected) << ")";
}

// Calls `visit` with each record of a file of fixed-length records.
template <class Visit>
void for_each_record(const fs::path& path, std::size_t length, Visit visit) {
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.is_open()) << path;
    std::string chunk(length * 4096, '\0');
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const std::size_t got = static_cast<std::size_t>(in.gcount());
        for (std::size_t at = 0; at + length <= got; at += length) {
            visit(std::string_view(chunk.data() + at, length));
        }
    }
}

// Calls `visit` with each line after the header lines of a text table.
template <class Visit>
void for_each_data_line(const fs::path& path, int header_lines, Visit visit) {
    const std::string bytes = test_files::read_file(path);
    ASSERT_FALSE(bytes.empty()) << path;
    std::size_t start = 0;
    for (int line = 0; start < bytes.size(); ++line) {
        std::size_t stop = bytes.find('\r', start);
        if (stop == std::string::npos) stop = bytes.size();
        if (line >= header_lines) visit(std::string_view(bytes).substr(start, stop - start));
        start = stop + 1;
        if (start < bytes.size() && bytes[start] == '\n') ++start;
    }
}

struct Field {
    std::size_t offset, width;
};

// Every number field the loaders read, read both ways; each must also pass the
// checked reader with the same value, since the sample data holds no damage.
TEST(NumberReaderReference, EveryNumberFieldOfTheSampleData) {
    const TempDir folder("numbers-reference");
    const std::string command = test_system::shell_quoted(PELLION_SAMPLE_GENERATOR) + " " +
                                test_system::shell_quoted(folder.path().string()) + " >" +
                                test_system::NullDevice;
    ASSERT_EQ(test_system::run_shell(command), 0);
    const fs::path data = folder / "DATA";

    std::size_t fields = 0, failures = 0;
    const auto check = [&](std::string_view field) {
        ++fields;
        const auto result = reads_as_reference(field);
        const std::optional<double> checked = field_to_number(field);
        if (result && checked && bits(*checked) == bits(text_to_number(field))) return;
        if (++failures <= 10) {
            ADD_FAILURE() << (result ? "\"" + std::string(field) + "\" is refused as damaged"
                                     : std::string(result.message()));
        }
    };
    const auto check_fields = [&](std::string_view text, std::initializer_list<Field> layout) {
        for (const Field& f : layout) check(text.substr(f.offset, f.width));
    };

    for_each_record(data / "RskInd.NDX", 39, [&](std::string_view record) {
        check_fields(record, {{17, 8}, {25, 2}, {27, 8}, {35, 2}});
    });
    for (const char* risks : {"KARVOINH.RSK", "KARVOING.RSK"}) {
        for_each_record(data / risks, 61, [&](std::string_view record) {
            // Age records begin with the age, right-aligned in three columns;
            // the header, form label and site records hold text there.
            const bool age_record = record[2] >= '0' && record[2] <= '9';
            if (age_record) check_fields(record, {{3, 10}, {13, 9}, {31, 10}, {41, 9}});
        });
    }
    for_each_data_line(data / "Surv90e.dat", 3, [&](std::string_view line) {
        check_fields(line, {{0, 6}, {17, 11}, {28, 11}});
    });
    for_each_data_line(data / "usage.dat", 4, [&](std::string_view line) {
        check_fields(line, {{7, 10}, {17, 10}, {27, 10}, {37, 10}, {47, 10}, {57, 10}});
    });
    EXPECT_GT(fields, 10'000'000u);  // four fields of each of millions of age records
    EXPECT_EQ(failures, 0u) << "of " << fields << " fields";
}

// Texts the reading rules accept, in every shape: blanks, sign, leading zeros,
// a point anywhere or none, 1 to 40 significant digits (the 18-digit cut among
// them), an exponent letter of each kind, and magnitudes from ordinary ones to
// the ends of the range of a real and past the exponent cap; some with text after.
class RandomNumberTexts {
  public:
    explicit RandomNumberTexts(std::uint64_t seed) : random_(seed) {}

    std::string next() {
        std::string text = pick({"", "", " ", "   ", "\t", " \r\n"});
        text += pick({"", "", "+", "-"});

        const int significant =
            pick_int({1, 2, 3, 4, 5, 8, 12, 15, 16, 17, 17, 18, 18, 18, 19, 19, 20, 25, 25, 40});
        const int zeros = chance(3) ? below(4) : chance(10) ? below(30) : 0;
        std::string digits(static_cast<std::size_t>(zeros), '0');
        digits.push_back(static_cast<char>('1' + below(9)));
        for (int i = 1; i < significant; ++i) digits.push_back(static_cast<char>('0' + below(10)));
        if (chance(4)) {
            // A run of zeros or nines after a few digits: near halfway and carry.
            const char run = chance(2) ? '0' : '9';
            for (std::size_t i = std::min<std::size_t>(digits.size(), zeros + 3u);
                 i < digits.size(); ++i)
                digits[i] = run;
        }
        const int length = static_cast<int>(digits.size());
        const int point = chance(5) ? length : below(length + 1);  // length: no point
        if (point < length || chance(3)) {
            text += digits.substr(0, static_cast<std::size_t>(point)) + "." +
                    digits.substr(static_cast<std::size_t>(point));
        } else {
            text += digits;
        }

        // The decimal magnitude asked for, then the exponent that gives it.
        const std::int64_t magnitude = pick_magnitude();
        const std::int64_t exponent = magnitude - (point - zeros);
        if (exponent != 0 || chance(2)) {
            text += pick({"E", "e", "D", "d"});
            if (exponent < 0) {
                text += "-";
            } else if (chance(2)) {
                text += "+";
            }
            if (chance(8)) text += "00";
            text += std::to_string(exponent < 0 ? -exponent : exponent);
        }
        text += pick({"", "", "", " ", "x", "E", "e+", ".5", "-1", ",5", "D9"});
        return text;
    }

  private:
    std::int64_t pick_magnitude() {
        switch (below(8)) {
            case 0:
            case 1:
            case 2:
                return below(61) - 30;  // the usual sizes
            case 3:
                return -345 + below(50);  // subnormals and underflow
            case 4:
                return 295 + below(20);  // the largest reals and overflow
            case 5:
                return -330 + below(20);
            case 6:
                return pick_int({9990, 9999, 10000, 10001, -9990, -9999, -10000, -10010});
            default:
                return pick_int({123456789, -123456789, 400, -400, 308, 309, -323, -324});
        }
    }

    bool chance(int one_in) { return below(one_in) == 0; }
    int below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }
    int pick_int(std::initializer_list<int> values) {
        return *(values.begin() + below(static_cast<int>(values.size())));
    }
    std::string pick(std::initializer_list<const char*> values) {
        return *(values.begin() + below(static_cast<int>(values.size())));
    }

    std::mt19937_64 random_;
};

TEST(NumberReaderReference, RandomTextsOfEveryShape) {
    RandomNumberTexts texts(20240611);
    int failures = 0;
    for (int i = 0; i < 400'000 && failures < 10; ++i) {
        const std::string text = texts.next();
        const auto result = reads_as_reference(text);
        if (!result) {
            ++failures;
            ADD_FAILURE() << result.message();
        }
    }
}

// Random digit strings of 17, 18, 19 and 25 digits with the point in every
// position: past the 18th significant digit, digits before the point count as
// zeros and those after it are dropped.
TEST(NumberReaderReference, TheEighteenDigitCut) {
    std::mt19937_64 random(18);
    int failures = 0;
    for (int i = 0; i < 100'000 && failures < 10; ++i) {
        const int length = std::vector<int>{17, 18, 19, 25}[random() % 4];
        std::string digits;
        for (int d = 0; d < length; ++d) digits.push_back(static_cast<char>('0' + random() % 10));
        if (digits[0] == '0') digits[0] = '1';
        const std::size_t point = random() % (digits.size() + 1);
        const std::string text = digits.substr(0, point) + "." + digits.substr(point) + "e" +
                                 std::to_string(static_cast<int>(random() % 40) - 20);
        const auto result = reads_as_reference(text);
        if (!result) {
            ++failures;
            ADD_FAILURE() << result.message();
        }
    }
}

// Whole numbers exactly halfway between two neighbouring reals (and one either
// side of them), written with the point moved and the exponent to match: ties go
// to the even neighbour.
TEST(NumberReaderReference, HalfwayBetweenNeighbouringReals) {
    std::mt19937_64 random(53);
    int failures = 0;
    for (int i = 0; i < 100'000 && failures < 10; ++i) {
        // A real of 53 significant bits whose last bit is worth 2^shift: the
        // point halfway to the next one is a whole number of at most 18 digits.
        const int shift = 1 + static_cast<int>(random() % 6);
        const std::uint64_t significand = (std::uint64_t{1} << 52) | (random() >> 12);
        const std::uint64_t halfway = (significand << shift) + (std::uint64_t{1} << (shift - 1));
        for (const std::uint64_t whole : {halfway - 1, halfway, halfway + 1}) {
            const std::string digits = std::to_string(whole);
            const std::size_t point = random() % (digits.size() + 1);
            const std::string text = digits.substr(0, point) + "." + digits.substr(point) + "E" +
                                     std::to_string(digits.size() - point);
            const auto result = reads_as_reference(text);
            if (!result) {
                ++failures;
                ADD_FAILURE() << result.message();
            }
        }
        const double low = static_cast<double>(significand << shift);
        const std::string tie = std::to_string(halfway);
        EXPECT_EQ(text_to_number(tie), significand % 2 == 0 ? low : std::nextafter(low, 2 * low))
            << tie;
    }
}

struct KnownCase {
    std::string_view text;
    double value;
};

// The ends of the range, where the value is known: the threshold of overflow,
// the smallest normal real, the subnormals and the point halfway to zero.
TEST(NumberReaderReference, TheEndsOfTheRange) {
    constexpr double Max = std::numeric_limits<double>::max();
    constexpr double Inf = std::numeric_limits<double>::infinity();
    constexpr double Tiny = std::numeric_limits<double>::denorm_min();
    const std::vector<KnownCase> cases = {
        {"1.7976931348623157e308", Max},
        {"1.79769313486231580e308", Max},  // below max + half an ulp
        {"1.79769313486231581e308", Inf},  // above it
        {"-1.79769313486231581e308", -Inf},
        {"179769313486231580000e288", Max},
        {"2.2250738585072014e-308", std::numeric_limits<double>::min()},
        {"2.2250738585072011e-308", 2.2250738585072011e-308},  // the largest subnormal
        {"4.9406564584124654e-324", Tiny},
        {"2.47032822920623273e-324", Tiny},  // just above half of the smallest subnormal
        {"2.47032822920623272e-324", 0.0},   // just below it
        {"-2.47032822920623272e-324", -0.0},
        {"7.41098468761869816e-324", Tiny},      // just below 1.5 times the smallest
        {"7.41098468761869817e-324", 2 * Tiny},  // just above it
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"1e9999", Inf},
        {"1e10000", Inf},
        {"1e-10000", 0.0},
        {"0.000000001e9999", Inf},
        {"100000000000000000000000e-10020", 0.0},
        {"-0", 0.0},
        {"-0e-400", 0.0},
    };
    for (const KnownCase& c : cases) {
        EXPECT_TRUE(reads_as_reference(c.text));
        EXPECT_EQ(bits(text_to_number(c.text)), bits(c.value)) << c.text;
    }
}

}  // namespace
}  // namespace pellion
