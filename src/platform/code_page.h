// The system's own 8-bit code page, where the console shows 8-bit text in it
// (Windows' ANSI code page). Elsewhere the program's Windows-1252 table serves.
#pragma once

#include <optional>

namespace pellion {

bool system_code_page_applies();

// The character's byte in the system's code page; nothing when it has none.
std::optional<unsigned char> system_code_page_byte(char32_t character);

}  // namespace pellion
