// The preview of one camera: it owns the frame slots the sources fill, a decoding thread that
// turns raw frames (MJPG, YUY2, bottom-up RGB24, decoded BGR) into BGR, and a rendering thread
// that cuts the margins, turns the frame, finds and draws document outlines and hands the
// result to the display. It keeps the current frame, the picture-in-picture frame, the outline
// list and the overlay objects, and answers requests for them from any thread with copies,
// without waiting for the display.
//
// Hand-over: an input slot is taken by the decoding thread when it is full and the matching
// decoded slot is free; the rendering thread takes decoded slot 0 (main) and then decoded
// slot 1 (picture-in-picture). Threads sleep until a slot is handed over instead of polling;
// a frame arriving at a full slot is dropped by its producer.
//
// Thread rule: thread-safe. The public operations may be called from any thread; the display's
// ShowFrame() is called on the rendering thread. Sources write the input slots from their own
// threads (one producer per slot).
#pragma once

#include "camera/frame/FrameSlot.h"
#include "camera/frame/FrameWakeup.h"
#include "camera/frame/JpegDecoder.h"
#include "preview/DecodeRateLimiter.h"
#include "preview/OutlineDetection.h"
#include "preview/OverlaySet.h"
#include "preview/PreviewDisplay.h"
#include "preview/WatermarkDescription.h"

#include <opencv2/core.hpp>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace lumigrab {

// Margins cut off every frame before it is turned, in pixels; -1 means none.
struct PreviewMargins {
    int left = -1;
    int top = -1;
    int right = -1;
    int bottom = -1;
};

class CShowVideoPro {
public:
    static constexpr int kMainSlot = 0;
    static constexpr int kPictureInPictureSlot = 1;
    static constexpr float kDefaultOutlineThreshold = 0.03f;

    explicit CShowVideoPro(OutlineDetector detector = DetectPreviewOutlines);
    virtual ~CShowVideoPro();
    CShowVideoPro(const CShowVideoPro&) = delete;
    CShowVideoPro& operator=(const CShowVideoPro&) = delete;

    // The display given to Create(), or none (a headless preview still keeps its frames).
    IPreviewDisplay* GetWindow() const;
    // Stops both threads (waiting for them) and forgets the display. Idempotent; the
    // destructor calls it.
    void Destroy();
    // Starts the decoding and rendering threads; display may be null. False when the preview
    // runs already.
    bool Create(IPreviewDisplay* display, const cv::Rect& rect);

    // rect shrunk by the margins; unchanged when any margin is negative or the result would be
    // empty.
    cv::Rect ApplyMargins(const cv::Rect& rect) const;
    // False unless a multiple of 90. A different angle (mod 360) turns the crop box and
    // tells the display.
    bool SetRotation(int angle);
    int Rotation() const;
    // Each margin rounded to the nearest multiple of 4 (halves up); a negative margin is
    // stored as -1 (none).
    void SetMargins(int left, int top, int right, int bottom);
    PreviewMargins Margins() const;
    // On: stores mode and threshold and removes the crop box. Off: clears the outline list.
    void SetOutlineDetection(bool on, int mode, float threshold);
    // Stored only; outlines are also found and drawn (in green) while highlight is on.
    void SetOutlineHighlight(bool highlight, int mode, float threshold);
    // With deformation correction on, outlines are drawn as the page's own quadrilateral that
    // the capture's perspective cut uses, instead of the rectangle.
    void SetOutlineDeformation(bool deformation);
    bool IsOutlineDeformationOn() const;
    bool IsOutlineDetectionOn() const;

    // True: outline detection off and a new crop box for the user to draw. False: removed.
    void ShowCropBox(bool show);
    // True when a defined crop box exists.
    bool GetCropBoxRect(cv::Rect& rect) const;
    // A crop box at rect (left and top raised to 0 at least).
    void SetCropBox(const cv::Rect& rect, bool keepAspect);

    void Show(bool visible);
    void Move(const cv::Rect& rect);
    cv::Rect WindowRect() const;

    // Copies of the last frame shown (after margins and rotation, without outlines) and of
    // the last picture-in-picture frame; empty before the first frame. A compressed frame is
    // shown from libjpeg's fast transform, but what is asked for here (and by the two
    // requests below) is what captures are saved from: the frame's kept JPEG data decoded
    // again with the accurate transform.
    void GetCurrentFrame(cv::Mat& frame) const;
    void GetPictureInPictureFrame(cv::Mat& frame) const;
    // The current frame with the picture-in-picture and watermark burned in, cut by the crop
    // box or the outlines: with outline detection off or no outlines, the crop box clamped to
    // the frame (nothing when smaller than 1 x 1), or the whole frame without a crop box;
    // otherwise each outline cut out upright. Empty list before the first frame.
    void GetCroppedFrames(std::vector<cv::Mat>& frames) const;
    // The outlines found in the current frame.
    std::vector<cv::RotatedRect> Outlines() const;

    void SetPictureInPictureRect(const cv::Rect& rect);
    bool GetPictureInPictureRect(cv::Rect& rect) const;
    void RemovePictureInPicture();

    // False when the description has nothing to draw.
    bool SetWatermark(const WatermarkDescription& description);
    bool GetWatermark(WatermarkDescription& description) const;
    void RemoveWatermark();

    // Forwarded to the display.
    void ShowMatrix(const cv::Mat& matrix, int value);
    void AllowMouseInteraction(bool allow);
    void Zoom(bool in);

    // The current frame with the picture-in-picture and watermark burned in; the recording
    // variant answers only while a recorder is attached, with the frame as shown (video
    // frames are not decoded twice).
    void GetFrameAsBitmap(cv::Mat& frame) const;
    bool GetRecordingFrame(cv::Mat& frame) const;
    void SetRecording(bool recording);

    // The slot a source fills: kMainSlot or kPictureInPictureSlot. Lives as long as the
    // preview; detach it from the source before destroying the preview.
    FrameSlot* InputSlot(int index);
    // Compressed frames decoded per second; below 1 no limit.
    void SetDecodeRateLimit(int framesPerSecond);

    // The overlay objects under the preview's lock, for the display's drawing and mouse input.
    class LockedOverlays {
    public:
        OverlaySet* operator->() const { return &overlays_; }
        OverlaySet& operator*() const { return overlays_; }

    private:
        friend class CShowVideoPro;
        LockedOverlays(std::mutex& mutex, OverlaySet& overlays)
            : lock_(mutex), overlays_(overlays) {}
        std::unique_lock<std::mutex> lock_;
        OverlaySet& overlays_;
    };
    LockedOverlays Overlays();

private:
    struct RenderSettings {
        PreviewMargins margins;
        int rotation = 0;
        bool outlineOn = false;
        bool highlight = false;
        bool deformation = false;
        int outlineMode = 0;
        float threshold = kDefaultOutlineThreshold;
    };

    void DecodeLoop();
    void RenderLoop();
    // Moves input slot i into decoded slot i when that one is free.
    void DecodePair(int index);
    void DecodeJpegInto(int index, const FrameSlot& input, FrameSlot& output);
    // The JPEG data going with the frame about to be published in decoded slot index (kept for
    // the main slot only); null for an uncompressed frame.
    void SetDecodedJpeg(int index, std::shared_ptr<const std::vector<uint8_t>> data);
    void RenderMainFrame();
    void RenderPictureInPicture();
    // A copy of a frame borrowed from the published state; gives the reference back.
    cv::Mat CopyOutsideLock(cv::Mat& borrowed) const;
    // The JPEG data of a compressed frame and where the shown frame was cut from it.
    struct CompressedSource {
        std::shared_ptr<const std::vector<uint8_t>> jpeg;
        cv::Rect kept;
        int rotation = 0;
    };

    // The current frame's state, taken under the lock.
    struct FrameSnapshot {
        cv::Mat shown;
        cv::Mat captured;
        CompressedSource source;
    };
    FrameSnapshot SnapshotLocked() const;
    // A copy of the snapshot's frame as captures take it: decoded accurately from its JPEG
    // data when it has some (once per frame, kept for the following requests), else as shown.
    cv::Mat CaptureFrame(FrameSnapshot snapshot) const;
    // The current frame as shown, or as captures take it, with the layers burned in.
    void BurnedInFrame(cv::Mat& frame, bool asCaptured) const;
    // A copy of a published frame member, borrowed under the lock.
    cv::Mat CopyOfPublished(const cv::Mat& published) const;
    void NotifyOverlaysChanged() const;

    OutlineDetector detector_;
    std::array<FrameSlot, 2> inputSlots_;
    std::array<FrameSlot, 2> decodedSlots_;
    FrameWakeup decodeWakeup_;
    FrameWakeup renderWakeup_;
    std::atomic<bool> stop_{false};
    std::thread decodeThread_;
    std::thread renderThread_;

    // Decoding thread only.
    JpegDecoder jpeg_{JpegDecoder::Transform::Fast};
    cv::Mat grayScratch_;
    DecodeRateLimiter rateLimiter_;
    std::atomic<int> decodeRateLimit_{-1};

    mutable std::mutex mutex_;
    IPreviewDisplay* display_ = nullptr;
    cv::Rect windowRect_;
    RenderSettings settings_;
    bool recording_ = false;
    // The data of the frame in decoded slot 0 (set by the decoding thread before the slot is
    // published, taken by the rendering thread), null for uncompressed frames.
    std::shared_ptr<const std::vector<uint8_t>> decodedJpeg_;
    cv::Mat currentFrame_;
    CompressedSource currentSource_;
    // The accurate decode of currentSource_, once a request made it.
    mutable cv::Mat capturedFrame_;
    cv::Mat pictureFrame_;
    std::vector<cv::RotatedRect> outlines_;
    OverlaySet overlays_;
};

}  // namespace lumigrab
