// What the commands load from the reference data: a nuclide found from what
// the user typed, and for the commands about one nuclide, the population
// tables and that nuclide's block, or the reason why not with its exit status.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "refdata/data_folder.h"
#include "refdata/nuclide_index.h"
#include "refdata/tables.h"

namespace pellion {

struct FoundNuclide {
    std::string name;  // 8-bit, as in the index
    NuclideIndexRecord record;
};

// The nuclide typed (UTF-8, any case, blanks around it ignored), or the
// message that it is not in the index, naming the index names that match it
// when case and hyphens are ignored: "\"am241\" is not a nuclide of the index;
// did you mean Am-241?". A name that is in the index out of order is called that.
std::variant<FoundNuclide, std::string> find_typed_nuclide(NuclideIndex& index,
                                                           std::string_view typed);

// Why a command cannot go on: the message (UTF-8, without the command's name)
// and the exit status.
struct CommandFailure {
    int status = 0;
    std::string message;
};

struct ReferenceTables {
    DataFiles files;
    PopulationTables population;
};

// The located files and the population tables under the folder data.
std::variant<ReferenceTables, CommandFailure> load_reference_tables(
    const std::filesystem::path& data);

struct NuclideBlock {
    FoundNuclide nuclide;
    RiskBlock block;
};

// The typed nuclide's block for the route; a nuclide without a form for the
// route is refused, as there is nothing to show.
std::variant<NuclideBlock, CommandFailure> load_nuclide_block(const ReferenceTables& reference,
                                                              const std::filesystem::path& data,
                                                              IntakeRoute route,
                                                              std::string_view typed);

}  // namespace pellion
