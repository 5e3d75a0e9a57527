// Text helpers of the command-line mode: CSV and JSON fields, the shortest digits of a double, and
// the output file or stream.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace pellion {

// Appends an 8-bit text as one RFC 4180 field (UTF-8, quoted where needed).
void append_csv_field(std::string& out, std::string_view text);
// Appends an 8-bit text as a JSON string, quotes included.
void append_json_string(std::string& out, std::string_view text);

// The shortest digits that read back as the same double; JSON has no NaN or
// infinity, so json gives null for them.
void append_shortest(std::string& out, double value);
void append_json_number(std::string& out, double value);

// Where tabulated output goes: a stream (standard output) or a file that is
// written beside its final name and only takes that name when complete, so a
// failed run never leaves a half-written file or destroys the old one.
class OutputTarget {
  public:
    explicit OutputTarget(std::ostream& stream) : stream_(&stream) {}
    ~OutputTarget();
    OutputTarget(const OutputTarget&) = delete;
    OutputTarget& operator=(const OutputTarget&) = delete;

    // Refuses an existing file unless force. Nothing when it may be written,
    // else why not.
    static std::optional<std::string> check_file(const std::filesystem::path& file, bool force);
    bool open_file(const std::filesystem::path& file, bool force, std::string& error);

    // False, with error() set, once a write failed.
    bool write(std::string_view bytes);
    bool finish();
    const std::string& error() const { return error_; }

  private:
    std::ostream* stream_ = nullptr;
    int fd_ = -1;
    std::filesystem::path temporary_;  // empty when writing into the file itself
    std::filesystem::path target_;
    bool force_ = false;
    std::string error_;
};

}  // namespace pellion
