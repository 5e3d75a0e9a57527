#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include "platform/desktop.h"

namespace pellion {

void open_on_desktop(const std::filesystem::path& file) {
    if (file.empty()) return;
    // The shell takes backslashes; the file's own verb "open", no parameters.
    const std::wstring name = std::filesystem::path(file).make_preferred().wstring();
    ShellExecuteW(nullptr, L"open", name.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace pellion
