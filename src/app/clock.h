// The local date and time, behind an interface so that tests can fix them.
#pragma once

#include "platform/local_time.h"

namespace pellion {

using LocalDateTime = LocalTime;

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
