/*
 * Tests how the preview draws and uses document outlines, with the detector replaced by a callback
 * that returns a chosen answer and records how often it ran and with which mode and threshold.
 * Each test sets outline, crop-box or overlay options, delivers a page to the main slot, waits
 * until the display receives it, then checks drawn pixels, the Outlines list, the
 * picture-in-picture turn or the images GetCroppedFrames cuts out. The answer lives in a shared
 * object, so tests change it after the preview is built.
 */
#include "preview/PreviewTestSupport.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <memory>

namespace lumigrab {
namespace {

using testing::Deliver;
using testing::Packed;
using testing::RecordingDisplay;
using testing::SameImage;

// Stands in for document detection: answers with fixed outlines and remembers its arguments.
struct FakeDetection {
    // The outlines every call returns; tests set it before delivering the frame that should use
    // it.
    std::vector<cv::RotatedRect> answer;
    std::atomic<int> calls{0};
    // Both start at -1, so a test can tell that the callback never ran; atomics let the test read
    // them while the callback writes them.
    std::atomic<int> mode{-1};
    std::atomic<float> threshold{-1};
};

class PreviewOutlineTest : public ::testing::Test {
protected:
    // detection_ is declared before preview_, so it is built first and the lambda's copy of the
    // pointer is never empty; the copy also keeps the object alive as long as the preview holds
    // the callback.
    PreviewOutlineTest()
        : detection_(std::make_shared<FakeDetection>()),
          preview_([d = detection_](const cv::Mat&, int mode, float threshold) {
              ++d->calls;
              d->mode = mode;
              d->threshold = threshold;
              return d->answer;
          }) {}

    void SetUp() override { ASSERT_TRUE(preview_.Create(&display_, {})); }

    // Shows the page and returns what the display received.
    cv::Mat ShowPage() {
        const size_t shown = display_.FrameCount();
        EXPECT_TRUE(Deliver(*preview_.InputSlot(CShowVideoPro::kMainSlot), Packed(page_),
                            page_.cols, page_.rows, kSubtypeDecodedBGR));
        EXPECT_TRUE(display_.WaitForFrames(shown + 1));
        return display_.LastFrame();
    }

    // A picture-in-picture frame produces no display frame, so this waits on the overlay-change
    // count instead.
    void ShowPortrait(const cv::Mat& portrait) {
        const int changes = display_.OverlayChanges();
        ASSERT_TRUE(Deliver(*preview_.InputSlot(CShowVideoPro::kPictureInPictureSlot),
                            Packed(portrait), portrait.cols, portrait.rows, kSubtypeDecodedBGR));
        ASSERT_TRUE(display_.WaitForOverlayChanges(changes + 1));
    }

    std::shared_ptr<FakeDetection> detection_;
    RecordingDisplay display_;
    CShowVideoPro preview_;
    cv::Mat page_ = cv::Mat(40, 60, CV_8UC3, cv::Scalar(128, 128, 128));
};

// The answer is 30 x 20 centred at (30, 20), so its top side runs along row 10: pixel (10, 30)
// must be blue in BGR and the centre (20, 30) keeps the page grey.
TEST_F(PreviewOutlineTest, OutlinesAreDrawnOnTheShownFrameOnly) {
    detection_->answer = {cv::RotatedRect({30, 20}, {30, 20}, 0)};
    preview_.SetOutlineDetection(true, 1, 0.07f);
    const cv::Mat shown = ShowPage();
    EXPECT_EQ(shown.at<cv::Vec3b>(10, 30), cv::Vec3b(255, 0, 0));      // top side, blue
    EXPECT_EQ(shown.at<cv::Vec3b>(20, 30), cv::Vec3b(128, 128, 128));  // inside untouched
    cv::Mat current;
    preview_.GetCurrentFrame(current);
    EXPECT_TRUE(SameImage(current, page_));
    ASSERT_EQ(preview_.Outlines().size(), 1u);
    EXPECT_EQ(preview_.Outlines()[0].center, cv::Point2f(30, 20));
    EXPECT_EQ(detection_->mode, 1);
    EXPECT_FLOAT_EQ(detection_->threshold, 0.07f);
}

// The same outline drawn by highlight comes out green, and highlight does not turn detection on.
TEST_F(PreviewOutlineTest, HighlightDrawsInGreenWithoutDetection) {
    detection_->answer = {cv::RotatedRect({30, 20}, {30, 20}, 0)};
    preview_.SetOutlineHighlight(true, 0, 0.03f);
    const cv::Mat shown = ShowPage();
    EXPECT_EQ(shown.at<cv::Vec3b>(10, 30), cv::Vec3b(0, 255, 0));
    EXPECT_FALSE(preview_.IsOutlineDetectionOn());
}

// An empty answer with detection on gives one outline covering the whole 60 x 40 frame: centre
// (30, 20), size 60 x 40, angle 0.
TEST_F(PreviewOutlineTest, NothingFoundMeansTheWholeFrame) {
    preview_.SetOutlineDetection(true, 0, 0.03f);
    ShowPage();
    const std::vector<cv::RotatedRect> outlines = preview_.Outlines();
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0].center, cv::Point2f(30, 20));
    EXPECT_EQ(outlines[0].size, cv::Size2f(60, 40));
    EXPECT_EQ(outlines[0].angle, 0);
}

// With detection off the callback is never called; switching it off later empties the list at
// once, without a new frame.
TEST_F(PreviewOutlineTest, DetectionOffFindsNothingAndClearsTheList) {
    detection_->answer = {cv::RotatedRect({30, 20}, {30, 20}, 0)};
    ShowPage();
    EXPECT_EQ(detection_->calls, 0);
    EXPECT_TRUE(preview_.Outlines().empty());
    preview_.SetOutlineDetection(true, 0, 0.03f);
    ShowPage();
    EXPECT_EQ(preview_.Outlines().size(), 1u);
    preview_.SetOutlineDetection(false, 0, 0.03f);
    EXPECT_TRUE(preview_.Outlines().empty());
}

// A page seen at an angle (a trapezoid) and the rectangle detection encloses it with: with
// deformation correction on, the preview draws the page's own slanted side, not the
// rectangle's.
TEST_F(PreviewOutlineTest, DeformationShowsThePagesOwnCorners) {
    page_ = cv::Mat(600, 800, CV_8UC3, cv::Scalar(50, 55, 60));
    const std::vector<cv::Point> trapezoid = {{240, 120}, {560, 120}, {660, 500}, {140, 500}};
    cv::fillConvexPoly(page_, trapezoid, cv::Scalar(230, 230, 230), cv::LINE_AA);
    detection_->answer = {cv::RotatedRect({400, 310}, {520, 380}, 0)};
    preview_.SetOutlineDetection(true, 0, 0.03f);
    preview_.SetOutlineDeformation(true);
    const cv::Mat shown = ShowPage();
    const cv::Vec3b blue(255, 0, 0);
    // Half-way down, the page's left side runs at x = 190; the rectangle's at x = 140.
    EXPECT_NE(shown.at<cv::Vec3b>(310, 142), blue);
    int drawn = 0;
    for (int x = 180; x <= 198; ++x)
        drawn += shown.at<cv::Vec3b>(310, x) == blue;
    EXPECT_GT(drawn, 0);

    preview_.SetOutlineDeformation(false);
    EXPECT_EQ(ShowPage().at<cv::Vec3b>(310, 142), blue);
}

// An outline at 80 degrees should turn the picture-in-picture by 80 - 90 = -10 degrees, about
// -0.1745 radians; the block ends the overlays handle before the preview is used again.
TEST_F(PreviewOutlineTest, DocumentAngleTurnsThePictureInPicture) {
    preview_.SetPictureInPictureRect({0, 0, 10, 10});
    detection_->answer = {cv::RotatedRect({30, 20}, {30, 20}, 80)};
    preview_.SetOutlineDetection(true, 0, 0.03f);
    ShowPage();
    {
        auto overlays = preview_.Overlays();
        ASSERT_TRUE(overlays->PictureInPicture()->IsTurning());
        EXPECT_NEAR(overlays->PictureInPicture()->EffectiveAngle(), -10 * CV_PI / 180, 1e-6);
    }
    preview_.SetOutlineDetection(false, 0, 0.03f);
    ShowPage();
    EXPECT_FALSE(preview_.Overlays()->PictureInPicture()->IsTurning());
}

// With neither outlines nor a crop box, one full-size image comes back with the overlays burned
// in: red at row 4, column 5 inside the box at (2, 2), changed pixels in the watermark's 20 x 20
// target, and grey at row 35, column 55, outside both.
TEST_F(PreviewOutlineTest, CroppedFramesWithoutOutlinesOrCropBoxAreTheWholeBurnedFrame) {
    ShowPage();
    preview_.SetPictureInPictureRect({2, 2, 8, 6});
    ShowPortrait(cv::Mat(6, 8, CV_8UC3, cv::Scalar(0, 0, 255)));
    WatermarkDescription watermark;
    watermark.text = "W";
    watermark.size = 20;
    watermark.colorRef = 0x00FF00;  // green
    watermark.transparency = 0;
    watermark.target = {30, 10, 20, 20};
    ASSERT_TRUE(preview_.SetWatermark(watermark));

    std::vector<cv::Mat> cropped;
    preview_.GetCroppedFrames(cropped);
    ASSERT_EQ(cropped.size(), 1u);
    ASSERT_EQ(cropped[0].size(), page_.size());
    EXPECT_EQ(cropped[0].at<cv::Vec3b>(4, 5), cv::Vec3b(0, 0, 255));
    const cv::Mat watermarkArea = cropped[0](cv::Rect(30, 10, 20, 20));
    EXPECT_GT(cv::countNonZero(watermarkArea.reshape(1) != 128), 0);
    EXPECT_EQ(cropped[0].at<cv::Vec3b>(35, 55), cv::Vec3b(128, 128, 128));
}

// On the 60 x 40 page a box at (50, 30) of 20 x 20 is cut to 10 x 10, and a box wholly outside the
// frame gives no image at all.
TEST_F(PreviewOutlineTest, CropBoxIsClampedToTheFrame) {
    ShowPage();
    struct {
        const char* name;
        cv::Rect box;
        size_t images;
        cv::Size size;
    } cases[] = {
        {"inside", {10, 5, 20, 10}, 1, {20, 10}},
        {"over the right and bottom edges", {50, 30, 20, 20}, 1, {10, 10}},
        {"beyond the frame", {70, 50, 10, 10}, 0, {}},
    };
    for (const auto& c : cases) {
        preview_.SetCropBox(c.box, false);
        std::vector<cv::Mat> cropped;
        preview_.GetCroppedFrames(cropped);
        ASSERT_EQ(cropped.size(), c.images) << c.name;
        if (c.images) {
            EXPECT_EQ(cropped[0].size(), c.size) << c.name;
        }
    }
}

// Showing the crop box before any box is drawn gives no image, not the whole frame.
TEST_F(PreviewOutlineTest, UndrawnCropBoxGivesNoImage) {
    ShowPage();
    preview_.ShowCropBox(true);
    std::vector<cv::Mat> cropped;
    preview_.GetCroppedFrames(cropped);
    EXPECT_TRUE(cropped.empty());
}

// Each outline at angle 0 exactly covers one patch, for example centre (15, 10) with size 10 x 8
// spans columns 10 to 19 and rows 6 to 13, so each cut-out is one solid colour, in the answer's
// order, with rows and columns swapped from the size's width and height.
TEST_F(PreviewOutlineTest, EachOutlineIsCutOutUpright) {
    page_.setTo(cv::Scalar(0, 0, 0));
    cv::Mat(page_, cv::Rect(10, 6, 10, 8)).setTo(cv::Scalar(10, 20, 30));
    cv::Mat(page_, cv::Rect(36, 20, 14, 12)).setTo(cv::Scalar(40, 50, 60));
    detection_->answer = {cv::RotatedRect({15, 10}, {10, 8}, 0),
                          cv::RotatedRect({43, 26}, {14, 12}, 0)};
    preview_.SetOutlineDetection(true, 1, 0.03f);
    ShowPage();
    std::vector<cv::Mat> cropped;
    preview_.GetCroppedFrames(cropped);
    ASSERT_EQ(cropped.size(), 2u);
    EXPECT_TRUE(SameImage(cropped[0], cv::Mat(8, 10, CV_8UC3, cv::Scalar(10, 20, 30))));
    EXPECT_TRUE(SameImage(cropped[1], cv::Mat(12, 14, CV_8UC3, cv::Scalar(40, 50, 60))));
}

}  // namespace
}  // namespace lumigrab
