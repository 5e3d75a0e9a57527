// text_to_number on any bytes: the same bits as the reference reader it replaced,
// never NaN, and what follows the number (or blanks before it) never changes the
// value.
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "../tests/reference_number_reader.h"
#include "fuzz_support.h"
#include "textio/numbers.h"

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

    bool any_digit = false;
    for (const char c : text) any_digit = any_digit || (c >= '0' && c <= '9');
    if (!any_digit) FUZZ_CHECK(value == 0.0);
    return 0;
}
