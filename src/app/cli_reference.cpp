#include "app/cli_reference.h"

#include <vector>

#include "app/prompts.h"
#include "textio/codepage.h"

namespace pellion {

namespace {

// ASCII case and hyphens ignored: "am241" and "Am-241" fold alike.
std::string folded(std::string_view name) {
    std::string out;
    for (const char c : name) {
        if (c == '-') continue;
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

// Index names that match typed when case and hyphens are ignored.
std::vector<std::string> suggestions(NuclideIndex& index, std::string_view typed) {
    std::vector<std::string> found;
    const std::string key = folded(typed);
    for (int n = 1; n <= IndexRecordCount; ++n) {
        const std::string name = index.read_record(n).nuclide_name();
        if (!name.empty() && folded(name) == key) found.push_back(name);
    }
    return found;
}

}  // namespace

std::variant<FoundNuclide, std::string> find_typed_nuclide(NuclideIndex& index,
                                                           std::string_view typed) {
    const std::string name = normalise_nuclide(eight_bit_of(typed));
    const int found = name.empty() ? 0 : index.find_nuclide(name);
    if (found > 0) return FoundNuclide{name, index.read_record(found)};

    std::string message = "\"" + std::string(typed) + "\" is not a nuclide of the index";
    const std::vector<std::string> near = suggestions(index, name);
    for (std::size_t i = 0; i < near.size(); ++i) {
        message += i == 0 ? "; did you mean " : " or ";
        message += utf8_of(near[i]);
    }
    return message + (near.empty() ? "" : "?");
}

}  // namespace pellion
