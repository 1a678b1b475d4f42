// The stream a USB camera opened without the catalogue starts with, on a simulated camera that
// lists a small compressed size first: the stored size in the stored format, else the largest
// compressed size, else the camera's own first size.
#include "FakeVideoSystem.h"
#include "camera/usb/StartFormat.h"
#include "camera/usb/UsbCamra.h"

#include <gtest/gtest.h>

namespace lumigrab {
namespace {

using test::FakeCameraSpec;
using test::FakeVideoSystem;

struct StartCase {
    const char* name;
    bool listsMjpg;
    int storedWidth;
    int storedHeight;
    bool compressed;
    FrameFormat expected;
};

class StartFormatTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartFormatTest, CameraStartsAtTheStoredOrTheLargestCompressedSize) {
    const StartCase& c = GetParam();
    auto system = std::make_shared<FakeVideoSystem>();
    FakeCameraSpec spec;
    spec.formats = {{V4L2_PIX_FMT_YUYV, 320, 240}};
    if (c.listsMjpg) {
        spec.formats.insert(spec.formats.begin(), {{V4L2_PIX_FMT_MJPEG, 320, 240},
                                                   {V4L2_PIX_FMT_MJPEG, 800, 600},
                                                   {V4L2_PIX_FMT_MJPEG, 640, 480}});
    }
    system->AddCamera(spec);
    CUSBCamra camera(system);
    ASSERT_EQ(camera.SetupVideo(spec.vid, spec.pid, "", {}, false, 0), S_OK);

    EXPECT_TRUE(StartAtCaptureSize(camera, c.storedWidth, c.storedHeight, c.compressed));

    EXPECT_EQ(camera.StreamFormat(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartFormatTest,
    ::testing::Values(
        StartCase{"NothingStored", true, -1, -1, false, {V4L2_PIX_FMT_MJPEG, 800, 600}},
        StartCase{"StoredCompressed", true, 640, 480, true, {V4L2_PIX_FMT_MJPEG, 640, 480}},
        StartCase{"StoredUncompressed", true, 640, 480, false, {V4L2_PIX_FMT_YUYV, 320, 240}},
        StartCase{"NoCompressedSizes", false, -1, -1, false, {V4L2_PIX_FMT_YUYV, 320, 240}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumigrab
