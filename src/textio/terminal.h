// The console shown on a real terminal through ncursesw. The only unit that
// talks to curses; it restores the terminal on every way out of the program.
#pragma once

#include <memory>

#include "textio/console.h"

namespace pellion {

class TerminalBackend final : public ConsoleBackend {
  public:
    // Takes over the terminal (raw input, colours, alternate screen).
    TerminalBackend();
    // Gives the terminal back exactly as it was found.
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    void show(const Console& console) override;
    KeyEvent next_event() override;
    void beep() override;
    void set_title(std::string_view title) override;
    void set_screen_size(int columns, int rows) override;
    void set_mouse_reporting(bool left_button_release) override;

    // Ends curses mode early (idempotent); the destructor calls it too.
    void restore();

  private:
    // The next key as the terminal sends it, whatever the size of the window.
    KeyEvent next_key();

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace pellion
