/*
 * Sends a command's finished text either to a stream it was given or to a file descriptor,
 * normally that of a temporary file beside the final name. check_file decides whether a name may
 * be written, open_file chooses between a temporary file and writing in place, write appends, and
 * finish syncs, closes and moves the temporary onto its name. fd_ and temporary_ tell what is
 * still to be closed or removed; error_ keeps the first failure, which stops later writes and the
 * move.
 */
#include "app/cli_output.h"

#include <cerrno>
#include <system_error>
#include <utility>

#include "app/data_guard.h"
#include "platform/files.h"
#include "platform/output_file.h"
#include "platform/working_file.h"

namespace pellion {

namespace fs = std::filesystem;

// Has work to do only when open_file succeeded and finish was not reached: finish empties both fd_
// and temporary_, so after it nothing is closed twice and no finished file is removed.
OutputTarget::~OutputTarget() {
    int ignored = 0;
    if (fd_ >= 0) close_file(fd_, ignored);
    if (!temporary_.empty()) {
        remove_file(temporary_, ignored);
        clear_removal_on_signal();
    }
}

std::optional<std::string> OutputTarget::check_file(const fs::path& file, bool force,
                                                    const fs::path& data_base) {
    if (const auto data = data_folder_holding(file, data_base)) {
        return file.string() + ": lies in the folder of reference data " + data->string() +
               ", which is never written to";
    }
    std::error_code error;
    // The link itself is examined, not what it points to, so a dangling symbolic link counts as an
    // existing file and needs --force.
    const fs::file_status status = fs::symlink_status(file, error);
    if (!fs::exists(status)) return std::nullopt;
    // --force cannot help a folder, so that is said first.
    if (fs::is_directory(fs::status(file, error))) return file.string() + ": is a folder";
    if (!force) return file.string() + ": exists; give --force to replace it";
    return std::nullopt;
}

bool OutputTarget::open_file(const fs::path& file, bool force, const fs::path& data_base,
                             std::string& error) {
    // Asked again although the commands call check_file first, because they load the reference
    // data in between and the name may have been taken since.
    if (auto problem = check_file(file, force, data_base)) {
        error = *problem;
        return false;
    }
    stream_ = nullptr;
    target_ = file;
    force_ = force;
    std::error_code ignored;
    const fs::file_status status = fs::status(file, ignored);
    int error_number = 0;
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        // A device or a pipe given with --force: written in place.
        fd_ = open_in_place(file, error_number);
        if (fd_ < 0) {
            error = file.string() + ": cannot be opened for writing: " + error_text(error_number);
            return false;
        }
        return true;
    }
    fd_ = create_temporary_beside(file, temporary_, error_number);
    if (fd_ < 0) {
        temporary_.clear();
        error = file.string() + ": cannot be written: " + error_text(error_number);
        return false;
    }
    return true;
}

void OutputTarget::fail_write(int error_number) {
    if (error_.empty()) {
        error_ = target_.string() + ": cannot be written: " + error_text(error_number);
    }
}

bool OutputTarget::write(std::string_view bytes) {
    if (!error_.empty()) return false;
    if (stream_ != nullptr) {
        stream_->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!*stream_) error_ = "cannot write to the standard output";
    } else if (fd_ >= 0) {
        int error_number = 0;
        if (!write_all(fd_, bytes, error_number)) fail_write(error_number);
    }
    return error_.empty();
}

bool OutputTarget::finish() {
    if (stream_ != nullptr) {
        stream_->flush();
        if (!*stream_ && error_.empty()) error_ = "cannot write to the standard output";
        return error_.empty();
    }
    if (fd_ < 0) return error_.empty();
    const int fd = std::exchange(fd_, -1);
    int error_number = 0;
    // Only a file that is on the disk may replace what was there.
    if (!temporary_.empty() && error_.empty() && !sync_file(fd, error_number)) {
        fail_write(error_number);
    }
    // Closed even after a failed write or sync, and before the move, since a close can be the
    // first to report that a write failed.
    if (!close_file(fd, error_number)) fail_write(error_number);
    if (temporary_.empty()) return error_.empty();

    const fs::path temporary = std::exchange(temporary_, fs::path());
    bool moved = false;
    bool taken = false;
    if (error_.empty()) {
        if (force_) {
            moved = move_replacing(temporary, target_, error_number);
        } else {
            const Move move = move_without_replacing(temporary, target_, error_number);
            moved = move == Move::Done;
            taken = move == Move::NameTaken;
        }
    }
    // Also reached when an earlier write, sync or close failed and no move was tried: the
    // temporary is removed, and fail_write leaves the earlier message as it is.
    if (!moved) {
        int ignored = 0;
        remove_file(temporary, ignored);
        if (taken) {
            error_ = target_.string() + ": appeared while writing; give --force to replace it";
        } else {
            fail_write(error_number);
        }
    }
    clear_removal_on_signal();
    return moved;
}

}  // namespace pellion
