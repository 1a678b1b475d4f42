/*
 * Adapts a CLumigrabClass facade's out-parameter calls to ICaptureSource's return values: each
 * method fills a default-constructed local and returns it.
 */
#include "app/FacadeCaptureSource.h"

namespace lumigrab {

cv::Mat FacadeCaptureSource::GetFrame() {
    cv::Mat frame;
    facade_.GetFrame(frame);
    return frame;
}

cv::Mat FacadeCaptureSource::CaptureStill() {
    cv::Mat image;
    facade_.CaptureStill(image);
    return image;
}

std::vector<cv::Mat> FacadeCaptureSource::GetCroppedFrames() {
    std::vector<cv::Mat> frames;
    facade_.GetCroppedFrames(frames);
    return frames;
}

cv::Mat FacadeCaptureSource::GetFrameAsBitmap() {
    cv::Mat frame;
    facade_.GetFrameAsBitmap(frame);
    return frame;
}

cv::Size FacadeCaptureSource::GetResolution() {
    int width = 0, height = 0;
    facade_.GetResolution(width, height);
    return {width, height};
}

CropEdges FacadeCaptureSource::GetCropRect() {
    if (cropOverride_)
        return *cropOverride_;
    cv::Rect box;
    facade_.GetCropRect(box);
    // The facade's box is x, y, width, height, so (10, 20, 100, 50) becomes the edges 10, 20, 110,
    // 70.
    return {box.x, box.y, box.x + box.width, box.y + box.height};
}

}  // namespace lumigrab
