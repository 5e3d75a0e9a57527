// Console::read_line and wait_key on any sequence of key events through the
// scripted backend, on screens of any size from 1 x 1: a line never holds more
// than 10,000 characters nor a control character, and the cursor stays inside
// the grid.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "textio/console.h"
#include "textio/scripted_backend.h"

namespace {

using namespace pellion;

void check_cursor(const Console& console) {
    FUZZ_CHECK(console.cursor_row() >= 1 && console.cursor_row() <= console.rows());
    FUZZ_CHECK(console.cursor_column() >= 1 && console.cursor_column() <= console.columns());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputReader input(data, size);
    ScriptedBackend keys;
    Console console(keys);
    // Screen size and start position; 0 keeps the 85 x 40 screen.
    const int columns = input.byte() % 100;
    const int rows = input.byte() % 50;
    if (columns > 0 && rows > 0) console.set_screen_size(columns, rows);
    console.locate(input.byte(), input.byte());
    const std::uint8_t calls = input.byte();  // bit i: call i is wait_key

    // Events: 0..251 a character; 252 an extended key (next byte); 253 a
    // left-button release; 254 a character repeated (count in the next two bytes,
    // then the character), so that lines can outgrow the limit; 255 prints the
    // next byte's worth of following bytes as text.
    std::size_t pushed = 0;  // enough for lines past the limit, few enough to stay quick
    while (!input.empty() && pushed < 30000) {
        const std::uint8_t b = input.byte();
        if (b < 252) {
            keys.push(KeyEvent::character(b));
        } else if (b == 252) {
            keys.push(KeyEvent::extended(input.byte()));
        } else if (b == 253) {
            keys.push(KeyEvent::left_button_release());
        } else if (b == 254) {
            const auto count = input.value<std::uint16_t>();
            const std::uint8_t c = input.byte();
            for (int i = 0; i < count && pushed < 30000; ++i, ++pushed) {
                keys.push(KeyEvent::character(c));
            }
            continue;
        } else {
            console.print_text(input.take(input.byte()));
            check_cursor(console);
            continue;
        }
        ++pushed;
    }

    try {
        for (int call = 0;; ++call) {
            if (call < 8 && ((calls >> call) & 1) != 0) {
                const std::string key = console.wait_key();
                FUZZ_CHECK(key.size() == 1 || key.size() == 2 || key.size() == 4);
            } else {
                const std::string line = console.read_line();
                FUZZ_CHECK(line.size() <= Console::MaxLineLength);
                for (const char c : line) FUZZ_CHECK(static_cast<unsigned char>(c) >= 32);
            }
            check_cursor(console);
        }
    } catch (const ScriptExhausted&) {
    }
    check_cursor(console);
    return 0;
}
