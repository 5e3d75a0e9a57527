#include "app/clock.h"

#include "platform/local_time.h"

namespace pellion {

LocalDateTime SystemClock::now() {
    const LocalTime local = local_time_now();
    return {local.year, local.month, local.day, local.hour, local.minute};
}

}  // namespace pellion
