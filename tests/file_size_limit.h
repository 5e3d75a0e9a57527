// A write that fails as on a full disk, for tests of what the program does
// then: while a FileSizeLimit lives, no file of this process grows past the
// given size, and a write that would take it further fails with EFBIG.
#pragma once

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <csignal>

namespace pellion::test_files {

#ifndef _WIN32
class FileSizeLimit {
  public:
    static constexpr bool works = true;
    explicit FileSizeLimit(rlim_t bytes) {
        // The signal a write past the limit raises would end the test.
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*previous_handler_)(int) = SIG_DFL;
};
#else
class FileSizeLimit {
  public:
    static constexpr bool works = false;
    explicit FileSizeLimit(unsigned long long) {}
};
#endif
inline constexpr const char* NoFileSizeLimit =
    "Windows has no limit on the size of a process's files to stand for a full disk";

}  // namespace pellion::test_files
