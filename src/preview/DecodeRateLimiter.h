// The preview's limit on compressed frames decoded per second: a frame is decoded only when at
// least 1000 / limit milliseconds (integer division) have passed since the last decoded one;
// skipped frames are never decoded. A limit below 1 means no limit.
//
// Thread rule: not thread-safe; used by the preview's decoding thread, the limit set through
// the preview.
#pragma once

#include <chrono>
#include <optional>

namespace lumigrab {

class DecodeRateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    void SetLimit(int framesPerSecond) { limit_ = framesPerSecond; }
    int Limit() const { return limit_; }

    // True (and the time noted) when a frame arriving at now is to be decoded.
    bool Admit(Clock::time_point now);

private:
    int limit_ = -1;
    std::optional<Clock::time_point> lastDecode_;
};

}  // namespace lumigrab
