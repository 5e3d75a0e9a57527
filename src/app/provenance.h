// Where a command's numbers came from, for the head of its JSON: the program's
// version, the data folder and each reference file as found on disk, the
// route and the ranges asked for.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calc/intake.h"
#include "refdata/data_folder.h"

namespace pellion {

std::string_view program_version();  // "2.2.1"

struct FileFacts {
    std::filesystem::path name;  // relative to the data folder, spelled as on disk
    std::optional<std::uintmax_t> size;
    std::optional<std::chrono::system_clock::time_point> modified;
};

struct Provenance {
    std::filesystem::path data_folder;  // the folder that holds DATA, made absolute
    std::vector<FileFacts> files;       // the five reference files
    IntakeRoute route = IntakeRoute::Inhalation;
    std::vector<AgeRange> ranges;
};

// Reads the sizes and modification times of the located files now; a file
// that cannot be looked at gets neither.
Provenance provenance_of(const DataFiles& files, const std::filesystem::path& base,
                         IntakeRoute route, std::span<const AgeRange> ranges);

// ISO 8601 in UTC to the second: "2026-01-05T09:07:00Z".
std::string iso_utc(std::chrono::system_clock::time_point time);

// The head's members, without braces: "program", "version", "data_folder",
// "files" (name, size, modified; null where unknown), "route", "ranges".
void append_json_head(std::string& out, const Provenance& provenance);

}  // namespace pellion
