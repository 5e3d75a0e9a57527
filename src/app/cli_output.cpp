#include "app/cli_output.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/files.h"

namespace pellion {

namespace fs = std::filesystem;

OutputTarget::~OutputTarget() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

std::optional<std::string> OutputTarget::check_file(const fs::path& file, bool force) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(file, error);
    if (!fs::exists(status)) return std::nullopt;
    // --force cannot help a folder, so that is said first.
    if (fs::is_directory(fs::status(file, error))) return file.string() + ": is a folder";
    if (!force) return file.string() + ": exists; give --force to replace it";
    return std::nullopt;
}

bool OutputTarget::open_file(const fs::path& file, bool force, std::string& error) {
    if (auto problem = check_file(file, force)) {
        error = *problem;
        return false;
    }
    stream_ = nullptr;
    target_ = file;
    force_ = force;
    std::error_code ignored;
    const fs::file_status status = fs::status(file, ignored);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        // A device or a pipe given with --force: written in place.
        fd_ = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd_ < 0) {
            error = file.string() + ": cannot be opened for writing: " + error_text(errno);
            return false;
        }
        return true;
    }
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    std::string pattern = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) {
        error = file.string() + ": cannot be written: " + error_text(errno);
        return false;
    }
    temporary_ = pattern;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
    return true;
}

bool OutputTarget::write(std::string_view bytes) {
    if (!error_.empty()) return false;
    if (stream_ != nullptr) {
        stream_->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!*stream_) error_ = "cannot write to the standard output";
    } else if (fd_ >= 0) {
        int error_number = 0;
        if (!write_all(fd_, bytes, error_number)) {
            error_ = target_.string() + ": cannot be written: " + error_text(error_number);
        }
    }
    return error_.empty();
}

bool OutputTarget::finish() {
    if (stream_ != nullptr) {
        stream_->flush();
        if (!*stream_ && error_.empty()) error_ = "cannot write to the standard output";
        return error_.empty();
    }
    if (fd_ < 0) return error_.empty();
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && error_.empty()) {
        error_ = target_.string() + ": cannot be written: " + error_text(errno);
    }
    if (!error_.empty() || temporary_.empty()) return error_.empty();

    const fs::path temporary = std::exchange(temporary_, fs::path());
    int result = force_ ? ::rename(temporary.c_str(), target_.c_str())
                        : ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target_.c_str(),
                                      RENAME_NOREPLACE);
    if (result != 0 && !force_ && errno == EINVAL) {
        // No atomic no-replace rename here: a hard link refuses an existing name too.
        result = ::link(temporary.c_str(), target_.c_str());
        if (result == 0) ::unlink(temporary.c_str());
    }
    if (result != 0) {
        const int error_number = errno;
        ::unlink(temporary.c_str());
        error_ = error_number == EEXIST
                     ? target_.string() + ": appeared while writing; give --force to replace it"
                     : target_.string() + ": cannot be written: " + error_text(error_number);
        return false;
    }
    return true;
}

}  // namespace pellion
