// Whether a standard stream is an interactive terminal (a console window on
// Windows) rather than a file, a pipe or nothing at all, and how the command
// line's bytes reach the standard output and error.
#pragma once

namespace pellion {

enum class StandardStream { Input, Output, Error };

bool is_terminal(StandardStream stream);

// The standard output and error take bytes as they are: Windows would turn
// each line feed into CR LF, and so a report's CR LF into CR CR LF.
void write_standard_streams_as_bytes();

// While it lives, a console on the standard output or error shows the UTF-8
// text the command line writes (on Windows the console's output code page is
// switched, then given back); a terminal elsewhere takes UTF-8 as it is.
class Utf8Console {
  public:
    Utf8Console();
    ~Utf8Console();
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

  private:
    [[maybe_unused]] unsigned previous_code_page_ = 0;  // Windows only
};

}  // namespace pellion
