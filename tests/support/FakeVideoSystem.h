// Simulated UVC cameras behind the video-system door, so the real USB camera code runs in tests
// and benchmarks without hardware. Each camera has a capture node and a metadata node, a USB
// device in a simulated sysfs with ids, serial number and port, an input event node with the
// snapshot button, frame formats (discrete sizes or a stepwise range), frame rates and
// controls with ranges and automatic switches. Streaming hands out MJPG or YUYV frames of a
// test picture at the set frame rate through mapped buffers.
//
// Faults on demand: unplugging (ENODEV, POLLERR, a "remove" change), a device we may not open
// (EACCES) or that another program holds (EBUSY), a USB bus whose bandwidth runs out (ENOSPC
// on the stream that would exceed it), zero-length buffers, and controls that refuse values.
//
// Threads: thread-safe.
#pragma once

#include "camera/usb/V4l2Formats.h"
#include "camera/usb/VideoSystem.h"

#include <linux/videodev2.h>
#include <opencv2/core.hpp>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lumigrab::test {

struct FakeControl {
    std::uint32_t id = 0;
    int minimum = 0;
    int maximum = 255;
    int step = 1;
    int defaultValue = 128;
    int value = 128;
    bool menu = false;  // the exposure mode menu (manual 1, aperture priority 3)
};

struct FakeCameraSpec {
    std::string card = "USB Camera";
    std::string vid = "0c45";
    std::string pid = "6366";
    std::string serial;
    std::string port = "1-2";
    bool builtIn = false;
    std::vector<FrameFormat> formats{{V4L2_PIX_FMT_MJPEG, 1280, 720},
                                     {V4L2_PIX_FMT_MJPEG, 640, 480},
                                     {V4L2_PIX_FMT_YUYV, 640, 480}};
    // When set, the YUYV sizes are this range instead of a list.
    std::optional<v4l2_frmsize_stepwise> yuyvRange;
    std::vector<int> frameRates{30, 15, 5};
    std::vector<FakeControl> controls;  // empty: a typical UVC set (see DefaultControls)
    bool snapshotButton = true;
    int openError = 0;            // errno every open fails with (EACCES, EBUSY)
    bool refuseControls = false;  // every control write fails with EIO
    int zeroLengthFrames = 0;     // the first frames of each stream arrive with no bytes
    cv::Mat picture;  // shown instead of TestPicture when set (resized to the frame size)
};

// Brightness, contrast, saturation, hue, sharpness, gamma, white balance with its automatic
// switch, backlight, gain, exposure (3..2047 in 100 us, default 156) with its mode menu, focus
// with its automatic switch.
std::vector<FakeControl> DefaultControls();

class FakeVideoSystem : public IVideoSystem {
public:
    FakeVideoSystem();
    ~FakeVideoSystem() override;

    // --- Scripting ---
    // Plugs a camera in; its id for the calls below. Capture node numbers count up in pairs.
    int AddCamera(FakeCameraSpec spec);
    void Unplug(int camera);
    void Replug(int camera);
    void PressSnapshotButton(int camera);
    // The camera stops sending once it has served `frames` frames in all (-1: no limit), until
    // the limit is raised.
    void LimitFrames(int camera, int frames);
    // Bytes per second all streams of the bus may take together; 0 is unlimited.
    void SetBusBandwidth(double bytesPerSecond);
    // The control's value as the camera holds it (in driver units).
    int ControlValue(int camera, std::uint32_t id) const;
    // The format the camera was last set to, and its frame rate.
    FrameFormat CurrentFormat(int camera) const;
    int CurrentFrameRate(int camera) const;
    bool IsStreaming(int camera) const;
    // Frames with content handed out since the camera was added.
    int FramesServed(int camera) const;
    // Descriptors of the camera's nodes that are open now.
    int OpenCount(int camera) const;
    std::string CaptureNode(int camera) const;
    // The test picture every frame shows: grey with a white top-left quarter.
    static cv::Mat TestPicture(int width, int height);

    // --- IVideoSystem ---
    int Open(const std::string& path) override;
    void Close(int fd) override;
    int Ioctl(int fd, unsigned long request, void* argument) override;
    ssize_t Read(int fd, void* buffer, std::size_t length) override;
    void* Map(int fd, std::size_t length, off_t offset) override;
    void Unmap(void* address, std::size_t length) override;
    int Poll(pollfd* fds, nfds_t count, int timeoutMilliseconds) override;
    std::vector<std::string> ListFolder(const std::string& path) override;
    std::string ReadAttribute(const std::string& path) override;
    std::string ResolvePath(const std::string& path) override;
    int OpenDeviceMonitor() override;
    bool ReceiveDeviceChange(DeviceChange& change) override;
    void CloseDeviceMonitor() override;

private:
    struct Camera;
    struct Handle;
    int VideoIoctl(Camera& camera, int fd, const Handle& handle, unsigned long request,
                   void* argument);
    short Readiness(int fd);
    void ReportChange(const std::string& action, const std::string& node);
    double StreamBandwidth(const Camera& camera) const;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<Camera>> cameras_;
    std::map<int, Handle> handles_;
    int nextFd_ = 1000;
    double busBandwidth_ = 0;
    int monitorFd_ = -1;
    std::deque<DeviceChange> changes_;
};

}  // namespace lumigrab::test
