/*
 * Tests a simulated document camera that draws a page scene with per-frame noise and readable
 * codes, encodes each frame as MJPEG and writes it into a FrameSlot. RunningCamera sets a camera
 * up, attaches its slot and runs it. Frames are then read through the slot helpers, either the
 * first frame or one taken after a request, so that a change is already visible. The seed fixes
 * the scene, and the tests cover page changes, the resolution list and its limits, the state
 * sequence of setup, run and stop, rotated stills and the format list.
 */
#include "camera/VirtualDocumentCamera.h"

#include "SlotReader.h"
#include "ZbarReader.h"

#include <gtest/gtest.h>

namespace lumigrab {
namespace {

// The seed chooses the scene and noise: equal seeds give byte-equal first frames.
VirtualCameraOptions SmallCamera(std::uint64_t seed) {
    VirtualCameraOptions options;
    options.seed = seed;
    options.size = {800, 600};
    options.framesPerSecond = 30;
    return options;
}

// A set-up, running camera whose frames go to its own slot.
class RunningCamera {
public:
    // EXPECT is used because ASSERT cannot be used in a constructor. The slot is attached after
    // setup and before Run. Members are destroyed in reverse order, so camera goes before slot.
    explicit RunningCamera(const VirtualCameraOptions& options) : camera(options) {
        EXPECT_EQ(camera.SetupVideo({}, {}, {}, {}, false, 0), S_OK);
        camera.SetFrameSlot(&slot);
        EXPECT_TRUE(camera.Run());
    }
    // Detaches the slot so that the camera no longer refers to it once teardown starts.
    ~RunningCamera() { camera.SetFrameSlot(nullptr); }

    test::SlotFrame FirstFrame() {
        EXPECT_TRUE(camera.WaitForFrame(1, test::kFrameBound));
        return test::Take(slot);
    }
    cv::Mat FrameAfterRequest() { return test::FrameAfterRequest(camera, slot).Decoded(); }

    FrameSlot slot;
    CVirtualDocumentCamera camera;
};

TEST(VirtualCamera, DeliversMjpgFramesOfItsSizeThroughTheSlot) {
    RunningCamera running(SmallCamera(1));
    const test::SlotFrame frame = running.FirstFrame();
    EXPECT_EQ(frame.subtype, kSubtypeMJPG);
    EXPECT_EQ(frame.width, 800);
    EXPECT_EQ(frame.height, 600);
    const cv::Mat decoded = frame.Decoded();
    ASSERT_EQ(decoded.size(), cv::Size(800, 600));
    EXPECT_EQ(running.camera.GetState(), kSourceRunning);
}

TEST(VirtualCamera, SameSeedGivesTheSameFirstFrame) {
    RunningCamera first(SmallCamera(11));
    RunningCamera second(SmallCamera(11));
    RunningCamera other(SmallCamera(12));
    const test::SlotFrame a = first.FirstFrame();
    const test::SlotFrame b = second.FirstFrame();
    ASSERT_FALSE(a.bytes.empty());
    EXPECT_EQ(a.bytes, b.bytes);
    EXPECT_NE(a.bytes, other.FirstFrame().bytes);
}

// Noise must change each frame a little, above 0.1 but below 6.0 in mean difference, while the
// scene stays.
TEST(VirtualCamera, SuccessiveFramesCarryDifferentNoise) {
    RunningCamera running(SmallCamera(2));
    const cv::Mat first = running.FirstFrame().Decoded();
    const cv::Mat next = test::NextFrame(running.camera, running.slot).Decoded();
    const double difference = test::MeanDifference(first, next);
    EXPECT_GT(difference, 0.1);
    EXPECT_LT(difference, 6.0) << "noise only, the scene stays";
}

// A new page differs from the first by more than 8. Clearing the plate removes the white page, so
// the green mean falls by over 30. Laying page 0 down again brings back a frame within 6 of the
// first.
TEST(VirtualCamera, NewPageAndClearPlateChangeTheScene) {
    RunningCamera running(SmallCamera(3));
    const cv::Mat firstPage = running.FirstFrame().Decoded();
    EXPECT_EQ(running.camera.CurrentPage(), 0);

    running.camera.LayDownNextPage();
    EXPECT_EQ(running.camera.CurrentPage(), 1);
    const cv::Mat secondPage = running.FrameAfterRequest();
    EXPECT_GT(test::MeanDifference(firstPage, secondPage), 8.0);

    running.camera.ClearPlate();
    EXPECT_EQ(running.camera.CurrentPage(), kEmptyPlate);
    const cv::Mat plate = running.FrameAfterRequest();
    EXPECT_LT(cv::mean(plate)[1] + 30, cv::mean(secondPage)[1]) << "the white page is gone";

    running.camera.LayDownPage(0);
    const cv::Mat again = running.FrameAfterRequest();
    EXPECT_LT(test::MeanDifference(firstPage, again), 6.0) << "page 0 lies where it lay";
}

// Works without setup; a negative page leaves page 4 in place.
TEST(VirtualCamera, NegativePageRequestIsIgnored) {
    CVirtualDocumentCamera camera(SmallCamera(1));
    camera.LayDownPage(4);
    camera.LayDownPage(-3);
    EXPECT_EQ(camera.CurrentPage(), 4);
}

// A larger frame than SmallCamera's; its texts follow from the seed and page, here 21 and 0.
TEST(VirtualCamera, FrameCarriesReadableCodes) {
    VirtualCameraOptions options = SmallCamera(21);
    options.size = {1600, 1200};
    RunningCamera running(options);
    const std::vector<test::ReadCode> codes = test::ReadCodes(running.FirstFrame().Decoded());
    EXPECT_TRUE(test::Contains(codes, "CODE-128", DemoPageBarcodeText(21, 0)));
    EXPECT_TRUE(test::Contains(codes, "QR-Code", DemoPageQrText(21, 0)));
}

TEST(VirtualCamera, ResolutionChangeAppliesToFollowingFrames) {
    RunningCamera running(SmallCamera(4));
    running.FirstFrame();
    ASSERT_EQ(running.camera.SetResolution(640, 480), S_OK);
    const test::SlotFrame frame = test::FrameAfterRequest(running.camera, running.slot);
    EXPECT_EQ(cv::Size(frame.width, frame.height), cv::Size(640, 480));
    EXPECT_EQ(frame.Decoded().size(), cv::Size(640, 480));
}

// The list starts at 2592x1944, and ordinals outside 0..count-1 answer -1. The overload with ids
// answers with the same count.
TEST(VirtualCamera, AnswersResolutionQueriesWithItsList) {
    CVirtualDocumentCamera camera;
    const int count = camera.CountResolutions();
    ASSERT_GT(count, 1);
    int width = 0, height = 0;
    ASSERT_EQ(camera.GetResolution(0, width, height), 0);
    EXPECT_EQ(cv::Size(width, height), cv::Size(2592, 1944));
    EXPECT_EQ(camera.GetResolution(count, width, height), -1);
    EXPECT_EQ(camera.GetResolution(-1, width, height), -1);
    EXPECT_EQ(camera.CountResolutions("0000", "0000", 0), count);

    ASSERT_EQ(camera.SelectResolution(count - 1), S_OK);
    int current = 0, currentHeight = 0;
    camera.GetCurrentResolution(current, currentHeight);
    ASSERT_EQ(camera.GetResolution(count - 1, width, height), 0);
    EXPECT_EQ(cv::Size(current, currentHeight), cv::Size(width, height));
    EXPECT_EQ(camera.SelectResolution(count), E_FAIL);
}

// Zero, negative and too-large sizes all give E_FAIL and leave the default 2592x1944 in place.
TEST(VirtualCamera, RefusesSizesOutsideItsRange) {
    CVirtualDocumentCamera camera;
    for (const cv::Size size : {cv::Size(0, 480), cv::Size(640, 0), cv::Size(-640, 480),
                                cv::Size(640, -1), cv::Size(100000, 480)}) {
        EXPECT_EQ(camera.SetResolution(size.width, size.height), E_FAIL) << size;
    }
    int width = 0, height = 0;
    camera.GetCurrentResolution(width, height);
    EXPECT_EQ(cv::Size(width, height), cv::Size(2592, 1944)) << "refusals change nothing";
}

// An unusable configured size makes setup return a negative value and blocks Run and stills.
TEST(VirtualCamera, SetUpFailsForAnUnusableConfiguredSize) {
    VirtualCameraOptions options;
    options.size = {0, -4};
    CVirtualDocumentCamera camera(options);
    EXPECT_LT(camera.SetupVideo({}, {}, {}, {}, false, 0), 0);
    EXPECT_EQ(camera.GetState(), kSourceNotSetUp);
    EXPECT_FALSE(camera.Run());
    EXPECT_TRUE(camera.CaptureStill().empty());
}

TEST(VirtualCamera, StatesFollowSetUpRunAndStop) {
    CVirtualDocumentCamera camera(SmallCamera(5));
    EXPECT_EQ(camera.GetState(), kSourceNotSetUp);
    EXPECT_FALSE(camera.Stop());
    ASSERT_EQ(camera.SetupVideo({}, {}, {}, {}, false, 0), S_OK);
    EXPECT_EQ(camera.GetState(), kSourceSetUp);
    EXPECT_TRUE(camera.Run());
    EXPECT_EQ(camera.GetState(), kSourceRunning);
    EXPECT_TRUE(camera.Stop());
    EXPECT_EQ(camera.GetState(), kSourceSetUp);
}

// The still uses the configured 800x600; a rotation of 90 swaps it to 600x800.
TEST(VirtualCamera, StillIsFullSizeAndTurnedByTheRotation) {
    CVirtualDocumentCamera camera(SmallCamera(6));
    ASSERT_EQ(camera.SetupVideo({}, {}, {}, {}, false, 0), S_OK);
    EXPECT_EQ(camera.CaptureStill().size(), cv::Size(800, 600));
    camera.SetRotation(90);
    EXPECT_EQ(camera.CaptureStill().size(), cv::Size(600, 800));
}

TEST(VirtualCamera, ListsOnlyMjpg) {
    CVirtualDocumentCamera camera;
    std::vector<int> formats;
    ASSERT_TRUE(camera.ListStreamFormats(formats));
    EXPECT_EQ(formats, std::vector<int>{kStreamMjpg});
}

}  // namespace
}  // namespace lumigrab
