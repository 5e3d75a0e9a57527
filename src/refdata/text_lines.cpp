#include "refdata/text_lines.h"

#include <fstream>
#include <iterator>

namespace pellion {

namespace {
constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
constexpr char EndOfFile = '\x1A';  // Ctrl-Z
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

TextLineReader::TextLineReader(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::in | std::ios::binary);
    if (!in.is_open()) return;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return;
    lines_ = split_cr_lines(bytes);
    open_ = true;
}

std::string TextLineReader::next_line() {
    if (next_ >= lines_.size()) return {};
    return lines_[next_++];
}

std::string_view field(std::string_view line, int first_column, int width) {
    if (first_column < 1 || width <= 0) return {};
    const std::size_t start = std::size_t(first_column - 1);
    if (start >= line.size()) return {};
    return line.substr(start, std::size_t(width));
}

}  // namespace pellion
