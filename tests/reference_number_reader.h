// The reference for the number reader: text_to_number as it was before it
// converted with fast_float. It scans the same way, then forms the value with one
// exact multiplication or division where both operands are exact, and through
// std::from_chars otherwise. The reader must match it bit for bit on every text.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace pellion::reference {

// Turns a number's text into a double in three stages: scan up to 18 significant digits into an
// integer mantissa, gather the decimal point and exponent into one power of ten, then combine the
// two by a single operation or through std::from_chars. Text after the number is ignored, and text
// without digits gives 0.
inline double reference_text_to_number(std::string_view text) {
    constexpr int KeptDigits = 18;
    constexpr std::int64_t ExponentCap = 9999;
    // 10^0 .. 10^22, every one exactly representable.
    constexpr std::array<double, 23> ExactPowersOfTen = {
        1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };

    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';

    std::uint64_t mantissa = 0;
    int kept = 0;
    std::int64_t scale = 0;
    bool any_digit = false;
    for (; p < end && is_digit(*p); ++p) {
        any_digit = true;
        if (kept == 0 && *p == '0') continue;
        // Eighteen digits fit in 64 bits. Further integer digits only raise the scale; further
        // fraction digits change nothing.
        if (kept < KeptDigits) {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
            ++kept;
        } else {
            ++scale;
        }
    }
    if (p < end && *p == '.') {
        for (++p; p < end && is_digit(*p); ++p) {
            any_digit = true;
            if (kept == 0 && *p == '0') {
                // For 0.0025 two skipped zeros and two kept digits make the scale -4 with mantissa
                // 25, so the value is 25 / 10^4.
                --scale;
            } else if (kept < KeptDigits) {
                mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
                ++kept;
                --scale;
            }
        }
    }
    if (!any_digit) return 0.0;

    std::int64_t exponent = 0;
    if (p < end && (*p == 'E' || *p == 'e' || *p == 'D' || *p == 'd')) {
        ++p;
        bool exponent_negative = false;
        if (p < end && (*p == '+' || *p == '-')) exponent_negative = *p++ == '-';
        for (; p < end && is_digit(*p); ++p) {
            // Capping at each step keeps a long run of exponent digits from overflowing.
            exponent = std::min<std::int64_t>(exponent * 10 + (*p - '0'), ExponentCap);
        }
        if (exponent_negative) exponent = -exponent;
    }
    if (mantissa == 0) return 0.0;

    const std::int64_t power = scale + exponent;
    double value = 0.0;
    constexpr std::uint64_t ExactMantissa = std::uint64_t{1} << 53;
    if (mantissa <= ExactMantissa && power >= -22 && power <= 22) {
        // Both operands are exact here, so the one operation rounds once, to the nearest double.
        const double m = static_cast<double>(mantissa);
        value = power < 0 ? m / ExactPowersOfTen[-power] : m * ExactPowersOfTen[power];
        return negative ? -value : value;
    }
    // The value lies below 10^magnitude and not below 10^(magnitude - 1), so beyond 400 either way
    // it is certain to be infinity or zero.
    const std::int64_t magnitude = power + kept;
    if (magnitude > 400) {
        value = std::numeric_limits<double>::infinity();
    } else if (magnitude >= -400) {
        const std::string normal = std::to_string(mantissa) + "e" + std::to_string(power);
        if (std::from_chars(normal.data(), normal.data() + normal.size(), value).ec ==
            std::errc::result_out_of_range) {
            // from_chars reports overflow and underflow alike, so the sign of magnitude tells them
            // apart.
            value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        }
    }
    return negative ? -value : value;
}

}  // namespace pellion::reference
