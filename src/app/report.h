// The report: written as Scratch.TXT in the report folder while the program
// runs, and given its final name at the end without replacing any other file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pellion {

inline constexpr std::string_view ScratchReportName = "Scratch.TXT";

class ReportFile {
  public:
    ReportFile() = default;
    ~ReportFile();
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    // Creates Scratch.TXT in folder, emptying an existing one. False, with
    // error() saying why, when it cannot.
    bool create(const std::filesystem::path& folder);
    bool is_open() const { return fd_ >= 0; }

    // Text of the current line (8-bit, as it is); end_line adds CR LF and hands
    // the whole line to the file in one write, so no partial line is ever left.
    void write(std::string_view text);
    void end_line();
    void write_line(std::string_view text) {
        write(text);
        end_line();
    }

    // True once any write failed; error() names the cause.
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }

    void close();
    const std::filesystem::path& path() const { return path_; }

  private:
    void hand_over_line();

    int fd_ = -1;
    std::uint64_t size_ = 0;  // bytes of the lines the file took whole
    std::string line_;
    std::filesystem::path path_;
    bool failed_ = false;
    std::string error_;
};

// A name safe inside the report folder: path separators and control
// characters become "_".
std::string safe_file_name(std::string_view name);

// Gives scratch the first free name in folder among name, then name with "_2",
// "_3", ... before its extension, never replacing an existing file. Returns
// the path used, or nothing (with error set) when it cannot.
std::optional<std::filesystem::path> publish_report(const std::filesystem::path& scratch,
                                                    const std::filesystem::path& folder,
                                                    std::string_view name, std::string& error);

}  // namespace pellion
