// The camera facade: everything the rest of the program does with one camera role goes
// through it. It owns the main frame source, an optional picture-in-picture source of the same
// kind and the preview that decodes and shows their frames, and forwards to them.
//
// Operations on a facade without the source or preview they need give neutral results (false,
// E_FAIL, an empty image or list) and change nothing. Operations marked (c) create the main
// source first when there is none.
//
// Threads: thread-bound to the owner's thread (the user-interface thread in the desktop
// program). Frames arrive on the sources' threads and are handled by the preview's threads.
#pragma once

#include "camera/FrameSourceFactory.h"
#include "camera/VideoBaseClass.h"

#include <opencv2/core.hpp>

#include <memory>
#include <string>
#include <vector>

namespace lumigrab {

class CShowVideoPro;
class IPreviewDisplay;

class CLumigrabClass {
public:
    // threadedPreview: the desktop program shows the preview in a window of its own rather
    // than inside the main window; the preview object is the same either way.
    CLumigrabClass(bool threadedPreview, int sourceKind,
                   FrameSourceFactory factory = CreateFrameSource);
    ~CLumigrabClass();
    CLumigrabClass(const CLumigrabClass&) = delete;
    CLumigrabClass& operator=(const CLumigrabClass&) = delete;

    // Devices of the facade's kind with this vid and pid, asked of a throw-away source.
    int CountDevices(const std::string& vid, const std::string& pid);

    // Sets the main source up on the device and makes a new preview that shows its frames on
    // display (may be null: the preview still keeps the current frame). The sources are not
    // started: call Run. Returns the set-up status: 0 on success, negative on failure (the
    // main source is then gone), positive for a device that was not found.
    HRESULT ShowVideo(IPreviewDisplay* display, const std::string& vid, const std::string& pid,
                      const std::string& deviceName, const cv::Rect& previewRect, bool stillCapture,
                      int index, const StillCaptureNotify& notify = {});
    // Stores the rectangle only; MovePreview applies it.
    void SetPreviewRect(const cv::Rect& rect);
    void MovePreview();
    void ShowPreview(bool visible);

    bool Run();
    // Stops the picture-in-picture source, then the main source; the main source's result.
    bool Stop();

    // A second source of the facade's kind shown inside the preview at rect (preview frame
    // coordinates), sized to it. Running when the main source runs. S_OK or E_FAIL; never
    // stops the main source.
    HRESULT StartPictureInPicture(const cv::Rect& rect, const std::string& vid,
                                  const std::string& pid);
    void StopPictureInPicture();

    // Ignored unless a multiple of 90; stored modulo 360 and passed to preview and source.
    void SetRotation(int angle);
    int Rotation() const { return rotation_; }

    // The current frame: for a camera server a fresh picture from the server, otherwise the
    // preview's current frame; empty when there is neither.
    void GetFrame(cv::Mat& frame);
    // The preview's crop regions cut from the current frame; empty without preview.
    void GetCroppedFrames(std::vector<cv::Mat>& frames);
    // The current frame with picture-in-picture and watermark burned in.
    void GetFrameAsBitmap(cv::Mat& frame);
    // A full-size still picture from the main source; empty without source.
    void CaptureStill(cv::Mat& image);

    void ShowFormatPropertyPage(WindowHandle parent);
    void ShowDevicePropertyPage(WindowHandle parent);
    HRESULT SetImageProperty(long property, long& value);                 // (c)
    HRESULT GetImageProperty(long property, long& value, long& flags);    // (c)
    HRESULT GetImagePropertyRange(long property, PropertyRange& range);   // (c)
    HRESULT SetCameraProperty(long property, long value);                 // (c)
    HRESULT GetCameraProperty(long property, long& value, long& flags);   // (c)
    HRESULT GetCameraPropertyRange(long property, PropertyRange& range);  // (c)
    HRESULT SetResolution(int width, int height);                         // (c)
    // The main source's frame size; unchanged outputs without source.
    void GetResolution(int& width, int& height);
    void SetCompressedStreamMode(int mode);  // (c)

    // Forwarded to the preview only when all four are 0 or more.
    void SetDisplayMargins(int left, int top, int right, int bottom);
    // The crop box; an empty rectangle (and false) without preview or crop box.
    bool GetCropRect(cv::Rect& rect);
    // On: outline detection with mode and threshold, crop box removed. Off: detection off.
    void SetAutoDetect(int mode, bool on, float threshold);
    bool IsAutoDetectOn() const { return autoDetect_; }
    // On: auto-detect off and a crop box for the user. Off: the crop box removed.
    void SetCustomCrop(bool on);

    // Compressed frames the preview decodes per second (-1: unlimited); applies at once and to
    // later previews.
    void SetPreviewFrameRateLimit(int framesPerSecond);
    // On: the preview draws each outline as the page's own quadrilateral that the deformation
    // correction cuts along. Applies at once and to later previews.
    void SetOutlineDeformation(bool on);

    int SourceKind() const { return sourceKind_; }
    bool IsThreadedPreview() const { return threadedPreview_; }
    // The main source, for requests of a particular kind (laying a page on the virtual
    // camera's plate); nullptr when there is none.
    CVideoBaseClass* MainSource() { return source_.get(); }
    CShowVideoPro* Preview() { return preview_.get(); }

private:
    // The main source, created with the facade's kind when missing; nullptr when the kind has
    // no source class.
    CVideoBaseClass* EnsureSource();
    void DestroyPictureInPictureSource();

    const bool threadedPreview_;
    const int sourceKind_;
    const FrameSourceFactory factory_;
    cv::Rect previewRect_;
    int rotation_ = 0;
    int frameRateLimit_ = -1;
    bool outlineDeformation_ = false;
    std::unique_ptr<CShowVideoPro> preview_;
    std::unique_ptr<CVideoBaseClass> source_;
    std::unique_ptr<CVideoBaseClass> pictureSource_;
    IPreviewDisplay* display_ = nullptr;
    bool autoDetect_ = false;
};

}  // namespace lumigrab
