#include "refdata/population.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "refdata/text_lines.h"
#include "textio/numbers.h"

namespace pellion {

namespace {

struct Column {
    int first, width;
};
constexpr Column LifeAge{1, 6}, LifeMale{18, 11}, LifeFemale{29, 11};
constexpr int RateFieldWidth = 10;
constexpr int RateColumns[] = {8, 18, 28, 38, 48, 58};

double number_at(std::string_view line, Column c) {
    return text_to_number(field(line, c.first, c.width));
}

void skip_lines(TextLineReader& reader, int count) {
    for (int i = 0; i < count; ++i) reader.next_line();
}

std::string shown(const std::filesystem::path& path) {
    return path.generic_string();
}

std::string value_text(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The lines of a file, or nothing when it cannot be read.
std::optional<std::vector<std::string>> read_lines(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::in | std::ios::binary);
    if (!in.is_open()) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return split_cr_lines(bytes);
}

// Header plus 111 data lines, with the likely cause when a file of lines ended
// by line feeds alone reads as one long line.
std::optional<DataProblem> check_line_count(const std::vector<std::string>& lines,
                                            const std::string& name, int header_lines) {
    const std::size_t needed = std::size_t(header_lines) + AgeRowCount;
    if (lines.size() >= needed) return std::nullopt;
    std::string message = name + ": has " + std::to_string(lines.size()) +
                          (lines.size() == 1 ? " line" : " lines") + "; expected " +
                          std::to_string(header_lines) + " header lines and " +
                          std::to_string(AgeRowCount) + " data lines.";
    bool lone_line_feed = false;
    for (const auto& line : lines) lone_line_feed = lone_line_feed || line.find('\n') != line.npos;
    if (lone_line_feed)
        message += " Lines must end in carriage returns (CR or CR LF), not in line feeds alone.";
    return DataProblem{message};
}

std::optional<DataProblem> unreadable(const std::string& name) {
    return DataProblem{name + ": cannot be opened for reading."};
}

}  // namespace

void load_life_table(const std::filesystem::path& path, AgeGrid& age_grid,
                     SurvivalCurve& survival_male, SurvivalCurve& survival_female) {
    TextLineReader reader(path);
    skip_lines(reader, LifeTableHeaderLines);
    for (int k = 1; k <= AgeRowCount; ++k) {
        const std::string line = reader.next_line();
        age_grid[k] = number_at(line, LifeAge);
        survival_male[k] = number_at(line, LifeMale);
        survival_female[k] = number_at(line, LifeFemale);
    }
}

void load_intake_rates(const std::filesystem::path& path, AgeTable& inhalation_male,
                       AgeTable& inhalation_female, AgeTable& water_male, AgeTable& water_female,
                       AgeTable& diet_male, AgeTable& diet_female) {
    AgeTable* const columns[] = {&inhalation_male, &inhalation_female, &water_male,
                                 &water_female,    &diet_male,         &diet_female};
    TextLineReader reader(path);
    skip_lines(reader, IntakeRatesHeaderLines);
    for (int k = 1; k <= AgeRowCount; ++k) {
        const std::string line = reader.next_line();
        for (int c = 0; c < 6; ++c)
            (*columns[c])[k] = number_at(line, Column{RateColumns[c], RateFieldWidth});
    }
}

std::optional<DataProblem> check_life_table(const std::filesystem::path& path,
                                            const std::filesystem::path& shown_path) {
    const std::string name = shown(shown_path);
    const auto lines = read_lines(path);
    if (!lines) return unreadable(name);
    if (auto problem = check_line_count(*lines, name, LifeTableHeaderLines)) return problem;

    // The ages are the abscissae of the integration over ages.
    double previous = 0;
    for (int k = 1; k <= AgeRowCount; ++k) {
        const std::size_t line_number = std::size_t(LifeTableHeaderLines + k);
        const double age = number_at((*lines)[line_number - 1], LifeAge);
        if (k > 1 && !(age > previous)) {
            return DataProblem{name + ": line " + std::to_string(line_number) + " gives age " +
                               value_text(age) + ", not above the age " + value_text(previous) +
                               " of line " + std::to_string(line_number - 1) +
                               "; the ages must increase strictly."};
        }
        previous = age;
    }
    return std::nullopt;
}

std::optional<DataProblem> check_intake_rates(const std::filesystem::path& path,
                                              const std::filesystem::path& shown_path) {
    const std::string name = shown(shown_path);
    const auto lines = read_lines(path);
    if (!lines) return unreadable(name);
    return check_line_count(*lines, name, IntakeRatesHeaderLines);
}

void load_population(const DataFiles& files, PopulationTables& population) {
    load_life_table(files.life_table, population.age_grid, population.survival_male,
                    population.survival_female);
    IntakeRateTable& r = population.rates;
    load_intake_rates(files.intake_rates, r.inhalation_male, r.inhalation_female, r.water_male,
                      r.water_female, r.diet_male, r.diet_female);
}

}  // namespace pellion
