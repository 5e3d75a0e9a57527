/*
 * Shows the program's character grid in a Windows console and turns console input into key events.
 * The constructor opens the console by name, saves what it is about to change and switches to a
 * separate screen buffer; the destructor undoes this. In between, show converts the grid through a
 * byte table and writes it in one call, while next_event blocks on input records and feeds them to
 * the decoder until one yields an event. Both work through the handles in State: without a valid
 * one, show does nothing and next_event answers with leave.
 */
#include <windows.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "textio/console_input.h"
#include "textio/windows_console.h"

namespace pellion {

namespace {

// Ctrl+C reaches the program as the character 3 (processed input is off);
// Ctrl+Break still comes as a signal, and neither may end the program.
// Closing the window or logging off keeps the system's default.
BOOL WINAPI on_console_control(DWORD event) {
    // TRUE marks the event as handled, so the system's default handler, which would end the
    // process, is not reached; FALSE passes the event on to it.
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

// Converts in two passes, the first only measuring the length. Empty text returns early because
// MultiByteToWideChar treats a size of 0 as an error; text that fails to convert also gives an
// empty result.
std::wstring wide_of(std::string_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::optional<unsigned char> ansi_byte_of(char16_t unit) {
    return system_code_page_byte(unit);
}

// Copies the fields the decoder needs out of the API's union, where EventType says which member
// may be read. Other events, such as a buffer resize or a focus change, leave the record as it was
// constructed.
ConsoleInputRecord record_of(const INPUT_RECORD& input) {
    ConsoleInputRecord record;
    if (input.EventType == KEY_EVENT) {
        const KEY_EVENT_RECORD& key = input.Event.KeyEvent;
        record.kind = ConsoleInputRecord::Kind::Key;
        record.key_down = key.bKeyDown != 0;
        record.virtual_key = key.wVirtualKeyCode;
        record.scan_code = key.wVirtualScanCode;
        record.character = static_cast<char16_t>(key.uChar.UnicodeChar);
        record.control_keys = key.dwControlKeyState;
    } else if (input.EventType == MOUSE_EVENT) {
        const MOUSE_EVENT_RECORD& mouse = input.Event.MouseEvent;
        record.kind = ConsoleInputRecord::Kind::Mouse;
        record.button_state = mouse.dwButtonState;
        record.event_flags = mouse.dwEventFlags;
    }
    return record;
}

// Both values are tested because CreateFileW reports failure as INVALID_HANDLE_VALUE, not as null.
bool valid(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

}  // namespace

struct WindowsConsoleBackend::State {
    HANDLE input = INVALID_HANDLE_VALUE;
    HANDLE original_output = INVALID_HANDLE_VALUE;
    HANDLE output = INVALID_HANDLE_VALUE;  // the program's own screen buffer
    // When false, output is the same handle as original_output and must not be closed a second
    // time.
    bool own_buffer = false;
    // Also tells that input accepts mode changes; set_mouse_reporting relies on it.
    bool input_mode_saved = false;
    DWORD input_mode = 0;
    bool handler_installed = false;
    std::wstring title;
    bool title_saved = false;
    HWND window = nullptr;
    bool mouse_reporting = false;
    ConsoleInputDecoder decoder{ansi_byte_of};
    // Filled once by the constructor, so that drawing looks up each cell's character instead of
    // calling the API for it.
    std::array<wchar_t, 256> wide_of_byte{};
    std::vector<CHAR_INFO> cells;

    // The console window, asked for again while there is none: a console may
    // get its window only later.
    HWND console_window() {
        if (window == nullptr) window = GetConsoleWindow();
        return window;
    }

    // Replaces the whole mode instead of adding to it: line input, echo and processed input are
    // off because their flags are absent. Mouse records arrive only while reporting is on.
    void set_input_mode() {
        DWORD mode = ENABLE_EXTENDED_FLAGS;  // with it, quick edit is off and clicks reach us
        if (mouse_reporting) mode |= ENABLE_MOUSE_INPUT;
        SetConsoleMode(input, mode);
    }
};

WindowsConsoleBackend::WindowsConsoleBackend() : state_(std::make_unique<State>()) {
    State& s = *state_;
    // Asked for before the first resize: wine sizes the window right only then.
    s.window = GetConsoleWindow();
    for (int byte = 0; byte < 256; ++byte) {
        const char narrow = static_cast<char>(byte);
        wchar_t wide = L'?';
        if (MultiByteToWideChar(CP_ACP, 0, &narrow, 1, &wide, 1) != 1) wide = L'?';
        s.wide_of_byte[static_cast<std::size_t>(byte)] = wide;
    }

    // CONIN$ names the console itself, so keys are read from it even when standard input is
    // redirected.
    s.input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (valid(s.input) && GetConsoleMode(s.input, &s.input_mode)) {
        s.input_mode_saved = true;
        s.set_input_mode();
    }
    s.handler_installed = SetConsoleCtrlHandler(on_console_control, TRUE) != 0;

    std::vector<wchar_t> title(1024);
    const DWORD length = GetConsoleTitleW(title.data(), static_cast<DWORD>(title.size()));
    s.title.assign(title.data(), length);
    s.title_saved = true;

    // A screen buffer of the program's own, as the terminal's alternate screen:
    // what the console showed before comes back at the end.
    s.original_output =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    s.output =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (valid(s.output) && SetConsoleActiveScreenBuffer(s.output)) {
        s.own_buffer = true;
    } else {
        // Without a buffer of its own the program draws into the one the console already shows.
        if (valid(s.output)) CloseHandle(s.output);
        s.output = s.original_output;
    }
    if (valid(s.output)) {
        SetConsoleMode(s.output, ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT);
        // The cursor keeps the size and visibility it had.
        CONSOLE_CURSOR_INFO cursor{};
        if (s.own_buffer && GetConsoleCursorInfo(s.original_output, &cursor)) {
            SetConsoleCursorInfo(s.output, &cursor);
        }
    }
}

WindowsConsoleBackend::~WindowsConsoleBackend() {
    State& s = *state_;
    // The original buffer becomes active again before the program's own is closed. In the fallback
    // case this block is skipped, and the shared handle is closed once, below.
    if (s.own_buffer) {
        if (valid(s.original_output)) SetConsoleActiveScreenBuffer(s.original_output);
        CloseHandle(s.output);
    }
    if (valid(s.original_output)) CloseHandle(s.original_output);
    // The extended flag makes the console apply the quick edit setting held in the saved mode.
    if (s.input_mode_saved) SetConsoleMode(s.input, s.input_mode | ENABLE_EXTENDED_FLAGS);
    if (valid(s.input)) CloseHandle(s.input);
    if (s.title_saved) SetConsoleTitleW(s.title.c_str());
    if (s.handler_installed) SetConsoleCtrlHandler(on_console_control, FALSE);
}

void WindowsConsoleBackend::show(const Console& console) {
    State& s = *state_;
    if (!valid(s.output)) return;
    const int columns = console.columns();
    const int rows = console.rows();
    s.cells.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const Console::Cell& cell = console.cell(row, column);
            // Console rows and columns count from 1, the cells from 0: row 2, column 3 of an
            // 80-column grid is cell 82.
            CHAR_INFO& shown = s.cells[static_cast<std::size_t>((row - 1) * columns + column - 1)];
            shown.Char.UnicodeChar = s.wide_of_byte[cell.character];
            shown.Attributes = cell.attribute;
        }
    }
    const COORD size{static_cast<SHORT>(columns), static_cast<SHORT>(rows)};
    // The edges are inclusive, so 80 columns end at 79. The call writes the area really drawn back
    // into region, which is why it is not const.
    SMALL_RECT region{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
    WriteConsoleOutputW(s.output, s.cells.data(), size, COORD{0, 0}, &region);
    SetConsoleCursorPosition(s.output, COORD{static_cast<SHORT>(console.cursor_column() - 1),
                                             static_cast<SHORT>(console.cursor_row() - 1)});
}

KeyEvent WindowsConsoleBackend::next_event() {
    State& s = *state_;
    for (;;) {
        INPUT_RECORD input{};
        DWORD read = 0;
        // The console is gone (or never was): nothing will ever come.
        if (!valid(s.input) || !ReadConsoleInputW(s.input, &input, 1, &read)) {
            return KeyEvent::leave();
        }
        if (read == 0) continue;
        // Records that mean nothing to the program decode to no event, and the wait goes on.
        if (const auto event = s.decoder.decode(record_of(input), s.mouse_reporting)) {
            return *event;
        }
    }
}

void WindowsConsoleBackend::beep() {
    MessageBeep(0);
}

void WindowsConsoleBackend::set_title(std::string_view title) {
    SetConsoleTitleW(wide_of(title).c_str());
}

// Grows the buffer to hold the window first, then fits the window, then cuts
// the buffer down to it, keeping the window where it is on the desktop.
void WindowsConsoleBackend::set_screen_size(int columns, int rows) {
    State& s = *state_;
    if (!valid(s.output) || columns < 1 || rows < 1) return;
    HWND window = s.console_window();
    RECT placed{};
    // The position is taken before the resizing, which can move the window, and put back
    // afterwards. Drawing is locked meanwhile to hide the steps in between, and the same condition
    // guards the unlocking.
    const bool have_place = window != nullptr && GetWindowRect(window, &placed);
    if (have_place) LockWindowUpdate(window);

    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(s.output, &info)) {
        // The console refuses a window larger than its buffer and a buffer smaller than its
        // window, so each dimension first takes the larger value. Going from 80 x 25 to 100 x 20,
        // the buffer becomes 100 x 25, the window 100 x 20, and last the buffer 100 x 20.
        const COORD larger{std::max<SHORT>(info.dwSize.X, static_cast<SHORT>(columns)),
                           std::max<SHORT>(info.dwSize.Y, static_cast<SHORT>(rows))};
        SetConsoleScreenBufferSize(s.output, larger);
    }
    const SMALL_RECT shown{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
    SetConsoleWindowInfo(s.output, TRUE, &shown);
    SetConsoleScreenBufferSize(s.output,
                               COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)});

    if (have_place) {
        SetWindowPos(window, nullptr, placed.left, placed.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        LockWindowUpdate(nullptr);
    }
}

void WindowsConsoleBackend::set_mouse_reporting(bool left_button_release) {
    State& s = *state_;
    // Stored before set_input_mode, which reads it; next_event also hands it to the decoder.
    s.mouse_reporting = left_button_release;
    if (s.input_mode_saved) s.set_input_mode();
}

void WindowsConsoleBackend::show_maximised() {
    if (HWND window = state_->console_window()) ShowWindow(window, SW_SHOWMAXIMIZED);
}

PixelSize WindowsConsoleBackend::window_size() {
    RECT outer{};
    HWND window = state_->console_window();
    // A default PixelSize is the answer when there is no window to measure.
    if (window == nullptr || !GetWindowRect(window, &outer)) return {};
    return {outer.right - outer.left, outer.bottom - outer.top};
}

PixelRect WindowsConsoleBackend::work_area() {
    RECT area{};
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) return {};
    // Turns edges into a position and a size: edges 0, 40, 1920, 1080 give 0, 40, 1920, 1040.
    return {area.left, area.top, area.right - area.left, area.bottom - area.top};
}

void WindowsConsoleBackend::move_window(int left, int top) {
    if (HWND window = state_->console_window()) {
        // The zero width and height are ignored because of SWP_NOSIZE.
        SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
}

}  // namespace pellion
