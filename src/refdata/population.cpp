#include "refdata/population.h"

#include <algorithm>
#include <charconv>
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

// Data line k (1..111) after the header, empty where the file ends first.
std::string_view data_line(const std::vector<std::string>& lines, int header_lines, int k) {
    const std::size_t at = std::size_t(header_lines + k - 1);
    return at < lines.size() ? std::string_view(lines[at]) : std::string_view();
}

LifeTable life_table_of(const std::vector<std::string>& lines) {
    LifeTable table;
    for (int k = 1; k <= AgeRowCount; ++k) {
        const std::string_view line = data_line(lines, LifeTableHeaderLines, k);
        table.age_grid[k] = number_at(line, LifeAge);
        table.survival_male[k] = number_at(line, LifeMale);
        table.survival_female[k] = number_at(line, LifeFemale);
    }
    return table;
}

IntakeRateTable intake_rates_of(const std::vector<std::string>& lines) {
    IntakeRateTable rates;
    AgeTable* const columns[] = {&rates.inhalation_male, &rates.inhalation_female,
                                 &rates.water_male,      &rates.water_female,
                                 &rates.diet_male,       &rates.diet_female};
    for (int k = 1; k <= AgeRowCount; ++k) {
        const std::string_view line = data_line(lines, IntakeRatesHeaderLines, k);
        for (int c = 0; c < 6; ++c)
            (*columns[c])[k] = number_at(line, Column{RateColumns[c], RateFieldWidth});
    }
    return rates;
}

std::string value_text(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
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
    // Only when line feeds as line ends would have given the lines missing; a
    // short file of CR LF lines is just short.
    std::size_t lone_line_feeds = 0;
    for (const auto& line : lines) {
        lone_line_feeds += std::size_t(std::count(line.begin(), line.end(), '\n'));
    }
    if (lone_line_feeds > 0 && lines.size() + lone_line_feeds >= needed)
        message += " Lines must end in carriage returns (CR or CR LF), not in line feeds alone.";
    return DataProblem{message};
}

// The ages are the abscissae of the integration over ages.
std::optional<DataProblem> check_ages(const LifeTable& table, const std::string& name) {
    for (int k = 2; k <= AgeRowCount; ++k) {
        const double age = table.age_grid[k];
        const double previous = table.age_grid[k - 1];
        if (!(age > previous)) {
            const int line_number = LifeTableHeaderLines + k;
            return DataProblem{name + ": line " + std::to_string(line_number) + " gives age " +
                               value_text(age) + ", not above the age " + value_text(previous) +
                               " of line " + std::to_string(line_number - 1) +
                               "; the ages must increase strictly."};
        }
    }
    return std::nullopt;
}

DataProblem unreadable(const std::string& name) {
    return DataProblem{name + ": cannot be opened for reading."};
}

}  // namespace

Loaded<LifeTable> load_life_table(const std::filesystem::path& path,
                                  const std::filesystem::path& shown) {
    const std::string name = shown.generic_string();
    const TextLineReader reader(path);
    if (!reader.is_open()) return unreadable(name);
    if (auto problem = check_line_count(reader.lines(), name, LifeTableHeaderLines)) {
        return *problem;
    }
    LifeTable table = life_table_of(reader.lines());
    if (auto problem = check_ages(table, name)) return *problem;
    return table;
}

Loaded<IntakeRateTable> load_intake_rates(const std::filesystem::path& path,
                                          const std::filesystem::path& shown) {
    const std::string name = shown.generic_string();
    const TextLineReader reader(path);
    if (!reader.is_open()) return unreadable(name);
    if (auto problem = check_line_count(reader.lines(), name, IntakeRatesHeaderLines)) {
        return *problem;
    }
    return intake_rates_of(reader.lines());
}

Loaded<PopulationTables> load_population(const DataFiles& files,
                                         const std::filesystem::path& base) {
    Loaded<LifeTable> life = load_life_table(files.life_table, shown_path(files.life_table, base));
    if (const DataProblem* problem = life.problem()) return *problem;
    Loaded<IntakeRateTable> rates =
        load_intake_rates(files.intake_rates, shown_path(files.intake_rates, base));
    if (const DataProblem* problem = rates.problem()) return *problem;
    PopulationTables population;
    population.age_grid = life->age_grid;
    population.survival_male = life->survival_male;
    population.survival_female = life->survival_female;
    population.rates = *rates;
    return population;
}

LifeTable read_life_table(const std::filesystem::path& path) {
    return life_table_of(TextLineReader(path).lines());
}

IntakeRateTable read_intake_rates(const std::filesystem::path& path) {
    return intake_rates_of(TextLineReader(path).lines());
}

}  // namespace pellion
