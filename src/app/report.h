// The report: written in a working file of this run's own in the report
// folder (Scratch.TXT) while the program runs, and given its final name at the
// end without replacing any other file.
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

    // Takes Scratch.TXT in folder for this run alone, or, while another run
    // holds it or it is not a plain file of its own (a link), Scratch_2.TXT,
    // Scratch_3.TXT, ... A working file left with a report in it by a run
    // that never published it is not emptied: it is first given the first
    // free name like kept_name, which kept() then says. False, with error()
    // saying why, when no working file can be had.
    bool create(const std::filesystem::path& folder,
                std::string_view kept_name = "Scratch_kept.TXT");
    bool is_open() const { return fd_ >= 0; }
    const std::optional<std::filesystem::path>& kept() const { return kept_; }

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

    // Brings the report to the disk and gives it the first free name like name
    // in its folder (see publish_report), holding it until it has that name.
    // The path used; or nothing, with error() set and the report closed. When
    // every line was written but the name could not be given, left_at() is the
    // working file that holds the whole report.
    std::optional<std::filesystem::path> publish(std::string_view name);
    const std::optional<std::filesystem::path>& left_at() const { return left_at_; }

    // Closes the report. One never written to that has a name of its own
    // (Scratch_2.TXT) is removed; an empty Scratch.TXT stays, as it always did.
    void close_unpublished();
    // Removes the working file and closes it.
    void discard();

    void close();
    const std::filesystem::path& path() const { return path_; }

  private:
    void hand_over_line();
    void fail(std::string message);

    int fd_ = -1;
    std::uint64_t size_ = 0;  // bytes of the lines the file took whole
    std::string line_;
    std::filesystem::path path_;
    std::optional<std::filesystem::path> kept_;
    std::optional<std::filesystem::path> left_at_;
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
