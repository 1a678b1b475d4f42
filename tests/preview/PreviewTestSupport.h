// Test helpers for the preview: a display that records what it is told, frame makers, and
// waiting for the preview's threads to hand a frame through.
#pragma once

#include "camera/JpegTestSupport.h"
#include "camera/frame/FrameSlot.h"
#include "camera/frame/JpegDecoder.h"
#include "preview/PreviewDisplay.h"
#include "preview/ShowVideoPro.h"

#include <opencv2/core.hpp>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// ThreadSanitizer: OpenCV is not instrumented, so the atomic reference counts of cv::Mat are
// invisible to it, and a matrix freed by its last holder on one thread looks like a race with
// reads another thread made while it still held a reference. Only that release inside OpenCV
// is suppressed. (Each test program is one source file, so this is defined once per program.)
extern "C" const char* __tsan_default_suppressions() {
    return "race:cv::Mat::deallocate\n";
}

namespace lumigrab::testing {

// Records every call; ShowFrame() may come from the rendering thread.
class RecordingDisplay : public IPreviewDisplay {
public:
    void ShowFrame(const cv::Mat& frame) override {
        std::lock_guard lock(mutex_);
        frames_.push_back(frame);
        changed_.notify_all();
    }
    void OverlaysChanged() override {
        std::lock_guard lock(mutex_);
        ++overlayChanges_;
        changed_.notify_all();
    }
    void Rotated(int delta) override {
        std::lock_guard lock(mutex_);
        rotations_.push_back(delta);
    }
    void SetVisible(bool visible) override {
        std::lock_guard lock(mutex_);
        visible_ = visible;
    }
    void MoveTo(const cv::Rect& rect) override {
        std::lock_guard lock(mutex_);
        moves_.push_back(rect);
    }
    void Zoom(bool in) override {
        std::lock_guard lock(mutex_);
        zooms_.push_back(in);
    }
    void AllowMouseInteraction(bool allow) override {
        std::lock_guard lock(mutex_);
        mouseAllowed_ = allow;
    }
    void ShowMatrix(const cv::Mat& matrix, int value) override {
        std::lock_guard lock(mutex_);
        matrixValue_ = value;
        matrixSize_ = matrix.size();
    }

    // Waits (up to a generous bound, so a broken preview fails instead of hanging) until at
    // least count frames were shown.
    bool WaitForFrames(size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20),
                                 [&] { return frames_.size() >= count; });
    }
    bool WaitForOverlayChanges(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20),
                                 [&] { return overlayChanges_ >= count; });
    }
    size_t FrameCount() {
        std::lock_guard lock(mutex_);
        return frames_.size();
    }
    cv::Mat LastFrame() {
        std::lock_guard lock(mutex_);
        return frames_.empty() ? cv::Mat() : frames_.back();
    }
    int OverlayChanges() {
        std::lock_guard lock(mutex_);
        return overlayChanges_;
    }
    std::vector<int> Rotations() {
        std::lock_guard lock(mutex_);
        return rotations_;
    }

    bool visible_ = false;
    std::vector<cv::Rect> moves_;
    std::vector<bool> zooms_;
    bool mouseAllowed_ = true;
    int matrixValue_ = -1;
    cv::Size matrixSize_;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<cv::Mat> frames_;
    int overlayChanges_ = 0;
    std::vector<int> rotations_;
};

// Polls a condition the preview's threads bring about (bounded, so a fault fails the test).
inline bool WaitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Fills a slot as a source does, waiting until the slot is free.
inline bool Deliver(FrameSlot& slot, const std::vector<uint8_t>& data, int width, int height,
                    const MediaSubtype& subtype) {
    if (!WaitUntil([&] { return slot.IsWritable(); }))
        return false;
    return slot.Fill(data.data(), static_cast<int32_t>(data.size()), width, height, subtype);
}

// Delivers a frame the preview must drop, and waits until the decoding thread has taken it.
inline bool DeliverAndWaitConsumed(FrameSlot& slot, const std::vector<uint8_t>& data, int width,
                                   int height, const MediaSubtype& subtype) {
    return Deliver(slot, data, width, height, subtype) &&
           WaitUntil([&] { return slot.State() == FrameSlot::kConsumed; });
}

inline std::vector<uint8_t> Packed(const cv::Mat& bgr) {
    const cv::Mat continuous = bgr.isContinuous() ? bgr : bgr.clone();
    return std::vector<uint8_t>(continuous.datastart, continuous.dataend);
}

inline std::vector<uint8_t> BottomUp(const cv::Mat& bgr) {
    cv::Mat flipped;
    cv::flip(bgr, flipped, 0);
    return Packed(flipped);
}

// What the preview's decoding thread makes of a colour JPEG frame.
inline cv::Mat PreviewDecode(const std::vector<uint8_t>& jpeg) {
    JpegDecoder decoder(JpegDecoder::Transform::Fast);
    if (!decoder.Start(jpeg.data(), jpeg.size()))
        return {};
    cv::Mat bgr(decoder.Height(), decoder.Width(), CV_8UC3);
    return decoder.Finish(bgr.data, bgr.step) ? bgr : cv::Mat();
}

// A picture whose every pixel differs, so crops and turns are easy to check.
inline cv::Mat Gradient(int width, int height) {
    cv::Mat picture(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.at<cv::Vec3b>(y, x) = cv::Vec3b(x % 256, y % 256, (x * 7 + y * 3) % 256);
    return picture;
}

inline bool SameImage(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

}  // namespace lumigrab::testing
