#include "textio/console_input.h"

#include "textio/codepage.h"

namespace pellion {

namespace {

using namespace console_api;

// The buttons of a mouse record; a wheel record carries its turn in the high word.
constexpr std::uint32_t ButtonBits = 0x1F;

std::optional<unsigned char> windows_1252(char16_t unit) {
    return byte_of(static_cast<char32_t>(unit));
}

bool modifier_alone(std::uint16_t virtual_key) {
    switch (virtual_key) {
        case VkShift:
        case VkControl:
        case VkMenu:
        case VkCapital:
        case VkNumLock:
        case VkScroll:
        case 0xA0:  // left and right Shift, Ctrl and Alt
        case 0xA1:
        case 0xA2:
        case 0xA3:
        case 0xA4:
        case 0xA5:
            return true;
        default:
            return false;
    }
}

// The three letter rows of a PC keyboard: Q to P, A to L, Z to M.
bool letter_row_scan_code(std::uint16_t code) {
    return (code >= 16 && code <= 25) || (code >= 30 && code <= 38) || (code >= 44 && code <= 50);
}

// The letter rows by virtual key, for a record without a scan code.
std::uint16_t scan_code_of_letter(std::uint16_t virtual_key) {
    static constexpr char Rows[3][11] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static constexpr std::uint16_t FirstCode[3] = {16, 30, 44};
    for (int row = 0; row < 3; ++row) {
        for (int place = 0; Rows[row][place] != '\0'; ++place) {
            if (static_cast<std::uint16_t>(Rows[row][place]) == virtual_key) {
                return static_cast<std::uint16_t>(FirstCode[row] + place);
            }
        }
    }
    return 0;
}

// The PC scan code of the keys the dialogue may meet, whatever scan code the
// record carries (wine's console gives none for some of them).
std::uint16_t scan_code_of_virtual_key(std::uint16_t virtual_key) {
    switch (virtual_key) {
        case VkHome:
            return scan_code::Home;
        case VkUp:
            return scan_code::Up;
        case VkPrior:
            return scan_code::PageUp;
        case VkLeft:
            return scan_code::Left;
        case VkRight:
            return scan_code::Right;
        case VkEnd:
            return scan_code::End;
        case VkDown:
            return scan_code::Down;
        case VkNext:
            return scan_code::PageDown;
        case VkInsert:
            return scan_code::Insert;
        case VkDelete:
            return scan_code::Delete;
        default:
            break;
    }
    if (virtual_key >= VkF1 && virtual_key < VkF1 + 10) {
        return static_cast<std::uint16_t>(scan_code::F1 + (virtual_key - VkF1));
    }
    if (virtual_key == VkF1 + 10) return scan_code::F11;
    if (virtual_key == VkF12) return scan_code::F12;
    return 0;
}

}  // namespace

ConsoleInputDecoder::ConsoleInputDecoder(EightBit eight_bit)
    : eight_bit_(eight_bit != nullptr ? eight_bit : windows_1252) {}

std::optional<KeyEvent> ConsoleInputDecoder::decode(const ConsoleInputRecord& record,
                                                    bool mouse_reporting) {
    switch (record.kind) {
        case ConsoleInputRecord::Kind::Key:
            return decode_key(record);
        case ConsoleInputRecord::Kind::Mouse: {
            if ((record.event_flags & (MouseWheeled | MouseHorizontalWheeled)) != 0) return {};
            const std::uint32_t buttons = record.button_state & ButtonBits;
            const std::uint32_t changed = buttons_ ^ buttons;
            buttons_ = buttons;
            // The lowest button whose state changed is the event's.
            const std::uint32_t button = changed & (~changed + 1);
            if (!mouse_reporting || button != LeftButton || (buttons & LeftButton) != 0) return {};
            return KeyEvent::left_button_release();
        }
        case ConsoleInputRecord::Kind::Other:
            break;
    }
    return {};
}

std::optional<KeyEvent> ConsoleInputDecoder::decode_key(const ConsoleInputRecord& record) const {
    if (!record.key_down || modifier_alone(record.virtual_key)) return {};
    const bool alt_held = (record.control_keys & (LeftAltPressed | RightAltPressed)) != 0;
    if (alt_held) {
        std::uint16_t code = record.scan_code;
        if (!letter_row_scan_code(code)) code = scan_code_of_letter(record.virtual_key);
        if (code != 0) return KeyEvent::extended(static_cast<unsigned char>(code));
    }
    if (record.character != 0) {
        // Half of a surrogate pair: the character lies outside every 8-bit code page.
        if (record.character >= 0xD800 && record.character <= 0xDBFF) return {};
        if (record.character >= 0xDC00 && record.character <= 0xDFFF) {
            return KeyEvent::character('?');
        }
        return KeyEvent::character(eight_bit_(record.character).value_or('?'));
    }
    // Wine delivers Escape without its character.
    if (record.virtual_key == VkEscape) return KeyEvent::character(27);
    std::uint16_t code = scan_code_of_virtual_key(record.virtual_key);
    if (code == 0) code = record.scan_code;
    return KeyEvent::extended(static_cast<unsigned char>(code));
}

}  // namespace pellion
