/*
 * Ties one frame source, an optional picture-in-picture source and a CShowVideoPro preview
 * together. The factory makes sources for a single source kind, and they feed the preview through
 * its input slots. ShowVideo sets up the main source, builds a fresh preview and wires the slots
 * only after that preview is configured; Run, Stop and the property calls pass through to the
 * sources. Rotation, rate limit and outline deformation are kept in the facade and reapplied to
 * each new preview or source. Sources are detached from their slots before the preview that owns
 * those slots goes.
 */
#include "camera/LumigrabClass.h"

#include "camera/FacadeTrace.h"
#include "preview/ShowVideoPro.h"

namespace lumigrab {
namespace {

// Passed when custom crop switches outline detection off.
constexpr float kCustomCropThreshold = 0.03f;

// Turns a rectangle with a negative width or height into the same area with positive sides; for
// example, x 100 with width -40 becomes x 60 with width 40.
cv::Rect Normalised(const cv::Rect& rect) {
    cv::Rect result = rect;
    if (result.width < 0) {
        result.x += result.width;
        result.width = -result.width;
    }
    if (result.height < 0) {
        result.y += result.height;
        result.height = -result.height;
    }
    return result;
}

}  // namespace

CLumigrabClass::CLumigrabClass(bool threadedPreview, int sourceKind, FrameSourceFactory factory)
    : threadedPreview_(threadedPreview), sourceKind_(sourceKind), factory_(std::move(factory)) {}

CLumigrabClass::~CLumigrabClass() {
    // Teardown order: the picture-in-picture is removed and its source destroyed, then the main
    // source is stopped and detached, and only then does the slot-owning preview go.
    FacadeTraceScope trace("CLumigrabClass::~CLumigrabClass", __LINE__);
    if (preview_)
        preview_->RemovePictureInPicture();
    DestroyPictureInPictureSource();
    if (source_) {
        source_->Stop();
        source_->SetFrameSlot(nullptr);
    }
    source_.reset();
    preview_.reset();
}

int CLumigrabClass::CountDevices(const std::string& vid, const std::string& pid) {
    // A throwaway source of the same kind does the counting, leaving the current source untouched.
    const std::unique_ptr<CVideoBaseClass> probe = factory_(sourceKind_);
    return probe ? probe->CountDevices(vid, pid) : 0;
}

HRESULT CLumigrabClass::ShowVideo(IPreviewDisplay* display, const std::string& vid,
                                  const std::string& pid, const std::string& deviceName,
                                  const cv::Rect& previewRect, bool stillCapture, int index,
                                  const StillCaptureNotify& notify) {
    static constexpr const char* kName = "CLumigrabClass::ShowVideo";
    FacadeTrace("%s (%d), IN", kName, __LINE__);
    // Creates the source on first use and reuses it afterwards; a failed setup below drops it, so
    // the next call starts afresh.
    CVideoBaseClass* source = EnsureSource();
    if (source == nullptr) {
        FacadeTrace("%s (%d), No source for kind %d, OUT", kName, __LINE__, sourceKind_);
        return E_FAIL;
    }
    // Both sources stop before setup, so no frame reaches a slot while things are rebuilt.
    source->Stop();
    if (pictureSource_)
        pictureSource_->Stop();

    const HRESULT result = source->SetupVideo(vid, pid, deviceName, notify, stillCapture, index);
    if (result < 0) {
        FacadeTrace("%s (%d), SetupVideo Failed, OUT", kName, __LINE__);
        // On failure the source is detached and dropped, and the existing preview stays.
        source->SetFrameSlot(nullptr);
        source_.reset();
        return result;
    }

    // Detach before the old preview (which owns the slots) goes.
    source->SetFrameSlot(nullptr);
    if (pictureSource_)
        pictureSource_->SetFrameSlot(nullptr);
    previewRect_ = previewRect;
    display_ = display;

    // The old preview goes before the new one is made; if Create fails, preview_ stays empty and
    // the sources stay detached.
    preview_.reset();
    auto preview = std::make_unique<CShowVideoPro>();
    FacadeTrace("%s (%d), Before creating window for showing video", kName, __LINE__);
    if (!preview->Create(display_, previewRect_)) {
        FacadeTrace("%s (%d), Failed in creating window, OUT", kName, __LINE__);
        return E_FAIL;
    }
    preview_ = std::move(preview);
    preview_->SetDecodeRateLimit(frameRateLimit_);
    preview_->SetOutlineDeformation(outlineDeformation_);
    // A new preview starts upright; keep it turned as the facade is.
    preview_->SetRotation(rotation_);

    // Wiring the slots last means frames only reach a fully configured preview.
    source->SetFrameSlot(preview_->InputSlot(CShowVideoPro::kMainSlot));
    if (pictureSource_) {
        pictureSource_->SetFrameSlot(preview_->InputSlot(CShowVideoPro::kPictureInPictureSlot));
    }
    FacadeTrace("%s (%d), OUT", kName, __LINE__);
    return result;
}

void CLumigrabClass::SetPreviewRect(const cv::Rect& rect) {
    previewRect_ = rect;
}

void CLumigrabClass::MovePreview() {
    if (preview_)
        preview_->Move(previewRect_);
}

void CLumigrabClass::ShowPreview(bool visible) {
    if (preview_)
        preview_->Show(visible);
}

bool CLumigrabClass::Run() {
    FacadeTraceScope trace("CLumigrabClass::Run", __LINE__);
    if (!source_)
        return false;
    // A picture-in-picture source that fails to run is removed rather than failing Run, so the
    // result depends only on the main source.
    if (pictureSource_ && !pictureSource_->Run())
        StopPictureInPicture();
    return source_->Run();
}

bool CLumigrabClass::Stop() {
    FacadeTraceScope trace("CLumigrabClass::Stop", __LINE__);
    if (pictureSource_)
        pictureSource_->Stop();
    return source_ ? source_->Stop() : false;
}

HRESULT CLumigrabClass::StartPictureInPicture(const cv::Rect& rect, const std::string& vid,
                                              const std::string& pid) {
    FacadeTraceScope trace("CLumigrabClass::StartPictureInPicture", __LINE__);
    if (!preview_ || !source_)
        return E_FAIL;
    // Any earlier picture-in-picture is removed first, so at most one exists.
    preview_->RemovePictureInPicture();
    DestroyPictureInPictureSource();

    // Normalising lets a rectangle dragged up or left still give positive sizes for the second
    // source.
    const cv::Rect box = Normalised(rect);
    std::unique_ptr<CVideoBaseClass> second = factory_(sourceKind_);
    if (!second)
        return E_FAIL;
    second->SetResolution(box.width, box.height);
    if (second->SetupVideo(vid, pid, {}, {}, false, 0) < 0)
        return E_FAIL;
    // The second source runs at once only when the main one already runs. On any failure here, the
    // new source is dropped and no picture-in-picture remains.
    if (source_->GetState() == kSourceRunning && !second->Run())
        return E_FAIL;

    preview_->SetPictureInPictureRect(box);
    second->SetFrameSlot(preview_->InputSlot(CShowVideoPro::kPictureInPictureSlot));
    pictureSource_ = std::move(second);
    return S_OK;
}

void CLumigrabClass::StopPictureInPicture() {
    if (preview_)
        preview_->RemovePictureInPicture();
    DestroyPictureInPictureSource();
}

void CLumigrabClass::SetRotation(int angle) {
    // Angles that are not multiples of 90 are ignored.
    if (angle % 90 != 0)
        return;
    // Brings any multiple of 90 into 0 to 270: -90 gives (-90 + 360) % 360 = 270, and 450 gives
    // (90 + 360) % 360 = 90.
    rotation_ = ((angle % 360) + 360) % 360;
    if (preview_)
        preview_->SetRotation(rotation_);
    if (source_)
        source_->SetRotation(rotation_);
}

void CLumigrabClass::GetFrame(cv::Mat& frame) {
    frame.release();
    // HTTP sources are asked for the server image directly, while other kinds take the preview's
    // current frame; with neither, frame stays empty.
    if (sourceKind_ == kSourceKindHttp && source_) {
        frame = source_->GrabServerImage();
    } else if (preview_) {
        preview_->GetCurrentFrame(frame);
    }
}

void CLumigrabClass::GetCroppedFrames(std::vector<cv::Mat>& frames) {
    frames.clear();
    if (preview_)
        preview_->GetCroppedFrames(frames);
}

void CLumigrabClass::GetFrameAsBitmap(cv::Mat& frame) {
    frame.release();
    if (preview_)
        preview_->GetFrameAsBitmap(frame);
}

void CLumigrabClass::CaptureStill(cv::Mat& image) {
    // The image is empty when no source exists.
    image = source_ ? source_->CaptureStill() : cv::Mat();
}

void CLumigrabClass::ShowFormatPropertyPage(WindowHandle parent) {
    if (source_)
        source_->ShowFormatPropertyPage(parent);
}

void CLumigrabClass::ShowDevicePropertyPage(WindowHandle parent) {
    if (source_)
        source_->ShowDevicePropertyPage(parent);
}

HRESULT CLumigrabClass::SetImageProperty(long property, long& value) {
    // These property calls create the source if needed, so properties can be set before ShowVideo.
    CVideoBaseClass* source = EnsureSource();
    return source ? source->SetImageProperty(property, value) : E_FAIL;
}

HRESULT CLumigrabClass::GetImageProperty(long property, long& value, long& flags) {
    CVideoBaseClass* source = EnsureSource();
    return source ? source->GetImageProperty(property, value, flags) : E_FAIL;
}

HRESULT CLumigrabClass::GetImagePropertyRange(long property, PropertyRange& range) {
    CVideoBaseClass* source = EnsureSource();
    return source ? source->GetImagePropertyRange(property, range) : E_FAIL;
}

HRESULT CLumigrabClass::SetCameraProperty(long property, long value) {
    CVideoBaseClass* source = EnsureSource();
    return source ? source->SetCameraProperty(property, value) : E_FAIL;
}

HRESULT CLumigrabClass::GetCameraProperty(long property, long& value, long& flags) {
    CVideoBaseClass* source = EnsureSource();
    return source ? source->GetCameraProperty(property, value, flags) : E_FAIL;
}

HRESULT CLumigrabClass::GetCameraPropertyRange(long property, PropertyRange& range) {
    CVideoBaseClass* source = EnsureSource();
    return source ? source->GetCameraPropertyRange(property, range) : E_FAIL;
}

HRESULT CLumigrabClass::SetResolution(int width, int height) {
    CVideoBaseClass* source = EnsureSource();
    return source ? source->SetResolution(width, height) : E_FAIL;
}

void CLumigrabClass::GetResolution(int& width, int& height) {
    // width and height are left untouched when there is no source.
    if (source_)
        source_->GetCurrentResolution(width, height);
}

void CLumigrabClass::SetCompressedStreamMode(int mode) {
    if (CVideoBaseClass* source = EnsureSource())
        source->SetCompressedStreamMode(mode);
}

void CLumigrabClass::SetDisplayMargins(int left, int top, int right, int bottom) {
    // A single negative margin rejects the whole call.
    if (preview_ && left >= 0 && top >= 0 && right >= 0 && bottom >= 0) {
        preview_->SetMargins(left, top, right, bottom);
    }
}

bool CLumigrabClass::GetCropRect(cv::Rect& rect) {
    // rect is zeroed first, so it is empty when there is no preview.
    rect = {};
    return preview_ && preview_->GetCropBoxRect(rect);
}

void CLumigrabClass::SetAutoDetect(int mode, bool on, float threshold) {
    // Switching detection on also removes the crop box.
    if (preview_)
        preview_->SetOutlineDetection(on, mode, threshold);
    // autoDetect_ follows the request even without a preview.
    autoDetect_ = on;
}

void CLumigrabClass::SetCustomCrop(bool on) {
    if (on) {
        // Custom crop and outline detection exclude each other: detection is switched off before
        // the crop box is shown.
        autoDetect_ = false;
        if (preview_) {
            preview_->SetOutlineDetection(false, 0, kCustomCropThreshold);
            preview_->ShowCropBox(true);
        }
    } else if (preview_) {
        preview_->ShowCropBox(false);
    }
}

void CLumigrabClass::SetPreviewFrameRateLimit(int framesPerSecond) {
    // Any value below 1, such as 0, is stored as -1; ShowVideo reapplies the stored value to each
    // new preview.
    frameRateLimit_ = framesPerSecond < 1 ? -1 : framesPerSecond;
    if (preview_)
        preview_->SetDecodeRateLimit(frameRateLimit_);
}

void CLumigrabClass::SetOutlineDeformation(bool on) {
    outlineDeformation_ = on;
    if (preview_)
        preview_->SetOutlineDeformation(on);
}

CVideoBaseClass* CLumigrabClass::EnsureSource() {
    if (!source_) {
        source_ = factory_(sourceKind_);
        // A new source takes the facade's rotation, so it matches the preview.
        if (source_)
            source_->SetRotation(rotation_);
    }
    return source_.get();
}

void CLumigrabClass::DestroyPictureInPictureSource() {
    if (!pictureSource_)
        return;
    // The source is stopped, detached and then destroyed, so it stops writing into the preview's
    // slot before it goes.
    pictureSource_->Stop();
    pictureSource_->SetFrameSlot(nullptr);
    pictureSource_.reset();
}

}  // namespace lumigrab
