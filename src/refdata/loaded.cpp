/*
 * Words a damaged field for a message: field_damage_text strips the outer blanks and picks the
 * reason, and quoted_text escapes control bytes, so a tab comes out as \x09.
 */
#include "refdata/loaded.h"

#include <cmath>

#include "textio/numbers.h"

namespace pellion {

std::string quoted_text(std::string_view text) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would count as below 0x20 without the cast;
        // they pass through unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out += Digits[byte >> 4];
            out += Digits[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string field_damage_text(std::string_view field) {
    const auto first = field.find_first_not_of(' ');
    const auto last = field.find_last_not_of(' ');
    // A field of blanks alone is quoted whole, so its width stays visible.
    const std::string_view text =
        first == std::string_view::npos ? field : field.substr(first, last - first + 1);
    const bool overflow = !std::isfinite(text_to_number(text));
    return quoted_text(text) + (overflow ? " is not a finite number" : " is not a number");
}

}  // namespace pellion
