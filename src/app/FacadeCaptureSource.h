// The processing chain's view of a real camera facade.
#pragma once

#include "app/CaptureSources.h"
#include "camera/LumigrabClass.h"

#include <optional>

namespace lumigrab {

// Thread-bound like the facade it wraps.
class FacadeCaptureSource : public ICaptureSource {
public:
    explicit FacadeCaptureSource(CLumigrabClass& facade) : facade_(facade) {}

    // A crop box (stream coordinates) that replaces the preview's own, for
    // callers without a crop box on screen (lumigrab-cli capture --crop box=...).
    void OverrideCropRect(const CropEdges& box) { cropOverride_ = box; }

    cv::Mat GetFrame() override;
    cv::Mat CaptureStill() override;
    std::vector<cv::Mat> GetCroppedFrames() override;
    cv::Mat GetFrameAsBitmap() override;
    cv::Size GetResolution() override;
    CropEdges GetCropRect() override;

private:
    CLumigrabClass& facade_;
    std::optional<CropEdges> cropOverride_;
};

}  // namespace lumigrab
