/*
 * Opens and reads files through a replaceable FileReading, and refuses whatever is not a regular
 * file. A SourceFile takes its handle from the reading in use, has the platform layer tell its
 * kind and size, and stores the handle once both checks pass. Later reads go through the reading
 * in use at that moment, which may differ from the one that opened the file.
 */
#include "refdata/source_file.h"

#include <utility>

namespace pellion {

namespace {

FileReading system_reading;
FileReading* reading_in_use = &system_reading;

}  // namespace

ReadHandle FileReading::open(const std::filesystem::path& path, std::string& reason) {
    return open_for_reading(path, reason);
}

std::int64_t FileReading::read_at(ReadHandle handle, std::uint64_t offset, std::span<char> out,
                                  std::string& reason) {
    return pellion::read_at(handle, offset, out, reason);
}

FileReading& file_reading() {
    return *reading_in_use;
}

UseFileReading::UseFileReading(FileReading& reading) : previous_(reading_in_use) {
    reading_in_use = &reading;
}

// Puts back the pointer saved at construction, so nested replacements must end in reverse order.
UseFileReading::~UseFileReading() {
    reading_in_use = previous_;
}

SourceFile::SourceFile(const std::filesystem::path& path) {
    std::string reason;
    const ReadHandle handle = file_reading().open(path, reason);
    if (handle == NoReadHandle) {
        problem_ = "cannot be opened for reading (" + reason + ")";
        return;
    }
    FileKind kind = FileKind::Other;
    if (!file_kind(handle, kind, size_, reason)) {
        problem_ = "cannot be opened for reading (" + reason + ")";
    } else if (kind == FileKind::Folder) {
        problem_ = "is a folder";
    } else if (kind != FileKind::Regular) {
        problem_ = "is not a regular file";
    } else {
        handle_ = handle;
        problem_.clear();
        return;
    }
    // The refusals end here. file_kind may have set size_ already, and the handle was not stored,
    // so the destructor would not close it.
    size_ = 0;
    close_reading(handle);
}

SourceFile::SourceFile(SourceFile&& other) noexcept
    : handle_(std::exchange(other.handle_, NoReadHandle)),
      size_(std::exchange(other.size_, 0)),
      problem_(std::move(other.problem_)) {}

SourceFile& SourceFile::operator=(SourceFile&& other) noexcept {
    // Without this test a self-assignment would close the handle it is about to keep.
    if (this != &other) {
        close_reading(handle_);
        handle_ = std::exchange(other.handle_, NoReadHandle);
        size_ = std::exchange(other.size_, 0);
        problem_ = std::move(other.problem_);
    }
    return *this;
}

SourceFile::~SourceFile() {
    close_reading(handle_);
}

std::int64_t SourceFile::read_at(std::uint64_t offset, std::span<char> out, std::string& reason) {
    if (!is_open()) {
        reason = problem_;
        return -1;
    }
    // A separate text leaves the caller's reason untouched when the read succeeds.
    std::string why;
    const std::int64_t got = file_reading().read_at(handle_, offset, out, why);
    if (got < 0) reason = "cannot be read (" + why + ")";
    return got;
}

}  // namespace pellion
