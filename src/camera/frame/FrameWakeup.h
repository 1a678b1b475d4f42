// An auto-reset wake-up signal: a consumer thread sleeps until a producer has handed something
// over (or until it is told to stop), instead of polling its slots on a timer.
//
// Thread-safe: Notify() from any thread; Wait() from the one consumer thread.
#pragma once

#include <condition_variable>
#include <mutex>

namespace lumigrab {

class FrameWakeup {
public:
    // Wakes the waiting thread, or the next Wait() at once when nobody waits yet.
    void Notify();

    // Sleeps until a Notify() that came after the previous Wait() returned, then resets.
    void Wait();

private:
    std::mutex mutex_;
    std::condition_variable signalled_;
    bool pending_ = false;
};

}  // namespace lumigrab
