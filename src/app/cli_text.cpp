/*
 * Converts between 8-bit text and UTF-8, forms CSV and JSON values, and carries output to a stream
 * or a file. The append functions add to a string of the caller, and the CSV and JSON texts pass
 * through append_utf8. An OutputTarget starts on its stream; open_file may turn it to a file, the
 * writes follow, and finish gives the temporary file its final name. The first write error is kept
 * and stops later writes, and the destructor removes a temporary file that finish did not take
 * over.
 */
#include "app/cli_text.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>

#include "platform/files.h"
#include "textio/codepage.h"

namespace pellion {

namespace fs = std::filesystem;

namespace {

// Puts six bits into each continuation byte and the rest into the lead byte: U+00E9 becomes C3 A9.
// The range of c is not checked here.
void append_code_point(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The code point of a UTF-8 sequence at text[i], advancing i; nothing when the
// sequence is not valid UTF-8.
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& i) {
    // The caller must pass an i inside the text. It moves only on success, so a refused sequence
    // leaves it where it was.
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = 0;
    char32_t c = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (i + static_cast<std::size_t>(length) > text.size()) return std::nullopt;
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (next & 0x3F);
    }
    // Indexed by length: the smallest code point that needs so many bytes. C0 AF decodes to 0x2F,
    // below 0x80, and is refused as overlong; surrogates and values above 0x10FFFF are refused
    // too.
    constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < Smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    i += static_cast<std::size_t>(length);
    return c;
}

}  // namespace

void append_utf8(std::string& out, std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            append_code_point(out, unicode_of(byte));
        }
    }
}

std::string utf8_of(std::string_view text) {
    std::string out;
    append_utf8(out, text);
    return out;
}

// One invalid sequence anywhere returns the whole input unchanged, never a half-converted text. A
// valid character that has no 8-bit code becomes a question mark.
std::string eight_bit_of(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t next = i;
        const auto c = decode_utf8(utf8, next);
        if (!c) return std::string(utf8);
        const auto byte = byte_of(*c);
        out += byte ? static_cast<char>(*byte) : '?';
        i = next;
    }
    return out;
}

// Only a comma, a quote or a line break calls for quoting, and a quote inside is doubled: a"b
// becomes "a""b".
void append_csv_field(std::string& out, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        append_utf8(out, text);
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"') out += '"';
        append_utf8(out, std::string_view(&c, 1));
    }
    out += '"';
}

void append_json_string(std::string& out, std::string_view text) {
    constexpr char Hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20) {
                    out += "\\u00";
                    out += Hex[byte >> 4];
                    out += Hex[byte & 0x0F];
                } else {
                    append_utf8(out, std::string_view(&c, 1));
                }
        }
    }
    out += '"';
}

// The longest shortest form has 24 characters, such as -2.2250738585072014e-308, so the buffer
// cannot run out and the error code need not be tested.
void append_shortest(std::string& out, double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void append_json_number(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    append_shortest(out, value);
}

// finish clears both fields as it takes them over, so this acts only on what an error or an early
// return left behind.
OutputTarget::~OutputTarget() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

std::optional<std::string> OutputTarget::check_file(const fs::path& file, bool force) {
    std::error_code error;
    // The link itself is looked at, not its target, so a link that points nowhere still counts as
    // existing.
    const fs::file_status status = fs::symlink_status(file, error);
    if (!fs::exists(status)) return std::nullopt;
    if (!force) return file.string() + ": exists; give --force to replace it";
    if (fs::is_directory(fs::status(file, error))) return file.string() + ": is a folder";
    return std::nullopt;
}

bool OutputTarget::open_file(const fs::path& file, bool force, std::string& error) {
    if (auto problem = check_file(file, force)) {
        error = *problem;
        return false;
    }
    // write and finish test the stream first, so it must be cleared for the file to be used.
    stream_ = nullptr;
    target_ = file;
    force_ = force;
    std::error_code ignored;
    const fs::file_status status = fs::status(file, ignored);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        // A device or a pipe given with --force: written in place.
        fd_ = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd_ < 0) {
            error = file.string() + ": cannot be opened for writing: " + error_text(errno);
            return false;
        }
        return true;
    }
    // The temporary file lies in the target's own folder because a rename cannot cross file
    // systems. For out/a.csv the pattern is out/.a.csv.XXXXXX, and mkstemp puts the name it chose
    // into the same string.
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    std::string pattern = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) {
        error = file.string() + ": cannot be written: " + error_text(errno);
        return false;
    }
    temporary_ = pattern;
    // mkstemp makes the file private to its owner, so it is given the permissions of an ordinary
    // new file: a mask of 022 yields 0644. The mask can only be read by setting it, hence the
    // second call that puts it back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
    return true;
}

bool OutputTarget::write(std::string_view bytes) {
    if (!error_.empty()) return false;
    if (stream_ != nullptr) {
        stream_->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!*stream_) error_ = "cannot write to the standard output";
    } else if (fd_ >= 0) {
        int error_number = 0;
        if (!write_all(fd_, bytes, error_number)) {
            error_ = target_.string() + ": cannot be written: " + error_text(error_number);
        }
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
    // Taken out of fd_ before closing, so that the destructor does not close the same number
    // again. close itself may report a write that failed late.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && error_.empty()) {
        error_ = target_.string() + ": cannot be written: " + error_text(errno);
    }
    // After an error temporary_ stays set, which leaves the removal to the destructor.
    if (!error_.empty() || temporary_.empty()) return error_.empty();

    const fs::path temporary = std::exchange(temporary_, fs::path());
    // Without force the rename must itself refuse an existing name, since the file may have
    // appeared after check_file looked.
    int result = force_ ? ::rename(temporary.c_str(), target_.c_str())
                        : ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target_.c_str(),
                                      RENAME_NOREPLACE);
    if (result != 0 && !force_ && errno == EINVAL) {
        // No atomic no-replace rename here: a hard link refuses an existing name too.
        result = ::link(temporary.c_str(), target_.c_str());
        if (result == 0) ::unlink(temporary.c_str());
    }
    if (result != 0) {
        // Saved before unlink can change errno.
        const int error_number = errno;
        ::unlink(temporary.c_str());
        error_ = error_number == EEXIST
                     ? target_.string() + ": appeared while writing; give --force to replace it"
                     : target_.string() + ": cannot be written: " + error_text(error_number);
        return false;
    }
    return true;
}

}  // namespace pellion
