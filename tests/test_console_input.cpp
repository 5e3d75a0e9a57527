// Windows console input records turned into key events: characters, extended
// keys by scan code, the Alt rule of the letter rows, and the left button's
// release found by comparing successive button states.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "textio/console_input.h"

namespace pellion {
namespace {

using namespace console_api;

// Feeds hand-built console records to ConsoleInputDecoder and checks which KeyEvent, if any, comes
// back. Two small builders make the key and mouse records, and tables of cases pair them with the
// expected result. Key cases are independent, so each gets a fresh decoder, while mouse cases run
// as a sequence through one decoder, because a release shows only against the button state before
// it. The second argument of decode says whether mouse events are to be delivered.
ConsoleInputRecord key(std::uint16_t virtual_key, std::uint16_t scan, char16_t character,
                       std::uint32_t control = 0, bool down = true) {
    ConsoleInputRecord record;
    record.kind = ConsoleInputRecord::Kind::Key;
    record.key_down = down;
    record.virtual_key = virtual_key;
    record.scan_code = scan;
    record.character = character;
    record.control_keys = control;
    return record;
}

// The buttons argument is the whole set held after the event, not the button that changed, so
// mouse(0) means that nothing is held any more.
ConsoleInputRecord mouse(std::uint32_t buttons, std::uint32_t flags = 0) {
    ConsoleInputRecord record;
    record.kind = ConsoleInputRecord::Kind::Mouse;
    record.button_state = buttons;
    record.event_flags = flags;
    return record;
}

// An empty expected value means the decoder must swallow the record, as for a key release or a
// modifier pressed alone.
struct KeyCase {
    const char* what;
    ConsoleInputRecord record;
    std::optional<KeyEvent> expected;
};

TEST(ConsoleInputDecoder, KeyRecords) {
    // Windows reports AltGr as left Ctrl together with right Alt, so the AltGr rows below set both
    // bits.
    constexpr std::uint32_t LeftCtrl = 0x0008;
    // Rows with scan code 0 make the decoder find the code from the virtual key: Alt+M must still
    // give 50 and F12 88. Function keys do not run on evenly: F1 to F10 are 59 to 68, but F11
    // jumps to 87. With Alt held, a letter gives its scan code and its character is dropped, while
    // a digit keeps its character.
    const std::vector<KeyCase> cases = {
        {"letter", key('A', 30, u'a'), KeyEvent::character('a')},
        {"Enter", key(0x0D, 28, u'\r'), KeyEvent::character('\r')},
        {"Backspace", key(0x08, 14, u'\b'), KeyEvent::character(8)},
        {"Ctrl+C arrives as a character", key('C', 46, 3, LeftCtrl), KeyEvent::character(3)},
        {"Escape with its character", key(VkEscape, 1, 27), KeyEvent::character(27)},
        {"Escape without one (wine)", key(VkEscape, 1, 0), KeyEvent::character(27)},
        {"Windows-1252 letter", key(0xDE, 40, u'\u00e9'), KeyEvent::character(0xE9)},
        {"euro sign", key(0, 0, u'\u20ac'), KeyEvent::character(0x80)},
        {"AltGr+E (a German layout's euro sign)",
         key('E', 18, u'\u20ac', LeftCtrl | RightAltPressed), KeyEvent::extended(18)},
        {"character the code page lacks", key(0, 0, u'\u0416'), KeyEvent::character('?')},
        {"high surrogate waits for its pair", key(0, 0, 0xD83D), std::nullopt},
        {"low surrogate", key(0, 0, 0xDE00), KeyEvent::character('?')},
        {"key release", key('A', 30, u'a', 0, false), std::nullopt},
        {"Shift alone", key(VkShift, 42, 0), std::nullopt},
        {"Ctrl alone", key(VkControl, 29, 0), std::nullopt},
        {"Alt alone", key(VkMenu, 56, 0, LeftAltPressed), std::nullopt},
        {"Caps Lock", key(VkCapital, 58, 0), std::nullopt},
        {"Num Lock", key(VkNumLock, 69, 0), std::nullopt},
        {"Scroll Lock", key(VkScroll, 70, 0), std::nullopt},
        {"F1", key(VkF1, 59, 0), KeyEvent::extended(59)},
        {"F10", key(VkF1 + 9, 68, 0), KeyEvent::extended(68)},
        {"F11 is scan code 87", key(VkF1 + 10, 87, 0), KeyEvent::extended(87)},
        {"F12 is scan code 88", key(VkF12, 88, 0), KeyEvent::extended(88)},
        {"F12 without a scan code", key(VkF12, 0, 0), KeyEvent::extended(88)},
        {"Home", key(VkHome, 71, 0), KeyEvent::extended(scan_code::Home)},
        {"End", key(VkEnd, 79, 0), KeyEvent::extended(scan_code::End)},
        {"Up", key(VkUp, 72, 0), KeyEvent::extended(scan_code::Up)},
        {"Page Down", key(VkNext, 81, 0), KeyEvent::extended(scan_code::PageDown)},
        {"Delete", key(VkDelete, 83, 0), KeyEvent::extended(scan_code::Delete)},
        {"other key by its own scan code", key(0x5D, 93, 0), KeyEvent::extended(93)},
        {"Alt+Q", key('Q', 16, u'q', LeftAltPressed), KeyEvent::extended(16)},
        {"Alt+L", key('L', 38, u'l', LeftAltPressed), KeyEvent::extended(38)},
        {"Alt+M without a scan code", key('M', 0, u'm', LeftAltPressed), KeyEvent::extended(50)},
        {"AltGr+Q (at sign)", key('Q', 16, u'@', LeftCtrl | RightAltPressed),
         KeyEvent::extended(16)},
        {"Alt+digit stays a character", key('1', 2, u'1', LeftAltPressed),
         KeyEvent::character('1')},
        {"Alt+F4", key(VkF1 + 3, 62, 0, LeftAltPressed), KeyEvent::extended(62)},
    };
    for (const KeyCase& c : cases) {
        // A new decoder for each row keeps state from one record, such as a lone high surrogate,
        // from affecting the next.
        ConsoleInputDecoder decoder;
        EXPECT_EQ(decoder.decode(c.record, true), c.expected) << c.what;
    }
}

TEST(ConsoleInputDecoder, OtherRecordsAreNoEvents) {
    ConsoleInputDecoder decoder;
    // Reporting is on here, so the empty result cannot come from mouse events being switched off.
    EXPECT_EQ(decoder.decode(ConsoleInputRecord{}, true), std::nullopt);
}

// Both characters give the opposite result in the table above, where Zhe becomes '?' and U+00E9
// becomes 0xE9. That shows the function passed in replaces the default mapping.
TEST(ConsoleInputDecoder, TypedTextGoesThroughTheGivenCodePage) {
    // A code page whose byte 0xC6 is Cyrillic Zhe, as Windows-1251's is.
    ConsoleInputDecoder decoder([](char16_t unit) -> std::optional<unsigned char> {
        if (unit == u'\u0416') return 0xC6;
        if (unit < 0x80) return static_cast<unsigned char>(unit);
        // An empty result means the code page lacks the character; the decoder then delivers '?'
        // instead of dropping the key.
        return std::nullopt;
    });
    EXPECT_EQ(decoder.decode(key(0, 0, u'\u0416'), true), KeyEvent::character(0xC6));
    EXPECT_EQ(decoder.decode(key(0, 0, u'\u00e9'), true), KeyEvent::character('?'));
}

// Steps depend on their order: each is judged against the button state left by the ones before it.
struct MouseStep {
    const char* what;
    ConsoleInputRecord record;
    bool delivered;
};

void expect_steps(const std::vector<MouseStep>& steps, bool reporting) {
    // One decoder serves the whole list, so adding, removing or moving a step can change what
    // later steps should give.
    ConsoleInputDecoder decoder;
    for (const MouseStep& step : steps) {
        const auto event = decoder.decode(step.record, reporting);
        if (step.delivered) {
            EXPECT_EQ(event, KeyEvent::left_button_release()) << step.what;
        } else {
            EXPECT_EQ(event, std::nullopt) << step.what;
        }
    }
}

TEST(ConsoleInputDecoder, OnlyTheLeftButtonsReleaseIsDelivered) {
    constexpr std::uint32_t Right = 0x0002, Middle = 0x0004;
    // In the last step the state goes from 0x0005 to 0x0004: only the left bit has changed and it
    // is now clear, so a release is due although middle is still held. In the wheel rows the high
    // words 0xFF88 and 0x0078 are turns of -120 and +120.
    expect_steps(
        {
            {"left press", mouse(LeftButton), false},
            {"move with the button held", mouse(LeftButton, MouseMoved), false},
            {"left release", mouse(0), true},
            {"move", mouse(0, MouseMoved), false},
            {"right press", mouse(Right), false},
            {"right release", mouse(0), false},
            {"double click's second press", mouse(LeftButton, DoubleClick), false},
            {"its release", mouse(0), true},
            // A wheel record's high word is the turn, not buttons.
            {"wheel turn", mouse(0xFF880000u, MouseWheeled), false},
            {"sideways wheel turn", mouse(0x00780000u, MouseHorizontalWheeled), false},
            {"left and middle pressed", mouse(LeftButton | Middle), false},
            // The left button is the lowest that changed.
            {"both released at once", mouse(0), true},
            {"middle press", mouse(Middle), false},
            // Left is released while middle was pressed: still the left's release.
            {"left press beside it", mouse(Middle | LeftButton), false},
            {"left release beside it", mouse(Middle), true},
        },
        true);
}

TEST(ConsoleInputDecoder, WithoutReportingNoMouseEventIsDeliveredButTheStateIsKept) {
    ConsoleInputDecoder decoder;
    // A press gives no event in either mode; what matters is that it is remembered. Otherwise the
    // next record would compare 0 with 0 and no release would be found.
    EXPECT_EQ(decoder.decode(mouse(LeftButton), false), std::nullopt);
    // The press was seen while reporting was off; its release now counts.
    EXPECT_EQ(decoder.decode(mouse(0), true), KeyEvent::left_button_release());
    // The release has already been delivered and the stored state is 0, so a move with no button
    // held must not repeat it.
    EXPECT_EQ(decoder.decode(mouse(0, MouseMoved), true), std::nullopt);
}

}  // namespace
}  // namespace pellion
