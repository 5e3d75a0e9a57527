/*
 * Decodes fixed-width index records and finds a nuclide by binary search over record numbers. Each
 * probe goes through read_record into one shared buffer, so after a hit last_record is the
 * matching record and block_location can be taken from it without another read; after a miss the
 * buffer holds the last record probed. The search works only if the file is sorted by trimmed name
 * in the order of compare_names.
 */
#include "refdata/nuclide_index.h"

#include <string>
#include <system_error>

#include "textio/numbers.h"

namespace pellion {

namespace {

// Offsets count from 0 within a record. Each form count directly follows its first-record field:
// 17 + 8 = 25 and 27 + 8 = 35.
constexpr std::size_t NameOffset = 0, NameWidth = 7;
constexpr std::size_t IngestionFirstOffset = 17, IngestionCountOffset = 25;
constexpr std::size_t InhalationFirstOffset = 27, InhalationCountOffset = 35;
constexpr std::size_t FirstRecordWidth = 8, FormCountWidth = 2;

// Each field is read on its own bytes only, so digits of the neighbouring
// field never run into it.
std::int32_t whole_field(const NuclideIndexRecord& record, std::size_t offset, std::size_t width) {
    return round_to_whole(text_to_number(std::string_view(record.bytes.data() + offset, width)));
}

}  // namespace

// The name is a copy, so it stays valid when the next read overwrites the record's bytes.
std::string NuclideIndexRecord::nuclide_name() const {
    return std::string(trim_blanks(std::string_view(bytes.data() + NameOffset, NameWidth)));
}
std::int32_t NuclideIndexRecord::ingestion_first_record() const {
    return whole_field(*this, IngestionFirstOffset, FirstRecordWidth);
}
std::int32_t NuclideIndexRecord::ingestion_form_count() const {
    return whole_field(*this, IngestionCountOffset, FormCountWidth);
}
std::int32_t NuclideIndexRecord::inhalation_first_record() const {
    return whole_field(*this, InhalationFirstOffset, FirstRecordWidth);
}
std::int32_t NuclideIndexRecord::inhalation_form_count() const {
    return whole_field(*this, InhalationCountOffset, FormCountWidth);
}

BlockLocation block_location(const NuclideIndexRecord& record, IntakeRoute route) {
    if (route == IntakeRoute::Inhalation)
        return {record.inhalation_first_record(), record.inhalation_form_count()};
    return {record.ingestion_first_record(), record.ingestion_form_count()};
}

std::optional<DataProblem> check_index_size(const std::filesystem::path& path,
                                            const std::filesystem::path& shown) {
    // 733 records of 39 bytes make 28587 bytes; one byte less is reported as a problem.
    constexpr std::uint64_t needed = std::uint64_t(IndexRecordCount) * IndexRecordLength;
    const std::string name = shown.generic_string();
    std::error_code error;
    const std::uint64_t size = std::filesystem::file_size(path, error);
    if (error) return DataProblem{name + ": cannot be opened for reading."};
    if (size >= needed) return std::nullopt;
    return DataProblem{name + ": holds " + std::to_string(size) + " bytes; expected " +
                       std::to_string(IndexRecordCount) + " records of " +
                       std::to_string(IndexRecordLength) + " bytes (" + std::to_string(needed) +
                       " bytes)."};
}

int compare_names(std::string_view a, std::string_view b) {
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        // Where char is signed, a plain comparison would put bytes from 0x80 up below the letters,
        // and a search in a file sorted by unsigned bytes could miss names that are there.
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::string_view trim_blanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    // Without this case a blank text would hand npos to substr, which throws.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

NuclideIndex::NuclideIndex(const std::filesystem::path& path) : file_(path, IndexRecordLength) {}

// The range is fixed at 1..733 whatever the file's length: a record past the
// end reads as NUL bytes, which sort below every name.
int NuclideIndex::find_nuclide(std::string_view key) {
    // Stored names are trimmed as well, so padding on either side does not matter; upper and lower
    // case still do.
    key = trim_blanks(key);
    int lo = 1;
    int hi = IndexRecordCount;
    while (lo <= hi) {
        // The first probe is record 367, from (1 + 733) / 2, and at most 10 probes settle the
        // search.
        const int mid = (lo + hi) / 2;
        const int order = compare_names(read_record(mid).nuclide_name(), key);
        if (order < 0) {
            lo = mid + 1;
        } else if (order == 0) {
            return mid;
        } else {
            hi = mid - 1;
        }
    }
    // Record numbers start at 1, which leaves 0 free to mean that the key was not found.
    return 0;
}

// The reference is to the shared buffer: the next read_record or find_nuclide changes what it
// shows, so copy the record to keep it.
const NuclideIndexRecord& NuclideIndex::read_record(int record_number) {
    file_.read(record_number, buffer_.bytes);
    return buffer_;
}

}  // namespace pellion
