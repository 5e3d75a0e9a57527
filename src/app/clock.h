// The local date and time, behind an interface so that tests can fix them.
#pragma once

namespace pellion {

struct LocalDateTime {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;
    int hour = 0;  // 0..23
    int minute = 0;
};

class Clock {
  public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() = 0;
};

class SystemClock final : public Clock {
  public:
    LocalDateTime now() override;
};

}  // namespace pellion
