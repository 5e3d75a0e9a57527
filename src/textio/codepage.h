// 8-bit text: Windows-1252 <-> Unicode and UTF-8 for the terminal and the command
// line, and the case conversions the dialogue applies to typed text (ASCII
// letters and seven code-page-437 pairs).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pellion {

// The Unicode character an 8-bit byte stands for (Windows-1252). Bytes that
// Windows-1252 leaves undefined map to the C1 control of the same value.
char32_t unicode_of(unsigned char byte);

// The 8-bit byte of a typed Unicode character, or nothing when it has none.
std::optional<unsigned char> byte_of(char32_t character);

// Appends the UTF-8 bytes of a Unicode character (up to U+10FFFF).
void append_utf8_character(std::string& out, char32_t character);

// 8-bit text as UTF-8.
void append_utf8(std::string& out, std::string_view text);
std::string utf8_of(std::string_view text);

// UTF-8 text as 8-bit text, as the terminal would have delivered it to the
// dialogue; characters without a byte become '?'. Text that is not valid
// UTF-8 passes byte for byte.
std::string eight_bit_of(std::string_view utf8);

// Text for the 8-bit screen from UTF-8 text or a file name: each character as
// the screen's code page has it, and '?' for a character it lacks, a byte that
// is not UTF-8 and a control character (which a name may hold but the screen
// must not act on).
std::string screen_text_of(std::string_view utf8);
std::string screen_text_of(const std::filesystem::path& path);

// Text that should be UTF-8 (a file name, say) made valid: every byte that
// does not belong to a valid sequence becomes U+FFFD.
std::string repaired_utf8(std::string_view text);

std::string to_lower_case(std::string_view text);
std::string to_upper_case(std::string_view text);

// Upper case at the start of each run of letters, lower case inside it.
std::string mixed_case(std::string_view text);

}  // namespace pellion
