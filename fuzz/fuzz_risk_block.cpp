// The risk-block loader on any risk-file bytes, with any first record and form
// count from the input: checked, and also read unchecked (the reader clamps the
// count to what the arrays hold).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "fuzz_support.h"
#include "refdata/record_file.h"
#include "refdata/risk_file.h"
#include "refdata/tables.h"

namespace {

using namespace pellion;

void check_texts(const RiskBlock& block) {
    for (const std::string& label : block.form_labels) {
        FUZZ_CHECK(label.size() <= 50);
        FUZZ_CHECK(label.empty() || (label.front() != ' ' && label.back() != ' '));
    }
    for (const std::string& name : block.site_names) {
        FUZZ_CHECK(name.size() <= 40);
        FUZZ_CHECK(name.empty() || (name.front() != ' ' && name.back() != ' '));
    }
    FUZZ_CHECK(block.form_labels[0].empty() && block.site_names[0].empty() &&
               block.site_names[15].empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputReader input(data, size);
    const auto first = input.value<std::int32_t>();
    const auto count = static_cast<std::int8_t>(input.byte());
    const std::string_view bytes = input.rest();
    const auto path = fuzz::scratch_file("KARVOING.RSK", bytes);
    // One block's memory for every input, as tabulate --all reads its blocks.
    static RiskBlock storage;

    {
        RecordFile file(path, RiskRecordLength);
        FUZZ_CHECK(file.is_open());
        Loaded<RiskBlock> block =
            load_risk_block(file, "DATA/KARVOING.RSK", {first, count}, std::move(storage));
        if (const DataProblem* problem = block.problem()) {
            FUZZ_CHECK(problem->message.rfind("DATA/KARVOING.RSK: ", 0) == 0);
        } else {
            FUZZ_CHECK(count >= 0 && count <= MaxForms && block->form_count == count);
            check_texts(*block);
            // The whole block lay inside the file, so nothing was read past its end.
            if (count > 0) {
                const std::uint64_t last =
                    std::uint64_t(first) + std::uint64_t(RecordsPerForm) * count - 1;
                FUZZ_CHECK((last - 1) * RiskRecordLength < file.size_in_bytes());
            }
            // Every number of a loaded block is finite, and the full check of
            // the same bytes finds no damage.
            for (int f = 1; f <= count; ++f)
                for (int s = 1; s <= SiteCount; ++s)
                    for (int k = 1; k <= AgeRowCount; ++k)
                        for (const Gender g : {Male, Female}) {
                            FUZZ_CHECK(std::isfinite(block->mortality.at(k, s, f, g)));
                            FUZZ_CHECK(std::isfinite(block->morbidity.at(k, s, f, g)));
                        }
            if (count > 0) {
                std::string records(std::size_t(count) * RecordsPerForm * RiskRecordLength, '\0');
                const std::uint64_t at = (std::uint64_t(first) - 1) * RiskRecordLength;
                const std::size_t available =
                    std::size_t(std::min<std::uint64_t>(records.size(), bytes.size() - at));
                records.replace(0, available, bytes.substr(std::size_t(at), available));
                DataFindings found;
                check_block_bytes(records, available, {first, count}, "DATA/KARVOING.RSK", found);
                FUZZ_CHECK(found.damage.empty());
            }
            storage = std::move(*block);
        }
    }
    {
        RecordFile file(path, RiskRecordLength);
        RiskBlock unchecked = read_risk_block(file, {first, count}, std::move(storage));
        check_texts(unchecked);
        // Forms beyond the clamped count are never written.
        const int loaded = count < 0 ? 0 : (count > MaxForms ? MaxForms : count);
        FUZZ_CHECK(unchecked.form_count == loaded);
        for (int f = loaded + 1; f <= MaxForms; ++f) FUZZ_CHECK(unchecked.form_labels[f].empty());
        storage = std::move(unchecked);
    }
    return 0;
}
