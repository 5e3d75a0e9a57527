// The local date and time of day from the system clock.
#pragma once

namespace pellion {

struct LocalTime {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;
    int hour = 0;  // 0..23
    int minute = 0;
};

// All zero when the system cannot tell.
LocalTime local_time_now();

}  // namespace pellion
