// The nuclide index: 733 records of 39 bytes, sorted by trimmed name, that say
// where each nuclide's block starts in the two risk files and how many forms it has.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "refdata/loaded.h"
#include "refdata/record_file.h"
#include "refdata/tables.h"

namespace pellion {

struct NuclideIndexRecord {
    std::array<char, IndexRecordLength> bytes{};  // all zero until a record is read

    std::string nuclide_name() const;              // bytes 0..6, blanks trimmed
    std::int32_t ingestion_first_record() const;   // bytes 17..24
    std::int32_t ingestion_form_count() const;     // bytes 25..26
    std::int32_t inhalation_first_record() const;  // bytes 27..34
    std::int32_t inhalation_form_count() const;    // bytes 35..36
};

// The route's two numbers of an index record, never mixed between routes.
struct BlockLocation {
    std::int32_t first_record = 0;
    std::int32_t form_count = 0;
    bool operator==(const BlockLocation&) const = default;
};
BlockLocation block_location(const NuclideIndexRecord& record, IntakeRoute route);

// Whether the file holds the 733 records of the index; a longer one is fine,
// as only they are read. A problem names the file as shown.
std::optional<DataProblem> check_index_size(const std::filesystem::path& path,
                                            const std::filesystem::path& shown);

// Byte-wise comparison of unsigned bytes; a prefix sorts first.
int compare_names(std::string_view a, std::string_view b);
// Only the blank (code 32) is trimmed; tabs and NUL bytes stay.
std::string_view trim_blanks(std::string_view text);

class NuclideIndex {
  public:
    NuclideIndex() = default;
    explicit NuclideIndex(const std::filesystem::path& path);

    bool is_open() const { return file_.is_open(); }
    // Why the index could not be opened or a read of it failed; a record it
    // could not read reads as zeros. Empty while every read succeeded.
    const std::string& failure() const { return file_.failure(); }

    // Binary search over records 1..733: the record number of key, or 0.
    int find_nuclide(std::string_view key);
    // Reads record n into the record buffer and returns it.
    const NuclideIndexRecord& read_record(int record_number);
    const NuclideIndexRecord& last_record() const { return buffer_; }

    std::uint64_t records_read() const { return file_.reads(); }

  private:
    RecordFile file_;
    NuclideIndexRecord buffer_;
};

}  // namespace pellion
