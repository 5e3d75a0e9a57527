// The nuclide index on any bytes, searched for any key: the search stays in
// records 1..733, reads at most 10 of them, finds only what equals the key, and
// finds every name of an index that is in order. The record fields and the
// block locations of both routes are read from whatever the record holds.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "refdata/nuclide_index.h"
#include "refdata/tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pellion;
    fuzz::InputReader input(data, size);
    // First byte: below 128 a key of that length (up to 15) follows; otherwise the
    // key is the name of the record chosen by the next two bytes.
    const std::uint8_t mode = input.byte();
    std::string key;
    int chosen = 0;
    if (mode < 128) {
        key = std::string(input.take(mode % 16));
    } else {
        chosen = 1 + input.value<std::uint16_t>() % IndexRecordCount;
    }
    const auto path = fuzz::scratch_file("RskInd.NDX", input.rest());

    NuclideIndex index(path);
    FUZZ_CHECK(index.is_open());
    std::vector<std::string> names;
    names.reserve(IndexRecordCount);
    for (int n = 1; n <= IndexRecordCount; ++n)
        names.push_back(index.read_record(n).nuclide_name());
    if (chosen > 0) key = names[std::size_t(chosen - 1)];

    const std::uint64_t reads_before = index.records_read();
    const int found = index.find_nuclide(key);
    FUZZ_CHECK(found >= 0 && found <= IndexRecordCount);
    FUZZ_CHECK(index.records_read() - reads_before <= 10);
    const std::string_view trimmed = trim_blanks(key);
    if (found > 0) FUZZ_CHECK(names[std::size_t(found - 1)] == trimmed);

    bool in_order = true;
    bool present = false;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0 && compare_names(names[i - 1], names[i]) > 0) in_order = false;
        present = present || names[i] == trimmed;
    }
    if (in_order && present) FUZZ_CHECK(found > 0);
    if (!present) FUZZ_CHECK(found == 0);

    const NuclideIndexRecord& record = index.read_record(found > 0 ? found : 1 + mode % 733);
    FUZZ_CHECK(record.nuclide_name().size() <= 7);
    const BlockLocation inhalation = block_location(record, IntakeRoute::Inhalation);
    const BlockLocation ingestion = block_location(record, IntakeRoute::Ingestion);
    FUZZ_CHECK(inhalation.first_record == record.inhalation_first_record());
    FUZZ_CHECK(inhalation.form_count == record.inhalation_form_count());
    FUZZ_CHECK(ingestion.first_record == record.ingestion_first_record());
    FUZZ_CHECK(ingestion.form_count == record.ingestion_form_count());
    return 0;
}
