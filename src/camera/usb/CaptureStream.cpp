/*
 * Runs V4L2 memory-mapped capture on a descriptor it does not own. Start maps and queues the
 * driver buffers, switches streaming on, creates an eventfd and starts a thread running Capture.
 * Capture polls the node and the eventfd, dequeues each filled buffer, passes valid ones to the
 * frame handler and queues every buffer again. Stop signals the eventfd, joins the thread,
 * switches streaming off and unmaps the buffers. Any error other than a wake ends the thread
 * through the loss handler, which receives a positive errno.
 */
#include "camera/usb/CaptureStream.h"

#include <linux/videodev2.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace lumigrab {
namespace {

// A poll that returns without news after this long simply waits again; the eventfd, not the
// time-out, ends the thread.
constexpr int kPollMilliseconds = 2000;

}  // namespace

CaptureStream::CaptureStream(IVideoSystem& system, int fd) : system_(system), fd_(fd) {}

CaptureStream::~CaptureStream() {
    Stop();
}

// Asks for kBufferCount buffers; the driver may grant another count, and buffers_ takes whatever
// it grants. If a step fails midway, the buffers mapped so far stay in buffers_ for ReleaseBuffers
// to undo.
int CaptureStream::MapBuffers() {
    v4l2_requestbuffers request{};
    request.count = kBufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (const int result = system_.Ioctl(fd_, VIDIOC_REQBUFS, &request); result < 0)
        return result;
    if (request.count == 0)
        return -ENOMEM;
    buffers_.resize(request.count);
    for (unsigned index = 0; index < request.count; ++index) {
        v4l2_buffer buffer{};
        buffer.index = index;
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        if (const int result = system_.Ioctl(fd_, VIDIOC_QUERYBUF, &buffer); result < 0)
            return result;
        buffers_[index].address = system_.Map(fd_, buffer.length, buffer.m.offset);
        if (buffers_[index].address == nullptr)
            return -ENOMEM;
        buffers_[index].length = buffer.length;
        if (const int result = system_.Ioctl(fd_, VIDIOC_QBUF, &buffer); result < 0)
            return result;
    }
    return 0;
}

void CaptureStream::ReleaseBuffers() {
    for (Buffer& buffer : buffers_)
        system_.Unmap(buffer.address, buffer.length);
    // A request with count 0 frees the driver's buffers; it is sent only when buffers were mapped.
    if (!buffers_.empty()) {
        v4l2_requestbuffers request{};
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        system_.Ioctl(fd_, VIDIOC_REQBUFS, &request);
    }
    buffers_.clear();
}

int CaptureStream::Start(FrameHandler onFrame, LossHandler onLoss) {
    // Stop comes first, so a second Start ends the old thread and frees its buffers before mapping
    // anew.
    Stop();
    int result = MapBuffers();
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (result == 0)
        result = system_.Ioctl(fd_, VIDIOC_STREAMON, &type);
    if (result == 0) {
        wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wakeFd_ < 0) {
            result = -errno;
            system_.Ioctl(fd_, VIDIOC_STREAMOFF, &type);
        }
    }
    if (result < 0) {
        ReleaseBuffers();
        return result;
    }
    // The handlers are stored before the thread starts, so Capture never sees them empty.
    onFrame_ = std::move(onFrame);
    onLoss_ = std::move(onLoss);
    thread_ = std::thread([this] { Capture(); });
    return 0;
}

void CaptureStream::Stop() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
        thread_.join();
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // Streaming is switched off only after the join, so the thread is no longer dequeuing when
        // the queue stops.
        system_.Ioctl(fd_, VIDIOC_STREAMOFF, &type);
    }
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
        wakeFd_ = -1;
    }
    ReleaseBuffers();
}

void CaptureStream::Capture() {
    while (true) {
        // Rebuilt on each pass because poll writes its results into revents.
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        const int ready = system_.Poll(fds, 2, kPollMilliseconds);
        if (ready < 0 && ready != -EINTR) {
            onLoss_(-ready);
            return;
        }
        // The wake is checked before device errors, so when both are ready, a pending Stop ends
        // the thread without a loss report.
        if ((fds[1].revents & POLLIN) != 0)
            return;
        if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            onLoss_(ENODEV);
            return;
        }
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        const int result = system_.Ioctl(fd_, VIDIOC_DQBUF, &buffer);
        // EAGAIN means poll reported readiness but no buffer was ready to dequeue, so the loop
        // waits again.
        if (result == -EAGAIN)
            continue;
        if (result < 0) {
            onLoss_(-result);
            return;
        }
        // Empty and damaged buffers (a short USB transfer) are skipped, not shown.
        if (buffer.index < buffers_.size() && buffer.bytesused > 0 &&
            buffer.bytesused <= buffers_[buffer.index].length &&
            (buffer.flags & V4L2_BUF_FLAG_ERROR) == 0) {
            onFrame_(static_cast<const std::uint8_t*>(buffers_[buffer.index].address),
                     buffer.bytesused);
        }
        // Skipped buffers are queued again too; otherwise each damaged frame would take one of the
        // few buffers out of use for good.
        if (const int requeue = system_.Ioctl(fd_, VIDIOC_QBUF, &buffer); requeue < 0) {
            onLoss_(-requeue);
            return;
        }
    }
}

}  // namespace lumigrab
