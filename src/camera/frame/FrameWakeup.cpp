/*
 * Implements the wake-up with a mutex-guarded pending flag and a condition variable.
 */
#include "camera/frame/FrameWakeup.h"

namespace lumigrab {

void FrameWakeup::Notify() {
    {
        std::lock_guard lock(mutex_);
        pending_ = true;
    }
    signalled_.notify_one();
}

void FrameWakeup::Wait() {
    std::unique_lock lock(mutex_);
    // The predicate absorbs spurious wakeups.
    signalled_.wait(lock, [this] { return pending_; });
    pending_ = false;
}

}  // namespace lumigrab
