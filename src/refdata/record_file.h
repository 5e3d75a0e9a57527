// Fixed-length records read by number, from 1. Bytes past the end of the file
// read as zeros, without error. Read-only: the reference files are never written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "refdata/source_file.h"

namespace pellion {

class RecordFile {
  public:
    RecordFile() = default;
    RecordFile(const std::filesystem::path& path, int record_length);

    bool is_open() const { return file_.is_open(); }
    int record_length() const { return record_length_; }
    std::uint64_t size_in_bytes() const { return file_.size(); }

    // Why the file could not be opened, or why the first failed read failed,
    // worded to follow the file's name ("cannot be read (Input/output error)");
    // empty while every read succeeded. A failed read gives zeros.
    const std::string& failure() const { return failure_; }
    // Forgets a failed read once it was reported, so that the next reads are
    // judged on their own; a file that is not open stays failed.
    void clear_failure() {
        if (is_open()) failure_.clear();
    }

    // Record n (from 1) into out (record_length bytes), zero-filled past the end.
    // An unopened file leaves out unchanged. Returns the bytes that existed.
    std::size_t read(std::int64_t record_number, std::span<char> out);
    // The next record after the one read last.
    std::size_t read_next(std::span<char> out);
    // The next count records after the one read last, in one read, into out
    // (count x record_length bytes); the same as count calls of read_next.
    std::size_t read_next_records(std::int64_t count, std::span<char> out);
    // Records first .. first + count - 1 in one read into out, as read_next_records.
    std::size_t read_records(std::int64_t first, std::int64_t count, std::span<char> out) {
        return read_records(first, count, out, out);
    }

    // Records read so far (tests count the probes of a search).
    std::uint64_t reads() const { return reads_; }

  private:
    std::size_t read_records(std::int64_t first, std::int64_t count, std::span<char> into,
                             std::span<char> zeroed);

    SourceFile file_;
    std::string failure_;
    int record_length_ = 0;
    std::int64_t next_record_ = 1;
    std::uint64_t reads_ = 0;
};

}  // namespace pellion
