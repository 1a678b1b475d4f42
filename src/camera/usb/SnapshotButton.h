// The camera's own snapshot button. The uvcvideo driver reports it as KEY_CAMERA on an input
// event node of the same USB device; a thread of this object reads that node and calls the
// handler for every press (not for the release or auto-repeat).
//
// Threads: Start and Stop are thread-bound to the owner; the handler runs on the reader's
// thread. Stop wakes and joins the reader, so it returns at once.
#pragma once

#include "camera/usb/VideoSystem.h"

#include <functional>
#include <string>
#include <thread>

namespace lumigrab {

class SnapshotButton {
public:
    explicit SnapshotButton(IVideoSystem& system);
    ~SnapshotButton();
    SnapshotButton(const SnapshotButton&) = delete;
    SnapshotButton& operator=(const SnapshotButton&) = delete;

    // Starts reading the event node; false (nothing started) when it cannot be opened.
    bool Start(const std::string& eventNode, std::function<void()> onPress);
    void Stop();

private:
    void Read();

    IVideoSystem& system_;
    int fd_ = -1;
    int wakeFd_ = -1;
    std::function<void()> onPress_;
    std::thread thread_;
};

}  // namespace lumigrab
