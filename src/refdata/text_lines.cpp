/*
 * Turns the bytes of a text file into lines and cuts fixed-column fields out of them. The same
 * line-end rule is written twice: split_cr_lines looks ahead in a text held in memory, while
 * TextLineReader works chunk by chunk and so carries its state from one read to the next. The
 * reader gathers its lines in the constructor; next_line then hands out copies in order.
 */
#include "refdata/text_lines.h"

#include <cstdint>

#include "refdata/source_file.h"

namespace pellion {

namespace {
constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
constexpr char EndOfFile = '\x1A';  // Ctrl-Z
constexpr std::size_t ChunkSize = std::size_t{1} << 16;
}  // namespace

std::vector<std::string> split_cr_lines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::string line;
    bool pending = false;  // characters seen since the last line end
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == EndOfFile) break;
        if (c == CarriageReturn) {
            lines.push_back(std::move(line));
            line.clear();
            pending = false;
            // Looks one byte ahead, so "a\r\nb" gives "a" and "b", while "a\n\rb" keeps the line
            // feed in the first line.
            if (i + 1 < bytes.size() && bytes[i + 1] == LineFeed) ++i;
            continue;
        }
        line.push_back(c);
        pending = true;
    }
    // A last line without its carriage return still counts.
    if (pending) lines.push_back(std::move(line));
    return lines;
}

TextLineReader::TextLineReader(const std::filesystem::path& path, std::size_t max_lines) {
    SourceFile file(path);
    if (!file.is_open()) {
        failure_ = file.problem();
        return;
    }
    std::string line;
    bool pending = false;   // characters seen since the last line end
    // Lives outside the chunk loop because a carriage return may be the last byte of one chunk and
    // its line feed the first of the next.
    bool after_cr = false;  // a line feed next is part of the line end
    bool ended = false;     // Ctrl-Z seen
    std::uint64_t offset = 0;
    std::vector<char> chunk(ChunkSize);
    while (!ended && lines_.size() < max_lines) {
        std::string reason;
        const std::int64_t got = file.read_at(offset, chunk, reason);
        if (got < 0) {
            // A failure part way through drops the lines already gathered, so a cut-off table
            // cannot pass for a short one.
            lines_.clear();
            failure_ = reason;
            return;
        }
        if (got == 0) break;
        offset += std::uint64_t(got);
        for (std::size_t i = 0; i < std::size_t(got); ++i) {
            const char c = chunk[i];
            if (c == EndOfFile) {
                ended = true;
                break;
            }
            if (after_cr) {
                after_cr = false;
                if (c == LineFeed) continue;
            }
            if (c == CarriageReturn) {
                lines_.push_back(std::move(line));
                line.clear();
                pending = false;
                after_cr = true;
                if (lines_.size() == max_lines) break;
                continue;
            }
            if (c == LineFeed) ++lone_line_feeds_;
            // Bytes past the limit are dropped, but the scan goes on to the line end, so the next
            // line starts in the right place.
            if (line.size() < KeptLineLength) line.push_back(c);
            pending = true;
        }
    }
    // A last line without its carriage return still counts.
    if (pending && lines_.size() < max_lines) lines_.push_back(std::move(line));
}

std::string TextLineReader::next_line() {
    if (next_ >= lines_.size()) return {};
    return lines_[next_++];
}

std::string_view field(std::string_view line, int first_column, int width) {
    // A negative width would turn into a huge unsigned count below. With "ABCDE", column 4 and
    // width 5 give "DE"; the result points into the caller's line.
    if (first_column < 1 || width <= 0) return {};
    const std::size_t start = std::size_t(first_column - 1);
    if (start >= line.size()) return {};
    return line.substr(start, std::size_t(width));
}

}  // namespace pellion
