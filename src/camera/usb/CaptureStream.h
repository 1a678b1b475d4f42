// Streaming from an open capture node: driver buffers mapped into the process, and a capture
// thread that waits in poll and dequeues each filled buffer, hands its bytes to a handler and
// queues the buffer again. The handler sees the mapped bytes themselves, so a frame is copied
// only where the handler keeps it.
//
// Stopping wakes the thread through an eventfd and joins it, so Stop never waits for a frame
// that does not come. A node that vanishes (unplugged) ends the thread and reports the loss.
//
// Threads: Start and Stop are thread-bound to the owner; the handlers run on the capture
// thread.
#pragma once

#include "camera/usb/VideoSystem.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace lumigrab {

class CaptureStream {
public:
    using FrameHandler = std::function<void(const std::uint8_t* data, std::size_t length)>;
    using LossHandler = std::function<void(int error)>;

    CaptureStream(IVideoSystem& system, int fd);
    ~CaptureStream();
    CaptureStream(const CaptureStream&) = delete;
    CaptureStream& operator=(const CaptureStream&) = delete;

    // Maps the buffers, queues them, switches streaming on and starts the thread. 0, or -errno
    // (everything undone): -ENOSPC when the USB bus has no bandwidth left for the stream.
    int Start(FrameHandler onFrame, LossHandler onLoss);
    // Ends the thread, switches streaming off and frees the buffers. Safe to repeat.
    void Stop();
    bool IsRunning() const { return thread_.joinable(); }

    static constexpr unsigned kBufferCount = 4;

private:
    struct Buffer {
        void* address = nullptr;
        std::size_t length = 0;
    };
    int MapBuffers();
    void ReleaseBuffers();
    void Capture();

    IVideoSystem& system_;
    const int fd_;
    int wakeFd_ = -1;
    std::vector<Buffer> buffers_;
    FrameHandler onFrame_;
    LossHandler onLoss_;
    std::thread thread_;
};

}  // namespace lumigrab
