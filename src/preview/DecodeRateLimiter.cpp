/*
 * Admits a frame only once 1000 / limit ms have passed since the last admitted frame. A limit of
 * 15 needs 66 ms.
 */
#include "preview/DecodeRateLimiter.h"

namespace lumigrab {

bool DecodeRateLimiter::Admit(Clock::time_point now) {
    if (limit_ >= 1 && lastDecode_ &&
        now - *lastDecode_ < std::chrono::milliseconds(1000 / limit_)) {
        return false;
    }
    lastDecode_ = now;
    return true;
}

}  // namespace lumigrab
