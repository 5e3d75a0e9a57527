// The system's errors read the same on Linux and Windows, whether they come
// as errno values or as the file system library's codes.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "test_system.h"

namespace pellion {
namespace {

struct Wording {
    int error_number;
    const char* text;
};

const std::vector<Wording> Wordings = {
    {ENOENT, "No such file or directory"},
    {EACCES, "Permission denied"},
    {EEXIST, "File exists"},
    {ENOSPC, "No space left on device"},
    {EISDIR, "Is a directory"},
    {ENOTDIR, "Not a directory"},
    {EROFS, "Read-only file system"},
    {EIO, "Input/output error"},
};

TEST(ErrorText, ErrnoValuesAreWordedAsOnLinux) {
    for (const Wording& w : Wordings) {
        EXPECT_EQ(error_text(w.error_number), w.text) << w.error_number;
        EXPECT_EQ(error_text(std::error_code(w.error_number, std::generic_category())), w.text)
            << w.error_number;
    }
}

TEST(ErrorText, TheSystemsOwnCodesAreWordedAsOnLinux) {
    if (!test_system::on_windows) {
        EXPECT_EQ(error_text(std::error_code(ENOENT, std::system_category())),
                  "No such file or directory");
        return;
    }
    // Windows' codes for a missing file or path, a refused access, a taken
    // name and a full disk.
    const std::vector<Wording> windows_codes = {
        {2, "No such file or directory"},
        {3, "No such file or directory"},
        {5, "Permission denied"},
        {80, "File exists"},
        {183, "File exists"},
        {112, "No space left on device"},
    };
    for (const Wording& w : windows_codes) {
        EXPECT_EQ(error_text(std::error_code(w.error_number, std::system_category())), w.text)
            << w.error_number;
    }
}

}  // namespace
}  // namespace pellion
