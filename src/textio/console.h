// The character console: a grid of 8-bit characters with colour attributes, a
// cursor and a pending wrap, with the operations the program writes and reads
// through. It knows nothing of terminals; a ConsoleBackend shows the grid and
// supplies key events.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pellion {

// One event taken from the input queue.
struct KeyEvent {
    enum class Kind {
        Character,          // value: the 8-bit character (0 possible, e.g. Ctrl+Space)
        Extended,           // value: the PC scan code of a key without a character
        LeftButtonRelease,  // the release of the left mouse button
        // Not a key: the user asked to end the program where no key can reach
        // the dialogue (behind the terminal's too-small notice). The console
        // keeps it as leave_requested() and never hands it on.
        Leave,
    };
    Kind kind = Kind::Character;
    unsigned char value = 0;

    static KeyEvent character(unsigned char c) { return {Kind::Character, c}; }
    static KeyEvent extended(unsigned char scan_code) { return {Kind::Extended, scan_code}; }
    static KeyEvent left_button_release() { return {Kind::LeftButtonRelease, 0}; }
    static KeyEvent leave() { return {Kind::Leave, 0}; }
    bool operator==(const KeyEvent&) const = default;
};

// Scan codes of the extended keys the terminal can deliver.
namespace scan_code {
inline constexpr unsigned char F1 = 59, F10 = 68, F11 = 87, F12 = 88;
inline constexpr unsigned char Home = 71, Up = 72, PageUp = 73, Left = 75, Right = 77;
inline constexpr unsigned char End = 79, Down = 80, PageDown = 81, Insert = 82, Delete = 83;
}  // namespace scan_code

// Outer window rectangle and desktop work area, in pixels.
struct PixelSize {
    int width = 0;
    int height = 0;
};
struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Top-left corner that centres a window of the given size on the work area;
// both divisions truncate toward zero, so a window larger than the area gets a
// negative offset.
struct PixelPoint {
    int left = 0;
    int top = 0;
    bool operator==(const PixelPoint&) const = default;
};
PixelPoint centred_window_position(PixelSize window, PixelRect work_area);

class Console;

// What the console needs of the outside world. The terminal backend draws on a
// real terminal; the scripted backend (tests) replays a queue of events.
class ConsoleBackend {
  public:
    virtual ~ConsoleBackend() = default;
    // Shows the grid and the cursor of the console as they are now.
    virtual void show(const Console& console) = 0;
    // Blocks until the next key event. The console calls show() first.
    virtual KeyEvent next_event() = 0;
    virtual void beep() = 0;
    virtual void set_title(std::string_view title) = 0;
    virtual void set_screen_size(int columns, int rows) = 0;
    virtual void set_mouse_reporting(bool left_button_release) = 0;
    // Window placement: meaningless on a terminal, so nothing by default.
    virtual void show_maximised() {}
    virtual PixelSize window_size() { return {}; }
    virtual PixelRect work_area() { return {}; }
    virtual void move_window(int /*left*/, int /*top*/) {}
};

class Console {
  public:
    static constexpr int DefaultColumns = 85;
    static constexpr int DefaultRows = 40;

    struct Cell {
        unsigned char character = ' ';
        unsigned char attribute = 0x07;  // background * 16 + foreground
        bool operator==(const Cell&) const = default;
    };

    explicit Console(ConsoleBackend& backend);

    // Screen geometry and colours.
    void set_title(std::string_view title);
    void set_screen_size(int columns, int rows);
    void set_mouse_reporting(bool left_button_release);
    void set_colour(int foreground, int background);
    void clear_screen();

    // Cursor, counted from 1. A row or column out of range keeps the current one.
    void locate(int row, int column);
    int cursor_row() const { return row_; }
    int cursor_column() const { return column_; }

    // Output.
    void print_text(std::string_view text);
    void end_line();
    void tab_to(int column);
    void print_number(double value);
    void print_number(std::int64_t value);

    // Input. read_line echoes and edits one line (Backspace only, 10,000
    // characters at most); wait_key returns one event as its text form: a
    // character alone, "\0" + scan code for an extended key, and for a
    // left-button release 255, 255, 2 (a release), 1 (the left button).
    // Once the user asked to leave, both return "" at once, every time.
    std::string read_line();
    std::string wait_key();
    void beep();
    // The user asked to end the program: the dialogue winds up as if left at
    // its current prompt, without waiting for any key.
    bool leave_requested() const { return leave_requested_; }

    // Window placement primitives.
    void show_maximised();
    PixelSize window_size();
    PixelRect work_area();
    void move_window(int left, int top);

    // Reading the grid (backends and tests).
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    int foreground() const { return foreground_; }
    int background() const { return background_; }
    bool wrap_pending() const { return wrap_pending_; }
    const Cell& cell(int row, int column) const;
    std::string row_text(int row) const;  // the row's characters, trailing blanks kept

    static constexpr std::size_t MaxLineLength = 10000;

  private:
    KeyEvent next_event();
    void scroll_up();
    void place(unsigned char character);
    void resolve_pending_wrap();
    unsigned char attribute() const;

    ConsoleBackend& backend_;
    int columns_ = DefaultColumns;
    int rows_ = DefaultRows;
    std::vector<Cell> cells_;
    int row_ = 1;
    int column_ = 1;
    int foreground_ = 7;
    int background_ = 0;
    bool wrap_pending_ = false;
    bool leave_requested_ = false;
};

}  // namespace pellion
