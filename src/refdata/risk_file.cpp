#include "refdata/risk_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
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

}  // namespace

std::optional<DataProblem> check_risk_block(RecordFile& file, const std::filesystem::path& shown,
                                            BlockLocation block) {
    const int first = block.first_record;
    const int count = block.form_count;
    const std::string name = shown.generic_string();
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

Loaded<RiskBlock> load_risk_block(RecordFile& file, const std::filesystem::path& shown,
                                  BlockLocation block, RiskBlock storage) {
    if (auto problem = check_risk_block(file, shown, block)) return *problem;
    return read_risk_block(file, block, std::move(storage));
}

RiskBlock read_risk_block(RecordFile& file, BlockLocation location, RiskBlock storage) {
    const int first = location.first_record;
    // The arrays hold 10 forms whatever the index says.
    const int count = std::clamp(location.form_count, 0, MaxForms);
    RiskBlock block = std::move(storage);
    block.mortality.clear();
    block.morbidity.clear();
    block.form_labels.fill(std::string());
    block.site_names.fill(std::string());
    block.form_count = count;
    RiskRecord record{};
    file.read(std::int64_t(first) - 1, record);  // positions the next read at record first
    // The whole block in one read, then record by record in file order.
    std::vector<char> records(std::size_t(count) * RecordsPerForm * RiskRecordLength);
    file.read_next_records(std::int64_t(count) * RecordsPerForm, records);
    std::size_t next = 0;
    const auto next_record = [&records, &next] {
        const std::string_view text(records.data() + next, RiskRecordLength);
        next += RiskRecordLength;
        return text;
    };
    for (int f = 1; f <= count; ++f) {
        block.form_labels[f] = std::string(trim_blanks(next_record().substr(0, LabelWidth)));
        for (int s = 1; s <= SiteCount; ++s) {
            block.site_names[s] = site_name(next_record());
            for (int k = 1; k <= AgeRowCount; ++k) {
                const std::string_view age = next_record();
                block.mortality.at(k, s, f, Male) = coefficient(age, MortalityMale);
                block.mortality.at(k, s, f, Female) = coefficient(age, MortalityFemale);
                block.morbidity.at(k, s, f, Male) = coefficient(age, MorbidityMale);
                block.morbidity.at(k, s, f, Female) = coefficient(age, MorbidityFemale);
            }
        }
    }
    return block;
}

}  // namespace pellion
