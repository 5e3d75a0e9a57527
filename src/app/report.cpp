#include "app/report.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"

namespace pellion {

namespace {

// name with "_n" before its extension: "A_H1_2.TXT".
std::string numbered_name(std::string_view name, int number) {
    if (number < 2) return std::string(name);
    const std::size_t dot = name.rfind('.');
    const std::string suffix = "_" + std::to_string(number);
    if (dot == std::string_view::npos || dot == 0) return std::string(name) + suffix;
    return std::string(name.substr(0, dot)) + suffix + std::string(name.substr(dot));
}

// File systems without hard links answer link() with one of these.
bool links_unsupported(int error_number) {
    return error_number == EPERM || error_number == ENOTSUP || error_number == EOPNOTSUPP ||
           error_number == EXDEV || error_number == ENOSYS || error_number == EMLINK;
}

constexpr int MaxNumberedNames = 9999;

}  // namespace

ReportFile::~ReportFile() {
    close();
}

bool ReportFile::create(const std::filesystem::path& folder) {
    close();
    line_.clear();
    failed_ = false;
    error_.clear();
    path_ = folder / ScratchReportName;
    size_ = 0;
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        failed_ = true;
        error_ = "cannot create " + std::string(ScratchReportName) + " in " +
                 folder.filename().string() + ": " + error_text(errno);
        return false;
    }
    return true;
}

void ReportFile::write(std::string_view text) {
    if (is_open() && !failed_) line_.append(text);
}

void ReportFile::end_line() {
    if (!is_open() || failed_) return;
    line_ += "\r\n";
    hand_over_line();
}

// A line the file does not take whole is cut off again, so the report never
// ends in a partial line (a full disk takes part of a write).
void ReportFile::hand_over_line() {
    int error_number = 0;
    if (write_all(fd_, line_, error_number)) {
        size_ += line_.size();
    } else {
        failed_ = true;
        error_ =
            "cannot write to " + std::string(ScratchReportName) + ": " + error_text(error_number);
        if (::ftruncate(fd_, static_cast<off_t>(size_)) != 0) {
            // The cause reported is the write's; the partial line stays.
        }
    }
    line_.clear();
}

void ReportFile::close() {
    if (fd_ < 0) return;
    // An unfinished last line still belongs to the report.
    if (!line_.empty() && !failed_) hand_over_line();
    line_.clear();
    if (::close(fd_) != 0 && errno != EINTR && !failed_) {
        failed_ = true;
        error_ = "cannot finish " + std::string(ScratchReportName) + ": " + error_text(errno);
    }
    fd_ = -1;
}

std::string safe_file_name(std::string_view name) {
    std::string safe(name);
    for (char& c : safe) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 32 || byte == 127) c = '_';
    }
    return safe;
}

std::optional<std::filesystem::path> publish_report(const std::filesystem::path& scratch,
                                                    const std::filesystem::path& folder,
                                                    std::string_view name, std::string& error) {
    bool use_rename = false;
    for (int number = 1; number <= MaxNumberedNames; ++number) {
        const std::filesystem::path target = folder / numbered_name(name, number);
        if (!use_rename) {
            if (::link(scratch.c_str(), target.c_str()) == 0) {
                ::unlink(scratch.c_str());
                return target;
            }
            const int link_error = errno;
            if (link_error == EEXIST) continue;
            if (!links_unsupported(link_error)) {
                error = "cannot rename " + scratch.filename().string() + " to " +
                        target.filename().string() + ": " + error_text(link_error);
                return std::nullopt;
            }
            use_rename = true;
        }
        if (::renameat2(AT_FDCWD, scratch.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) ==
            0) {
            return target;
        }
        const int rename_error = errno;
        if (rename_error == EEXIST) continue;
        error = "cannot rename " + scratch.filename().string() + " to " +
                target.filename().string() + ": " + error_text(rename_error);
        return std::nullopt;
    }
    error = "every name like " + std::string(name) + " is taken in " + folder.filename().string();
    return std::nullopt;
}

}  // namespace pellion
