// Where the command line's tables go: the standard output, or a file that
// takes its name only when it is complete.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace pellion {

// Where tabulated output goes: a stream (standard output) or a file that is
// written beside its final name and only takes that name when complete, so a
// failed or interrupted run never leaves a half-written file or destroys the
// old one.
class OutputTarget {
  public:
    explicit OutputTarget(std::ostream& stream) : stream_(&stream) {}
    ~OutputTarget();
    OutputTarget(const OutputTarget&) = delete;
    OutputTarget& operator=(const OutputTarget&) = delete;

    // Whether an --output names the standard output: not given, or "-".
    static bool is_standard_output(const std::filesystem::path& file) {
        return file.empty() || file == "-";
    }
    // Refuses an existing file unless force, and any file in the folder of
    // reference data under data_base. Nothing when it may be written, else why not.
    static std::optional<std::string> check_file(const std::filesystem::path& file, bool force,
                                                 const std::filesystem::path& data_base);
    bool open_file(const std::filesystem::path& file, bool force,
                   const std::filesystem::path& data_base, std::string& error);

    // False, with error() set, once a write failed.
    bool write(std::string_view bytes);
    bool finish();
    const std::string& error() const { return error_; }

  private:
    void fail_write(int error_number);

    std::ostream* stream_ = nullptr;
    int fd_ = -1;
    std::filesystem::path temporary_;  // empty when writing into the file itself
    std::filesystem::path target_;
    bool force_ = false;
    std::string error_;
};

}  // namespace pellion
