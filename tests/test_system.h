// What the tests need of the system, in one form for Linux and Windows: fresh
// folders, the process id, the environment, running a program through the
// shell, and whether the file system has what a test relies on.
#pragma once

#ifdef _WIN32
#include <process.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace pellion::test_system {

namespace fs = std::filesystem;

inline int process_id() {
#ifdef _WIN32
    return ::_getpid();
#else
    return static_cast<int>(::getpid());
#endif
}

// A new empty folder under the system's temporary folder, named as mkdtemp
// names them ("pellion_tag_" and six letters), left for the caller to remove.
inline fs::path fresh_folder(std::string_view tag) {
    static constexpr char Letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    for (;;) {
        std::string name = "pellion_" + std::string(tag) + "_";
        for (int i = 0; i < 6; ++i) name += Letters[random() % (sizeof Letters - 1)];
        const fs::path folder = fs::temp_directory_path() / name;
        if (fs::create_directories(folder)) return folder;
    }
}

inline void set_environment(const std::string& name, const std::string& value) {
#ifdef _WIN32
    ::_putenv_s(name.c_str(), value.c_str());
#else
    ::setenv(name.c_str(), value.c_str(), 1);
#endif
}

inline void unset_environment(const std::string& name) {
#ifdef _WIN32
    ::_putenv_s(name.c_str(), "");
#else
    ::unsetenv(name.c_str());
#endif
}

// Root reads and writes whatever the permission bits say; so does everyone on
// Windows, whose files have none.
inline bool permission_bits_protect() {
#ifdef _WIN32
    return false;
#else
    return ::geteuid() != 0;
#endif
}

inline constexpr bool on_windows =
#ifdef _WIN32
    true;
#else
    false;
#endif

// Windows (and wine) cannot be relied on to make symbolic links.
inline constexpr bool symbolic_links =
#ifdef _WIN32
    false;
#else
    true;
#endif

// Whether the file system under folder takes "a" and "A" for one name.
inline bool file_system_ignores_case(const fs::path& folder) {
    const fs::path probe = folder / "pellion-case-probe";
    std::error_code ignored;
    fs::create_directory(probe, ignored);
    const bool ignores = fs::exists(folder / "PELLION-CASE-PROBE", ignored);
    fs::remove(probe, ignored);
    return ignores;
}

// Gives a file another spelling of its name in the same folder. A rename that
// changes only the case does nothing under wine, so the bytes move instead.
inline void respell(const fs::path& file, const std::string& name) {
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::remove(file);
    std::ofstream(file.parent_path() / name, std::ios::binary) << bytes;
}

// The names of the entries of a folder, as they are spelt on disk.
inline std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (fs::directory_iterator it(folder, ignored), end; !ignored && it != end;
         it.increment(ignored)) {
        names.push_back(it->path().filename().string());
    }
    return names;
}

// A named pipe at path; false where the file system has none (Windows).
inline bool make_fifo(const fs::path& path) {
#ifdef _WIN32
    (void)path;
    return false;
#else
    return ::mkfifo(path.c_str(), 0600) == 0;
#endif
}
inline constexpr bool fifos = !on_windows;
inline constexpr const char* NoFifos = "Windows has no named pipes in the file system";

// Whether the file system under folder counts the names of a file (wine's
// does not).
inline bool hard_links_counted(const fs::path& folder) {
    const fs::path probe = folder / "pellion-link-probe";
    std::error_code ignored;
    std::ofstream(probe) << "x";
    fs::create_hard_link(probe, folder / "pellion-link-probe-2", ignored);
    const bool counted = fs::hard_link_count(probe, ignored) == 2;
    fs::remove(probe, ignored);
    fs::remove(folder / "pellion-link-probe-2", ignored);
    return counted;
}

inline constexpr const char* NoSymbolicLinks =
    "symbolic links need privileges on Windows and are missing under wine";
inline constexpr const char* NoPermissionBits = "the file's permission bits do not protect it";

inline constexpr const char* NullDevice =
#ifdef _WIN32
    "NUL";
#else
    "/dev/null";
#endif

// An argument for the shell the system runs commands with.
inline std::string shell_quoted(const std::string& argument) {
#ifdef _WIN32
    return "\"" + argument + "\"";
#else
    std::string out = "'";
    for (char c : argument) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
#endif
}

// Runs a command line through the shell; its exit code, or -1.
inline int run_shell(const std::string& command) {
#ifdef _WIN32
    // cmd.exe drops the outer quotes of a line that starts with one.
    return std::system(("\"" + command + "\"").c_str());
#else
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

}  // namespace pellion::test_system
