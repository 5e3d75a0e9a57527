// Handing the finished report to the user's viewer.
#pragma once

#include <filesystem>

namespace pellion {

class Desktop {
  public:
    virtual ~Desktop() = default;
    virtual void open(const std::filesystem::path& file) = 0;
};

// Starts the desktop's opener (xdg-open; open on macOS) found on PATH with the
// file as its one argument: no shell, detached, output discarded, not waited for.
// On Windows the shell's "open" of the file.
class SystemDesktop final : public Desktop {
  public:
    void open(const std::filesystem::path& file) override;
};

}  // namespace pellion
