/*
 * Passes the finished report's path to the platform's opener.
 */
#include "app/desktop.h"

#include "platform/desktop.h"

namespace pellion {

void SystemDesktop::open(const std::filesystem::path& file) {
    open_on_desktop(file);
}

}  // namespace pellion
