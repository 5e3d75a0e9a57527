// The risk-block loader on any risk-file bytes, with any first record and form
// count from the input: checked, and also read unchecked (the reader clamps the
// count to what the arrays hold).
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
    const auto path = fuzz::scratch_file("KARVOING.RSK", input.rest());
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
