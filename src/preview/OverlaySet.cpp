/*
 * Holds up to three optional overlay objects and routes mouse events among them, keeping active_
 * as a raw pointer into one of the optionals. Every removal calls DropActive first, so the pointer
 * is cleared before its object is destroyed. A left press picks the active object in fixed
 * priority (picture, watermark, crop box); moves and releases then go to it, and a right press
 * restarts an existing crop box. BurnInSnapshot copies the picture and watermark boxes into
 * optionals of its own, so they can be burned into a frame after the caller's lock is released.
 */
#include "preview/OverlaySet.h"

#include <algorithm>
#include <cstdlib>

namespace lumigrab {

void BurnInLayers::Apply(cv::Mat& frame) const {
    if (picture_)
        picture_->BurnIn(frame);
    if (watermark_)
        watermark_->BurnIn(frame);
}

BurnInLayers OverlaySet::BurnInSnapshot() const {
    BurnInLayers layers;
    // Optional assignment copies the boxes, so later changes to the set do not reach the snapshot.
    layers.picture_ = pictureBox_;
    layers.watermark_ = watermarkBox_;
    return layers;
}

void OverlaySet::DropActive(const CDrawObject* object) {
    if (object && active_ == object)
        active_ = nullptr;
}

void OverlaySet::CreateCropBox() {
    // Removing first clears active_ when it points at the old box.
    RemoveCropBox();
    cropBox_.emplace();
    cropBox_->SetFrameSize(frame_);
}

void OverlaySet::CreateCropBox(const cv::Rect& rect, bool keepAspect) {
    CreateCropBox();
    // Only left and top are raised; the bottom-right corner stays, so (-10, 5, 100, 50) becomes
    // (0, 5, 90, 50).
    const int left = std::max(rect.x, 0), top = std::max(rect.y, 0);
    cropBox_->SetRect(cv::Rect(cv::Point(left, top), rect.br()), keepAspect);
}

void OverlaySet::RemoveCropBox() {
    if (!cropBox_)
        return;
    DropActive(&*cropBox_);
    cropBox_.reset();
}

bool OverlaySet::GetCropBoxRect(cv::Rect& rect) const {
    if (!cropBox_ || !cropBox_->IsDefined())
        return false;
    rect = cropBox_->GetRect();
    return true;
}

void OverlaySet::SetPictureInPictureRect(const cv::Rect& rect) {
    if (!pictureBox_)
        pictureBox_.emplace();
    // Normalised: a rectangle given right-to-left or bottom-to-top covers the same area.
    const cv::Point tl(std::min(rect.x, rect.x + rect.width),
                       std::min(rect.y, rect.y + rect.height));
    pictureBox_->SetRect(cv::Rect(tl, cv::Size(std::abs(rect.width), std::abs(rect.height))),
                         false);
}

bool OverlaySet::GetPictureInPictureRect(cv::Rect& rect) const {
    if (!pictureBox_)
        return false;
    rect = pictureBox_->GetRect();
    return true;
}

void OverlaySet::RemovePictureInPicture() {
    if (!pictureBox_)
        return;
    DropActive(&*pictureBox_);
    pictureBox_.reset();
}

void OverlaySet::SetPictureInPictureImage(const cv::Mat& bgr) {
    if (pictureBox_)
        pictureBox_->SetImage(bgr);
}

void OverlaySet::SetPictureInPictureTurning(bool on, double angle) {
    if (pictureBox_)
        pictureBox_->SetTurning(on, angle);
}

bool OverlaySet::SetWatermark(const WatermarkDescription& description) {
    // An existing box is configured in place. A new box is stored only when its configuration
    // succeeds, so a failed first call leaves no watermark box.
    if (watermarkBox_)
        return watermarkBox_->Configure(description);
    CWaterMarkObject box;
    if (!box.Configure(description))
        return false;
    watermarkBox_.emplace(std::move(box));
    return true;
}

bool OverlaySet::GetWatermark(WatermarkDescription& description) const {
    if (!watermarkBox_)
        return false;
    description = watermarkBox_->Description();
    return true;
}

void OverlaySet::RemoveWatermark() {
    if (!watermarkBox_)
        return;
    DropActive(&*watermarkBox_);
    watermarkBox_.reset();
}

void OverlaySet::SetFrameSize(cv::Size frame) {
    frame_ = frame;
    if (cropBox_)
        cropBox_->SetFrameSize(frame);
}

void OverlaySet::TurnBy(int delta) {
    // The crop box turns using the size from before the turn. Without a known frame size it is
    // left as is, and deltas other than 90, 180 and 270 leave it untouched.
    if (cropBox_ && !frame_.empty()) {
        if (delta == 90)
            cropBox_->TurnBy90(frame_);
        if (delta == 180)
            cropBox_->TurnBy180(frame_);
        if (delta == 270)
            cropBox_->TurnBy270(frame_);
    }
    // Quarter turns swap width and height after the crop box has turned; this also forwards the
    // new size to the crop box.
    if (delta == 90 || delta == 270)
        SetFrameSize({frame_.height, frame_.width});
}

bool OverlaySet::LeftPress(cv::Point point, double scale) {
    CDrawObject* candidates[] = {pictureBox_ ? &*pictureBox_ : nullptr,
                                 watermarkBox_ ? &*watermarkBox_ : nullptr,
                                 cropBox_ ? &*cropBox_ : nullptr};
    // Cleared first, so a press that no object takes leaves no active object.
    active_ = nullptr;
    for (CDrawObject* object : candidates) {
        if (!object)
            continue;
        // Every object other than the one that took the press is deselected, including those that
        // refused it before.
        if (!active_ && object->Press(point, scale)) {
            active_ = object;
        } else {
            object->Select(false);
        }
    }
    return active_ != nullptr;
}

CDrawObject* OverlaySet::MouseTarget() {
    if (active_)
        return active_;
    // A crop box not yet drawn follows the mouse with no press, so the first drag defines it.
    if (cropBox_ && !cropBox_->IsDefined())
        return &*cropBox_;
    return nullptr;
}

bool OverlaySet::MouseMove(cv::Point point, double scale, bool leftButtonDown) {
    CDrawObject* target = MouseTarget();
    if (!target)
        return false;
    if (leftButtonDown)
        target->Drag(point, scale);
    // The result tells the display to show Cursor() rather than pan.
    return target->IsOver(point, scale);
}

void OverlaySet::LeftRelease(cv::Point point, double scale) {
    if (active_)
        active_->Release(point, scale);
}

void OverlaySet::RightPress(cv::Point point, double scale) {
    // Without a crop box, right presses are ignored. With one, it is replaced by a fresh undefined
    // box that the press starts drawing.
    if (!cropBox_)
        return;
    CreateCropBox();
    if (pictureBox_)
        pictureBox_->Select(false);
    if (watermarkBox_)
        watermarkBox_->Select(false);
    cropBox_->Press(point, scale);
    active_ = &*cropBox_;
}

void OverlaySet::RightRelease(cv::Point point, double scale) {
    // Only a crop box made active by a press receives the release.
    if (cropBox_ && active_ == &*cropBox_)
        cropBox_->Release(point, scale);
}

void OverlaySet::DeselectCropBox() {
    if (cropBox_)
        cropBox_->Select(false);
}

OverlayCursor OverlaySet::Cursor() const {
    if (active_)
        return active_->Cursor();
    // A cross invites the user to draw the pending crop box.
    if (cropBox_ && !cropBox_->IsDefined())
        return OverlayCursor::Cross;
    return OverlayCursor::Arrow;
}

}  // namespace lumigrab
