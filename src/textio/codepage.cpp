/*
 * Converts text between 8-bit bytes, Unicode characters and UTF-8, and changes the case of 8-bit
 * text. Towards UTF-8, bytes pass through unicode_of and append_utf8_character; the way back runs
 * through decode_utf8 and a lookup of the byte. The functions that read UTF-8 share that decoder
 * and differ in what they do with invalid input: return the text unchanged, write '?' or write
 * U+FFFD. Case conversion works on the bytes alone, with its own table of letter pairs.
 */
#include "textio/codepage.h"

#include <array>
#include <cstddef>

#include "platform/code_page.h"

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

// Both members are searched, upper to find lower and the reverse, so a byte value may stand in one
// pair only.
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
    // Upper and lower case ASCII letters lie 32 apart: 'A' is 65 and 'a' is 97.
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

// The code point of a UTF-8 sequence at text[i], advancing i; nothing when the
// sequence is not valid UTF-8.
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& i) {
    // The caller must pass i inside the text. i moves only on success, so after a failure the
    // caller has to step on itself or stop, or its loop would not end.
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = 0;
    char32_t c = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of the text is invalid; this test also keeps the loop below
    // from reading past the end.
    if (i + static_cast<std::size_t>(length) > text.size()) return std::nullopt;
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        // Each following byte adds six bits: E2 82 AC starts with 2, becomes 0x82 and ends as
        // 0x20AC.
        c = (c << 6) | (next & 0x3F);
    }
    constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Smallest is indexed by the sequence length and rejects characters written longer than
    // needed: C0 80 decodes to 0, below the 0x80 a two-byte sequence must reach. Surrogates and
    // values above U+10FFFF are refused as well.
    if (c < Smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    i += static_cast<std::size_t>(length);
    return c;
}

}  // namespace

char32_t unicode_of(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return HighControlBlock[byte - 0x80];
    return byte;
}

std::optional<unsigned char> byte_of(char32_t character) {
    // Characters 0x80 to 0x9F do not pass straight through, as those bytes mostly stand for
    // others. The table search below turns U+20AC into 0x80 and U+0081 into 0x81, but finds
    // nothing for U+0080.
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
        return static_cast<unsigned char>(character);
    }
    for (std::size_t i = 0; i < HighControlBlock.size(); ++i) {
        if (HighControlBlock[i] == character) return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

// The lead byte holds the length mark and the top bits, and the bytes after it six bits apiece:
// U+00E9 becomes C3 A9.
void append_utf8_character(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void append_utf8(std::string& out, std::string_view text) {
    for (const char c : text) append_utf8_character(out, unicode_of(static_cast<unsigned char>(c)));
}

std::string utf8_of(std::string_view text) {
    std::string out;
    append_utf8(out, text);
    return out;
}

std::string eight_bit_of(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = decode_utf8(utf8, i);
        // One invalid sequence anywhere discards what was converted so far, so the result is never
        // a mixture of converted and raw bytes.
        if (!c) return std::string(utf8);
        const auto byte = byte_of(*c);
        out += byte ? static_cast<char>(*byte) : '?';
    }
    return out;
}

std::string screen_text_of(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t start = i;
        const auto c = decode_utf8(utf8, i);
        if (!c) {
            out += '?';
            // Steps over one byte rather than a supposed sequence, so a valid character right
            // after the bad byte is still shown.
            i = start + 1;
            continue;
        }
        // Tested on the character, since byte_of has a byte for controls too: U+0081 would
        // otherwise reach the screen as 0x81.
        const bool control = *c < 0x20 || (*c >= 0x7F && *c <= 0x9F);
        // On Windows the console shows 8-bit text in the system's code page.
        const auto byte = system_code_page_applies() ? system_code_page_byte(*c) : byte_of(*c);
        out += byte && !control ? static_cast<char>(*byte) : '?';
    }
    return out;
}

std::string screen_text_of(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return screen_text_of(
        std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
}

std::string repaired_utf8(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        if (decode_utf8(text, i)) {
            out.append(text.substr(start, i - start));
        } else {
            append_utf8_character(out, U'\uFFFD');
            // Decoding resumes at the very next byte: E2 82 41 gives two U+FFFD and then 'A'.
            i = start + 1;
        }
    }
    return out;
}

std::string to_lower_case(std::string_view text) {
    std::string out(text);
    // The detour through unsigned char matters where char is signed: the table's bytes from 0x80
    // up would otherwise be negative.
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
    // Anything that is not a letter ends a run, digits and hyphens included: "IODINE-131m" becomes
    // "Iodine-131M".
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
