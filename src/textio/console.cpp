/*
 * Keeps the screen as a grid of cells in memory and runs the cursor, line wrapping, scrolling and
 * line editing on it. Printed characters go through place(), which writes one cell and moves the
 * cursor; the backend sees the result when next_event() shows the grid before waiting for input.
 * Filling the last cell of the bottom row does not scroll at once but sets wrap_pending_, and the
 * next character or line end carries the scroll out. A request to leave is remembered, after which
 * read_line and wait_key return empty text without asking the backend.
 */
#include "textio/console.h"

#include <algorithm>

#include "textio/numbers.h"

namespace pellion {

namespace {

constexpr unsigned char Enter = 13;
constexpr unsigned char Backspace = 8;

// The text form of a left-button release: 255, 255, event kind 2 (a release),
// button 1 (the left one).
constexpr char MouseMarker = static_cast<char>(255);
constexpr char ReleaseKind = 2;
constexpr char LeftButton = 1;

}  // namespace

PixelPoint centred_window_position(PixelSize window, PixelRect work_area) {
    // An area 1920 wide and a window 800 wide leave 560 on the left; a window 100 wide on an area
    // of 80 starts at -10.
    return {work_area.left + (work_area.width - window.width) / 2,
            work_area.top + (work_area.height - window.height) / 2};
}

// The members columns_ and rows_ are declared before cells_, so their defaults are already set
// here and give 85 * 40 = 3400 cells. The backend is held by reference and must outlive the
// console.
Console::Console(ConsoleBackend& backend)
    : backend_(backend), cells_(static_cast<std::size_t>(columns_ * rows_)) {}

void Console::set_title(std::string_view title) {
    backend_.set_title(title);
}

void Console::set_screen_size(int columns, int rows) {
    // A size without cells cannot be drawn on; keep the grid as it is.
    if (columns < 1 || rows < 1) return;
    columns_ = columns;
    rows_ = rows;
    // The grid must have its new size before clear_screen fills it and before the backend hears of
    // the change.
    cells_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), Cell{});
    clear_screen();
    backend_.set_screen_size(columns, rows);
}

void Console::set_mouse_reporting(bool left_button_release) {
    backend_.set_mouse_reporting(left_button_release);
}

void Console::set_colour(int foreground, int background) {
    // The two colours are judged separately, so a bad one leaves the other to take effect. The
    // limit of 15 keeps the attribute within one byte.
    if (foreground >= 0 && foreground <= 15) foreground_ = foreground;
    if (background >= 0 && background <= 15) background_ = background;
}

void Console::clear_screen() {
    std::fill(cells_.begin(), cells_.end(), Cell{' ', attribute()});
    row_ = 1;
    column_ = 1;
    wrap_pending_ = false;
}

void Console::locate(int row, int column) {
    if (row >= 1 && row <= rows_) row_ = row;
    if (column >= 1 && column <= columns_) column_ = column;
    wrap_pending_ = false;
}

void Console::print_text(std::string_view text) {
    for (char c : text) place(static_cast<unsigned char>(c));
}

void Console::end_line() {
    // Text that fills a higher row has already moved the cursor down, so a line end after it
    // leaves a blank row. Scrolling twice gives the same picture at the bottom.
    if (wrap_pending_) {
        // The deferred scroll of the filled bottom row, then the line end's own.
        resolve_pending_wrap();
        scroll_up();
    } else if (row_ < rows_) {
        ++row_;
    } else {
        scroll_up();
    }
    column_ = 1;
}

void Console::tab_to(int column) {
    if (column < 1) return;
    // Past the last column there is no cell to stand on; the last one is as far as it goes.
    column = std::min(column, columns_);
    // A column already passed is reached on the next row: from column 20, tab_to(10) ends the line
    // and writes nine blanks.
    if (column_ > column) end_line();
    while (column_ < column) place(' ');
}

void Console::print_number(double value) {
    print_text(number_text(value));
}

void Console::print_number(std::int64_t value) {
    print_text(number_text(value));
}

std::string Console::read_line() {
    std::string line;
    for (;;) {
        const KeyEvent event = next_event();
        // What was typed so far is dropped, so a half-finished line is not taken for an answer.
        if (event.kind == KeyEvent::Kind::Leave) return {};
        if (event.kind != KeyEvent::Kind::Character) continue;
        const unsigned char c = event.value;
        if (c == Enter) {
            end_line();
            return line;
        }
        if (c == Backspace) {
            if (line.empty()) continue;
            line.pop_back();
            // Steps back to the cell of the last echoed character. With a wrap pending it is the
            // last cell of this row, as nothing has scrolled yet; from column 1 it is the end of
            // the row above. In the top left corner the cursor stays.
            if (wrap_pending_) {
                wrap_pending_ = false;
                column_ = columns_;
            } else if (column_ > 1) {
                --column_;
            } else if (row_ > 1) {
                --row_;
                column_ = columns_;
            }
            // Written in place: placing a blank on the last column would wrap again.
            cells_[static_cast<std::size_t>((row_ - 1) * columns_ + (column_ - 1))] =
                Cell{' ', attribute()};
            continue;
        }
        if (c < 32) continue;
        // Further characters are neither stored nor echoed, so the screen and the line stay in
        // step for Backspace.
        if (line.size() >= MaxLineLength) continue;
        line.push_back(static_cast<char>(c));
        place(c);
    }
}

std::string Console::wait_key() {
    const KeyEvent event = next_event();
    switch (event.kind) {
        case KeyEvent::Kind::Character:
            return std::string(1, static_cast<char>(event.value));
        case KeyEvent::Kind::Extended:
            // Built from a list of characters, because a text made from a C string would end at
            // the zero byte.
            return std::string{'\0', static_cast<char>(event.value)};
        case KeyEvent::Kind::LeftButtonRelease:
            return std::string{MouseMarker, MouseMarker, ReleaseKind, LeftButton};
        case KeyEvent::Kind::Leave:
            break;
    }
    return {};
}

void Console::beep() {
    backend_.beep();
}

void Console::show_maximised() {
    backend_.show_maximised();
}

PixelSize Console::window_size() {
    return backend_.window_size();
}

PixelRect Console::work_area() {
    return backend_.work_area();
}

void Console::move_window(int left, int top) {
    backend_.move_window(left, top);
}

const Console::Cell& Console::cell(int row, int column) const {
    // Static because a reference to it is returned for positions off the grid.
    static const Cell outside{};
    if (row < 1 || row > rows_ || column < 1 || column > columns_) return outside;
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
}

std::string Console::row_text(int row) const {
    std::string text;
    if (row < 1 || row > rows_) return text;
    text.reserve(static_cast<std::size_t>(columns_));
    for (int column = 1; column <= columns_; ++column) {
        text.push_back(static_cast<char>(cell(row, column).character));
    }
    return text;
}

KeyEvent Console::next_event() {
    if (leave_requested_) return KeyEvent::leave();
    backend_.show(*this);
    const KeyEvent event = backend_.next_event();
    if (event.kind == KeyEvent::Kind::Leave) leave_requested_ = true;
    return event;
}

void Console::scroll_up() {
    const auto width = static_cast<std::ptrdiff_t>(columns_);
    // Source and destination overlap; moving front to back is correct because the destination
    // starts earlier. The freed bottom row takes the current colours, and the cursor is left to
    // the caller.
    std::move(cells_.begin() + width, cells_.end(), cells_.begin());
    std::fill(cells_.end() - width, cells_.end(), Cell{' ', attribute()});
}

void Console::place(unsigned char character) {
    resolve_pending_wrap();
    cells_[static_cast<std::size_t>((row_ - 1) * columns_ + (column_ - 1))] =
        Cell{character, attribute()};
    if (column_ < columns_) {
        ++column_;
        return;
    }
    column_ = 1;
    if (row_ < rows_) {
        ++row_;
    } else {
        // The cursor waits at column 1 of the bottom row, so a screen filled to its last cell can
        // be shown without losing its top row.
        wrap_pending_ = true;
    }
}

void Console::resolve_pending_wrap() {
    if (!wrap_pending_) return;
    scroll_up();
    wrap_pending_ = false;
}

unsigned char Console::attribute() const {
    // Foreground 15 on background 1 gives 1 * 16 + 15 = 31.
    return static_cast<unsigned char>(background_ * 16 + foreground_);
}

}  // namespace pellion
