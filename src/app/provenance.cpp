/*
 * Collects where a command's numbers came from and writes it as JSON members. provenance_of looks
 * at the files on disk once and stores the result; append_json_head later formats that record
 * without touching the disk. File errors become empty optionals and end up as null, so a missing
 * file does not stop the command.
 */
#include "app/provenance.h"

#include <system_error>

#include "app/output_text.h"
#include "app/output_words.h"

#ifndef PELLION_VERSION
// Used when the build does not define the version.
#define PELLION_VERSION "unknown"
#endif

namespace pellion {

namespace fs = std::filesystem;

namespace {

// Size and time are asked for separately, so one can be known without the other. The overloads
// with an error code report a failure there instead of throwing.
FileFacts facts_of(const fs::path& file, const fs::path& base) {
    FileFacts facts;
    facts.name = shown_path(file, base);
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    if (!error) facts.size = size;
    const fs::file_time_type modified = fs::last_write_time(file, error);
    if (!error) {
        // The file clock may count from another epoch than the system clock, so the time is
        // converted first and then cast to the system clock's own resolution.
        facts.modified = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            std::chrono::file_clock::to_sys(modified));
    }
    return facts;
}

// A path as UTF-8 text: on Windows converted from its wide form, elsewhere its
// bytes (made valid when they are not UTF-8, by append_json_utf8).
std::string utf8_path(const fs::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// Writes the last two decimal digits, with a leading zero: 7 gives "07".
void append_two_digits(std::string& out, unsigned value) {
    out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
}

}  // namespace

std::string_view program_version() {
    return PELLION_VERSION;
}

Provenance provenance_of(const DataFiles& files, const fs::path& base, IntakeRoute route,
                         std::span<const AgeRange> ranges) {
    Provenance provenance;
    std::error_code error;
    const fs::path absolute = fs::absolute(base, error);
    // If no absolute path can be had, the base is used as given.
    provenance.data_folder = (error ? base : absolute).lexically_normal();
    // A base of "." can become "/a/b/." and then "/a/b/", which has no file name; its parent path
    // is "/a/b". A root such as "/" has no relative part and is left alone.
    if (!provenance.data_folder.has_filename() && provenance.data_folder.has_relative_path()) {
        provenance.data_folder = provenance.data_folder.parent_path();  // no trailing "/"
    }
    // This order is also the order of the entries in the JSON.
    for (const fs::path* file : {&files.index, &files.inhalation, &files.ingestion,
                                 &files.life_table, &files.intake_rates}) {
        provenance.files.push_back(facts_of(*file, base));
    }
    provenance.route = route;
    provenance.ranges.assign(ranges.begin(), ranges.end());
    return provenance;
}

std::string iso_utc(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    // Rounds down and not towards zero, so times before 1970 work too: half a second before the
    // epoch gives 1969-12-31T23:59:59Z. The time of day left after taking off the day is therefore
    // never negative.
    const sys_seconds seconds = floor<std::chrono::seconds>(time);
    const sys_days day = floor<days>(seconds);
    const year_month_day date(day);
    const hh_mm_ss clock(seconds - day);
    std::string out = std::to_string(static_cast<int>(date.year()));
    out += '-';
    append_two_digits(out, static_cast<unsigned>(date.month()));
    out += '-';
    append_two_digits(out, static_cast<unsigned>(date.day()));
    out += 'T';
    append_two_digits(out, static_cast<unsigned>(clock.hours().count()));
    out += ':';
    append_two_digits(out, static_cast<unsigned>(clock.minutes().count()));
    out += ':';
    append_two_digits(out, static_cast<unsigned>(clock.seconds().count()));
    out += 'Z';
    return out;
}

// Writes no comma before the first member or after the last. The caller supplies the braces and
// the comma before any members of its own.
void append_json_head(std::string& out, const Provenance& provenance) {
    out += "\"program\":\"pellion\",\"version\":";
    append_json_utf8(out, program_version());
    out += ",\"data_folder\":";
    append_json_utf8(out, utf8_path(provenance.data_folder));
    out += ",\"files\":[";
    for (std::size_t i = 0; i < provenance.files.size(); ++i) {
        const FileFacts& file = provenance.files[i];
        if (i > 0) out += ',';
        out += "{\"name\":";
        append_json_utf8(out, utf8_path(file.name));
        out += ",\"size\":";
        // A size is a bare number, while the time below is a quoted string; null stands without
        // quotes in both places.
        out += file.size ? std::to_string(*file.size) : "null";
        out += ",\"modified\":";
        if (file.modified) {
            append_json_utf8(out, iso_utc(*file.modified));
        } else {
            out += "null";
        }
        out += '}';
    }
    out += "],\"route\":\"";
    out += route_name(provenance.route);
    out += "\",\"ranges\":[";
    for (std::size_t i = 0; i < provenance.ranges.size(); ++i) {
        if (i > 0) out += ',';
        out += "{\"initial_age\":";
        out += std::to_string(provenance.ranges[i].initial_age);
        out += ",\"final_age\":";
        out += std::to_string(provenance.ranges[i].final_age);
        out += '}';
    }
    out += ']';
}

}  // namespace pellion
