// Pellion never writes into the folder of reference data: where an output
// would land there, the place is refused before anything is written.
#pragma once

#include <filesystem>
#include <optional>

namespace pellion {

// The folder of reference data under base (any entry named DATA in any case
// that is a folder) that path is, or lies in, once links and ".." are
// resolved; nothing when it is in none of them.
std::optional<std::filesystem::path> data_folder_holding(const std::filesystem::path& path,
                                                         const std::filesystem::path& base);

}  // namespace pellion
