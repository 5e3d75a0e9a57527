// text_to_number on any bytes: the same bits as the reference reader it replaced,
// never NaN, and what follows the number (or blanks before it) never changes the
// value. field_to_number on the same bytes: a field it accepts reads as
// text_to_number reads it and is finite; blanks around it change nothing; text
// after it, or any control character in it, makes it damaged.
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "../tests/reference_number_reader.h"
#include "fuzz_support.h"
#include "textio/numbers.h"

namespace {

bool same_reading(std::optional<double> a, std::optional<double> b) {
    return a.has_value() == b.has_value() &&
           (!a || std::bit_cast<std::uint64_t>(*a) == std::bit_cast<std::uint64_t>(*b));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pellion;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const double value = text_to_number(text);
    FUZZ_CHECK(!std::isnan(value));
    FUZZ_CHECK(std::bit_cast<std::uint64_t>(value) ==
               std::bit_cast<std::uint64_t>(reference::reference_text_to_number(text)));

    // "x" can continue no number, so it ends the number where it would have ended anyway.
    const double extended = text_to_number(text + "x");
    FUZZ_CHECK(extended == value && std::signbit(extended) == std::signbit(value));
    const double indented = text_to_number(" \t\r\n" + text);
    FUZZ_CHECK(indented == value && std::signbit(indented) == std::signbit(value));

    bool any_digit = false, any_control = false, only_blanks = true;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        any_digit = any_digit || (c >= '0' && c <= '9');
        any_control = any_control || byte < 0x20 || byte == 0x7f;
        only_blanks = only_blanks && c == ' ';
    }
    if (!any_digit) FUZZ_CHECK(value == 0.0);

    const std::optional<double> field = field_to_number(text);
    if (field) {
        FUZZ_CHECK(std::bit_cast<std::uint64_t>(*field) == std::bit_cast<std::uint64_t>(value));
        FUZZ_CHECK(std::isfinite(*field));
    }
    // The check without the conversion agrees, sign included.
    bool negative = true;
    FUZZ_CHECK(field_is_number(text, negative) == field.has_value());
    if (field) FUZZ_CHECK(negative == (*field < 0));
    if (only_blanks) FUZZ_CHECK(field && *field == 0.0);
    if (any_control || (!any_digit && !only_blanks)) FUZZ_CHECK(!field);
    FUZZ_CHECK(same_reading(field_to_number("  " + text + "  "), field));
    FUZZ_CHECK(!field_to_number(text + "x"));
    return 0;
}
