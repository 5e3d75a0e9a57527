#include "refdata/record_file.h"

#include <algorithm>
#include <system_error>

namespace pellion {

RecordFile::RecordFile(const std::filesystem::path& path, int record_length)
    : record_length_(record_length) {
    // An input stream never creates the file it is asked for.
    file_.open(path, std::ios::in | std::ios::binary);
    if (!file_.is_open()) return;
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    size_ = error ? 0 : size;
}

std::size_t RecordFile::read(std::int64_t record_number, std::span<char> out) {
    ++reads_;
    // The next sequential read follows this record; a record below 1 (the
    // positioning read before record 1) leaves the next one at record 1.
    next_record_ = std::max<std::int64_t>(record_number + 1, 1);
    if (!file_.is_open()) return 0;
    std::fill(out.begin(), out.end(), '\0');
    if (record_number < 1 || record_length_ <= 0) return 0;

    const std::uint64_t offset = std::uint64_t(record_number - 1) * std::uint64_t(record_length_);
    if (offset >= size_) return 0;
    const std::uint64_t wanted = std::min<std::uint64_t>(out.size(), std::uint64_t(record_length_));
    const std::uint64_t available = std::min(wanted, size_ - offset);

    // Seeking drops the stream's buffer, so sequential reads skip it.
    if (offset != position_) {
        file_.clear();
        file_.seekg(std::streamoff(offset));
    }
    file_.read(out.data(), std::streamsize(available));
    const auto got = file_.gcount() > 0 ? std::uint64_t(file_.gcount()) : 0;
    position_ = file_ ? offset + got : NoPosition;
    file_.clear();
    return std::size_t(got);
}

std::size_t RecordFile::read_next(std::span<char> out) {
    return read(next_record_, out);
}

}  // namespace pellion
