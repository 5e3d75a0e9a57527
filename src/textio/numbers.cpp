#include "textio/numbers.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace pellion {

namespace {

// Reading keeps this many significant digits; formatting starts from as many.
constexpr int KeptDigits = 18;
constexpr int DefaultTextDigits = 15;
constexpr int ExponentCap = 9999;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// A positive value as significant digits d1 d2 ... and the power of ten of d1.
struct DigitString {
    std::string digits;
    int exponent = 0;
};

// The 18 significant digits of a finite, non-zero |value|, correctly rounded.
DigitString eighteen_digits(double value) {
    std::array<char, 40> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                      std::chars_format::scientific, KeptDigits - 1);
    const std::string_view text(buffer.data(),
                                static_cast<std::size_t>(result.ptr - buffer.data()));
    DigitString out;
    out.digits.reserve(KeptDigits);
    std::size_t pos = 0;
    for (; pos < text.size() && text[pos] != 'e'; ++pos) {
        if (is_digit(text[pos])) out.digits.push_back(text[pos]);
    }
    int exponent = 0;
    if (pos + 1 < text.size()) {
        const char* first = text.data() + pos + 1;
        if (*first == '+') ++first;
        std::from_chars(first, text.data() + text.size(), exponent);
    }
    out.exponent = exponent;
    return out;
}

// Adds one to the last digit of `digits`, carrying leftwards; an all-nines string
// becomes 1 followed by zeros and the exponent goes up.
void increment_last(DigitString& number) {
    for (std::size_t i = number.digits.size(); i-- > 0;) {
        if (number.digits[i] != '9') {
            ++number.digits[i];
            return;
        }
        number.digits[i] = '0';
    }
    number.digits.insert(number.digits.begin(), '1');
    number.digits.pop_back();
    ++number.exponent;
}

// Cuts to `keep` digits. Only the first dropped digit is looked at when
// `first_dropped_only`; otherwise a 5 is a tie only when everything after it is 0.
// Ties go to the even last digit.
void round_digits(DigitString& number, std::size_t keep, bool first_dropped_only) {
    if (number.digits.size() <= keep) {
        number.digits.resize(keep, '0');
        return;
    }
    const char next = number.digits[keep];
    bool up = next > '5';
    if (next == '5') {
        bool exact_half = true;
        if (!first_dropped_only) {
            for (std::size_t i = keep + 1; i < number.digits.size(); ++i) {
                if (number.digits[i] != '0') exact_half = false;
            }
        }
        up = !exact_half || (keep > 0 && (number.digits[keep - 1] - '0') % 2 == 1);
    }
    number.digits.resize(keep);
    if (up) increment_last(number);
}

// The default text of a positive digit string, without sign and trailing blank.
std::string default_digits_text(DigitString number) {
    round_digits(number, DefaultTextDigits, true);
    while (!number.digits.empty() && number.digits.back() == '0') number.digits.pop_back();
    if (number.digits.empty()) return "0";

    const int n = static_cast<int>(number.digits.size());
    const int p = number.exponent + 1;
    const std::string& digits = number.digits;
    std::string out;
    if (p >= n && p <= DefaultTextDigits) {
        out = digits;
        out.append(static_cast<std::size_t>(p - n), '0');
        return out;
    }
    if (p < n && n - p <= DefaultTextDigits) {
        if (p > 0) {
            out.append(digits, 0, static_cast<std::size_t>(p));
            out.push_back('.');
            out.append(digits, static_cast<std::size_t>(p));
        } else {
            out.push_back('.');
            out.append(static_cast<std::size_t>(-p), '0');
            out.append(digits);
        }
        return out;
    }
    out.push_back(digits[0]);
    if (n > 1) {
        out.push_back('.');
        out.append(digits, 1);
    }
    const int shown = p - 1;
    out += shown >= 0 ? "E+" : "E-";
    out += std::to_string(shown >= 0 ? shown : -shown);
    return out;
}

// Exact decimal digits of |value|, rounded to 18 digits the way a real would be.
DigitString whole_number_digits(std::int64_t value) {
    std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    DigitString number;
    number.digits = std::to_string(magnitude);
    number.exponent = static_cast<int>(number.digits.size()) - 1;
    if (number.digits.size() > KeptDigits) round_digits(number, KeptDigits, false);
    return number;
}

// One field of a picture, found at a given position of it.
struct PictureField {
    enum class Kind { Text, Exponential } kind = Kind::Text;
    std::size_t start = 0;
    std::size_t length = 0;  // picture characters the field takes
    int width = 0;           // text fields
    int before = 0;          // "#" before the point, sign position included
    int after = 0;           // "#" after the point
    int carets = 0;
};

bool field_at(std::string_view picture, std::size_t pos, PictureField& field) {
    if (picture[pos] == '\\') {
        std::size_t end = pos + 1;
        while (end < picture.size() && picture[end] == ' ') ++end;
        if (end >= picture.size() || picture[end] != '\\') return false;
        field = {PictureField::Kind::Text, pos, end - pos + 1, static_cast<int>(end - pos + 1)};
        return true;
    }
    if (picture[pos] != '#') return false;
    std::size_t at = pos;
    int before = 0;
    while (at < picture.size() && picture[at] == '#') ++at, ++before;
    if (before < 2 || at >= picture.size() || picture[at] != '.') return false;
    ++at;
    int after = 0;
    while (at < picture.size() && picture[at] == '#') ++at, ++after;
    int carets = 0;
    while (at < picture.size() && picture[at] == '^' && carets < 6) ++at, ++carets;
    if (after < 1 || carets < 3) return false;
    field.kind = PictureField::Kind::Exponential;
    field.start = pos;
    field.length = at - pos;
    field.before = before;
    field.after = after;
    field.carets = carets;
    return true;
}

// Copies literal text from `pos` up to the next field (left in `field`) or the
// end of the picture. Returns whether a field was found.
bool copy_literals(std::string_view picture, std::size_t& pos, std::string& out,
                   PictureField& field) {
    while (pos < picture.size()) {
        if (picture[pos] == '_') {
            out.push_back(pos + 1 < picture.size() ? picture[pos + 1] : '_');
            pos += 2;
            continue;
        }
        if (field_at(picture, pos, field)) return true;
        out.push_back(picture[pos]);
        ++pos;
    }
    pos = picture.size();
    return false;
}

void append_text_field(std::string_view text, int width, std::string& out) {
    const std::size_t w = static_cast<std::size_t>(width);
    const std::string_view shown = text.substr(0, w);
    out.append(shown);
    out.append(w - shown.size(), ' ');
}

void append_exponential_field(double value, const PictureField& field, std::string& out) {
    const std::size_t mantissa_digits = static_cast<std::size_t>(field.before - 1);
    const std::size_t significant = mantissa_digits + static_cast<std::size_t>(field.after);
    DigitString number;
    int shown_exponent = 0;
    if (std::isnan(value) || value == 0.0) {
        number.digits.assign(significant, '0');
    } else if (std::isinf(value)) {
        number.digits.assign(significant, '0');
        number.digits[0] = '1';
        shown_exponent = 999;
    } else {
        number = eighteen_digits(value);
        round_digits(number, significant, false);
        shown_exponent = number.exponent - static_cast<int>(mantissa_digits - 1);
    }
    out.push_back(value < 0.0 ? '-' : ' ');
    out.append(number.digits, 0, mantissa_digits);
    out.push_back('.');
    out.append(number.digits, mantissa_digits);
    out.push_back('E');
    out.push_back(shown_exponent < 0 ? '-' : '+');
    const std::string magnitude =
        std::to_string(shown_exponent < 0 ? -shown_exponent : shown_exponent);
    const std::size_t exponent_digits = static_cast<std::size_t>(field.carets - 2);
    if (magnitude.size() < exponent_digits) out.append(exponent_digits - magnitude.size(), '0');
    out.append(magnitude);
}

// A number as the reading rules take it: sign x mantissa x 10^power, the
// mantissa holding at most 18 significant digits.
struct ScannedNumber {
    const char* end = nullptr;  // the first character after the number
    std::uint64_t mantissa = 0;
    std::int64_t power = 0;
    bool negative = false;
    bool has_digits = false;    // a digit before the exponent letter
    bool exponent_cut = false;  // an exponent letter without exponent digits
};

// Mantissa and power of ten of the digits before and after the point when they
// hold more than 18 digits: the first 18 significant ones are kept, further
// digits before the point count as zeros, those after it are dropped.
void keep_significant_digits(std::string_view whole, std::string_view fraction,
                             ScannedNumber& number) {
    number.mantissa = 0;
    number.power = 0;
    int kept = 0;
    for (const char c : whole) {
        if (kept == 0 && c == '0') continue;
        if (kept < KeptDigits) {
            number.mantissa = number.mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            ++kept;
        } else {
            ++number.power;
        }
    }
    for (const char c : fraction) {
        if (kept == KeptDigits) break;
        if (kept > 0 || c != '0') {
            number.mantissa = number.mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            ++kept;
        }
        --number.power;
    }
}

struct ScannedExponent {
    std::int64_t value = 0;  // capped at ExponentCap either way
    bool has_digits = false;
    const char* end = nullptr;
};

// The signed digits of an exponent from `p` on, just after its letter.
[[gnu::always_inline]] inline ScannedExponent scan_exponent(const char* p, const char* const end) {
    ScannedExponent exponent;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    const char* const digits = p;
    for (; p < end && is_digit(*p); ++p) {
        exponent.value = std::min<std::int64_t>(exponent.value * 10 + (*p - '0'), ExponentCap);
    }
    exponent.has_digits = p != digits;
    if (negative) exponent.value = -exponent.value;
    exponent.end = p;
    return exponent;
}

// Scans one number from `p` on (no blanks skipped). With at most 18 digits in
// all, leading zeros included, every digit is kept, so the common case needs no
// count of significant digits. Inlined into both readers, since every number
// field of the data files passes through here.
[[gnu::always_inline]] inline ScannedNumber scan_number(const char* p, const char* const end) {
    ScannedNumber number;
    if (p < end && (*p == '+' || *p == '-')) number.negative = *p++ == '-';
    const char* const whole = p;
    std::uint64_t mantissa = 0;  // wraps harmlessly past 19 digits: recounted below
    for (; p < end && is_digit(*p); ++p) mantissa = mantissa * 10 + std::uint64_t(*p - '0');
    const char* const whole_end = p;
    const char* fraction = p;
    if (p < end && *p == '.') {
        fraction = ++p;
        for (; p < end && is_digit(*p); ++p) mantissa = mantissa * 10 + std::uint64_t(*p - '0');
    }
    const std::size_t whole_digits = static_cast<std::size_t>(whole_end - whole);
    const std::size_t fraction_digits = static_cast<std::size_t>(p - fraction);
    number.end = p;
    if (whole_digits + fraction_digits == 0) return number;
    number.has_digits = true;
    number.mantissa = mantissa;
    number.power = -static_cast<std::int64_t>(fraction_digits);
    if (whole_digits + fraction_digits > KeptDigits) {
        keep_significant_digits({whole, whole_digits}, {fraction, fraction_digits}, number);
    }

    if (p < end && (*p == 'E' || *p == 'e' || *p == 'D' || *p == 'd')) {
        const ScannedExponent exponent = scan_exponent(p + 1, end);
        number.exponent_cut = !exponent.has_digits;
        number.power += exponent.value;
        number.end = exponent.end;
    }
    return number;
}

// The rare case that the product of Eisel and Lemire's method cannot round:
// fast_float's whole conversion settles it by comparing digits.
double value_by_digit_comparison(const ScannedNumber& number) {
    const std::string text = std::to_string(number.mantissa) + 'e' + std::to_string(number.power);
    double value = 0.0;
    fast_float::from_chars(text.data(), text.data() + text.size(), value);
    return number.negative ? -value : value;
}

// The correctly rounded real of a scanned number, by Eisel and Lemire's method:
// the mantissa times a tabled 128-bit power of five, no division. Overflow gives
// an infinity and underflow a zero, both with the number's sign; a zero mantissa
// gives +0.
[[gnu::always_inline]] inline double scanned_value(const ScannedNumber& number) {
    if (!number.has_digits || number.mantissa == 0) return 0.0;
    using Binary = fast_float::binary_format<double>;
    const fast_float::adjusted_mantissa rounded =
        fast_float::compute_float<Binary>(number.power, number.mantissa);
    if (rounded.power2 < 0) return value_by_digit_comparison(number);
    double value = 0.0;
    fast_float::to_float(number.negative, rounded, value);
    return value;
}

}  // namespace

double text_to_number(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
    return scanned_value(scan_number(p, end));
}

bool field_to_number(std::string_view field, double& value) {
    const char* p = field.data();
    const char* const end = p + field.size();
    while (p < end && *p == ' ') ++p;
    if (p == end) {
        value = 0.0;
        return true;
    }
    const ScannedNumber number = scan_number(p, end);
    if (!number.has_digits || number.exponent_cut) return false;
    for (const char* rest = number.end; rest < end; ++rest) {
        if (*rest != ' ') return false;
    }
    value = scanned_value(number);
    return std::isfinite(value);
}

bool field_is_number(std::string_view field, bool& negative) {
    negative = false;
    const char* p = field.data();
    const char* const end = p + field.size();
    while (p < end && *p == ' ') ++p;
    if (p == end) return true;
    // The shape of the number and the decimal exponent of its leading digit,
    // without its value.
    const bool minus = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    std::int64_t magnitude = 0;
    bool nonzero = false, any_digit = false;
    for (; p < end && is_digit(*p); ++p) {
        any_digit = true;
        nonzero = nonzero || *p != '0';
        magnitude += nonzero;
    }
    if (p < end && *p == '.') {
        for (++p; p < end && is_digit(*p); ++p) {
            any_digit = true;
            if (!nonzero) --magnitude;
            nonzero = nonzero || *p != '0';
        }
    }
    if (!any_digit) return false;
    if (p < end && (*p == 'E' || *p == 'e' || *p == 'D' || *p == 'd')) {
        const ScannedExponent exponent = scan_exponent(p + 1, end);
        if (!exponent.has_digits) return false;
        magnitude += exponent.value;
        p = exponent.end;
    }
    for (; p < end; ++p) {
        if (*p != ' ') return false;
    }
    if (!nonzero) return true;
    if (magnitude >= -300 && magnitude <= 300) {
        negative = minus;
        return true;
    }
    // Near the ends of the range of a double only the conversion can tell.
    double value = 0.0;
    if (!field_to_number(field, value)) return false;
    negative = value < 0;
    return true;
}

std::optional<double> field_to_number(std::string_view field) {
    double value = 0.0;
    if (!field_to_number(field, value)) return std::nullopt;
    return value;
}

std::string number_text(double value) {
    if (std::isnan(value) || value == 0.0) return " 0 ";
    if (std::isinf(value)) return value < 0 ? "-9.99999999999999E+998 " : " 9.99999999999999E+998 ";
    std::string out(1, value < 0 ? '-' : ' ');
    out += default_digits_text(eighteen_digits(value));
    out.push_back(' ');
    return out;
}

std::string number_text(std::int64_t value) {
    if (value == 0) return " 0 ";
    std::string out(1, value < 0 ? '-' : ' ');
    out += default_digits_text(whole_number_digits(value));
    out.push_back(' ');
    return out;
}

std::int32_t round_to_whole(double value) {
    if (std::isnan(value)) return 0;
    const double rounded = std::nearbyint(value);
    if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(rounded);
}

std::int32_t whole_divide(double dividend, double divisor) {
    const std::int64_t a = round_to_whole(dividend);
    const std::int64_t b = round_to_whole(divisor);
    if (b == 0) return 0;
    const std::int64_t quotient = a / b;  // only INT32_MIN / -1 leaves the range
    if (quotient > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(quotient);
}

std::string format_picture(std::string_view picture, std::span<const PictureValue> values) {
    std::string out;
    std::size_t pos = 0;
    PictureField field;
    for (const PictureValue& value : values) {
        // pos is at a field or at the picture start, so this fails only for a
        // picture without fields, which takes no values.
        if (!copy_literals(picture, pos, out, field)) break;
        if (field.kind == PictureField::Kind::Text) {
            if (const auto* text = std::get_if<std::string_view>(&value)) {
                append_text_field(*text, field.width, out);
            } else {
                append_text_field(number_text(std::get<double>(value)), field.width, out);
            }
        } else {
            const auto* number = std::get_if<double>(&value);
            append_exponential_field(
                number != nullptr ? *number : text_to_number(std::get<std::string_view>(value)),
                field, out);
        }
        pos = field.start + field.length;
        PictureField next;
        pos = copy_literals(picture, pos, out, next) ? next.start : 0;
    }
    return out;
}

}  // namespace pellion
