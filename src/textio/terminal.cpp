#include "textio/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "textio/codepage.h"
#include "textio/text_wrap.h"

namespace pellion {

namespace {

// Curses colour of each console colour 0..7 (black, blue, green, cyan, red,
// magenta, brown, light grey): the console counts blue as 1, curses as 4.
constexpr short CursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

constexpr int EscapeDelayMs = 25;
constexpr unsigned char Escape = 27;
constexpr unsigned char CtrlC = 3;
// A blocking read that keeps failing means the terminal has gone away.
constexpr int FailedReadsBeforeHangUp = 10;

constexpr int ExitSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int HandledSignalCount = std::size(ExitSignals) + std::size(CrashSignals);

// What the signal handlers need; a signal can come at any moment, so these are
// plain globals set before the handlers go in.
volatile std::sig_atomic_t curses_active = 0;
volatile std::sig_atomic_t title_pushed = 0;
bool have_saved_modes = false;
struct termios saved_modes;
struct sigaction previous_actions[HandledSignalCount];

bool xterm_like() {
    const char* term = std::getenv("TERM");
    if (term == nullptr) return false;
    const std::string name = term;
    for (const char* prefix : {"xterm", "tmux", "screen", "rxvt", "alacritty", "foot", "kitty",
                               "vte", "gnome", "konsole", "st-"}) {
        if (name.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

// Also called from the signal handlers: write_all is safe there.
void write_to_terminal(std::string_view bytes) {
    int ignored = 0;
    write_all(STDOUT_FILENO, bytes, ignored);
}

void end_curses() {
    if (!curses_active) return;
    curses_active = 0;
    endwin();
    // endwin gives the modes back; this is the safety net if it was interrupted midway.
    if (have_saved_modes) tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_modes);
    if (title_pushed) {
        // Back to the title the terminal had before.
        write_to_terminal("\x1b[23;0t");
        title_pushed = 0;
    }
}

// Gives the terminal back, then lets the signal do what it would have done:
// the handler was reset on entry, and the raised signal is delivered with the
// default action as soon as the handler returns.
void on_fatal_signal(int signal_number) {
    const int saved_errno = errno;
    end_curses();
    std::raise(signal_number);
    errno = saved_errno;
}

template <typename Action>
void for_each_handled_signal(Action action) {
    int slot = 0;
    for (int signal_number : ExitSignals) action(signal_number, previous_actions[slot++]);
    for (int signal_number : CrashSignals) action(signal_number, previous_actions[slot++]);
}

// Taken before curses starts, so that restoring gives back the program's own
// dispositions rather than the ones curses puts in.
void save_signal_dispositions() {
    for_each_handled_signal([](int signal_number, struct sigaction& previous) {
        sigaction(signal_number, nullptr, &previous);
    });
}

void install_signal_handlers() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = on_fatal_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for_each_handled_signal([&action](int signal_number, struct sigaction&) {
        sigaction(signal_number, &action, nullptr);
    });
}

void remove_signal_handlers() {
    for_each_handled_signal([](int signal_number, struct sigaction& previous) {
        sigaction(signal_number, &previous, nullptr);
    });
}

// The terminal is gone (hang-up or end of input): end as a hang-up would.
[[noreturn]] void hang_up() {
    end_curses();
    std::signal(SIGHUP, SIG_DFL);
    sigset_t hup;
    sigemptyset(&hup);
    sigaddset(&hup, SIGHUP);
    sigprocmask(SIG_UNBLOCK, &hup, nullptr);
    std::raise(SIGHUP);
    std::_Exit(128 + SIGHUP);
}

// A sequence curses knows nothing of. Called between screen updates, when curses
// holds no half-written sequence of its own.
void send_to_terminal(const std::string& sequence) {
    std::fflush(stdout);
    write_to_terminal(sequence);
}

// After a resize the terminal may still scroll only the rows of the old size
// (tmux passes the new size on late, after curses set the region for the old
// one), while curses takes the region to be the whole screen: reset it, and
// paint the next screen whole instead of as changes to what was there.
void forget_old_screen() {
    const char* region = tigetstr("csr");
    if (region != nullptr && region != reinterpret_cast<char*>(-1)) {
        if (const char* reset = tiparm(region, 0, LINES - 1)) send_to_terminal(reset);
    }
    clearok(curscr, TRUE);
}

// Scan code of a letter typed with Alt, by its place on the three letter rows.
unsigned char alt_scan_code(wint_t key) {
    static constexpr char Rows[3][11] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static constexpr unsigned char FirstCode[3] = {16, 30, 44};
    if (key >= 'A' && key <= 'Z') key = key - 'A' + 'a';
    for (int row = 0; row < 3; ++row) {
        for (int place = 0; Rows[row][place] != '\0'; ++place) {
            if (static_cast<wint_t>(Rows[row][place]) == key) {
                return static_cast<unsigned char>(FirstCode[row] + place);
            }
        }
    }
    return 0;
}

// Scan code of a curses function key, or 0 for a key the console does not know.
unsigned char scan_code_of(wint_t key) {
    switch (key) {
        case KEY_UP:
            return scan_code::Up;
        case KEY_DOWN:
            return scan_code::Down;
        case KEY_LEFT:
            return scan_code::Left;
        case KEY_RIGHT:
            return scan_code::Right;
        case KEY_HOME:
        case KEY_A1:
            return scan_code::Home;
        case KEY_END:
        case KEY_C1:
            return scan_code::End;
        case KEY_PPAGE:
        case KEY_A3:
            return scan_code::PageUp;
        case KEY_NPAGE:
        case KEY_C3:
            return scan_code::PageDown;
        case KEY_IC:
            return scan_code::Insert;
        case KEY_DC:
            return scan_code::Delete;
        case KEY_F(11):
            return scan_code::F11;
        case KEY_F(12):
            return scan_code::F12;
        default:
            break;
    }
    if (key >= static_cast<wint_t>(KEY_F(1)) && key <= static_cast<wint_t>(KEY_F(10))) {
        return static_cast<unsigned char>(scan_code::F1 + (key - KEY_F(1)));
    }
    return 0;
}

// What a cell shows for its byte: control characters would act on the terminal,
// so they get a visible stand-in.
wchar_t shown_character(unsigned char byte) {
    const char32_t c = unicode_of(byte);
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return L'?';
    return static_cast<wchar_t>(c);
}

}  // namespace

struct TerminalBackend::State {
    SCREEN* screen = nullptr;
    bool colour = false;
    bool bright_colours = false;  // colours 8..15 exist
    std::map<std::pair<short, short>, short> pairs;
    short next_pair = 1;
    bool xterm_like = false;
    bool mouse_on = false;

    // The last grid shown, redrawn after a resize.
    int columns = 0;
    int rows = 0;
    std::vector<Console::Cell> cells;
    int cursor_row = 1;
    int cursor_column = 1;

    // The grid changed since it was last drawn.
    bool dirty = false;

    short pair_of(int attribute);
    // The terminal cannot show the grid: a notice stands in for it.
    bool too_small() const { return LINES < rows || COLS < columns; }
    int draw_wrapped(std::string_view text, int line);
    void draw();
    void draw_unless_input_waits();
    int read_key(wint_t& key);
};

short TerminalBackend::State::pair_of(int attribute) {
    if (!colour) return 0;
    const int foreground = attribute & 0x0F;
    const int background = (attribute >> 4) & 0x07;
    short fg = CursesColour[foreground & 0x07];
    if (foreground >= 8 && bright_colours) fg = static_cast<short>(fg + 8);
    const short bg = CursesColour[background];
    const auto key = std::make_pair(fg, bg);
    if (const auto found = pairs.find(key); found != pairs.end()) return found->second;
    // Out of pairs (8-colour terminals have 64): the terminal's own colours.
    if (next_pair >= COLOR_PAIRS) return 0;
    init_pair(next_pair, fg, bg);
    pairs.emplace(key, next_pair);
    return next_pair++;
}

// Draws text from the given line on, wrapped at blanks so that a very narrow
// terminal shows all of it (a word wider than the terminal runs on over the
// lines below); returns the line after the last one drawn.
int TerminalBackend::State::draw_wrapped(std::string_view text, int line) {
    const auto width = static_cast<std::size_t>(COLS > 0 ? COLS : 1);
    for (const std::string_view part : wrap_at_blanks(text, width)) {
        if (line >= LINES) break;
        mvaddnstr(line, 0, part.data(), static_cast<int>(part.size()));
        line += static_cast<int>((part.size() + width - 1) / width);
    }
    return std::min(line, LINES);
}

void TerminalBackend::State::draw() {
    erase();
    if (too_small()) {
        const std::string notice = "Please make the terminal at least " + std::to_string(columns) +
                                   " x " + std::to_string(rows) + " (now " + std::to_string(COLS) +
                                   " x " + std::to_string(LINES) + ")";
        attrset(A_NORMAL);
        draw_wrapped("Press Escape or Ctrl+C to exit.", draw_wrapped(notice, 0));
        curs_set(0);
        refresh();
        return;
    }
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const Console::Cell& cell = cells[static_cast<std::size_t>(row * columns + column)];
            const wchar_t text[2] = {shown_character(cell.character), L'\0'};
            attr_t attributes = A_NORMAL;
            if (colour && (cell.attribute & 0x08) && !bright_colours) attributes |= A_BOLD;
            cchar_t shown;
            setcchar(&shown, text, attributes, pair_of(cell.attribute), nullptr);
            // The bottom-right cell reports ERR after drawing: scrolling is off.
            mvadd_wch(row, column, &shown);
        }
    }
    move(cursor_row - 1, cursor_column - 1);
    curs_set(1);
    refresh();
}

// Drawing the whole grid for every key made a long paste take half a minute; the
// screen only has to be right once the program waits for the user again.
void TerminalBackend::State::draw_unless_input_waits() {
    if (!dirty) return;
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, 0) > 0) return;
    dirty = false;
    draw();
}

// One key: a curses key code (KEY_CODE_YES) or a character of the locale's
// encoding (OK), assembled here from single bytes rather than by wget_wch,
// which swallows the keys that follow an invalid byte. A byte that cannot
// continue the character begun is read again as the start of the next one, so
// a stray byte costs only itself.
int TerminalBackend::State::read_key(wint_t& key) {
    std::mbstate_t shift_state{};
    bool in_character = false;
    for (;;) {
        draw_unless_input_waits();
        errno = 0;
        const int code = wgetch(stdscr);
        if (code == ERR) return ERR;
        if (code >= KEY_MIN) {
            key = static_cast<wint_t>(code);
            return KEY_CODE_YES;
        }
        const char byte = static_cast<char>(code);
        wchar_t wide = 0;
        const std::size_t length = std::mbrtowc(&wide, &byte, 1, &shift_state);
        if (length == static_cast<std::size_t>(-2)) {
            in_character = true;
            continue;
        }
        if (length == static_cast<std::size_t>(-1)) {
            shift_state = std::mbstate_t{};
            if (in_character) ungetch(code);
            in_character = false;
            continue;
        }
        key = static_cast<wint_t>(wide);
        return OK;
    }
}

TerminalBackend::TerminalBackend() : state_(std::make_unique<State>()) {
    // A closed standard descriptor would be handed to the next file opened, and
    // curses would then read keys from a data file or draw into the report.
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
            if (opened >= 0 && opened != fd) {
                dup2(opened, fd);
                close(opened);
            }
        }
    }
    have_saved_modes = tcgetattr(STDIN_FILENO, &saved_modes) == 0;
    save_signal_dispositions();
    state_->screen = newterm(nullptr, stdout, stdin);
    if (state_->screen == nullptr) {
        const char* term = std::getenv("TERM");
        std::fprintf(stderr, "Pellion: cannot use this terminal (TERM=%s).\n",
                     term != nullptr ? term : "");
        std::exit(1);
    }
    curses_active = 1;
    install_signal_handlers();
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    scrollok(stdscr, FALSE);
    set_escdelay(EscapeDelayMs);
    if (has_colors()) {
        start_color();
        state_->colour = true;
        state_->bright_colours = COLORS >= 16;
    }
    state_->xterm_like = xterm_like();
}

TerminalBackend::~TerminalBackend() {
    restore();
    if (state_->screen != nullptr) {
        delscreen(state_->screen);
        state_->screen = nullptr;
    }
}

void TerminalBackend::restore() {
    if (!curses_active) return;
    if (state_->mouse_on) mousemask(0, nullptr);
    end_curses();
    remove_signal_handlers();
}

void TerminalBackend::show(const Console& console) {
    if (!curses_active) return;
    State& s = *state_;
    s.columns = console.columns();
    s.rows = console.rows();
    s.cells.resize(static_cast<std::size_t>(s.columns * s.rows));
    for (int row = 1; row <= s.rows; ++row) {
        for (int column = 1; column <= s.columns; ++column) {
            s.cells[static_cast<std::size_t>((row - 1) * s.columns + (column - 1))] =
                console.cell(row, column);
        }
    }
    s.cursor_row = console.cursor_row();
    s.cursor_column = console.cursor_column();
    s.dirty = true;
}

KeyEvent TerminalBackend::next_event() {
    for (;;) {
        const KeyEvent event = next_key();
        if (!state_->too_small()) return event;
        // Behind the notice a key would act on a dialogue nobody can see, and
        // kept for later it would act when the window grows: keys are dropped,
        // except the two the notice offers for leaving.
        if (event == KeyEvent::character(Escape) || event == KeyEvent::character(CtrlC)) {
            return KeyEvent::leave();
        }
    }
}

KeyEvent TerminalBackend::next_key() {
    State& s = *state_;
    if (!curses_active) hang_up();
    int failed_reads = 0;
    for (;;) {
        wint_t key = 0;
        errno = 0;
        const int status = s.read_key(key);
        if (status == ERR) {
            if (errno == EINTR) continue;
            if (errno == EIO || ++failed_reads >= FailedReadsBeforeHangUp) hang_up();
            continue;
        }
        failed_reads = 0;
        if (status == KEY_CODE_YES) {
            switch (key) {
                case KEY_RESIZE:
                    forget_old_screen();
                    s.dirty = !s.cells.empty();
                    continue;
                case KEY_MOUSE: {
                    MEVENT mouse;
                    if (getmouse(&mouse) != OK) continue;
                    if (s.mouse_on && (mouse.bstate & BUTTON1_RELEASED)) {
                        return KeyEvent::left_button_release();
                    }
                    continue;
                }
                case KEY_BACKSPACE:
                    return KeyEvent::character(8);
                case KEY_ENTER:
                    return KeyEvent::character(13);
                default:
                    if (const unsigned char code = scan_code_of(key); code != 0) {
                        return KeyEvent::extended(code);
                    }
                    continue;
            }
        }
        if (key == Escape) {
            // Alt + letter arrives as Escape and the letter at once.
            wtimeout(stdscr, EscapeDelayMs);
            const int next = wgetch(stdscr);
            wtimeout(stdscr, -1);
            if (next != ERR && next < KEY_MIN) {
                if (const unsigned char code = alt_scan_code(static_cast<wint_t>(next));
                    code != 0) {
                    return KeyEvent::extended(code);
                }
            }
            // Anything else belongs to the next event.
            if (next != ERR) ungetch(next);
            return KeyEvent::character(Escape);
        }
        if (key == L'\n') return KeyEvent::character(13);
        if (key == 127) return KeyEvent::character(8);
        if (key < 128) return KeyEvent::character(static_cast<unsigned char>(key));
        if (const auto byte = byte_of(static_cast<char32_t>(key))) {
            return KeyEvent::character(*byte);
        }
    }
}

void TerminalBackend::beep() {
    if (curses_active) ::beep();
}

void TerminalBackend::set_title(std::string_view title) {
    if (!curses_active || !state_->xterm_like) return;
    std::string sequence;
    if (!title_pushed) {
        sequence += "\x1b[22;0t";  // keep the terminal's own title to give back at the end
        title_pushed = 1;
    }
    sequence += "\x1b]0;";
    for (const char byte : title) {
        append_utf8_character(
            sequence, static_cast<char32_t>(shown_character(static_cast<unsigned char>(byte))));
    }
    sequence += '\a';
    send_to_terminal(sequence);
}

void TerminalBackend::set_screen_size(int columns, int rows) {
    if (!curses_active || !state_->xterm_like) return;
    // Terminals that cannot resize themselves ignore the request.
    const std::string sequence =
        "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t";
    send_to_terminal(sequence);
}

void TerminalBackend::set_mouse_reporting(bool left_button_release) {
    if (!curses_active) return;
    state_->mouse_on = left_button_release;
    if (left_button_release) {
        mousemask(BUTTON1_RELEASED, nullptr);
        mouseinterval(0);
    } else {
        mousemask(0, nullptr);
    }
}

}  // namespace pellion
