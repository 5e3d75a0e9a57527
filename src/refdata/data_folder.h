// Where the reference files and the report folder are, under a base folder
// (the current directory in the program). Names are matched by their exact
// spelling first, then by a directory entry equal to them ignoring ASCII case.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "refdata/loaded.h"

namespace pellion {

// The entry of dir named name, exactly or ignoring ASCII case; nothing if none.
std::optional<std::filesystem::path> find_entry(const std::filesystem::path& dir,
                                                std::string_view name);

// A path as the user knows it: relative to the base folder where it lies
// under it ("DATA/RskInd.NDX"), else as it is.
std::filesystem::path shown_path(const std::filesystem::path& path,
                                 const std::filesystem::path& base);

struct DataFiles {
    std::filesystem::path index;         // DATA/RskInd.NDX
    std::filesystem::path inhalation;    // DATA/KARVOINH.RSK
    std::filesystem::path ingestion;     // DATA/KARVOING.RSK
    std::filesystem::path life_table;    // data/Surv90e.dat
    std::filesystem::path intake_rates;  // data/usage.dat
};

// Finds the data folder and its five files and checks that each exists, is a
// readable regular file, and (index, life table, intake rates) has the size
// and shape the loaders need. The first problem found is returned.
struct DataFileProblems {
    std::optional<DataProblem> index, inhalation, ingestion, life_table, intake_rates;
};
struct DataFolderResult {
    DataFiles files;
    std::optional<DataProblem> problem;
    // What was found wrong with each file's entry (missing, a folder, unreadable),
    // so that a caller checking every file words each problem alike.
    DataFileProblems file_problems;
};
DataFolderResult locate_data_files(const std::filesystem::path& base);

// The report folder (Output or output) under base, or nothing.
std::optional<std::filesystem::path> locate_output_folder(const std::filesystem::path& base);

}  // namespace pellion
