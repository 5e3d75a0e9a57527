/*
 * Reads fixed-length records by number or in sequence, turning each request into one byte range of
 * the file. The single-record and sequential calls end in the private read_records, which counts
 * the records, moves the position for the next sequential read and clears the caller's buffer
 * before the bytes arrive.
 */
#include "refdata/record_file.h"

#include <algorithm>

namespace pellion {

RecordFile::RecordFile(const std::filesystem::path& path, int record_length)
    : file_(path), failure_(file_.problem()), record_length_(record_length) {}

std::size_t RecordFile::read(std::int64_t record_number, std::span<char> out) {
    // Reads one record at most, but passes the whole of out for clearing, so a buffer longer than
    // a record has no old bytes left behind it.
    return read_records(
        record_number, 1,
        out.first(std::min<std::size_t>(out.size(), std::size_t(std::max(record_length_, 0)))),
        out);
}

std::size_t RecordFile::read_next(std::span<char> out) {
    return read(next_record_, out);
}

std::size_t RecordFile::read_next_records(std::int64_t count, std::span<char> out) {
    return read_records(next_record_, count, out, out);
}

// Records first .. first + count - 1 into into (zero-filled past the end of the
// file, and for numbers below 1, which no record has); all of zeroed is cleared
// first. The next sequential read follows the last of them.
std::size_t RecordFile::read_records(std::int64_t first, std::int64_t count, std::span<char> into,
                                     std::span<char> zeroed) {
    count = std::max<std::int64_t>(count, 0);
    reads_ += std::uint64_t(count);
    next_record_ = std::max<std::int64_t>(first + count, 1);
    if (!file_.is_open()) return 0;
    std::fill(zeroed.begin(), zeroed.end(), '\0');
    if (record_length_ <= 0) return 0;

    // Records below 1 keep their place as zeros: first = -1 and count = 3 give missing = 2, so
    // record 1 lands two record lengths into the buffer.
    const std::int64_t missing = std::clamp<std::int64_t>(1 - first, 0, count);
    const std::uint64_t length = std::uint64_t(record_length_);
    const std::uint64_t skip =
        std::min<std::uint64_t>(std::uint64_t(missing) * length, into.size());
    const std::uint64_t offset = std::uint64_t(first + missing - 1) * length;
    const std::uint64_t size = file_.size();
    if (count == missing || offset >= size) return 0;
    const std::uint64_t wanted =
        std::min<std::uint64_t>(into.size() - skip, std::uint64_t(count - missing) * length);
    const std::uint64_t available = std::min(wanted, size - offset);

    std::string reason;
    const std::int64_t got =
        file_.read_at(offset, into.subspan(std::size_t(skip), std::size_t(available)), reason);
    // A failed read may have left some bytes behind, so the buffer is cleared again. The earliest
    // reason is kept.
    if (got < 0) {
        if (failure_.empty()) failure_ = reason;
        std::fill(zeroed.begin(), zeroed.end(), '\0');
        return 0;
    }
    return std::size_t(got);
}

}  // namespace pellion
