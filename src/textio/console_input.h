// Console input records, as the Windows console delivers them, turned into the
// console's key events. Pure, so that it is tested on every system; the Windows
// backend copies each record's fields in and hands the events on.
#pragma once

#include <cstdint>
#include <optional>

#include "textio/console.h"

namespace pellion {

// The fields of one input record that decide its event, in the console API's terms.
struct ConsoleInputRecord {
    enum class Kind { Key, Mouse, Other };
    Kind kind = Kind::Other;
    // Key records.
    bool key_down = false;
    std::uint16_t virtual_key = 0;
    std::uint16_t scan_code = 0;
    char16_t character = 0;  // one UTF-16 unit, 0 for a key without a character
    std::uint32_t control_keys = 0;
    // Mouse records.
    std::uint32_t button_state = 0;
    std::uint32_t event_flags = 0;
};

// The console API's values that the decoder looks at.
namespace console_api {
inline constexpr std::uint32_t RightAltPressed = 0x0001, LeftAltPressed = 0x0002;
inline constexpr std::uint32_t MouseMoved = 0x0001, DoubleClick = 0x0002, MouseWheeled = 0x0004,
                               MouseHorizontalWheeled = 0x0008;
inline constexpr std::uint32_t LeftButton = 0x0001;
inline constexpr std::uint16_t VkShift = 0x10, VkControl = 0x11, VkMenu = 0x12, VkCapital = 0x14,
                               VkEscape = 0x1B, VkNumLock = 0x90, VkScroll = 0x91;
inline constexpr std::uint16_t VkPrior = 0x21, VkNext = 0x22, VkEnd = 0x23, VkHome = 0x24,
                               VkLeft = 0x25, VkUp = 0x26, VkRight = 0x27, VkDown = 0x28,
                               VkInsert = 0x2D, VkDelete = 0x2E, VkF1 = 0x70, VkF12 = 0x7B;
}  // namespace console_api

class ConsoleInputDecoder {
  public:
    // The 8-bit byte of a typed UTF-16 unit, or nothing when the code page has none.
    using EightBit = std::optional<unsigned char> (*)(char16_t);

    // Without a converter, typed text is taken as Windows-1252.
    explicit ConsoleInputDecoder(EightBit eight_bit = nullptr);

    // The event a record stands for, or nothing: key releases, lone modifier
    // keys and mouse events other than the left button's release are dropped.
    // Every mouse record updates the button state, reported or not.
    std::optional<KeyEvent> decode(const ConsoleInputRecord& record, bool mouse_reporting);

  private:
    std::optional<KeyEvent> decode_key(const ConsoleInputRecord& record) const;

    EightBit eight_bit_;
    std::uint32_t buttons_ = 0;
};

}  // namespace pellion
