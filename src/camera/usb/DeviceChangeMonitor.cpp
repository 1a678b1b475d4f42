/*
 * Runs a thread that waits on the system's device-change feed and reports each change to a handler
 * until Stop signals an eventfd. Start first stops any earlier run, then opens the feed and the
 * eventfd, and closes the feed again when the eventfd cannot be made. Stop joins the thread before
 * closing the feed.
 */
#include "camera/usb/DeviceChangeMonitor.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace lumigrab {

DeviceChangeMonitor::DeviceChangeMonitor(std::shared_ptr<IVideoSystem> system)
    : system_(std::move(system)) {}

DeviceChangeMonitor::~DeviceChangeMonitor() {
    Stop();
}

bool DeviceChangeMonitor::Start(ChangeHandler onChange) {
    Stop();
    const int monitorFd = system_->OpenDeviceMonitor();
    if (monitorFd < 0)
        return false;
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        system_->CloseDeviceMonitor();
        return false;
    }
    onChange_ = std::move(onChange);
    thread_ = std::thread([this, monitorFd] { Watch(monitorFd); });
    return true;
}

void DeviceChangeMonitor::Stop() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
        thread_.join();
        system_->CloseDeviceMonitor();
    }
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
    wakeFd_ = -1;
}

void DeviceChangeMonitor::Watch(int monitorFd) {
    while (true) {
        pollfd fds[2] = {{monitorFd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        // There is no time-out: only the eventfd or a poll error ends the wait.
        const int ready = system_->Poll(fds, 2, -1);
        if ((ready < 0 && ready != -EINTR) || (fds[1].revents & POLLIN) != 0)
            return;
        DeviceChange change;
        // Every change queued at this wake is drained before polling again.
        while (system_->ReceiveDeviceChange(change))
            onChange_(change);
    }
}

}  // namespace lumigrab
