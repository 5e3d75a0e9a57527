#include "textio/codepage.h"

#include <array>
#include <cstddef>

namespace pellion {

namespace {

// Windows-1252 at 0x80..0x9F; the five holes keep their own value as C1 controls
// so that every byte survives the round trip through the terminal.
constexpr std::array<char32_t, 32> HighControlBlock = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

struct CasePair {
    unsigned char upper;
    unsigned char lower;
};

// Besides ASCII, the dialogue knows the accented letters of the old DOS code
// page, whatever the bytes mean in Windows-1252.
constexpr std::array<CasePair, 7> ExtraLetters = {{
    {0x80, 0x87},
    {0x8E, 0x84},
    {0x8F, 0x86},
    {0x90, 0x82},
    {0x99, 0x94},
    {0x9A, 0x81},
    {0xA5, 0xA4},
}};

bool is_upper(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return true;
    for (const CasePair& pair : ExtraLetters) {
        if (pair.upper == c) return true;
    }
    return false;
}

bool is_lower(unsigned char c) {
    if (c >= 'a' && c <= 'z') return true;
    for (const CasePair& pair : ExtraLetters) {
        if (pair.lower == c) return true;
    }
    return false;
}

unsigned char lower_of(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    for (const CasePair& pair : ExtraLetters) {
        if (pair.upper == c) return pair.lower;
    }
    return c;
}

unsigned char upper_of(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    for (const CasePair& pair : ExtraLetters) {
        if (pair.lower == c) return pair.upper;
    }
    return c;
}

}  // namespace

char32_t unicode_of(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return HighControlBlock[byte - 0x80];
    return byte;
}

std::optional<unsigned char> byte_of(char32_t character) {
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
        return static_cast<unsigned char>(character);
    }
    for (std::size_t i = 0; i < HighControlBlock.size(); ++i) {
        if (HighControlBlock[i] == character) return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

std::string to_lower_case(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(lower_of(static_cast<unsigned char>(c)));
    return out;
}

std::string to_upper_case(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(upper_of(static_cast<unsigned char>(c)));
    return out;
}

std::string mixed_case(std::string_view text) {
    std::string out(text);
    bool after_letter = false;
    for (char& c : out) {
        const auto byte = static_cast<unsigned char>(c);
        const bool letter = is_upper(byte) || is_lower(byte);
        if (letter) c = static_cast<char>(after_letter ? lower_of(byte) : upper_of(byte));
        after_letter = letter;
    }
    return out;
}

}  // namespace pellion
