// The one door through which the USB camera code reaches the operating system: device files
// (V4L2 capture nodes and input event nodes), their ioctls and buffer mappings, sysfs, and the
// udev device-change feed. The real implementation passes each call straight to the kernel or
// libudev; the tests put a simulated set of UVC cameras behind the same calls, so the camera
// logic above it runs unchanged on a machine without a camera.
//
// Every call reports failure as a negative errno value, never by exception.
//
// Threads: implementations are thread-safe; the capture thread, the snapshot-button reader and
// the owner's thread use one object at once.
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace lumigrab {

// One device-change report of the video4linux subsystem.
struct DeviceChange {
    std::string action;  // "add", "remove", "change", ...
    std::string node;    // /dev/videoN; may be empty
};

class IVideoSystem {
public:
    virtual ~IVideoSystem() = default;

    // --- Device files ---
    // A file descriptor, or -errno. Opened read-write and non-blocking.
    virtual int Open(const std::string& path) = 0;
    virtual void Close(int fd) = 0;
    // 0, or -errno (EINTR is retried inside).
    virtual int Ioctl(int fd, unsigned long request, void* argument) = 0;
    // Bytes read, 0 at end, or -errno (-EAGAIN when nothing waits).
    virtual ssize_t Read(int fd, void* buffer, std::size_t length) = 0;
    // The mapping of a driver buffer, or nullptr.
    virtual void* Map(int fd, std::size_t length, off_t offset) = 0;
    virtual void Unmap(void* address, std::size_t length) = 0;
    // ::poll over descriptors of this object and ordinary descriptors (an eventfd that wakes a
    // waiting thread) alike; the count of ready descriptors, 0 on time-out, or -errno.
    virtual int Poll(pollfd* fds, nfds_t count, int timeoutMilliseconds) = 0;

    // --- sysfs ---
    // Names of the entries of a folder (without "." and ".."); empty when it cannot be read.
    virtual std::vector<std::string> ListFolder(const std::string& path) = 0;
    // A small attribute file's text without the trailing newline; empty when unreadable.
    virtual std::string ReadAttribute(const std::string& path) = 0;
    // The path with every link resolved; empty when it does not exist.
    virtual std::string ResolvePath(const std::string& path) = 0;

    // --- Device changes ---
    // A descriptor that turns readable when a video4linux device changes, or -errno. One
    // monitor per object at a time.
    virtual int OpenDeviceMonitor() = 0;
    // Takes one waiting report; false when none waits.
    virtual bool ReceiveDeviceChange(DeviceChange& change) = 0;
    virtual void CloseDeviceMonitor() = 0;
};

// The kernel and libudev; one object shared by the whole process.
std::shared_ptr<IVideoSystem> SystemVideoAccess();

}  // namespace lumigrab
