// What the commands load from the reference data: a nuclide found from what
// the user typed.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "refdata/nuclide_index.h"

namespace pellion {

struct FoundNuclide {
    std::string name;  // 8-bit, as in the index
    NuclideIndexRecord record;
};

// The nuclide typed (UTF-8, any case, blanks around it ignored), or the
// message that it is not in the index, naming the index names that match it
// when case and hyphens are ignored: "\"am241\" is not a nuclide of the index;
// did you mean Am-241?".
std::variant<FoundNuclide, std::string> find_typed_nuclide(NuclideIndex& index,
                                                           std::string_view typed);

}  // namespace pellion
