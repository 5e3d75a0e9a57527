#include "app/data_guard.h"

#include <string>
#include <system_error>

#include "textio/codepage.h"

namespace pellion {

namespace fs = std::filesystem;

namespace {

// Whether path, resolved, is folder or lies under it. The resolved path and
// each folder above it are compared as files (device and inode), so other
// spellings of the same folder count too.
bool lies_in(const fs::path& path, const fs::path& folder) {
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error) return false;
    for (;;) {
        std::error_code ignored;
        if (fs::exists(resolved, ignored) && fs::equivalent(resolved, folder, ignored)) return true;
        if (!resolved.has_relative_path()) return false;
        resolved = resolved.parent_path();
    }
}

}  // namespace

std::optional<fs::path> data_folder_holding(const fs::path& path, const fs::path& base) {
    std::error_code error;
    fs::directory_iterator it(base.empty() ? fs::path(".") : base, error), end;
    for (; !error && it != end; it.increment(error)) {
        if (to_upper_case(it->path().filename().string()) != "DATA") continue;
        std::error_code ignored;
        if (!fs::is_directory(it->path(), ignored)) continue;
        if (lies_in(path, it->path())) return it->path();
    }
    return std::nullopt;
}

}  // namespace pellion
