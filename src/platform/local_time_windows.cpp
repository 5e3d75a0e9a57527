/*
 * Copies the fields of GetLocalTime, whose year and month need no shift.
 */
#include <windows.h>

#include "platform/local_time.h"

namespace pellion {

LocalTime local_time_now() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute};
}

}  // namespace pellion
