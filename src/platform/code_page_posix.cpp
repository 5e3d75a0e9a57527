/*
 * Answers that no system code page applies and finds no byte.
 */
#include "platform/code_page.h"

namespace pellion {

bool system_code_page_applies() {
    return false;
}

std::optional<unsigned char> system_code_page_byte(char32_t) {
    return std::nullopt;
}

}  // namespace pellion
