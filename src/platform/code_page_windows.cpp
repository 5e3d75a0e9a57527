#include <windows.h>

#include "platform/code_page.h"

namespace pellion {

bool system_code_page_applies() {
    return true;
}

std::optional<unsigned char> system_code_page_byte(char32_t character) {
    // No 8-bit code page holds a character beyond the first 65536.
    if (character > 0xFFFF || (character >= 0xD800 && character <= 0xDFFF)) return std::nullopt;
    // Loses nothing: the check above leaves only values that fit one 16-bit unit.
    const wchar_t wide = static_cast<wchar_t>(character);
    char bytes[4] = {};
    BOOL defaulted = FALSE;
    const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes,
                                           sizeof bytes, nullptr, &defaulted);
    // A double-byte code page can give two bytes, and defaulted marks a substituted character;
    // neither is an exact single byte.
    if (length != 1 || defaulted) return std::nullopt;
    return static_cast<unsigned char>(bytes[0]);
}

}  // namespace pellion
