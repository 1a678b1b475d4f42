// The abstract frame source every camera kind derives from. A source delivers raw frames into
// the frame slot the preview attaches, on a thread of its own; the facade drives it.
//
// The virtual operations keep the order of the source table the facade and the preview are
// written against; a source overrides what it provides, the base answers every other operation
// with the neutral result listed beside it.
//
// Threads: every operation is called from the facade owner's thread (thread-bound); frames are
// produced on the source's own thread, which touches only the attached slot.
#pragma once

#include "camera/ResultCodes.h"

#include <opencv2/core/mat.hpp>

#include <functional>
#include <string>
#include <vector>

namespace lumigrab {

class FrameSlot;

// Opaque handle of a window of the desktop program (the parent of a preview or a property page).
// The cores never dereference it.
using WindowHandle = void*;

// Called on the source's thread when the camera's snapshot button was pressed.
using StillCaptureNotify = std::function<void()>;

// Stream format codes reported by the format lists.
enum StreamFormat : int { kStreamYuy2 = 0, kStreamMjpg = 1 };

// Source states reported by GetState.
enum SourceState : int { kSourceNotSetUp = 0, kSourceSetUp = 1, kSourceRunning = 2 };

// A device property with its range, as the property operations report it.
struct PropertyRange {
    long minimum = 0;
    long maximum = 0;
    long step = 0;
    long defaultValue = 0;
    long flags = 0;
};

class CVideoBaseClass {
public:
    CVideoBaseClass() = default;
    CVideoBaseClass(const CVideoBaseClass&) = delete;
    CVideoBaseClass& operator=(const CVideoBaseClass&) = delete;
    virtual ~CVideoBaseClass();

    // Device identifiers ("VID:PID:INDEX" texts); count, or -1 when the kind cannot list them.
    virtual int ListDeviceIds(std::vector<std::string>& ids);
    // Device names for a selection list; count.
    virtual int ListDeviceNames(std::vector<std::string>& names);
    virtual void ShowFormatPropertyPage(WindowHandle parent);
    virtual void ShowDevicePropertyPage(WindowHandle parent);

    // Image properties (brightness, contrast, ...): value is in/out for set.
    virtual HRESULT SetImageProperty(long property, long& value);
    virtual HRESULT GetImageProperty(long property, long& value, long& flags);
    virtual HRESULT GetImagePropertyRange(long property, PropertyRange& range);
    // Camera properties (exposure, focus, zoom, ...).
    virtual HRESULT SetCameraProperty(long property, long value);
    virtual HRESULT GetCameraProperty(long property, long& value, long& flags);
    virtual HRESULT GetCameraPropertyRange(long property, PropertyRange& range);

    // Opens the device named by vid, pid, deviceName and index. Negative on failure; a positive
    // value (device not found) also counts as failure for the caller.
    virtual HRESULT SetupVideo(const std::string& vid, const std::string& pid,
                               const std::string& deviceName, const StillCaptureNotify& notify,
                               bool stillCapture, int index);
    // Attaches the slot frames go to, or detaches with nullptr. After it returns, the source
    // no longer touches the previous slot.
    virtual void SetFrameSlot(FrameSlot* slot);
    virtual bool Run();
    virtual bool Stop();

    virtual int CountResolutions();
    virtual int CountResolutions(const std::string& vid, const std::string& pid, int index);
    virtual bool ListStreamFormats(std::vector<int>& formats);
    virtual bool ListStreamFormats(const std::string& vid, const std::string& pid, int index,
                                   std::vector<int>& formats);
    // Size of resolution ordinal; 0, or negative when there is no such ordinal.
    virtual int GetResolution(int ordinal, int& width, int& height);
    virtual int GetResolution(const std::string& vid, const std::string& pid, int index,
                              int ordinal, int& width, int& height);

    virtual int CountDevices(const std::string& vid, const std::string& pid,
                             const std::string& instance);
    virtual int CountDevices(const std::string& vid, const std::string& pid);
    virtual int CountDevicesByName(const std::string& deviceName);
    virtual bool GetDeviceName(const std::string& vid, const std::string& pid, int index,
                               std::string& deviceName);

    // A full-size still picture (empty on failure).
    virtual cv::Mat CaptureStill();
    // A fresh picture requested from a camera server (empty on failure).
    virtual cv::Mat GrabServerImage();

    virtual HRESULT SetResolution(int width, int height);
    // The current frame size; the base leaves 0, 0.
    virtual void GetCurrentResolution(int& width, int& height);
    virtual HRESULT SelectResolution(int ordinal);

    // Reads one pending device event; true when one was read.
    virtual bool PollDeviceEvent(long& event);
    // 0 uncompressed (YUY2), 1 MJPG.
    virtual void SetCompressedStreamMode(int mode);
    // Kept for the USB source, which stores the level (0..1); nothing acts on it.
    virtual void SetReservedLevel(double level);
    virtual int GetState();
    // Stores the angle; sources that produce still pictures turn them by it.
    virtual void SetRotation(int angle);
    virtual bool HasStillPin(const std::string& vid, const std::string& pid, int index);
    // Frames per second; 0 or less selects the device default.
    virtual void SetFrameRate(int framesPerSecond);

protected:
    int rotation() const { return rotation_; }

private:
    int rotation_ = 0;
};

}  // namespace lumigrab
