#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/desktop.h"

extern char** environ;

namespace pellion {

namespace {

#ifdef __APPLE__
constexpr const char* Opener = "open";
#else
constexpr const char* Opener = "xdg-open";
#endif

// Runs in the short-lived child: starts the opener in a session of its own,
// with no terminal and no output, and leaves it to init.
[[noreturn]] void spawn_opener(const std::string& argument) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) _exit(1);
    if (posix_spawnattr_init(&attributes) != 0) _exit(1);
    for (int fd = 0; fd <= 2; ++fd) {
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                         0);
    }
#ifdef POSIX_SPAWN_SETSID
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
#else
    setsid();
#endif
    char* argv[] = {const_cast<char*>(Opener), const_cast<char*>(argument.c_str()), nullptr};
    pid_t opener = 0;
    const int status = posix_spawnp(&opener, Opener, &actions, &attributes, argv, environ);
    _exit(status == 0 ? 0 : 1);
}

}  // namespace

void open_on_desktop(const std::filesystem::path& file) {
    std::string argument = file.string();
    if (argument.empty()) return;
    // A name starting with "-" would read as an option of the opener.
    if (argument.front() == '-') argument = "./" + argument;

    const pid_t child = fork();
    if (child < 0) return;
    if (child == 0) spawn_opener(argument);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace pellion
