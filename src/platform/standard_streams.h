// Whether a standard stream is an interactive terminal (a console window on
// Windows) rather than a file, a pipe or nothing at all.
#pragma once

namespace pellion {

enum class StandardStream { Input, Output, Error };

bool is_terminal(StandardStream stream);

}  // namespace pellion
