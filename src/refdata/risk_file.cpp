#include "refdata/risk_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "refdata/nuclide_index.h"
#include "textio/numbers.h"

namespace pellion {

namespace {

using RiskRecord = std::array<char, RiskRecordLength>;

constexpr std::size_t LabelWidth = 50;
constexpr std::size_t SiteNameWidth = 40;
// The bytes of a record that hold text; a last record without its line end
// still holds all of them.
constexpr std::uint64_t RecordTextBytes = 50;
// The text of a record; its last two bytes are the line end.
constexpr std::size_t RecordTextLength = RiskRecordLength - 2;

struct CoefficientField {
    std::size_t offset, width;
};
constexpr CoefficientField MortalityMale{3, 10}, MortalityFemale{13, 9};
constexpr CoefficientField MorbidityMale{31, 10}, MorbidityFemale{41, 9};

double coefficient(std::string_view record, CoefficientField f) {
    return text_to_number(record.substr(f.offset, f.width));
}

std::string site_name(std::string_view whole) {
    const auto colon = whole.find(':');
    const std::size_t start = colon == std::string_view::npos ? 0 : colon + 1;
    return std::string(trim_blanks(whole.substr(start, SiteNameWidth)));
}

std::string shown(const std::filesystem::path& path) {
    return path.generic_string();
}

}  // namespace

std::optional<DataProblem> check_risk_block(RecordFile& file,
                                            const std::filesystem::path& shown_path, int first,
                                            int count) {
    const std::string name = shown(shown_path);
    if (count < 0 || count > MaxForms) {
        return DataProblem{name + ": the nuclide's block has " + std::to_string(count) +
                           " forms; expected 0 to " + std::to_string(MaxForms) +
                           " (check the form count in the index)."};
    }
    if (count == 0) return std::nullopt;
    if (first < 1) {
        return DataProblem{name + ": the nuclide's block starts at record " +
                           std::to_string(first) +
                           "; records are numbered from 1 (check the index)."};
    }
    if (!file.is_open()) return DataProblem{name + ": cannot be opened for reading."};

    const std::int64_t last = std::int64_t(first) + std::int64_t(RecordsPerForm) * count - 1;
    const std::uint64_t needed = std::uint64_t(last - 1) * RiskRecordLength + RecordTextBytes;
    if (file.size_in_bytes() < needed) {
        const std::uint64_t held = (file.size_in_bytes() + RiskRecordLength - 1) / RiskRecordLength;
        return DataProblem{name + ": the nuclide's block of " + std::to_string(count) +
                           " forms, records " + std::to_string(first) + " to " +
                           std::to_string(last) + ", runs past the end of the file (" +
                           std::to_string(held) + " records of " +
                           std::to_string(RiskRecordLength) + " bytes)."};
    }
    // Records that are not 61 bytes long (lines ended by LF alone, say) show
    // as line ends inside the text of the label and site records.
    RiskRecord record{};
    for (int f = 1; f <= count; ++f) {
        const std::int64_t label = std::int64_t(first) + std::int64_t(RecordsPerForm) * (f - 1);
        for (int s = 0; s <= SiteCount; ++s) {
            const std::int64_t number =
                s == 0 ? label : label + 1 + std::int64_t(s - 1) * (1 + AgeRowCount);
            file.read(number, record);
            const std::string_view text(record.data(), RecordTextLength);
            if (text.find_first_of("\r\n") != std::string_view::npos) {
                return DataProblem{name + ": record " + std::to_string(number) +
                                   " holds a line end inside its text; expected records of " +
                                   std::to_string(RecordTextLength) +
                                   " characters, each ended by CR LF."};
            }
        }
    }
    return std::nullopt;
}

void load_risk_block(RecordFile& file, RiskCoefficientSet& mortality, RiskCoefficientSet& morbidity,
                     FormLabels& form_labels, SiteNames& site_names, int first, int count) {
    // The arrays hold 10 forms whatever the index says.
    count = std::clamp(count, 0, MaxForms);
    RiskRecord record{};
    file.read(std::int64_t(first) - 1, record);  // positions the next read at record first
    // The whole block in one read, then record by record in file order.
    std::vector<char> block(std::size_t(count) * RecordsPerForm * RiskRecordLength);
    file.read_next_records(std::int64_t(count) * RecordsPerForm, block);
    std::size_t next = 0;
    const auto next_record = [&block, &next] {
        const std::string_view text(block.data() + next, RiskRecordLength);
        next += RiskRecordLength;
        return text;
    };
    for (int f = 1; f <= count; ++f) {
        form_labels[f] = std::string(trim_blanks(next_record().substr(0, LabelWidth)));
        for (int s = 1; s <= SiteCount; ++s) {
            site_names[s] = site_name(next_record());
            for (int k = 1; k <= AgeRowCount; ++k) {
                const std::string_view age = next_record();
                mortality.at(k, s, f, Male) = coefficient(age, MortalityMale);
                mortality.at(k, s, f, Female) = coefficient(age, MortalityFemale);
                morbidity.at(k, s, f, Male) = coefficient(age, MorbidityMale);
                morbidity.at(k, s, f, Female) = coefficient(age, MorbidityFemale);
            }
        }
    }
}

}  // namespace pellion
