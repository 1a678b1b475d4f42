// The frame source for USB (UVC) cameras over V4L2. It finds a capture node by its USB vendor
// and product ids (and ordinal), by the driver's card name or device path, or by ids and the
// USB serial number or port path; sets the node up in MJPG or YUYV at the size closest to the
// request; streams through mapped buffers on a capture thread of its own into the attached
// frame slot; and maps the image and camera properties onto V4L2 controls.
//
// Linux has no UVC still pin: a still picture is a frame of the stream at the document size
// (the stream is switched to it for the picture when it runs smaller). The camera's snapshot
// button arrives on the USB device's input event node and calls the set-up's notify callback
// when no still picture is being taken.
//
// When the USB bus has no bandwidth left for a further stream, Run tries the compressed format
// and then the lowest frame rate before it gives up; BandwidthExhausted() then tells the caller
// to say so.
//
// Threads: every operation is thread-bound to the owner's thread. Frames are handled on the
// capture thread, the button on its reader thread; both touch only the slot, the still
// hand-over and the loss flag, under frameMutex_.
#pragma once

#include "camera/VideoBaseClass.h"
#include "camera/usb/CaptureStream.h"
#include "camera/usb/SnapshotButton.h"
#include "camera/usb/UsbVideoNodes.h"
#include "camera/usb/V4l2Controls.h"
#include "camera/usb/V4l2Formats.h"
#include "camera/usb/VideoSystem.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lumigrab {

class CUSBCamra : public CVideoBaseClass {
public:
    explicit CUSBCamra(std::shared_ptr<IVideoSystem> system = SystemVideoAccess());
    ~CUSBCamra() override;

    int ListDeviceIds(std::vector<std::string>& ids) override;
    int ListDeviceNames(std::vector<std::string>& names) override;

    HRESULT SetImageProperty(long property, long& value) override;
    HRESULT GetImageProperty(long property, long& value, long& flags) override;
    HRESULT GetImagePropertyRange(long property, PropertyRange& range) override;
    HRESULT SetCameraProperty(long property, long value) override;
    HRESULT GetCameraProperty(long property, long& value, long& flags) override;
    HRESULT GetCameraPropertyRange(long property, PropertyRange& range) override;

    // deviceName: a card name, a /dev/videoN path, or with vid and pid the serial number or
    // port path. 1 when no such device is attached; ErrnoStatus(EACCES), (EBUSY), ... when it
    // cannot be opened or set up.
    HRESULT SetupVideo(const std::string& vid, const std::string& pid,
                       const std::string& deviceName, const StillCaptureNotify& notify,
                       bool stillCapture, int index) override;
    void SetFrameSlot(FrameSlot* slot) override;
    bool Run() override;
    bool Stop() override;

    int CountResolutions() override;
    int CountResolutions(const std::string& vid, const std::string& pid, int index) override;
    bool ListStreamFormats(std::vector<int>& formats) override;
    bool ListStreamFormats(const std::string& vid, const std::string& pid, int index,
                           std::vector<int>& formats) override;
    int GetResolution(int ordinal, int& width, int& height) override;
    int GetResolution(const std::string& vid, const std::string& pid, int index, int ordinal,
                      int& width, int& height) override;

    int CountDevices(const std::string& vid, const std::string& pid,
                     const std::string& instance) override;
    int CountDevices(const std::string& vid, const std::string& pid) override;
    int CountDevicesByName(const std::string& deviceName) override;
    bool GetDeviceName(const std::string& vid, const std::string& pid, int index,
                       std::string& deviceName) override;

    cv::Mat CaptureStill() override;

    HRESULT SetResolution(int width, int height) override;
    void GetCurrentResolution(int& width, int& height) override;
    HRESULT SelectResolution(int ordinal) override;

    // Event 1 once after the device was lost (unplugged while streaming), else 0; false
    // before set-up.
    bool PollDeviceEvent(long& event) override;
    void SetCompressedStreamMode(int mode) override;
    int GetState() override;
    void SetFrameRate(int framesPerSecond) override;

    // The node set up (empty before), and the errno of the last failure to open, set up or
    // stream it (0 when none), for messages that name the device and the remedy.
    const std::string& DevicePath() const { return node_.path; }
    int LastError() const { return lastError_; }
    // The last Run failed because the USB bus had no bandwidth left, after the fallbacks.
    bool BandwidthExhausted() const { return bandwidthExhausted_; }
    // The pixel format and size streamed (V4L2 fourcc); zero before set-up.
    FrameFormat StreamFormat() const { return format_; }
    // Every MJPG and YUYV size the device offers; empty when none is open.
    std::vector<FrameFormat> OfferedFormats();
    // The frame rates the device lists for a format and size, fastest first.
    std::vector<int> OfferedFrameRates(const FrameFormat& format);
    // The frame rate asked for (-1: the driver's own).
    int FrameRate() const { return frameRate_; }
    // Switches the format (its compressed mode), the size and the frame rate together and sets
    // the device up again with them; the set-up's status. A running stream is left set up but
    // stopped, as after a resolution change: the owner runs it again.
    HRESULT SetStreamFormat(const FrameFormat& format, int framesPerSecond);

    // Frames dropped right after every set-up of a compressed stream: cameras send them while
    // their exposure and compression settle.
    static constexpr int kSettlingFrames = 2;
    static constexpr int kStillTimeoutMilliseconds = 8000;

private:
    void ReleaseResource();
    // Opens the device named by the stored ids when the source has none open; false when it
    // cannot be.
    bool EnsureBound();
    // The sizes of the compressed mode's format (the other format's when the device has none).
    std::vector<FrameFormat> ModeSizes(const std::vector<FrameFormat>& formats) const;
    // The formats of the device given by ids and ordinal, from the open node when it is that
    // one; false when it is not attached or cannot be opened.
    bool DeviceFormats(const std::string& vid, const std::string& pid, int index,
                       std::vector<FrameFormat>& formats);
    int ApplyFormat(const FrameFormat& wanted);
    int ApplyFrameRate(int framesPerSecond);
    // Streaming with the bandwidth fallbacks; 0 or -errno.
    int StartStreaming();
    HRESULT RepeatSetup();
    HRESULT ReadRange(PropertyFamily family, long property, PropertyRange& range);
    HRESULT ReadValue(PropertyFamily family, long property, long& value, long& flags);
    HRESULT WriteValue(PropertyFamily family, long property, long& value);
    // The format of still pictures: the largest size when the set-up asked for stills.
    FrameFormat StillFormat() const;
    std::vector<std::uint8_t> TakeStillFrame();

    void OnFrame(const std::uint8_t* data, std::size_t length);
    void OnLoss(int error);
    void OnButton();

    const std::shared_ptr<IVideoSystem> system_;
    UsbVideoNode node_;
    int fd_ = -1;
    std::vector<FrameFormat> formats_;
    FrameFormat format_;

    std::string vid_;
    std::string pid_;
    std::string deviceName_;
    int index_ = 0;
    StillCaptureNotify notify_;
    bool stillCapture_ = false;
    int compressedMode_ = 0;
    int frameRate_ = -1;
    int requestedWidth_ = -1;
    int requestedHeight_ = -1;
    int ordinal_ = 0;
    int state_ = kSourceNotSetUp;
    int lastError_ = 0;
    bool bandwidthExhausted_ = false;

    std::unique_ptr<CaptureStream> stream_;
    std::unique_ptr<SnapshotButton> button_;

    std::mutex frameMutex_;
    std::condition_variable stillTaken_;
    FrameSlot* slot_ = nullptr;
    int settlingLeft_ = 0;
    bool stillPending_ = false;
    std::vector<std::uint8_t> stillBytes_;
    std::atomic<bool> lost_{false};
};

}  // namespace lumigrab
