// Lines of a reference text file: a carriage return ends a line and a line feed
// right after it is skipped; a lone line feed is part of the line; Ctrl-Z ends
// the file. Past the end every line reads as empty.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pellion {

// Splits bytes into lines by the rule above.
std::vector<std::string> split_cr_lines(std::string_view bytes);

class TextLineReader {
  public:
    // A file that cannot be read gives no lines (is_open() false).
    explicit TextLineReader(const std::filesystem::path& path);
    bool is_open() const { return open_; }
    std::size_t line_count() const { return lines_.size(); }
    const std::vector<std::string>& lines() const { return lines_; }
    // The next line, or an empty text past the end.
    std::string next_line();

  private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    bool open_ = false;
};

// The text of a fixed-column field (columns from 1), shorter where the line ends.
std::string_view field(std::string_view line, int first_column, int width);

}  // namespace pellion
