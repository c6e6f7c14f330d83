#pragma once

#include "services.h"

// Seconds from a steady clock that never jumps, and a real sleep.
class SystemClock : public Clock {
public:
    double now() const override;
    void sleep(double seconds) override;
};
