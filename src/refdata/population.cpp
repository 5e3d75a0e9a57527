/*
 * Reads the life table and the intake rates from fixed-column text and joins them into the
 * population tables. Loading and checking share one path: scan_text_table reads the lines, checks
 * their count and has a parse function fill the table through a FieldScan, which collects damage
 * and warnings. Loading then reports the first damage, while checking returns the whole list. The
 * read_ functions bypass the checks and return a table whatever the scan found.
 */
#include "refdata/population.h"

#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "refdata/nuclide_index.h"
#include "refdata/text_lines.h"
#include "textio/numbers.h"

namespace pellion {

namespace {

// Columns count from 1, as messages print them: {18, 11} covers columns 18 to 28, and the next
// field starts at 29.
struct Column {
    int first, width;
};
constexpr Column LifeAge{1, 6}, LifeMale{18, 11}, LifeFemale{29, 11};
constexpr int RateFieldWidth = 10;
// Six adjoining fields reach from column 8 to column 67 (58 + 10 - 1). Their order must match
// RateNames and the columns array in intake_rates_of, since one index picks from all three.
constexpr int RateColumns[] = {8, 18, 28, 38, 48, 58};

struct NamedColumn {
    Column column;
    const char* name;
};
constexpr NamedColumn LifeColumns[] = {
    {LifeAge, "age"}, {LifeMale, "male survival"}, {LifeFemale, "female survival"}};
constexpr const char* RateNames[] = {"male inhalation rate",     "female inhalation rate",
                                     "male drinking water rate", "female drinking water rate",
                                     "male diet rate",           "female diet rate"};

// Data line k (1..111) after the header, empty where the file ends first.
std::string_view data_line(const std::vector<std::string>& lines, int header_lines, int k) {
    const std::size_t at = std::size_t(header_lines + k - 1);
    return at < lines.size() ? std::string_view(lines[at]) : std::string_view();
}

// Reads the fields of a table, each checked; a damaged field is listed and
// reads as the unchecked reader would read it.
class FieldScan {
  public:
    FieldScan(const std::string& name, int header_lines, bool rates)
        : name_(name), header_lines_(header_lines), rates_(rates) {}

    // Damage does not stop the scan, so one pass can list the damaged fields of the whole table.
    // The value returned for such a field reaches a caller only through the read_ functions,
    // because scan_text_table withholds a damaged table.
    double number(std::string_view line, int k, NamedColumn c) {
        const std::string_view text = field(line, c.column.first, c.column.width);
        const std::optional<double> value = field_to_number(text);
        if (!value) {
            findings.damage.push_back({where(k, c) + field_damage_text(text) + "."});
            return text_to_number(text);
        }
        // A negative rate is only a warning: the value is kept and the table still loads. Life
        // table scans pass false for rates_, so their values are not tested for sign.
        if (rates_ && *value < 0) {
            findings.warnings.push_back({where(k, c) + quoted_text(trim_blanks(text)) +
                                         " is negative; rates are expected to be 0 or more."});
        }
        return *value;
    }

    DataFindings findings;

  private:
    std::string where(int k, NamedColumn c) const {
        return name_ + ": line " + std::to_string(header_lines_ + k) + ", field " + c.name +
               " (columns " + std::to_string(c.column.first) + " to " +
               std::to_string(c.column.first + c.column.width - 1) + "): ";
    }

    // Held by reference, so the string must outlive the scan; a temporary passed to the
    // constructor would leave it dangling.
    const std::string& name_;
    int header_lines_;
    bool rates_;
};

LifeTable life_table_of(const std::vector<std::string>& lines, FieldScan& scan) {
    LifeTable table;
    // k is both the data line and the index in the table, so filling starts at element 1 and
    // element 0 is not set here.
    for (int k = 1; k <= AgeRowCount; ++k) {
        const std::string_view line = data_line(lines, LifeTableHeaderLines, k);
        table.age_grid[k] = scan.number(line, k, LifeColumns[0]);
        table.survival_male[k] = scan.number(line, k, LifeColumns[1]);
        table.survival_female[k] = scan.number(line, k, LifeColumns[2]);
    }
    return table;
}

IntakeRateTable intake_rates_of(const std::vector<std::string>& lines, FieldScan& scan) {
    IntakeRateTable rates;
    // These point into the local table and pair with RateColumns and RateNames by position: c = 2
    // reads column 28 into water_male under the name "male drinking water rate".
    AgeTable* const columns[] = {&rates.inhalation_male, &rates.inhalation_female,
                                 &rates.water_male,      &rates.water_female,
                                 &rates.diet_male,       &rates.diet_female};
    for (int k = 1; k <= AgeRowCount; ++k) {
        const std::string_view line = data_line(lines, IntakeRatesHeaderLines, k);
        for (int c = 0; c < 6; ++c) {
            (*columns[c])[k] =
                scan.number(line, k, {Column{RateColumns[c], RateFieldWidth}, RateNames[c]});
        }
    }
    return rates;
}

std::string value_text(double value) {
    char buffer[32];
    // Without a format, to_chars gives the shortest text that reads back as the same double,
    // whatever the locale: 35.0 becomes "35". It writes no terminator, so the string ends at
    // result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Header plus 111 data lines, with the likely cause when a file of lines ended
// by line feeds alone reads as one long line.
std::optional<DataProblem> check_line_count(const TextLineReader& reader, const std::string& name,
                                            int header_lines) {
    const std::size_t needed = std::size_t(header_lines) + AgeRowCount;
    const std::size_t count = reader.line_count();
    // Lines beyond those needed are accepted.
    if (count >= needed) return std::nullopt;
    std::string message = name + ": has " + std::to_string(count) +
                          (count == 1 ? " line" : " lines") + "; expected " +
                          std::to_string(header_lines) + " header lines and " +
                          std::to_string(AgeRowCount) + " data lines.";
    // Only when line feeds as line ends would have given the lines missing; a
    // short file of CR LF lines is just short.
    const std::size_t lone_line_feeds = reader.lone_line_feeds();
    if (lone_line_feeds > 0 && count + lone_line_feeds >= needed)
        message += " Lines must end in carriage returns (CR or CR LF), not in line feeds alone.";
    return DataProblem{message};
}

// The ages are the abscissae of the integration over ages.
std::optional<DataProblem> check_ages(const LifeTable& table, const std::string& name) {
    // Starts at 2 because the first age has none before it.
    for (int k = 2; k <= AgeRowCount; ++k) {
        const double age = table.age_grid[k];
        const double previous = table.age_grid[k - 1];
        // Written as a negation so that a NaN would be refused too; age <= previous is false for
        // NaN and would let it through.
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

DataProblem unreadable(const std::string& name, const TextLineReader& reader) {
    return DataProblem{name + ": " + reader.failure() + "."};
}

// A table with every finding; the table only when nothing is damaged.
template <typename Table>
struct Scanned {
    // Empty whenever findings.damage has an entry; warnings alone leave it set. loaded_of relies
    // on this.
    std::optional<Table> table;
    DataFindings findings;
};

// The lines of a text table read and their fields parsed; the table only when
// no field is damaged.
template <typename Table, typename Parse>
Scanned<Table> scan_text_table(const std::filesystem::path& path, const std::string& name,
                               int header_lines, bool rates, Parse parse) {
    Scanned<Table> scanned;
    const TextLineReader reader(path, header_lines + AgeRowCount);
    if (!reader.is_open()) {
        scanned.findings.damage.push_back(unreadable(name, reader));
        return scanned;
    }
    // Fields are parsed only once the header and 111 data lines are known to be there, so a short
    // file gives this one finding instead of findings for lines it does not have.
    if (auto problem = check_line_count(reader, name, header_lines)) {
        scanned.findings.damage.push_back(*problem);
        return scanned;
    }
    FieldScan scan(name, header_lines, rates);
    Table table = parse(reader.lines(), scan);
    scanned.findings = std::move(scan.findings);
    // Only damage holds the table back; findings with warnings alone still come with a table.
    if (scanned.findings.damage.empty()) scanned.table = std::move(table);
    return scanned;
}

Scanned<LifeTable> scan_life_table(const std::filesystem::path& path, const std::string& name) {
    Scanned<LifeTable> scanned =
        scan_text_table<LifeTable>(path, name, LifeTableHeaderLines, false, life_table_of);
    // Ages are compared only when every field has parsed, since a damaged age holds merely a
    // substitute value.
    if (!scanned.table) return scanned;
    if (auto problem = check_ages(*scanned.table, name)) {
        scanned.findings.damage.push_back(*problem);
        // The ages are judged after the table was set, so it must be taken away again to keep
        // damage and table from appearing together.
        scanned.table.reset();
    }
    return scanned;
}

Scanned<IntakeRateTable> scan_intake_rates(const std::filesystem::path& path,
                                           const std::string& name) {
    return scan_text_table<IntakeRateTable>(path, name, IntakeRatesHeaderLines, true,
                                            intake_rates_of);
}

template <typename Table>
Loaded<Table> loaded_of(Scanned<Table> scanned) {
    // Findings are gathered in file order, so the front one is the earliest damage. Warnings are
    // dropped here; callers who want them use the check_ functions.
    if (!scanned.findings.damage.empty()) return scanned.findings.damage.front();
    return std::move(*scanned.table);
}

}  // namespace

Loaded<LifeTable> load_life_table(const std::filesystem::path& path,
                                  const std::filesystem::path& shown) {
    return loaded_of(scan_life_table(path, shown.generic_string()));
}

Loaded<IntakeRateTable> load_intake_rates(const std::filesystem::path& path,
                                          const std::filesystem::path& shown) {
    return loaded_of(scan_intake_rates(path, shown.generic_string()));
}

DataFindings check_life_table(const std::filesystem::path& path,
                              const std::filesystem::path& shown) {
    return scan_life_table(path, shown.generic_string()).findings;
}

DataFindings check_intake_rates(const std::filesystem::path& path,
                                const std::filesystem::path& shown) {
    return scan_intake_rates(path, shown.generic_string()).findings;
}

// The life table goes first: if it has a problem, that one is returned and the intake rates are
// not read at all.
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

// Reads without judging: a failed open, missing lines or ages out of order are not reported, and
// what the scan notes about damaged fields is discarded with it.
LifeTable read_life_table(const std::filesystem::path& path) {
    const std::string name;
    FieldScan scan(name, LifeTableHeaderLines, false);
    // The temporary reader lives until the end of this full expression, so its lines stay valid
    // while life_table_of works on them.
    return life_table_of(TextLineReader(path, LifeTableHeaderLines + AgeRowCount).lines(), scan);
}

// The unchecked counterpart of load_intake_rates; warnings about negative rates are lost along
// with the scan.
IntakeRateTable read_intake_rates(const std::filesystem::path& path) {
    const std::string name;
    FieldScan scan(name, IntakeRatesHeaderLines, true);
    return intake_rates_of(TextLineReader(path, IntakeRatesHeaderLines + AgeRowCount).lines(),
                           scan);
}

}  // namespace pellion
