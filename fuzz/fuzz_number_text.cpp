// number_text and format_picture on any double (bit patterns, NaN, infinities,
// subnormals) and any whole number, from the input's bytes.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "textio/numbers.h"

namespace {

using namespace pellion;

constexpr std::string_view RowPicture =
    " \\        \\ ##.##^^^^  ##.##^^^^  ##.##^^^^  ##.##^^^^  ##.##^^^^  ##.##^^^^";
constexpr std::string_view LabelledPictures[] = {"    Male: ##.##^^^^", "  Female: ##.##^^^^",
                                                 "    Both: ##.##^^^^"};

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// One "##.##^^^^" field at text[at...]: sign, d.dd, E, sign, two or more digits.
// Returns the field's width.
std::size_t check_field(std::string_view text, std::size_t at, double value) {
    FUZZ_CHECK(text.size() >= at + 9);
    const char sign = text[at];
    FUZZ_CHECK(sign == (value < 0 ? '-' : ' '));
    FUZZ_CHECK(is_digit(text[at + 1]) && text[at + 2] == '.' && is_digit(text[at + 3]) &&
               is_digit(text[at + 4]) && text[at + 5] == 'E');
    FUZZ_CHECK(text[at + 6] == '+' || text[at + 6] == '-');
    std::size_t end = at + 7;
    while (end < text.size() && is_digit(text[end])) ++end;
    // Two exponent digits while they suffice (so 19 characters for a labelled
    // picture), then as many as needed, never a padded third.
    FUZZ_CHECK(end - (at + 7) >= 2);
    FUZZ_CHECK(end - (at + 7) == 2 || text[at + 7] != '0');

    const double shown = text_to_number(text.substr(at, end - at));
    if (std::isnan(value)) {
        FUZZ_CHECK(shown == 0.0);
    } else if (std::isinf(value)) {
        FUZZ_CHECK(text.substr(at + 1, end - at - 1) == "1.00E+999");
    } else {
        // Three significant digits, so within half a unit of the last one; a
        // subnormal may land one step of the smallest double away.
        FUZZ_CHECK(text[at + 1] != '0' || value == 0.0);
        // 1.80E+308 lies past the largest double and so reads back as infinity.
        if (std::isinf(shown)) {
            FUZZ_CHECK(std::fabs(value) >= 1.795e308);
            return end - at;
        }
        const double tolerance =
            0.005 * std::fabs(value) + 2 * std::numeric_limits<double>::denorm_min();
        FUZZ_CHECK(std::fabs(shown - value) <= tolerance * (1 + 1e-12));
    }
    return end - at;
}

void check_number_text(double value) {
    const std::string text = number_text(value);
    FUZZ_CHECK(text.size() >= 3);
    FUZZ_CHECK(text.front() == (value < 0 && !std::isnan(value) ? '-' : ' '));
    FUZZ_CHECK(text.back() == ' ');
    FUZZ_CHECK(text.find(' ', 1) == text.size() - 1);
    if (std::isnan(value)) {
        FUZZ_CHECK(text == " 0 ");
        return;
    }
    if (std::isinf(value)) {
        FUZZ_CHECK(text.substr(1) == "9.99999999999999E+998 ");
        return;
    }
    // At most 15 significant digits, read back to within their rounding.
    int digits = 0;
    for (const char c : text) {
        if (c == 'E') break;
        if (is_digit(c) && (digits > 0 || c != '0')) ++digits;
    }
    FUZZ_CHECK(digits <= 15);
    if (std::fabs(value) < 1e308) {
        const double back = text_to_number(text);
        const double tolerance =
            1e-14 * std::fabs(value) + 2 * std::numeric_limits<double>::denorm_min();
        FUZZ_CHECK(std::fabs(back - value) <= tolerance);
    }
}

void check_whole_number_text(std::int64_t value) {
    const std::string text = number_text(value);
    FUZZ_CHECK(text.back() == ' ');
    FUZZ_CHECK(text.front() == (value < 0 ? '-' : ' '));
    // Up to 15 digits the plain digits; beyond, the value of a real.
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    if (magnitude < 1000000000000000ULL) {
        FUZZ_CHECK(text.substr(1) == std::to_string(magnitude) + " ");
    } else {
        const double back = text_to_number(text);
        const double exact = static_cast<double>(value);
        FUZZ_CHECK(std::fabs(back - exact) <= 1e-14 * std::fabs(exact));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputReader input(data, size);
    std::array<double, 6> values{};
    for (double& v : values) v = input.value<double>();
    const std::string_view site = input.rest();

    check_number_text(values[0]);
    std::int64_t whole;
    std::memcpy(&whole, &values[1], sizeof whole);
    check_whole_number_text(whole);

    for (const std::string_view picture : LabelledPictures) {
        const PictureValue value[] = {values[0]};
        const std::string text = format_picture(picture, value);
        FUZZ_CHECK(text.substr(0, 10) == picture.substr(0, 10));
        const std::size_t width = check_field(text, 10, values[0]);
        FUZZ_CHECK(text.size() == 10 + width);
        FUZZ_CHECK((text.size() == 19) == (width == 9));
    }

    const PictureValue row[] = {site,      values[0], values[1], values[2],
                                values[3], values[4], values[5]};
    const std::string text = format_picture(RowPicture, row);
    std::string expected_site(site.substr(0, 10));
    expected_site.resize(10, ' ');
    FUZZ_CHECK(text.substr(0, 12) == " " + expected_site + " ");
    std::size_t at = 12;
    bool narrow = true;  // every exponent in two digits
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            FUZZ_CHECK(text.substr(at, 2) == "  ");
            at += 2;
        }
        const std::size_t width = check_field(text, at, values[i]);
        at += width;
        narrow = narrow && width == 9;
    }
    FUZZ_CHECK(at == text.size());
    if (narrow) FUZZ_CHECK(text.size() == 76);
    return 0;
}
