// A reference file opened for reading: read-only, never blocking on a FIFO or
// a device, its kind checked on the open handle. Every open and read goes
// through the FileReading in use, so that a test can make any of them fail.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/reading.h"

namespace pellion {

class FileReading {
  public:
    virtual ~FileReading() = default;
    virtual ReadHandle open(const std::filesystem::path& path, std::string& reason);
    virtual std::int64_t read_at(ReadHandle handle, std::uint64_t offset, std::span<char> out,
                                 std::string& reason);
};

// The reading in use: the system's, unless a test put another in place.
FileReading& file_reading();

// Puts reading in use for as long as it lives (tests only; not thread-safe).
class UseFileReading {
  public:
    explicit UseFileReading(FileReading& reading);
    ~UseFileReading();
    UseFileReading(const UseFileReading&) = delete;
    UseFileReading& operator=(const UseFileReading&) = delete;

  private:
    FileReading* previous_;
};

class SourceFile {
  public:
    SourceFile() = default;
    explicit SourceFile(const std::filesystem::path& path);
    SourceFile(SourceFile&& other) noexcept;
    SourceFile& operator=(SourceFile&& other) noexcept;
    ~SourceFile();

    // Open and a regular file.
    bool is_open() const { return handle_ != NoReadHandle; }
    // Why it is not open, worded to follow the file's name: "is not a regular
    // file", "cannot be opened for reading (Permission denied)".
    const std::string& problem() const { return problem_; }
    std::uint64_t size() const { return size_; }

    // See read_at in platform/reading.h; -1 with the reason, worded like
    // problem(), when the read fails.
    std::int64_t read_at(std::uint64_t offset, std::span<char> out, std::string& reason);

  private:
    ReadHandle handle_ = NoReadHandle;
    std::uint64_t size_ = 0;
    std::string problem_ = "cannot be opened for reading";
};

}  // namespace pellion
