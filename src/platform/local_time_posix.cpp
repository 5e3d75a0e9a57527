/*
 * Reads the clock and splits it into local date and time.
 */
#include <ctime>

#include "platform/local_time.h"

namespace pellion {

LocalTime local_time_now() {
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return {};
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

}  // namespace pellion
