// A console backend for tests: key events come from a queue, nothing is drawn.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>

#include "textio/console.h"

namespace pellion {

// Thrown when the program waits for a key and the script has none left.
struct ScriptExhausted : std::runtime_error {
    ScriptExhausted() : std::runtime_error("scripted console: no key events left") {}
};

class ScriptedBackend final : public ConsoleBackend {
  public:
    // Queues each byte of the text as a character event ("5, 25\r" types a line).
    void type(std::string_view text);
    void push(KeyEvent event) { events_.push_back(event); }
    std::size_t pending() const { return events_.size(); }

    void show(const Console&) override { ++shows_; }
    KeyEvent next_event() override;
    void beep() override { ++beeps_; }
    void set_title(std::string_view title) override { title_ = title; }
    void set_screen_size(int columns, int rows) override {
        columns_ = columns;
        rows_ = rows;
    }
    void set_mouse_reporting(bool on) override { mouse_reporting_ = on; }

    int beeps() const { return beeps_; }
    int shows() const { return shows_; }
    int key_waits() const { return key_waits_; }
    const std::string& title() const { return title_; }
    bool mouse_reporting() const { return mouse_reporting_; }

  private:
    std::deque<KeyEvent> events_;
    std::string title_;
    int columns_ = 0;
    int rows_ = 0;
    int beeps_ = 0;
    int shows_ = 0;
    int key_waits_ = 0;
    bool mouse_reporting_ = false;
};

}  // namespace pellion
