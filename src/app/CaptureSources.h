// What the processing chain asks of one camera facade when it takes the pictures of a
// capture. The desktop program and lumigrab-cli hand in their facades through
// FacadeCaptureSource; tests hand in scripted pictures.
//
// Called from the thread that runs the capture; implementations hand out copies, so the
// chain works on private images.
#pragma once

#include "imaging/ProcessingChain.h"

#include <opencv2/core.hpp>

#include <vector>

namespace lumigrab {

class ICaptureSource {
public:
    virtual ~ICaptureSource() = default;

    // The current preview frame (BGR); empty when none has arrived yet.
    virtual cv::Mat GetFrame() = 0;
    // A full-size still picture; empty on failure.
    virtual cv::Mat CaptureStill() = 0;
    // The preview's crop regions cut from the current frame; empty when there is no frame.
    virtual std::vector<cv::Mat> GetCroppedFrames() = 0;
    // The preview picture with the picture-in-picture view burned in.
    virtual cv::Mat GetFrameAsBitmap() = 0;
    // The stream's width and height.
    virtual cv::Size GetResolution() = 0;
    // The preview's crop box in stream coordinates.
    virtual CropEdges GetCropRect() = 0;
};

// The facades of the three camera roles; any may be missing.
struct CaptureDevices {
    ICaptureSource* document = nullptr;
    ICaptureSource* portrait = nullptr;
    ICaptureSource* additional = nullptr;
};

}  // namespace lumigrab
