#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/output_file.h"

namespace pellion {

namespace fs = std::filesystem;

int open_in_place(const fs::path& file, int& error_number) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) error_number = errno;
    return fd;
}

namespace {

constexpr int CleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Filled before the handlers may look at it; the handlers only read it.
char removal_path[PATH_MAX];
std::atomic<bool> removal_set{false};
static_assert(std::atomic<bool>::is_always_lock_free);

struct sigaction previous_actions[std::size(CleanupSignals)];
bool handlers_installed = false;

extern "C" void remove_then_end(int signal_number) {
    if (removal_set.load()) ::unlink(removal_path);
    // The handler was reset to the default on entry: the signal, delivered
    // again once this returns, ends the program as it would have.
    ::raise(signal_number);
}

void install_handlers() {
    struct sigaction action {};
    action.sa_handler = remove_then_end;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal_number : CleanupSignals) sigaddset(&action.sa_mask, signal_number);
    for (std::size_t i = 0; i < std::size(CleanupSignals); ++i) {
        struct sigaction& previous = previous_actions[i];
        ::sigaction(CleanupSignals[i], nullptr, &previous);
        // A signal ignored when the program started (nohup) stays ignored.
        if (previous.sa_handler == SIG_IGN) continue;
        ::sigaction(CleanupSignals[i], &action, nullptr);
    }
    handlers_installed = true;
}

void remove_on_signal(const std::string& file) {
    clear_removal_on_signal();
    // A name too long to keep is left behind by a signal, as it always was.
    if (file.size() >= sizeof removal_path) return;
    std::memcpy(removal_path, file.c_str(), file.size() + 1);
    removal_set.store(true);
    install_handlers();
}

}  // namespace

int create_temporary_beside(const fs::path& target, fs::path& temporary, int& error_number) {
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    // No signal may come between the file's creation and the note of its name.
    sigset_t cleanup_signals, previous_mask;
    sigemptyset(&cleanup_signals);
    for (const int signal_number : CleanupSignals) sigaddset(&cleanup_signals, signal_number);
    ::pthread_sigmask(SIG_BLOCK, &cleanup_signals, &previous_mask);
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) error_number = errno;
    if (fd >= 0) remove_on_signal(pattern);
    ::pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
    if (fd < 0) return -1;
    temporary = pattern;
    // mkstemp makes the file 0600; an output should get what any new file gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    return fd;
}

void clear_removal_on_signal() {
    removal_set.store(false);
    if (!handlers_installed) return;
    for (std::size_t i = 0; i < std::size(CleanupSignals); ++i) {
        if (previous_actions[i].sa_handler == SIG_IGN) continue;
        ::sigaction(CleanupSignals[i], &previous_actions[i], nullptr);
    }
    handlers_installed = false;
}

}  // namespace pellion
