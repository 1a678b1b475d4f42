#include "preview/PreviewTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace lumigrab {
namespace {

using testing::RecordingDisplay;

std::vector<cv::RotatedRect> CentreOutline(const cv::Mat& frame, int, float) {
    return {cv::RotatedRect({frame.cols / 2.0f, frame.rows / 2.0f},
                            {frame.cols / 2.0f, frame.rows / 2.0f}, 0)};
}

// True when every pixel of the image has the same value: a frame copied whole.
bool Uniform(const cv::Mat& image) {
    double low = 0, high = 0;
    cv::minMaxLoc(image.reshape(1), &low, &high);
    return low == high;
}

// Sources fill both slots while other threads turn the preview, change its margins and
// outline detection, move overlays and ask for frames. Every answer is a whole frame of a
// size the settings allow, and nothing waits for a display thread.
TEST(PreviewConcurrencyTest, RequestsFromOtherThreadsGetWholeFrames) {
    RecordingDisplay display;
    CShowVideoPro preview(CentreOutline);
    ASSERT_TRUE(preview.Create(&display, {}));
    preview.SetPictureInPictureRect({0, 0, 8, 8});
    std::atomic<int> sourcesRunning{2};
    std::atomic<bool> done{false};

    auto produce = [&](int slotIndex, cv::Size size) {
        FrameSlot& slot = *preview.InputSlot(slotIndex);
        for (int i = 1; i <= 200; ++i) {
            const std::vector<uint8_t> frame(size.area() * 3, static_cast<uint8_t>(i));
            while (!slot.Fill(frame.data(), static_cast<int32_t>(frame.size()), size.width,
                              size.height, kSubtypeDecodedBGR)) {
                std::this_thread::yield();
            }
        }
        --sourcesRunning;
    };
    std::thread mainSource(produce, CShowVideoPro::kMainSlot, cv::Size(64, 48));
    std::thread pictureSource(produce, CShowVideoPro::kPictureInPictureSlot, cv::Size(8, 8));

    std::thread settings([&] {
        for (int i = 0; !done; ++i) {
            preview.SetRotation(i % 2 ? 90 : 0);
            preview.SetOutlineDetection(i % 3 == 0, 0, 0.03f);
            preview.SetCropBox({i % 20, 2, 10, 10}, false);
            auto overlays = preview.Overlays();
            overlays->LeftPress({3, 3}, 1.0);
            overlays->MouseMove({4, 4}, 1.0, true);
            overlays->LeftRelease({4, 4}, 1.0);
        }
    });

    while (sourcesRunning > 0) {
        cv::Mat current;
        preview.GetCurrentFrame(current);
        if (!current.empty()) {
            ASSERT_TRUE(Uniform(current));
            ASSERT_TRUE(current.size() == cv::Size(64, 48) || current.size() == cv::Size(48, 64));
        }
        cv::Mat picture;
        preview.GetPictureInPictureFrame(picture);
        if (!picture.empty()) {
            ASSERT_TRUE(Uniform(picture));
        }
        std::vector<cv::Mat> cropped;
        preview.GetCroppedFrames(cropped);
        cv::Mat bitmap;
        preview.GetFrameAsBitmap(bitmap);
    }
    done = true;
    settings.join();
    mainSource.join();
    pictureSource.join();
    preview.Destroy();
    EXPECT_GT(display.FrameCount(), 0u);
}

}  // namespace
}  // namespace lumigrab
