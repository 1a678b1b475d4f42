// A camera facade stand-in that hands out scripted pictures.
#pragma once

#include "app/CaptureSources.h"

#include <vector>

namespace lumigrab {

class FakeCaptureSource : public ICaptureSource {
public:
    cv::Mat frame;
    cv::Mat still;
    cv::Mat bitmap;
    std::vector<cv::Mat> regions;
    cv::Size resolution;
    CropEdges crop;
    // GetFrame answers empty this many times first, as a camera that is still starting.
    int emptyFramesFirst = 0;

    cv::Mat GetFrame() override {
        if (emptyFramesFirst > 0) {
            --emptyFramesFirst;
            return {};
        }
        return frame.clone();
    }
    cv::Mat CaptureStill() override { return still.clone(); }
    std::vector<cv::Mat> GetCroppedFrames() override { return regions; }
    cv::Mat GetFrameAsBitmap() override { return bitmap.clone(); }
    cv::Size GetResolution() override { return resolution.empty() ? frame.size() : resolution; }
    CropEdges GetCropRect() override { return crop; }
};

}  // namespace lumigrab
