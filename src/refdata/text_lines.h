// Lines of a reference text file: a carriage return ends a line and a line feed
// right after it is skipped; a lone line feed is part of the line; Ctrl-Z ends
// the file. Past the end every line reads as empty.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pellion {

// Splits bytes into lines by the rule above.
std::vector<std::string> split_cr_lines(std::string_view bytes);

// The text of a line kept by TextLineReader: the fields of the tables lie well
// inside it, and a file of one endless line must not fill the memory.
inline constexpr std::size_t KeptLineLength = 1024;

class TextLineReader {
  public:
    // Reads the first max_lines lines of the file, and no further; each keeps
    // its first KeptLineLength bytes. A file that cannot be opened or read gives
    // no lines (is_open() false) and says why in failure().
    TextLineReader(const std::filesystem::path& path, std::size_t max_lines);
    bool is_open() const { return failure_.empty(); }
    // Worded to follow the file's name ("cannot be read (Input/output error)").
    const std::string& failure() const { return failure_; }
    std::size_t line_count() const { return lines_.size(); }
    const std::vector<std::string>& lines() const { return lines_; }
    // The line feeds read that are not right after a carriage return.
    std::size_t lone_line_feeds() const { return lone_line_feeds_; }
    // The next line, or an empty text past the end.
    std::string next_line();

  private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    std::string failure_;
    std::size_t lone_line_feeds_ = 0;
};

// The text of a fixed-column field (columns from 1), shorter where the line ends.
std::string_view field(std::string_view line, int first_column, int width);

}  // namespace pellion
