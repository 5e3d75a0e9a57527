// The console shown in a Windows console window through the console API. The
// only unit that talks to that API; it gives the console back as it found it.
#pragma once

#include <memory>

#include "textio/console.h"

namespace pellion {

class WindowsConsoleBackend final : public ConsoleBackend {
  public:
    // Takes over the console: a screen buffer of its own, raw input, Ctrl+C
    // and Ctrl+Break kept from ending the program.
    WindowsConsoleBackend();
    // Gives back the screen buffer, the modes and the title it found.
    ~WindowsConsoleBackend() override;
    WindowsConsoleBackend(const WindowsConsoleBackend&) = delete;
    WindowsConsoleBackend& operator=(const WindowsConsoleBackend&) = delete;

    void show(const Console& console) override;
    KeyEvent next_event() override;
    void beep() override;
    void set_title(std::string_view title) override;
    void set_screen_size(int columns, int rows) override;
    void set_mouse_reporting(bool left_button_release) override;
    void show_maximised() override;
    PixelSize window_size() override;
    PixelRect work_area() override;
    void move_window(int left, int top) override;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace pellion
