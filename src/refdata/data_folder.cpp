#include "refdata/data_folder.h"

#include <initializer_list>
#include <system_error>

#include "platform/files.h"
#include "refdata/nuclide_index.h"
#include "refdata/population.h"
#include "refdata/source_file.h"
#include "refdata/tables.h"

namespace pellion {

namespace fs = std::filesystem;

namespace {

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

bool is_folder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

// The entries of dir whose names equal name ignoring ASCII case; the smallest
// name wins so that the choice does not depend on the directory's order.
std::optional<fs::path> find_entry_ignoring_case(const fs::path& dir, std::string_view name,
                                                 bool folders_only) {
    std::optional<fs::path> best;
    std::error_code error;
    fs::directory_iterator it(dir, error), end;
    for (; !error && it != end; it.increment(error)) {
        const std::string entry = it->path().filename().string();
        if (!equal_ignoring_ascii_case(entry, name)) continue;
        if (folders_only && !is_folder(it->path())) continue;
        if (!best || entry < best->filename().string()) best = it->path();
    }
    return best;
}

// An entry that exists under dir as name, spelt as on disk: a file system
// that ignores case finds "data" for "DATA", and messages must name the folder
// the user sees. A folder that cannot be listed keeps the spelling asked for.
fs::path spelt_as_on_disk(const fs::path& dir, std::string_view name, bool folders_only) {
    std::error_code error;
    fs::directory_iterator it(dir, error), end;
    for (; !error && it != end; it.increment(error)) {
        if (it->path().filename().string() == name) return it->path();
    }
    if (error) return dir / name;
    const auto found = find_entry_ignoring_case(dir, name, folders_only);
    return found ? *found : dir / name;
}

// A folder under base by its exact spellings in order, then ignoring case.
std::optional<fs::path> find_folder(const fs::path& base,
                                    std::initializer_list<std::string_view> spellings) {
    for (const auto spelling : spellings) {
        if (is_folder(base / spelling)) return spelt_as_on_disk(base, spelling, true);
    }
    return find_entry_ignoring_case(base, *spellings.begin(), true);
}

struct Expected {
    std::string_view file_name;
    std::string_view what;
};
constexpr Expected IndexFile{"RskInd.NDX", "the nuclide index, 733 records of 39 bytes"};
constexpr Expected InhalationFile{"KARVOINH.RSK", "the inhalation risk coefficients"};
constexpr Expected IngestionFile{"KARVOING.RSK", "the ingestion risk coefficients"};
constexpr Expected LifeTableFile{"Surv90e.dat", "the life table, 3 header and 111 data lines"};
constexpr Expected IntakeRatesFile{"usage.dat",
                                   "the daily intake rates, 4 header and 111 data lines"};

struct Found {
    fs::path path;   // under base
    fs::path shown;  // relative to base, for messages
    std::optional<DataProblem> problem;
};

// Finds one file in folder and checks that it is a readable regular file.
Found find_data_file(const fs::path& base, const fs::path& folder, const Expected& expected) {
    Found found;
    const auto entry = find_entry(folder, expected.file_name);
    found.path = entry ? *entry : folder / expected.file_name;
    found.shown = shown_path(found.path, base);
    const std::string name = found.shown.generic_string();

    std::error_code error;
    const auto status = fs::status(found.path, error);
    if (entry && error && error != std::errc::no_such_file_or_directory) {
        // There but unusable, e.g. a link that loops or points nowhere it may go.
        found.problem =
            DataProblem{name + ": cannot be opened for reading (" + error_text(error) + ")."};
    } else if (entry && error && fs::is_symlink(fs::symlink_status(*entry, error))) {
        found.problem = DataProblem{name + ": is a link that leads nowhere; expected " +
                                    std::string(expected.what) + "."};
    } else if (!entry || !fs::exists(status)) {
        found.problem =
            DataProblem{name + ": not found; expected " + std::string(expected.what) + "."};
    } else if (fs::is_directory(status)) {
        found.problem =
            DataProblem{name + ": is a folder; expected " + std::string(expected.what) + "."};
    } else if (!fs::is_regular_file(status)) {
        found.problem = DataProblem{name + ": is not a regular file; expected " +
                                    std::string(expected.what) + "."};
    } else if (const SourceFile probe(found.path); !probe.is_open()) {
        // Opened without waiting, so a FIFO put in its place since cannot block.
        found.problem = DataProblem{name + ": " + probe.problem() + "."};
    }
    return found;
}

// The problem of a table that does not load, or nothing.
template <typename Table>
std::optional<DataProblem> problem_of(const Loaded<Table>& loaded) {
    if (const DataProblem* problem = loaded.problem()) return *problem;
    return std::nullopt;
}

constexpr std::string_view FolderContents =
    "it must hold RskInd.NDX, KARVOINH.RSK, KARVOING.RSK, Surv90e.dat and usage.dat.";

// Why base holds no folder of reference data, told by what is there instead.
// Base itself is not named: the caller says where it looked.
DataProblem missing_folder_problem(const fs::path& base) {
    std::error_code error;
    const fs::file_status status = fs::status(base, error);
    if (!fs::exists(status)) {
        return DataProblem{"The folder does not exist; give the folder that holds DATA."};
    }
    if (!fs::is_directory(status)) {
        return DataProblem{"This is a file, not a folder; give the folder that holds DATA."};
    }
    if (find_entry_ignoring_case(base, IndexFile.file_name, false) ||
        find_entry_ignoring_case(base, InhalationFile.file_name, false)) {
        return DataProblem{
            "This is the DATA folder itself; give its parent, the folder that holds DATA."};
    }
    if (const auto entry = find_entry_ignoring_case(base, "DATA", false)) {
        const std::string name = shown_path(*entry, base).generic_string();
        const fs::file_status entry_status = fs::status(*entry, error);
        std::string_view what = ": is not a folder; ";
        if (fs::is_regular_file(entry_status)) what = ": is a file, not a folder; ";
        if (error == std::errc::no_such_file_or_directory) {
            what = ": is a link that leads nowhere; ";
        } else if (error) {
            return DataProblem{name + ": cannot be followed (" + error_text(error) + "); " +
                               std::string(FolderContents)};
        }
        return DataProblem{name + std::string(what) + std::string(FolderContents)};
    }
    return DataProblem{
        "DATA: the folder of reference data is missing (looked for DATA or data, in any "
        "case); " +
        std::string(FolderContents)};
}

}  // namespace

fs::path shown_path(const fs::path& path, const fs::path& base) {
    fs::path relative = path.lexically_relative(base);
    return relative.empty() ? path : relative;
}

std::optional<fs::path> find_entry(const fs::path& dir, std::string_view name) {
    std::error_code error;
    if (fs::exists(fs::symlink_status(dir / name, error))) {
        return spelt_as_on_disk(dir, name, false);
    }
    return find_entry_ignoring_case(dir, name, false);
}

DataFolderResult locate_data_files(const fs::path& base) {
    DataFolderResult result;
    // The index and the risk files were always opened as "DATA", the text
    // tables as "data"; on a file system that tells them apart each group
    // prefers its own spelling.
    const auto record_folder = find_folder(base, {"DATA", "data"});
    const auto text_folder = find_folder(base, {"data", "DATA"});
    if (!record_folder || !text_folder) {
        result.files = {
            base / "DATA" / IndexFile.file_name, base / "DATA" / InhalationFile.file_name,
            base / "DATA" / IngestionFile.file_name, base / "data" / LifeTableFile.file_name,
            base / "data" / IntakeRatesFile.file_name};
        result.problem = missing_folder_problem(base);
        return result;
    }

    const Found index = find_data_file(base, *record_folder, IndexFile);
    const Found inhalation = find_data_file(base, *record_folder, InhalationFile);
    const Found ingestion = find_data_file(base, *record_folder, IngestionFile);
    const Found life_table = find_data_file(base, *text_folder, LifeTableFile);
    const Found intake_rates = find_data_file(base, *text_folder, IntakeRatesFile);
    result.files = {index.path, inhalation.path, ingestion.path, life_table.path,
                    intake_rates.path};
    result.file_problems = {index.problem, inhalation.problem, ingestion.problem,
                            life_table.problem, intake_rates.problem};

    if (index.problem)
        result.problem = index.problem;
    else if (auto p = check_index_size(index.path, index.shown))
        result.problem = p;
    else if (inhalation.problem)
        result.problem = inhalation.problem;
    else if (ingestion.problem)
        result.problem = ingestion.problem;
    else if (life_table.problem)
        result.problem = life_table.problem;
    else if (auto q = problem_of(load_life_table(life_table.path, life_table.shown)))
        result.problem = q;
    else if (intake_rates.problem)
        result.problem = intake_rates.problem;
    else if (auto r = problem_of(load_intake_rates(intake_rates.path, intake_rates.shown)))
        result.problem = r;
    return result;
}

std::optional<fs::path> locate_output_folder(const fs::path& base) {
    return find_folder(base, {"Output", "output"});
}

}  // namespace pellion
