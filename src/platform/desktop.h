// Handing a file to the desktop's viewer for its type.
#pragma once

#include <filesystem>

namespace pellion {

// Asks the desktop to open the file and returns without waiting; a failure
// shows nothing.
void open_on_desktop(const std::filesystem::path& file);

}  // namespace pellion
