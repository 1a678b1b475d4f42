/*
 * Opens the camera's input event node and runs a thread that polls it together with an eventfd,
 * calling the press handler for each key-down event of KEY_CAMERA. Start stops any earlier reader;
 * it returns false, with nothing left open, when the node or the eventfd cannot be opened. Stop
 * signals and joins the thread, then closes both descriptors.
 */
#include "camera/usb/SnapshotButton.h"

#include <linux/input.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace lumigrab {

SnapshotButton::SnapshotButton(IVideoSystem& system) : system_(system) {}

SnapshotButton::~SnapshotButton() {
    Stop();
}

bool SnapshotButton::Start(const std::string& eventNode, std::function<void()> onPress) {
    Stop();
    // An empty path means the camera has no button node.
    if (eventNode.empty())
        return false;
    fd_ = system_.Open(eventNode);
    if (fd_ < 0)
        return false;
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        system_.Close(fd_);
        fd_ = -1;
        return false;
    }
    onPress_ = std::move(onPress);
    thread_ = std::thread([this] { Read(); });
    return true;
}

void SnapshotButton::Stop() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
        thread_.join();
    }
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
    if (fd_ >= 0)
        system_.Close(fd_);
    wakeFd_ = -1;
    fd_ = -1;
}

void SnapshotButton::Read() {
    while (true) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        const int ready = system_.Poll(fds, 2, -1);
        if ((ready < 0 && ready != -EINTR) || (fds[1].revents & POLLIN) != 0)
            return;
        // An unplugged camera takes its event node along; the capture stream reports the loss.
        if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
            return;
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        // Reads up to 16 events per call; a trailing partial event is dropped by the division
        // below.
        input_event events[16];
        const ssize_t length = system_.Read(fd_, events, sizeof events);
        if (length == -EAGAIN || length == -EINTR)
            continue;
        // End of file or any other read error ends the reader quietly.
        if (length <= 0)
            return;
        const std::size_t count = static_cast<std::size_t>(length) / sizeof(input_event);
        for (std::size_t i = 0; i < count; ++i) {
            // Value 1 is the key going down; 0 is its release and 2 is auto-repeat.
            if (events[i].type == EV_KEY && events[i].code == KEY_CAMERA && events[i].value == 1)
                onPress_();
        }
    }
}

}  // namespace lumigrab
