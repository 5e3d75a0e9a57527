#include "app/report.h"

#include <cerrno>
#include <utility>

#include "platform/files.h"
#include "platform/working_file.h"

namespace pellion {

namespace fs = std::filesystem;

namespace {

// name with "_n" before its extension: "A_H1_2.TXT".
std::string numbered_name(std::string_view name, int number) {
    if (number < 2) return std::string(name);
    const std::size_t dot = name.rfind('.');
    const std::string suffix = "_" + std::to_string(number);
    if (dot == std::string_view::npos || dot == 0) return std::string(name) + suffix;
    return std::string(name.substr(0, dot)) + suffix + std::string(name.substr(dot));
}

constexpr int MaxNumberedNames = 9999;
// Runs at the same time in one folder, each with a working file of its own.
constexpr int MaxWorkingFiles = 99;

// The first free name like name in folder for from; error_number is the
// system's cause when it fails (EEXIST when every name is taken).
std::optional<fs::path> move_to_free_name(const fs::path& from, const fs::path& folder,
                                          std::string_view name, std::string& error,
                                          int& error_number) {
    for (int number = 1; number <= MaxNumberedNames; ++number) {
        const fs::path target = folder / numbered_name(name, number);
        switch (move_without_replacing(from, target, error_number)) {
            case Move::Done:
                return target;
            case Move::NameTaken:
                continue;
            case Move::Failed:
                error = "cannot rename " + from.filename().string() + " to " +
                        target.filename().string() + ": " + error_text(error_number);
                return std::nullopt;
        }
    }
    error_number = EEXIST;
    error = "every name like " + std::string(name) + " is taken in " + folder.filename().string();
    return std::nullopt;
}

}  // namespace

ReportFile::~ReportFile() {
    close();
}

void ReportFile::fail(std::string message) {
    failed_ = true;
    error_ = std::move(message);
}

bool ReportFile::create(const fs::path& folder, std::string_view kept_name) {
    close();
    line_.clear();
    failed_ = false;
    error_.clear();
    kept_.reset();
    left_at_.reset();
    size_ = 0;
    path_ = folder / ScratchReportName;
    const std::string in_folder = " in " + folder.filename().string();
    for (int number = 1; number <= MaxWorkingFiles; ++number) {
        const fs::path path = folder / numbered_name(ScratchReportName, number);
        const std::string name = path.filename().string();
        // Once an earlier report was moved out of the way the name is taken
        // again; should yet another report be found there, the next name is.
        for (int round = 0; round < 2; ++round) {
            int fd = -1;
            int error_number = 0;
            const Claim claim = claim_working_file(path, fd, error_number);
            if (claim == Claim::HeldElsewhere || claim == Claim::NotOwn) break;
            if (claim == Claim::Failed) {
                fail("cannot create " + name + in_folder + ": " + error_text(error_number));
                return false;
            }
            std::uint64_t size = 0;
            if (!file_size(fd, size, error_number)) {
                close_file(fd, error_number);
                fail("cannot create " + name + in_folder + ": " + error_text(error_number));
                return false;
            }
            if (size == 0) {
                fd_ = fd;
                path_ = path;
                return true;
            }
            // A report a run left behind without publishing it: it may be the
            // only copy of that run's tables.
            std::string error;
            const auto kept = move_to_free_name(path, folder, kept_name, error, error_number);
            close_file(fd, error_number);
            if (!kept) {
                fail("cannot keep the report left in " + name + in_folder + ": " + error);
                return false;
            }
            kept_ = kept;
        }
    }
    fail("every working file like " + std::string(ScratchReportName) + in_folder +
         " is in use by another run");
    return false;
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
        fail("cannot write to " + path_.filename().string() + ": " + error_text(error_number));
        if (!truncate_file(fd_, size_, error_number)) {
            // The cause reported is the write's; the partial line stays.
        }
    }
    line_.clear();
}

std::optional<fs::path> ReportFile::publish(std::string_view name) {
    left_at_.reset();
    if (!is_open()) return std::nullopt;
    if (!line_.empty() && !failed_) hand_over_line();
    line_.clear();
    int error_number = 0;
    if (!failed_ && !sync_file(fd_, error_number)) {
        fail("cannot write to " + path_.filename().string() + ": " + error_text(error_number));
    }
    if (failed_) {
        close();
        return std::nullopt;
    }
    std::string error;
    const auto published = move_to_free_name(path_, path_.parent_path(), name, error, error_number);
    if (published) {
        path_ = *published;
    } else {
        error_ = error;
        // Gone from under the program, it is nowhere to be found.
        if (error_number != ENOENT) left_at_ = path_;
    }
    close();
    return published;
}

void ReportFile::close_unpublished() {
    if (is_open() && size_ == 0 && line_.empty() && path_.filename() != ScratchReportName) {
        discard();
    } else {
        close();
    }
}

void ReportFile::discard() {
    if (!is_open()) return;
    int error_number = 0;
    remove_file(path_, error_number);
    line_.clear();
    close();
}

void ReportFile::close() {
    if (fd_ < 0) return;
    // An unfinished last line still belongs to the report.
    if (!line_.empty() && !failed_) hand_over_line();
    line_.clear();
    int error_number = 0;
    if (!close_file(std::exchange(fd_, -1), error_number) && !failed_) {
        fail("cannot finish " + path_.filename().string() + ": " + error_text(error_number));
    }
}

std::string safe_file_name(std::string_view name) {
    std::string safe(name);
    for (char& c : safe) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 32 || byte == 127) c = '_';
    }
    return safe;
}

std::optional<fs::path> publish_report(const fs::path& scratch, const fs::path& folder,
                                       std::string_view name, std::string& error) {
    int error_number = 0;
    return move_to_free_name(scratch, folder, name, error, error_number);
}

}  // namespace pellion
