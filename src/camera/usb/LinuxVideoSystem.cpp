// The real door to the system: POSIX calls on device files, sysfs reads and a libudev monitor.
#include "camera/usb/VideoSystem.h"

#include <fcntl.h>
#include <libudev.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace lumigrab {
namespace {

class LinuxVideoSystem final : public IVideoSystem {
public:
    // Releases any monitor still open when the object is destroyed.
    ~LinuxVideoSystem() override { CloseDeviceMonitor(); }

    int Open(const std::string& path) override {
        // Opened non-blocking, so a dequeue with no filled buffer returns EAGAIN instead of
        // blocking the capture thread. Errors come back as -errno.
        const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        return fd >= 0 ? fd : -errno;
    }

    void Close(int fd) override {
        if (fd >= 0)
            ::close(fd);
    }

    // Restarts calls cut short by a signal; success is reported as 0 and failure as -errno.
    int Ioctl(int fd, unsigned long request, void* argument) override {
        int result;
        do {
            result = ::ioctl(fd, request, argument);
        } while (result < 0 && errno == EINTR);
        return result < 0 ? -errno : 0;
    }

    ssize_t Read(int fd, void* buffer, std::size_t length) override {
        const ssize_t result = ::read(fd, buffer, length);
        // Not retried on EINTR; the caller decides what to do.
        return result < 0 ? -errno : result;
    }

    void* Map(int fd, std::size_t length, off_t offset) override {
        void* address = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
        // mmap signals failure with MAP_FAILED, not null, so it is turned into nullptr for
        // callers.
        return address == MAP_FAILED ? nullptr : address;
    }

    void Unmap(void* address, std::size_t length) override {
        if (address != nullptr)
            ::munmap(address, length);
    }

    int Poll(pollfd* fds, nfds_t count, int timeoutMilliseconds) override {
        const int result = ::poll(fds, count, timeoutMilliseconds);
        return result < 0 ? -errno : result;
    }

    std::vector<std::string> ListFolder(const std::string& path) override {
        std::vector<std::string> names;
        std::error_code error;
        // Errors end the listing silently: an unreadable folder gives the names read so far,
        // possibly none. Only the last path part of each entry is kept.
        for (std::filesystem::directory_iterator it(path, error), end; !error && it != end;
             it.increment(error)) {
            names.push_back(it->path().filename().string());
        }
        return names;
    }

    std::string ReadAttribute(const std::string& path) override {
        std::ifstream in(path);
        std::string text;
        // Reads only the first line, without its newline; the text is empty when the file cannot
        // be read.
        std::getline(in, text);
        return text;
    }

    std::string ResolvePath(const std::string& path) override {
        std::error_code error;
        // Follows links to the real path; the result is empty when the path does not exist.
        const std::filesystem::path resolved = std::filesystem::canonical(path, error);
        return error ? std::string() : resolved.string();
    }

    // Only one monitor can be open at a time: a second open gets -EBUSY. The returned descriptor
    // belongs to the udev monitor and is closed by CloseDeviceMonitor, not by the caller.
    int OpenDeviceMonitor() override {
        std::lock_guard lock(monitorMutex_);
        if (monitor_ != nullptr)
            return -EBUSY;
        udev_ = udev_new();
        if (udev_ == nullptr)
            return -ENOMEM;
        monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
        if (monitor_ == nullptr ||
            udev_monitor_filter_add_match_subsystem_devtype(monitor_, "video4linux", nullptr) < 0 ||
            udev_monitor_enable_receiving(monitor_) < 0) {
            ReleaseMonitor();
            return -EIO;
        }
        return udev_monitor_get_fd(monitor_);
    }

    // The mutex keeps CloseDeviceMonitor from freeing the monitor during a receive. Returns false
    // when the monitor is closed or nothing was received.
    bool ReceiveDeviceChange(DeviceChange& change) override {
        std::lock_guard lock(monitorMutex_);
        if (monitor_ == nullptr)
            return false;
        udev_device* device = udev_monitor_receive_device(monitor_);
        if (device == nullptr)
            return false;
        const char* action = udev_device_get_action(device);
        const char* node = udev_device_get_devnode(device);
        // A missing action or node text becomes an empty string rather than null.
        change.action = action != nullptr ? action : "";
        change.node = node != nullptr ? node : "";
        udev_device_unref(device);
        return true;
    }

    void CloseDeviceMonitor() override {
        std::lock_guard lock(monitorMutex_);
        ReleaseMonitor();
    }

private:
    void ReleaseMonitor() {
        if (monitor_ != nullptr)
            udev_monitor_unref(monitor_);
        if (udev_ != nullptr)
            udev_unref(udev_);
        monitor_ = nullptr;
        udev_ = nullptr;
    }

    std::mutex monitorMutex_;
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
};

}  // namespace

std::shared_ptr<IVideoSystem> SystemVideoAccess() {
    // One shared instance for the whole process, built on the first call.
    static const std::shared_ptr<IVideoSystem> system = std::make_shared<LinuxVideoSystem>();
    return system;
}

}  // namespace lumigrab
