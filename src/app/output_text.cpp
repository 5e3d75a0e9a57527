/*
 * Appends CSV and JSON values to the caller's string, leaving separators between calls to the
 * caller. 8-bit text is converted to UTF-8 on the way, while text meant to be UTF-8 is repaired
 * first and then copied. Numbers of both formats end in append_shortest, after a check that they
 * are finite.
 */
#include "app/output_text.h"

#include <charconv>
#include <cmath>

#include "textio/codepage.h"

namespace pellion {

namespace {

// Quotes, backslashes and control characters escaped; other bytes in UTF-8,
// converted from 8-bit text unless they are UTF-8 already.
void append_json_escaped(std::string& out, std::string_view text, bool eight_bit) {
    constexpr char Hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        // Plain char may be signed; without the cast a byte from 0x80 up could be negative and
        // pass for a control character.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20) {
                    out += "\\u00";
                    out += Hex[byte >> 4];
                    out += Hex[byte & 0x0F];
                } else if (eight_bit) {
                    append_utf8(out, std::string_view(&c, 1));
                } else {
                    // Copying byte by byte keeps multi-byte characters whole, as none of their
                    // bytes is below 0x80.
                    out += c;
                }
        }
    }
    out += '"';
}

}  // namespace

void append_csv_field(std::string& out, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        append_utf8(out, text);
        return;
    }
    out += '"';
    for (const char c : text) {
        // A quote inside the field is doubled: a"b becomes "a""b".
        if (c == '"') out += '"';
        append_utf8(out, std::string_view(&c, 1));
    }
    out += '"';
}

void append_csv_number(std::string& out, double value) {
    if (std::isfinite(value)) append_shortest(out, value);
}

void append_json_text(std::string& out, std::string_view text) {
    if (text.empty()) {
        out += "null";
        return;
    }
    append_json_escaped(out, text, true);
}

void append_json_utf8(std::string& out, std::string_view text) {
    append_json_escaped(out, repaired_utf8(text), false);
}

void append_json_number(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    append_shortest(out, value);
}

void append_json_sexes(std::string& out, const std::array<double, 3>& values) {
    out += "{\"male\":";
    append_json_number(out, values[0]);
    out += ",\"female\":";
    append_json_number(out, values[1]);
    out += ",\"both\":";
    append_json_number(out, values[2]);
    out += '}';
}

void append_shortest(std::string& out, double value) {
    // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308,
    // so 32 suffice and the error code is not read. to_chars writes no terminating zero;
    // result.ptr marks the end.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

}  // namespace pellion
