// The overlay objects of one preview (crop box, picture-in-picture box, watermark box) with the
// mouse routing between them and their burning into captured frames. Everything is in frame
// coordinates; points from the display are relative to the visible frame (client point +
// source rectangle origin - frame rectangle origin) with the current scale.
//
// Thread rule: not thread-safe; reached through CShowVideoPro::Overlays(), which holds the
// preview's lock.
#pragma once

#include "preview/SubImageBox.h"
#include "preview/TrackRectangle.h"
#include "preview/WaterMarkObject.h"
#include "preview/WatermarkDescription.h"

#include <opencv2/core.hpp>

#include <optional>

namespace lumigrab {

// Copies of the overlays that are burned into captured frames, taken under the preview's lock
// and applied to a frame copy without it.
class BurnInLayers {
public:
    // Burns the picture-in-picture image and then the watermark (at scale 1, without
    // selection marks) into a full-size frame.
    void Apply(cv::Mat& frame) const;

private:
    friend class OverlaySet;
    std::optional<CSubImageBox> picture_;
    std::optional<CWaterMarkObject> watermark_;
};

class OverlaySet {
public:
    OverlaySet() = default;
    // The active object is a pointer into this set.
    OverlaySet(const OverlaySet&) = delete;
    OverlaySet& operator=(const OverlaySet&) = delete;

    // --- Crop box ---
    // A new crop box the user draws with the mouse (not yet defined).
    void CreateCropBox();
    // A new crop box at rect (left and top raised to 0 at least).
    void CreateCropBox(const cv::Rect& rect, bool keepAspect);
    void RemoveCropBox();
    const CTrackRectangle* CropBox() const { return cropBox_ ? &*cropBox_ : nullptr; }
    // Its rectangle when it exists and is defined.
    bool GetCropBoxRect(cv::Rect& rect) const;

    // --- Picture-in-picture box ---
    // Creates the box when missing and places it.
    void SetPictureInPictureRect(const cv::Rect& rect);
    bool GetPictureInPictureRect(cv::Rect& rect) const;
    void RemovePictureInPicture();
    const CSubImageBox* PictureInPicture() const { return pictureBox_ ? &*pictureBox_ : nullptr; }
    // A portrait frame for the box, when it exists.
    void SetPictureInPictureImage(const cv::Mat& bgr);
    void SetPictureInPictureTurning(bool on, double angle);

    // --- Watermark box ---
    // Creates the box when missing and configures it; false when the description is unusable.
    bool SetWatermark(const WatermarkDescription& description);
    bool GetWatermark(WatermarkDescription& description) const;
    void RemoveWatermark();
    const CWaterMarkObject* Watermark() const { return watermarkBox_ ? &*watermarkBox_ : nullptr; }

    // --- Frame ---
    // Size of the frames shown (after margins and rotation); new crop boxes stay inside it.
    void SetFrameSize(cv::Size frame);
    cv::Size FrameSize() const { return frame_; }
    // The frame turned clockwise by delta (90, 180, 270): the crop box turns with it.
    void TurnBy(int delta);

    // --- Mouse routing ---
    // Left press: offered to the picture-in-picture box, the watermark box and the crop box in
    // that order; the first that takes it becomes the active object, the others are
    // deselected. True when an object took it.
    bool LeftPress(cv::Point point, double scale);
    // Mouse move: drags the active object while the button is held, then reports whether the
    // point is over the active object (the display then shows Cursor() instead of panning).
    bool MouseMove(cv::Point point, double scale, bool leftButtonDown);
    void LeftRelease(cv::Point point, double scale);
    // Right press with a crop box: a new crop box starts at the point; right release
    // finishes it like a left release.
    void RightPress(cv::Point point, double scale);
    void RightRelease(cv::Point point, double scale);
    // A double-click deselects the crop box before the parent hears of it.
    void DeselectCropBox();
    // The cursor the active object asks for (arrow without one).
    OverlayCursor Cursor() const;
    bool HasActiveObject() const { return active_ != nullptr; }

    BurnInLayers BurnInSnapshot() const;

private:
    void DropActive(const CDrawObject* object);
    // The object that follows the mouse: the active one, or a crop box waiting to be drawn.
    CDrawObject* MouseTarget();

    std::optional<CTrackRectangle> cropBox_;
    std::optional<CSubImageBox> pictureBox_;
    std::optional<CWaterMarkObject> watermarkBox_;
    CDrawObject* active_ = nullptr;
    cv::Size frame_;
};

}  // namespace lumigrab
