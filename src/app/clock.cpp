/*
 * Reads the platform's local time anew at each call.
 */
#include "app/clock.h"

namespace pellion {

LocalDateTime SystemClock::now() {
    return local_time_now();
}

}  // namespace pellion
