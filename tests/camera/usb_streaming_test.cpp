// The USB camera streams, takes still pictures, hears its snapshot button and survives the
// failures of real USB cameras, all on simulated UVC cameras.
#include "UsbTestRig.h"

#include "camera/FrameSourceFactory.h"
#include "camera/LumigrabClass.h"
#include "camera/frame/JpegDecoder.h"
#include "camera/usb/UsbStatus.h"

#include <gtest/gtest.h>

#include <atomic>

namespace lumigrab {
namespace {

using test::CameraWith;
using test::FakeCameraSpec;
using test::UsbRig;
using test::WaitUntil;

// The slot's frame copied out, and the slot freed for the next one.
struct TakenFrame {
    std::vector<uint8_t> bytes;
    int width = 0;
    int height = 0;
    MediaSubtype subtype;
};

// Frees the slot first so the camera may fill it again, then waits for the next frame and copies
// it out. If the wait times out, the returned frame is empty with zero size.
TakenFrame NextFrame(FrameSlot& slot) {
    slot.Release();
    TakenFrame frame;
    if (!WaitUntil([&] { return slot.IsFull(); }))
        return frame;
    frame.bytes.assign(slot.Data(), slot.Data() + slot.Size());
    frame.width = slot.Width();
    frame.height = slot.Height();
    frame.subtype = slot.Subtype();
    return frame;
}

// The simulated camera's picture is white top-left and dark bottom-right. This compares the mean
// of the first channel in those two quarter-size corners against 230 and 120, and rejects empty or
// non-3-channel images.
bool TopLeftIsWhite(const cv::Mat& picture) {
    if (picture.empty() || picture.channels() != 3)
        return false;
    const cv::Scalar topLeft =
        cv::mean(picture(cv::Rect(0, 0, picture.cols / 4, picture.rows / 4)));
    const cv::Scalar bottomRight = cv::mean(picture(
        cv::Rect(picture.cols * 3 / 4, picture.rows * 3 / 4, picture.cols / 4, picture.rows / 4)));
    return topLeft[0] > 230 && bottomRight[0] < 120;
}

struct StreamCase {
    const char* name;
    int compressedMode;
    MediaSubtype subtype;
    int framesWithoutPicture;  // frames the camera sends before the first one shown
};

class UsbStreaming : public testing::TestWithParam<StreamCase> {};

TEST_P(UsbStreaming, FramesReachTheSlotAfterTheSettlingFrames) {
    UsbRig rig;
    const StreamCase& c = GetParam();
    const int id = rig.system->AddCamera(
        CameraWith({{V4L2_PIX_FMT_MJPEG, 640, 480}, {V4L2_PIX_FMT_YUYV, 640, 480}}));
    // LimitFrames caps how many frames the simulated camera serves, so the settling frames can be
    // delivered alone.
    rig.system->LimitFrames(id, c.framesWithoutPicture);
    auto camera = rig.MakeCamera();
    FrameSlot slot;
    camera->SetCompressedStreamMode(c.compressedMode);
    ASSERT_EQ(camera->SetupVideo("0c45", "6366", "", {}, false, 0), S_OK);
    camera->SetFrameSlot(&slot);
    ASSERT_TRUE(camera->Run());
    EXPECT_EQ(camera->GetState(), kSourceRunning);

    // Once exactly the settling frames are out, a 100 ms wait shows none of them reached the slot.
    // Allowing one more frame must then fill it.
    ASSERT_TRUE(WaitUntil([&] { return rig.system->FramesServed(id) == c.framesWithoutPicture; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(slot.IsFull());
    rig.system->LimitFrames(id, c.framesWithoutPicture + 1);
    ASSERT_TRUE(WaitUntil([&] { return slot.IsFull(); }));
    EXPECT_EQ(slot.Subtype(), c.subtype);
    EXPECT_EQ(slot.Width(), 640);
    EXPECT_EQ(slot.Height(), 480);
    // Stop returns the camera to set-up state and turns off the driver's streaming.
    EXPECT_TRUE(camera->Stop());
    EXPECT_EQ(camera->GetState(), kSourceSetUp);
    EXPECT_FALSE(rig.system->IsStreaming(id));
}

INSTANTIATE_TEST_SUITE_P(Formats, UsbStreaming,
                         testing::Values(StreamCase{"CompressedDropsTwo", 1, kSubtypeMJPG, 2},
                                         StreamCase{"UncompressedShowsTheFirst", 0, kSubtypeYUY2,
                                                    0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UsbStream, EmptyBuffersAreSkipped) {
    UsbRig rig;
    FakeCameraSpec spec = CameraWith({{V4L2_PIX_FMT_YUYV, 320, 240}});
    // The camera first delivers three zero-length buffers. The first frame in the slot must be a
    // whole YUYV frame of 320*240*2 = 153,600 bytes, at two bytes per pixel.
    spec.zeroLengthFrames = 3;
    rig.system->AddCamera(spec);
    auto camera = rig.MakeCamera();
    FrameSlot slot;
    ASSERT_EQ(camera->SetupVideo("0c45", "6366", "", {}, false, 0), S_OK);
    camera->SetFrameSlot(&slot);
    ASSERT_TRUE(camera->Run());
    const TakenFrame frame = NextFrame(slot);
    EXPECT_EQ(frame.bytes.size(), 320u * 240u * 2u);
    EXPECT_EQ(frame.subtype, kSubtypeYUY2);
}

TEST(UsbStream, CompressedFramesDecodeToTheCameraPicture) {
    UsbRig rig;
    rig.system->AddCamera(CameraWith({{V4L2_PIX_FMT_MJPEG, 640, 480}}));
    auto camera = rig.MakeCamera();
    FrameSlot slot;
    camera->SetCompressedStreamMode(1);
    ASSERT_EQ(camera->SetupVideo("0c45", "6366", "", {}, false, 0), S_OK);
    camera->SetFrameSlot(&slot);
    ASSERT_TRUE(camera->Run());
    const TakenFrame frame = NextFrame(slot);
    // The MJPG bytes placed in the slot must decode to the simulated picture.
    EXPECT_TRUE(TopLeftIsWhite(DecodeJpegFrame(frame.bytes.data(), frame.bytes.size())));
}

struct StillCase {
    const char* name;
    int compressedMode;
    int rotation;
    bool running;
    int width;
    int height;
};

class UsbStill : public testing::TestWithParam<StillCase> {};

TEST_P(UsbStill, IsAFullSizeFrameTurnedByTheRotation) {
    UsbRig rig;
    rig.system->AddCamera(
        CameraWith({{V4L2_PIX_FMT_MJPEG, 640, 480}, {V4L2_PIX_FMT_YUYV, 640, 480}}));
    auto camera = rig.MakeCamera();
    const StillCase& c = GetParam();
    camera->SetCompressedStreamMode(c.compressedMode);
    camera->SetRotation(c.rotation);
    ASSERT_EQ(camera->SetupVideo("0c45", "6366", "", {}, false, 0), S_OK);
    if (c.running) {
        ASSERT_TRUE(camera->Run());
    }
    // The still is 8-bit 3-channel at the stream size. A 90-degree rotation swaps 640x480 to
    // 480x640.
    const cv::Mat still = camera->CaptureStill();
    ASSERT_EQ(still.type(), CV_8UC3);
    EXPECT_EQ(still.cols, c.width);
    EXPECT_EQ(still.rows, c.height);
    // The white quarter starts top-left; a quarter turn clockwise takes it top-right.
    const cv::Mat upright = c.rotation == 90 ? [&] {
        cv::Mat back;
        // Turning the still back counterclockwise undoes the quarter turn, so the white corner
        // check works for every case.
        cv::rotate(still, back, cv::ROTATE_90_COUNTERCLOCKWISE);
        return back;
    }()
                                              : still;
    EXPECT_TRUE(TopLeftIsWhite(upright));
    // Taking a still leaves the state as it was: a running camera keeps running and a stopped one
    // stays set up.
    EXPECT_EQ(camera->GetState(), c.running ? kSourceRunning : kSourceSetUp);
}

INSTANTIATE_TEST_SUITE_P(Cases, UsbStill,
                         testing::Values(StillCase{"CompressedRunning", 1, 0, true, 640, 480},
                                         StillCase{"UncompressedRunning", 0, 0, true, 640, 480},
                                         StillCase{"StoppedCamera", 1, 0, false, 640, 480},
                                         StillCase{"QuarterTurn", 1, 90, true, 480, 640}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UsbStill, TakenAtTheFullSizeWhenTheSetupAskedForStills) {
    UsbRig rig;
    const int id = rig.system->AddCamera(
        CameraWith({{V4L2_PIX_FMT_MJPEG, 1600, 1200}, {V4L2_PIX_FMT_MJPEG, 640, 480}}));
    auto camera = rig.MakeCamera();
    FrameSlot slot;
    camera->SetCompressedStreamMode(1);
    camera->SetResolution(640, 480);
    // The fifth argument asks for stills, so CaptureStill returns the largest size, 1600x1200,
    // while the preview keeps streaming at 640x480.
    ASSERT_EQ(camera->SetupVideo("0c45", "6366", "", {}, true, 0), S_OK);
    camera->SetFrameSlot(&slot);
    ASSERT_TRUE(camera->Run());
    const cv::Mat still = camera->CaptureStill();
    EXPECT_EQ(still.size(), cv::Size(1600, 1200));
    // The preview goes on at its own size.
    EXPECT_EQ(rig.system->CurrentFormat(id), (FrameFormat{V4L2_PIX_FMT_MJPEG, 640, 480}));
    EXPECT_TRUE(rig.system->IsStreaming(id));
    EXPECT_EQ(NextFrame(slot).width, 640);
}

TEST(UsbStill, NothingBeforeSetup) {
    UsbRig rig;
    rig.system->AddCamera(FakeCameraSpec{});
    // Without SetupVideo no device is open, so the still is empty.
    EXPECT_TRUE(rig.MakeCamera()->CaptureStill().empty());
}

TEST(UsbButton, PressRaisesTheCaptureNotification) {
    UsbRig rig;
    const int id = rig.system->AddCamera(FakeCameraSpec{});
    auto camera = rig.MakeCamera();
    std::atomic<int> presses{0};
    // The fourth argument is the snapshot-button callback. It must still fire after a Stop and a
    // second Run.
    ASSERT_EQ(camera->SetupVideo(
                  "0c45", "6366", "", [&] { ++presses; }, false, 0),
              S_OK);
    ASSERT_TRUE(camera->Run());
    rig.system->PressSnapshotButton(id);
    EXPECT_TRUE(WaitUntil([&] { return presses == 1; }));
    camera->Stop();
    ASSERT_TRUE(camera->Run());
    rig.system->PressSnapshotButton(id);
    EXPECT_TRUE(WaitUntil([&] { return presses == 2; }));
}

TEST(UsbButton, AnotherCamerasButtonIsNotHeard) {
    UsbRig rig;
    rig.system->AddCamera(FakeCameraSpec{});
    FakeCameraSpec other;
    other.vid = "046d";
    other.port = "1-4";
    const int otherId = rig.system->AddCamera(other);
    auto camera = rig.MakeCamera();
    std::atomic<int> presses{0};
    ASSERT_EQ(camera->SetupVideo(
                  "0c45", "6366", "", [&] { ++presses; }, false, 0),
              S_OK);
    ASSERT_TRUE(camera->Run());
    // A press on the other camera (046d on port 1-4) must not raise this camera's notification
    // within 100 ms.
    rig.system->PressSnapshotButton(otherId);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(presses, 0);
}

TEST(UsbUnplug, ReportsTheLossOnceAndStopsAtOnce) {
    UsbRig rig;
    const int id = rig.system->AddCamera(FakeCameraSpec{});
    auto camera = rig.MakeCamera();
    FrameSlot slot;
    ASSERT_EQ(camera->SetupVideo("0c45", "6366", "", {}, false, 0), S_OK);
    camera->SetFrameSlot(&slot);
    ASSERT_TRUE(camera->Run());
    NextFrame(slot);
    long event = -1;
    // PollDeviceEvent succeeds with 0 while nothing has happened.
    ASSERT_TRUE(camera->PollDeviceEvent(event));
    EXPECT_EQ(event, 0);

    rig.system->Unplug(id);
    // An unplug reports 1 exactly once, and the next poll is back to 0. Afterwards stills are
    // empty, Stop still succeeds, and the pair counts no devices.
    EXPECT_TRUE(WaitUntil([&] { return camera->PollDeviceEvent(event) && event == 1; }));
    EXPECT_TRUE(camera->PollDeviceEvent(event));
    EXPECT_EQ(event, 0);
    EXPECT_TRUE(camera->CaptureStill().empty());
    EXPECT_TRUE(camera->Stop());
    EXPECT_EQ(camera->CountDevices("0c45", "6366"), 0);

    rig.system->Replug(id);
    // After a replug, the same camera object can be set up and streamed again.
    ASSERT_EQ(camera->SetupVideo("0c45", "6366", "", {}, false, 0), S_OK);
    ASSERT_TRUE(camera->Run());
    EXPECT_GT(NextFrame(slot).bytes.size(), 0u);
}

TEST(UsbBusy, AnotherProgramHoldingTheCameraIsReported) {
    UsbRig rig;
    rig.system->AddCamera(FakeCameraSpec{});
    auto holder = rig.MakeCamera();
    ASSERT_EQ(holder->SetupVideo("0c45", "6366", "", {}, false, 0), S_OK);
    ASSERT_TRUE(holder->Run());
    auto camera = rig.MakeCamera();
    // While the holder streams, a second camera on the same device gets ErrnoStatus(EBUSY), keeps
    // EBUSY as its last error and cannot run.
    EXPECT_EQ(camera->SetupVideo("0c45", "6366", "", {}, false, 0), ErrnoStatus(EBUSY));
    EXPECT_EQ(camera->LastError(), EBUSY);
    EXPECT_FALSE(camera->Run());
}

struct BandwidthCase {
    const char* name;
    std::vector<FrameFormat> secondFormats;
    double busBytesPerSecond;
    bool runs;
    FrameFormat streamed;
    int frameRate;
};

class UsbBandwidth : public testing::TestWithParam<BandwidthCase> {};

// The first camera's 640x480 YUYV stream at 30 frames takes 640*480*2*30 = 18.4 MB/s of the
// simulated bus. On a 25 MB/s bus, about 6.6 MB/s is left for the second camera.
TEST_P(UsbBandwidth, SecondCameraFallsBackBeforeGivingUp) {
    UsbRig rig;
    const BandwidthCase& c = GetParam();
    rig.system->SetBusBandwidth(c.busBytesPerSecond);
    rig.system->AddCamera(CameraWith({{V4L2_PIX_FMT_YUYV, 640, 480}}));
    FakeCameraSpec second = CameraWith(c.secondFormats);
    second.vid = "046d";
    second.port = "1-4";
    const int secondId = rig.system->AddCamera(second);

    auto first = rig.MakeCamera();
    ASSERT_EQ(first->SetupVideo("0c45", "6366", "", {}, false, 0), S_OK);
    ASSERT_TRUE(first->Run());
    auto camera = rig.MakeCamera();
    camera->SetResolution(640, 480);
    ASSERT_EQ(camera->SetupVideo("046d", "6366", "", {}, false, 0), S_OK);
    EXPECT_EQ(camera->Run(), c.runs);
    // BandwidthExhausted must be set exactly when Run fails.
    EXPECT_EQ(camera->BandwidthExhausted(), !c.runs);
    if (c.runs) {
        EXPECT_EQ(rig.system->CurrentFormat(secondId), c.streamed);
        EXPECT_EQ(rig.system->CurrentFrameRate(secondId), c.frameRate);
    }
    EXPECT_TRUE(first->Stop());
}

// 640 x 480 YUYV at 30 frames takes 18.4 MB/s on the simulated bus, MJPG a tenth of it.
INSTANTIATE_TEST_SUITE_P(
    Buses, UsbBandwidth,
    testing::Values(BandwidthCase{"CompressedFits",
                                  {{V4L2_PIX_FMT_YUYV, 640, 480}, {V4L2_PIX_FMT_MJPEG, 640, 480}},
                                  25e6,
                                  true,
                                  {V4L2_PIX_FMT_MJPEG, 640, 480},
                                  30},
                    BandwidthCase{"LowerRateFits",
                                  {{V4L2_PIX_FMT_YUYV, 640, 480}},
                                  25e6,
                                  true,
                                  {V4L2_PIX_FMT_YUYV, 640, 480},
                                  5},
                    BandwidthCase{
                        "NothingFits", {{V4L2_PIX_FMT_YUYV, 640, 480}}, 19e6, false, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UsbFacade, PreviewShowsTheUsbCamera) {
    UsbRig rig;
    rig.system->AddCamera(CameraWith({{V4L2_PIX_FMT_MJPEG, 640, 480}}));
    // The facade builds its camera through this factory, so it drives the simulated device set to
    // compressed mode.
    CLumigrabClass facade(false, kSourceKindUsb, [&](int) -> std::unique_ptr<CVideoBaseClass> {
        auto camera = rig.MakeCamera();
        camera->SetCompressedStreamMode(1);
        return camera;
    });
    // The ids are given upper-case, and the USB camera matches them against the lower-case
    // simulated ids.
    ASSERT_EQ(facade.ShowVideo(nullptr, "0C45", "6366", "", {}, false, 0), S_OK);
    ASSERT_TRUE(facade.Run());
    cv::Mat frame;
    // GetFrame may return nothing until the first frame has arrived, so it is polled until a frame
    // comes.
    ASSERT_TRUE(WaitUntil([&] {
        facade.GetFrame(frame);
        return !frame.empty();
    }));
    EXPECT_EQ(frame.size(), cv::Size(640, 480));
    EXPECT_TRUE(TopLeftIsWhite(frame));
    cv::Mat still;
    facade.CaptureStill(still);
    EXPECT_EQ(still.size(), cv::Size(640, 480));
}

TEST(UsbFactory, UsbKindMakesAUsbCamera) {
    // CreateFrameSource for the USB kind must return a CUSBCamra; dynamic_cast gives nullptr for
    // any other type.
    EXPECT_NE(dynamic_cast<CUSBCamra*>(CreateFrameSource(kSourceKindUsb).get()), nullptr);
}

}  // namespace
}  // namespace lumigrab
