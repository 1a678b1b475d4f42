// Watches the video4linux devices coming and going (udev) and reports each change to a
// callback, so the desktop program can look for its cameras again: the main window hands the
// report to its controller's OnDeviceChange on the user-interface thread.
//
// Threads: Start and Stop are thread-bound to the owner; the callback runs on the monitor's own
// thread and must hand the work over (a queued call) rather than touch the window. Stop wakes
// and joins that thread, so it returns at once.
#pragma once

#include "camera/usb/VideoSystem.h"

#include <functional>
#include <memory>
#include <thread>

namespace lumigrab {

class DeviceChangeMonitor {
public:
    using ChangeHandler = std::function<void(const DeviceChange&)>;

    explicit DeviceChangeMonitor(std::shared_ptr<IVideoSystem> system = SystemVideoAccess());
    ~DeviceChangeMonitor();
    DeviceChangeMonitor(const DeviceChangeMonitor&) = delete;
    DeviceChangeMonitor& operator=(const DeviceChangeMonitor&) = delete;

    // False (nothing started) when the system offers no device-change feed.
    bool Start(ChangeHandler onChange);
    void Stop();

private:
    void Watch(int monitorFd);

    const std::shared_ptr<IVideoSystem> system_;
    ChangeHandler onChange_;
    int wakeFd_ = -1;
    std::thread thread_;
};

}  // namespace lumigrab
