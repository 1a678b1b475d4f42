/*
 * Runs the preview as a two-stage pipeline on two threads. The decoding thread turns each full
 * input slot (MJPG, YUY2, RGB24 or decoded BGR) into packed BGR in the matching decoded slot. The
 * rendering thread crops margins, turns, detects and draws outlines, then publishes the frame to
 * the display. Settings, overlays, published frames and kept compressed data are shared under
 * mutex_. Each thread copies what it needs under the lock and does heavy work outside it. Capture
 * requests take references under the lock and copy or decode again outside it. Destroy() stops and
 * joins both threads before clearing the display.
 */
#include "preview/ShowVideoPro.h"

#include "camera/frame/FrameTurn.h"
#include "camera/frame/JpegDecoder.h"
#include "camera/frame/Yuy2Conversion.h"
#include "imaging/DocumentCut.h"
#include "preview/FrameRecycler.h"

#include <opencv2/imgproc.hpp>

#include <cstring>
#include <limits>

namespace lumigrab {

namespace {

// Bytes of a packed BGR frame, or -1 when the size is not positive or does not fit a slot.
int32_t PackedBgrLength(int width, int height) {
    if (width <= 0 || height <= 0)
        return -1;
    // The 64-bit product cannot overflow: 4096 x 3072 gives 37748736, but 30000 x 30000 x 3
    // exceeds the int32 range and yields -1.
    const int64_t length = int64_t{width} * height * 3;
    return length > std::numeric_limits<int32_t>::max() ? -1 : static_cast<int32_t>(length);
}

cv::Rect ShrinkByMargins(const cv::Rect& rect, const PreviewMargins& m) {
    // A single negative margin turns off all four.
    if (m.left < 0 || m.top < 0 || m.right < 0 || m.bottom < 0)
        return rect;
    const cv::Rect shrunk(rect.x + m.left, rect.y + m.top, rect.width - m.left - m.right,
                          rect.height - m.top - m.bottom);
    // Margins that would use up the width or height are ignored: a 640-wide rectangle with left
    // 400 and right 300 stays whole.
    return shrunk.width > 0 && shrunk.height > 0 ? shrunk : rect;
}

// The size of a frame of that size turned clockwise by rotation (a quarter turn).
cv::Size TurnedSize(cv::Size size, int rotation) {
    return rotation == 90 || rotation == 270 ? cv::Size(size.height, size.width) : size;
}

// Nearest multiple of 4, halves up; negative margins mean none.
int RoundMargin(int margin) {
    // Rounds to a multiple of 4: 1 gives 0, 2 gives 4, 5 gives 4 and 6 gives 8.
    return margin < 0 ? -1 : (margin + 2) / 4 * 4;
}

// The frame held by a decoded slot, without copying; empty when the slot's record is broken.
cv::Mat DecodedFrame(const FrameSlot& slot) {
    const int32_t length = PackedBgrLength(slot.Width(), slot.Height());
    // The slot must hold exactly width x height x 3 bytes; anything else counts as broken.
    if (length < 0 || slot.Size() != length)
        return {};
    // The matrix wraps the slot's memory without owning it, so it is only valid until the slot is
    // released.
    return cv::Mat(slot.Height(), slot.Width(), CV_8UC3, const_cast<uint8_t*>(slot.Data()));
}

}  // namespace

CShowVideoPro::CShowVideoPro(OutlineDetector detector) : detector_(std::move(detector)) {
    // Input slots get the decoding thread's wakeup and decoded slots the rendering thread's
    // wakeup, the two events the loops wait on.
    for (FrameSlot& slot : inputSlots_)
        slot.SetWakeup(&decodeWakeup_);
    for (FrameSlot& slot : decodedSlots_)
        slot.SetWakeup(&renderWakeup_);
}

CShowVideoPro::~CShowVideoPro() {
    Destroy();
}

IPreviewDisplay* CShowVideoPro::GetWindow() const {
    std::lock_guard lock(mutex_);
    return display_;
}

bool CShowVideoPro::Create(IPreviewDisplay* display, const cv::Rect& rect) {
    // A joinable decoding thread means the preview is already running.
    if (decodeThread_.joinable())
        return false;
    {
        std::lock_guard lock(mutex_);
        display_ = display;
        windowRect_ = rect;
    }
    // Reset here because Destroy() leaves it set; joined threads are no longer joinable, so
    // Create() can run again.
    stop_ = false;
    decodeThread_ = std::thread(&CShowVideoPro::DecodeLoop, this);
    renderThread_ = std::thread(&CShowVideoPro::RenderLoop, this);
    return true;
}

void CShowVideoPro::Destroy() {
    // The flag is set before the wakeups, so each woken loop sees it and exits before the joins.
    stop_ = true;
    decodeWakeup_.Notify();
    renderWakeup_.Notify();
    if (decodeThread_.joinable())
        decodeThread_.join();
    if (renderThread_.joinable())
        renderThread_.join();
    std::lock_guard lock(mutex_);
    display_ = nullptr;
}

// --- Decoding thread ---

void CShowVideoPro::DecodeLoop() {
    while (!stop_) {
        decodeWakeup_.Wait();
        // Checked again after waking, so a shutdown wakeup does not decode a frame.
        if (stop_)
            break;
        DecodePair(kMainSlot);
        DecodePair(kPictureInPictureSlot);
    }
}

void CShowVideoPro::DecodePair(int index) {
    FrameSlot& input = inputSlots_[index];
    FrameSlot& output = decodedSlots_[index];
    // While the renderer still holds the decoded slot, the input stays full. The renderer notifies
    // decodeWakeup_ after releasing, which retries it.
    if (!input.IsFull() || !output.IsWritable())
        return;
    const MediaSubtype& subtype = input.Subtype();
    const int width = input.Width(), height = input.Height();
    const int32_t length = PackedBgrLength(width, height);
    if (subtype == kSubtypeMJPG) {
        // The limit is reloaded for each MJPG frame, so SetDecodeRateLimit takes effect from any
        // thread. A frame not admitted is dropped by the release below.
        rateLimiter_.SetLimit(decodeRateLimit_.load());
        if (rateLimiter_.Admit(DecodeRateLimiter::Clock::now()))
            DecodeJpegInto(index, input, output);
    } else if (length > 0 && subtype == kSubtypeYUY2) {
        // An uncompressed frame drops the kept compressed data, so captures fall back to the shown
        // frame.
        SetDecodedJpeg(index, nullptr);
        uint8_t* bgr = output.Reserve(length);
        if (bgr &&
            ConvertYuy2ToBgr(input.Data(), static_cast<size_t>(input.Size()), width, height, bgr)) {
            output.Publish(length, width, height, kSubtypeDecodedBGR);
        }
    } else if (length > 0 && input.Size() == length &&
               (subtype == kSubtypeRGB24 || subtype == kSubtypeDecodedBGR)) {
        SetDecodedJpeg(index, nullptr);
        if (uint8_t* bgr = output.Reserve(length)) {
            const cv::Mat source(height, width, CV_8UC3, const_cast<uint8_t*>(input.Data()));
            cv::Mat target(height, width, CV_8UC3, bgr);
            if (subtype == kSubtypeRGB24) {
                cv::flip(source, target, 0);  // bitmap rows run bottom-up
            } else {
                source.copyTo(target);
            }
            output.Publish(length, width, height, kSubtypeDecodedBGR);
        }
    }
    // Anything else (unknown subtype, wrong length, bad size) is dropped.
    input.Release();
}

void CShowVideoPro::SetDecodedJpeg(int index, std::shared_ptr<const std::vector<uint8_t>> data) {
    if (index != kMainSlot)
        return;
    std::lock_guard lock(mutex_);
    decodedJpeg_ = std::move(data);
}

void CShowVideoPro::DecodeJpegInto(int index, const FrameSlot& input, FrameSlot& output) {
    // A negative size is passed as 0.
    if (!jpeg_.Start(input.Data(), static_cast<size_t>(std::max(input.Size(), 0))))
        return;
    const int width = jpeg_.Width(), height = jpeg_.Height();
    const int32_t length = PackedBgrLength(width, height);
    // With no usable size or no room in the slot, the started decode is aborted.
    uint8_t* bgr = length > 0 ? output.Reserve(length) : nullptr;
    if (!bgr) {
        jpeg_.Abort();
        return;
    }
    cv::Mat target(height, width, CV_8UC3, bgr);
    // Three-channel images decode straight into the slot at its row step. Grayscale decodes into a
    // scratch matrix reused across frames, then expands to BGR.
    if (jpeg_.Channels() == 3) {
        if (!jpeg_.Finish(bgr, target.step))
            return;
    } else {
        grayScratch_.create(height, width, CV_8UC1);
        if (!jpeg_.Finish(grayScratch_.data, grayScratch_.step))
            return;
        cv::cvtColor(grayScratch_, target, cv::COLOR_GRAY2BGR);
    }
    // Stored before Publish and only while the decoded slot is writable, so the data the renderer
    // takes always belongs to the frame it renders.
    if (index == kMainSlot) {
        // Kept so that captures can decode the frame again accurately; copying the compressed
        // data costs a fraction of a millisecond.
        SetDecodedJpeg(index, std::make_shared<const std::vector<uint8_t>>(
                                  input.Data(), input.Data() + input.Size()));
    }
    output.Publish(length, width, height, kSubtypeDecodedBGR);
}

// --- Rendering thread ---

void CShowVideoPro::RenderLoop() {
    while (!stop_) {
        renderWakeup_.Wait();
        if (stop_)
            break;
        // Each wakeup handles the main frame before the picture-in-picture frame.
        if (decodedSlots_[kMainSlot].IsFull())
            RenderMainFrame();
        if (decodedSlots_[kPictureInPictureSlot].IsFull())
            RenderPictureInPicture();
    }
}

void CShowVideoPro::RenderMainFrame() {
    RenderSettings settings;
    {
        std::lock_guard lock(mutex_);
        // One copy of the settings serves the whole frame, so a change arriving midway cannot mix
        // values.
        settings = settings_;
    }
    FrameSlot& slot = decodedSlots_[kMainSlot];
    cv::Mat frame;
    CompressedSource source;
    {
        std::lock_guard lock(mutex_);
        // Moved out, so each kept compressed frame goes with one rendered frame only.
        source.jpeg = std::move(decodedJpeg_);
    }
    const cv::Mat decoded = DecodedFrame(slot);
    if (!decoded.empty()) {
        source.kept = ShrinkByMargins(cv::Rect(0, 0, decoded.cols, decoded.rows), settings.margins);
        source.rotation = settings.rotation;
        frame = FrameRecycler::Instance().NewFrame(TurnedSize(source.kept.size(), source.rotation),
                                                   CV_8UC3);
        TurnClockwiseInto(decoded(source.kept), settings.rotation, frame);
    }
    // Once the frame is turned into its own buffer, the slot is freed and the decoder woken, so
    // the next decode overlaps detection.
    slot.Release();
    decodeWakeup_.Notify();
    if (frame.empty())
        return;

    std::vector<cv::RotatedRect> outlines;
    // Without outlines, the shown frame shares the buffer. With them, a separate copy is drawn on,
    // keeping currentFrame_ clean for captures.
    cv::Mat shown = frame;
    if (settings.outlineOn || settings.highlight) {
        outlines = detector_(frame, settings.outlineMode, settings.threshold);
        // For a 1280 x 720 frame, the fallback is centred at (640, 360), 1280 x 720, angle 0.
        if (outlines.empty()) {
            // Nothing found: the whole frame is the document.
            outlines.emplace_back(
                cv::Point2f(frame.cols / 2.0f, frame.rows / 2.0f),
                cv::Size2f(static_cast<float>(frame.cols), static_cast<float>(frame.rows)), 0.0f);
        }
        shown = FrameRecycler::Instance().NewFrame(frame.size(), frame.type());
        frame.copyTo(shown);
        DrawOutlines(shown, outlines, settings.highlight, settings.deformation);
    }

    IPreviewDisplay* display = nullptr;
    {
        std::lock_guard lock(mutex_);
        // A frame prepared before the rotation or the margins changed would not fit the
        // overlays any more; the next frame replaces it.
        if (settings_.rotation != settings.rotation)
            return;
        // Outlines are cleared when detection and highlight were both turned off meanwhile, so
        // outlines_ follows the current settings.
        if (!settings_.outlineOn && !settings_.highlight)
            outlines.clear();
        currentFrame_ = frame;
        currentSource_ = std::move(source);
        // The cached decode belonged to the previous frame.
        capturedFrame_.release();
        outlines_ = outlines;
        overlays_.SetFrameSize(frame.size());
        if (settings_.outlineOn && !outlines.empty()) {
            // The picture-in-picture turns with the first outline, its angle converted from
            // degrees to radians.
            overlays_.SetPictureInPictureTurning(true, outlines.front().angle * CV_PI / 180.0);
        } else {
            overlays_.SetPictureInPictureTurning(false, 0);
        }
        display = display_;
    }
    // Called outside the lock, so a display that calls back into the preview does not deadlock.
    if (display)
        display->ShowFrame(shown);
}

void CShowVideoPro::RenderPictureInPicture() {
    FrameSlot& slot = decodedSlots_[kPictureInPictureSlot];
    // Cloned because the slot memory is handed back on the next line.
    const cv::Mat picture = DecodedFrame(slot).clone();
    slot.Release();
    decodeWakeup_.Notify();
    if (picture.empty())
        return;
    {
        std::lock_guard lock(mutex_);
        pictureFrame_ = picture;
        overlays_.SetPictureInPictureImage(picture);
    }
    NotifyOverlaysChanged();
}

// --- Operations ---

void CShowVideoPro::NotifyOverlaysChanged() const {
    if (IPreviewDisplay* display = GetWindow())
        display->OverlaysChanged();
}

cv::Rect CShowVideoPro::ApplyMargins(const cv::Rect& rect) const {
    std::lock_guard lock(mutex_);
    return ShrinkByMargins(rect, settings_.margins);
}

bool CShowVideoPro::SetRotation(int angle) {
    // A negative result marks an angle that is not a quarter turn.
    const int rotation = NormalizeQuarterTurn(angle);
    if (rotation < 0)
        return false;
    int delta = 0;
    IPreviewDisplay* display = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (rotation == settings_.rotation)
            return true;
        // From 270 to 90, delta = (90 - 270 + 360) % 360 = 180.
        delta = (rotation - settings_.rotation + 360) % 360;
        settings_.rotation = rotation;
        // Overlays turn under the lock before the display is told, so the display never sees
        // unturned overlays with a turned view.
        overlays_.TurnBy(delta);
        display = display_;
    }
    if (display)
        display->Rotated(delta);
    return true;
}

int CShowVideoPro::Rotation() const {
    std::lock_guard lock(mutex_);
    return settings_.rotation;
}

void CShowVideoPro::SetMargins(int left, int top, int right, int bottom) {
    std::lock_guard lock(mutex_);
    settings_.margins = {RoundMargin(left), RoundMargin(top), RoundMargin(right),
                         RoundMargin(bottom)};
}

PreviewMargins CShowVideoPro::Margins() const {
    std::lock_guard lock(mutex_);
    return settings_.margins;
}

void CShowVideoPro::SetOutlineDetection(bool on, int mode, float threshold) {
    {
        std::lock_guard lock(mutex_);
        settings_.outlineOn = on;
        if (on) {
            settings_.outlineMode = mode;
            settings_.threshold = threshold;
            // Detection and the crop box exclude each other: turning detection on removes the box,
            // and ShowCropBox(true) turns detection off.
            overlays_.RemoveCropBox();
        } else {
            outlines_.clear();
        }
    }
    NotifyOverlaysChanged();
}

void CShowVideoPro::SetOutlineHighlight(bool highlight, int mode, float threshold) {
    std::lock_guard lock(mutex_);
    settings_.highlight = highlight;
    settings_.outlineMode = mode;
    settings_.threshold = threshold;
}

void CShowVideoPro::SetOutlineDeformation(bool deformation) {
    std::lock_guard lock(mutex_);
    settings_.deformation = deformation;
}

bool CShowVideoPro::IsOutlineDeformationOn() const {
    std::lock_guard lock(mutex_);
    return settings_.deformation;
}

bool CShowVideoPro::IsOutlineDetectionOn() const {
    std::lock_guard lock(mutex_);
    return settings_.outlineOn;
}

void CShowVideoPro::ShowCropBox(bool show) {
    {
        std::lock_guard lock(mutex_);
        if (show) {
            settings_.outlineOn = false;
            outlines_.clear();
            overlays_.CreateCropBox();
        } else {
            overlays_.RemoveCropBox();
        }
    }
    NotifyOverlaysChanged();
}

bool CShowVideoPro::GetCropBoxRect(cv::Rect& rect) const {
    std::lock_guard lock(mutex_);
    return overlays_.GetCropBoxRect(rect);
}

void CShowVideoPro::SetCropBox(const cv::Rect& rect, bool keepAspect) {
    {
        std::lock_guard lock(mutex_);
        overlays_.CreateCropBox(rect, keepAspect);
    }
    NotifyOverlaysChanged();
}

void CShowVideoPro::Show(bool visible) {
    if (IPreviewDisplay* display = GetWindow())
        display->SetVisible(visible);
}

void CShowVideoPro::Move(const cv::Rect& rect) {
    IPreviewDisplay* display = nullptr;
    {
        std::lock_guard lock(mutex_);
        windowRect_ = rect;
        display = display_;
    }
    if (display)
        display->MoveTo(rect);
}

cv::Rect CShowVideoPro::WindowRect() const {
    std::lock_guard lock(mutex_);
    return windowRect_;
}

// Published frames are never written again, so a request takes a reference under the lock and
// copies the pixels outside it: the rendering thread never waits for a large copy. The
// reference goes back under the lock, which orders the copy before any reuse of the buffer by
// the rendering thread in a way ThreadSanitizer sees too (OpenCV's atomic reference counts are
// invisible to it).
cv::Mat CShowVideoPro::CopyOutsideLock(cv::Mat& borrowed) const {
    // The clone runs without the lock; only the release of the borrowed reference takes it.
    cv::Mat copy = borrowed.empty() ? cv::Mat() : borrowed.clone();
    std::lock_guard lock(mutex_);
    borrowed.release();
    return copy;
}

cv::Mat CShowVideoPro::CopyOfPublished(const cv::Mat& published) const {
    cv::Mat borrowed;
    {
        std::lock_guard lock(mutex_);
        borrowed = published;
    }
    return CopyOutsideLock(borrowed);
}

CShowVideoPro::FrameSnapshot CShowVideoPro::SnapshotLocked() const {
    return {currentFrame_, capturedFrame_, currentSource_};
}

cv::Mat CShowVideoPro::CaptureFrame(FrameSnapshot snapshot) const {
    // With no kept compressed data (uncompressed source, or the caller dropped it), the capture is
    // a copy of the shown frame.
    if (!snapshot.source.jpeg || snapshot.shown.empty())
        return CopyOutsideLock(snapshot.shown);
    // A frame decoded again for an earlier request is reused.
    cv::Mat captured = snapshot.captured;
    if (captured.empty()) {
        const CompressedSource& source = snapshot.source;
        // Decodes again at full quality and reapplies the margin crop and turn recorded when the
        // frame was rendered.
        cv::Mat decoded = DecodeJpegFrame(source.jpeg->data(), source.jpeg->size());
        if (decoded.channels() == 1)
            cv::cvtColor(decoded, decoded, cv::COLOR_GRAY2BGR);
        // The data decoded once already; should it fail now, the frame as shown serves.
        if (decoded.empty() ||
            (source.kept & cv::Rect(0, 0, decoded.cols, decoded.rows)) != source.kept) {
            return CopyOutsideLock(snapshot.shown);
        }
        captured = TurnClockwise(decoded(source.kept), source.rotation);
        std::lock_guard lock(mutex_);
        // Kept for the next request unless a newer frame came meanwhile.
        if (currentSource_.jpeg == source.jpeg)
            capturedFrame_ = captured;
    }
    {
        std::lock_guard lock(mutex_);
        // Released under the lock for the same ordering reason as in CopyOutsideLock.
        snapshot.shown.release();
    }
    // The clone keeps callers from writing into capturedFrame_.
    return captured.clone();
}

void CShowVideoPro::GetCurrentFrame(cv::Mat& frame) const {
    frame.release();
    FrameSnapshot snapshot;
    {
        std::lock_guard lock(mutex_);
        snapshot = SnapshotLocked();
    }
    frame = CaptureFrame(std::move(snapshot));
}

void CShowVideoPro::GetPictureInPictureFrame(cv::Mat& frame) const {
    frame.release();
    frame = CopyOfPublished(pictureFrame_);
}

void CShowVideoPro::BurnedInFrame(cv::Mat& frame, bool asCaptured) const {
    frame.release();
    BurnInLayers layers;
    FrameSnapshot snapshot;
    {
        std::lock_guard lock(mutex_);
        layers = overlays_.BurnInSnapshot();
        snapshot = SnapshotLocked();
    }
    if (!asCaptured)
        snapshot.source.jpeg.reset();
    frame = CaptureFrame(std::move(snapshot));
    if (!frame.empty())
        layers.Apply(frame);
}

void CShowVideoPro::GetFrameAsBitmap(cv::Mat& frame) const {
    BurnedInFrame(frame, true);
}

bool CShowVideoPro::GetRecordingFrame(cv::Mat& frame) const {
    frame.release();
    {
        std::lock_guard lock(mutex_);
        if (!recording_)
            return false;
    }
    BurnedInFrame(frame, false);
    return !frame.empty();
}

void CShowVideoPro::SetRecording(bool recording) {
    std::lock_guard lock(mutex_);
    recording_ = recording;
}

void CShowVideoPro::GetCroppedFrames(std::vector<cv::Mat>& frames) const {
    frames.clear();
    BurnInLayers layers;
    std::vector<cv::RotatedRect> outlines;
    bool outlineOn = false;
    std::optional<cv::Rect> cropBox;
    FrameSnapshot snapshot;
    {
        std::lock_guard lock(mutex_);
        snapshot = SnapshotLocked();
        layers = overlays_.BurnInSnapshot();
        outlines = outlines_;
        outlineOn = settings_.outlineOn;
        if (const CTrackRectangle* box = overlays_.CropBox())
            cropBox = box->GetRect();
    }
    cv::Mat burned = CaptureFrame(std::move(snapshot));
    if (burned.empty())
        return;
    layers.Apply(burned);
    // The crop box applies only when no outlines are in use; otherwise every outline is cut out
    // separately.
    if (!outlineOn || outlines.empty()) {
        if (!cropBox) {
            frames.push_back(burned);
            return;
        }
        // A crop box of (600, 400, 100, 100) on a 640 x 480 frame is clipped to (600, 400, 40,
        // 80).
        const cv::Rect clamped = *cropBox & cv::Rect(0, 0, burned.cols, burned.rows);
        if (clamped.width >= 1 && clamped.height >= 1)
            frames.push_back(burned(clamped).clone());
        return;
    }
    for (const cv::RotatedRect& outline : outlines) {
        cv::Mat cut = CutRotatedRect(burned, outline);
        if (!cut.empty())
            frames.push_back(std::move(cut));
    }
}

std::vector<cv::RotatedRect> CShowVideoPro::Outlines() const {
    std::lock_guard lock(mutex_);
    return outlines_;
}

void CShowVideoPro::SetPictureInPictureRect(const cv::Rect& rect) {
    {
        std::lock_guard lock(mutex_);
        overlays_.SetPictureInPictureRect(rect);
    }
    NotifyOverlaysChanged();
}

bool CShowVideoPro::GetPictureInPictureRect(cv::Rect& rect) const {
    std::lock_guard lock(mutex_);
    return overlays_.GetPictureInPictureRect(rect);
}

void CShowVideoPro::RemovePictureInPicture() {
    {
        std::lock_guard lock(mutex_);
        overlays_.RemovePictureInPicture();
    }
    NotifyOverlaysChanged();
}

bool CShowVideoPro::SetWatermark(const WatermarkDescription& description) {
    bool set = false;
    {
        std::lock_guard lock(mutex_);
        set = overlays_.SetWatermark(description);
    }
    if (set)
        NotifyOverlaysChanged();
    return set;
}

bool CShowVideoPro::GetWatermark(WatermarkDescription& description) const {
    std::lock_guard lock(mutex_);
    return overlays_.GetWatermark(description);
}

void CShowVideoPro::RemoveWatermark() {
    {
        std::lock_guard lock(mutex_);
        overlays_.RemoveWatermark();
    }
    NotifyOverlaysChanged();
}

void CShowVideoPro::ShowMatrix(const cv::Mat& matrix, int value) {
    if (IPreviewDisplay* display = GetWindow())
        display->ShowMatrix(matrix, value);
}

void CShowVideoPro::AllowMouseInteraction(bool allow) {
    if (IPreviewDisplay* display = GetWindow())
        display->AllowMouseInteraction(allow);
}

void CShowVideoPro::Zoom(bool in) {
    if (IPreviewDisplay* display = GetWindow())
        display->Zoom(in);
}

FrameSlot* CShowVideoPro::InputSlot(int index) {
    // Any index other than the two slot constants is rejected.
    if (index != kMainSlot && index != kPictureInPictureSlot)
        return nullptr;
    return &inputSlots_[index];
}

void CShowVideoPro::SetDecodeRateLimit(int framesPerSecond) {
    decodeRateLimit_.store(framesPerSecond);
}

CShowVideoPro::LockedOverlays CShowVideoPro::Overlays() {
    // The returned object is built from mutex_ and overlays_ together.
    return LockedOverlays(mutex_, overlays_);
}

}  // namespace lumigrab
