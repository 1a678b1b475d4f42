// The USB camera finds its devices, lists their formats and sizes and picks a size, all on
// simulated UVC cameras.
#include "UsbTestRig.h"

#include "camera/CameraSource.h"
#include "camera/usb/UsbStatus.h"
#include "camera/usb/UsbTrace.h"
#include "util/TraceLogFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace lumigrab {
namespace {

using test::CameraWith;
using test::FakeCameraSpec;
using test::UsbRig;

// Builds a simulated camera with the given card name, vendor and product ids, serial number and
// USB port path. All other fields keep their defaults.
FakeCameraSpec Spec(std::string card, std::string vid, std::string pid, std::string serial,
                    std::string port) {
    FakeCameraSpec spec;
    spec.card = std::move(card);
    spec.vid = std::move(vid);
    spec.pid = std::move(pid);
    spec.serial = std::move(serial);
    spec.port = std::move(port);
    return spec;
}

TEST(UsbDevices, ListsCaptureNodesOnlyCountedPerIdPair) {
    UsbRig rig;
    rig.system->AddCamera(Spec("Doc Cam", "1b17", "0211", "A1", "1-1"));
    rig.system->AddCamera(Spec("Web Cam", "046d", "0825", "", "1-2"));
    rig.system->AddCamera(Spec("Doc Cam", "1b17", "0211", "B2", "1-3"));
    auto camera = rig.MakeCamera();

    std::vector<std::string> ids;
    // Ids come back upper-cased as VID:PID:index. The index counts only within one id pair, so the
    // two Doc Cams are :0 and :1 while the Web Cam is :0.
    EXPECT_EQ(camera->ListDeviceIds(ids), 3);
    EXPECT_EQ(ids, (std::vector<std::string>{"1B17:0211:0", "046D:0825:0", "1B17:0211:1"}));
    std::vector<std::string> names;
    EXPECT_EQ(camera->ListDeviceNames(names), 3);
    EXPECT_EQ(names[1], "Web Cam");
}

struct CountCase {
    const char* name;
    std::function<int(CVideoBaseClass&)> count;
    int expected;
};

class UsbDeviceCount : public testing::TestWithParam<CountCase> {};

TEST_P(UsbDeviceCount, CountsMatchingCaptureNodes) {
    UsbRig rig;
    rig.system->AddCamera(Spec("Doc Cam", "1b17", "0211", "A1", "1-1"));
    rig.system->AddCamera(Spec("Web Cam", "046d", "0825", "", "1-2.4"));
    rig.system->AddCamera(Spec("Doc Cam", "1b17", "0211", "B2", "1-3"));
    auto camera = rig.MakeCamera();
    // Each case counts against the same three cameras: two 1b17:0211 Doc Cams with serials A1 and
    // B2, and one 046d:0825 Web Cam on port 1-2.4.
    EXPECT_EQ(GetParam().count(*camera), GetParam().expected);
}

// Vendor and product ids match in either case, and an empty vendor id gives -1 rather than 0. The
// optional third argument matches a serial number ("b2" finds B2) or a port path, but only within
// the given id pair, so A1 under 046d:0825 finds nothing. Matching by name accepts a card name or
// a device node, and /dev/video1, the metadata node, counts as no camera.
INSTANTIATE_TEST_SUITE_P(
    Ways, UsbDeviceCount,
    testing::Values(
        CountCase{"IdsInEitherCase", [](auto& c) { return c.CountDevices("1B17", "0211"); }, 2},
        CountCase{"LowerCaseIds", [](auto& c) { return c.CountDevices("1b17", "0211"); }, 2},
        CountCase{"AbsentIds", [](auto& c) { return c.CountDevices("1234", "5678"); }, 0},
        CountCase{"MissingIds", [](auto& c) { return c.CountDevices("", "0211"); }, -1},
        CountCase{"SerialNumber", [](auto& c) { return c.CountDevices("1b17", "0211", "b2"); }, 1},
        CountCase{"PortPath", [](auto& c) { return c.CountDevices("046d", "0825", "1-2.4"); }, 1},
        CountCase{"InstanceOfOtherIds",
                  [](auto& c) { return c.CountDevices("046d", "0825", "A1"); }, 0},
        CountCase{"CardName", [](auto& c) { return c.CountDevicesByName("Doc Cam"); }, 2},
        CountCase{"DevicePath", [](auto& c) { return c.CountDevicesByName("/dev/video2"); }, 1},
        CountCase{"MetadataNodeIsNoCamera",
                  [](auto& c) { return c.CountDevicesByName("/dev/video1"); }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UsbDevices, SetsUpTheIndexedDeviceOfAnIdPair) {
    UsbRig rig;
    rig.system->AddCamera(Spec("First", "1b17", "0211", "A1", "1-1"));
    const int second = rig.system->AddCamera(Spec("Second", "1b17", "0211", "B2", "1-3"));
    auto camera = rig.MakeCamera();
    // Index 1 selects the second camera of the 1b17:0211 pair, so DevicePath is that camera's
    // capture node and GetDeviceName with index 1 returns its card name.
    ASSERT_EQ(camera->SetupVideo("1b17", "0211", "", {}, false, 1), S_OK);
    EXPECT_EQ(camera->DevicePath(), rig.system->CaptureNode(second));
    std::string name;
    EXPECT_TRUE(camera->GetDeviceName("1B17", "0211", 1, name));
    EXPECT_EQ(name, "Second");
}

TEST(UsbDevices, SetupFailuresSayWhatWentWrong) {
    UsbRig rig;
    FakeCameraSpec locked = Spec("Locked", "1b17", "0211", "", "1-1");
    locked.openError = EACCES;
    rig.system->AddCamera(locked);
    auto camera = rig.MakeCamera();

    // An empty vendor id fails with E_POINTER and an unknown pair with kUsbDeviceNotFound. A
    // device that refuses to open returns its errno wrapped by ErrnoStatus.
    EXPECT_EQ(camera->SetupVideo("", "0211", "", {}, false, 0), E_POINTER);
    EXPECT_EQ(camera->SetupVideo("9999", "0001", "", {}, false, 0), kUsbDeviceNotFound);
    EXPECT_EQ(camera->SetupVideo("1b17", "0211", "", {}, false, 0), ErrnoStatus(EACCES));
    EXPECT_EQ(camera->LastError(), EACCES);
    // After the failed open, the camera still names the node it tried and stays not set up, so Run
    // refuses.
    EXPECT_EQ(camera->DevicePath(), "/dev/video0");
    EXPECT_EQ(camera->GetState(), kSourceNotSetUp);
    EXPECT_FALSE(camera->Run());
}

struct SizeCase {
    const char* name;
    int compressedMode;
    int requestWidth;
    int requestHeight;
    FrameFormat expected;
};

class UsbSizeChoice : public testing::TestWithParam<SizeCase> {};

// Among the sizes of the chosen format, the camera takes the one whose area is closest to the
// request.
TEST_P(UsbSizeChoice, TakesTheSizeOfClosestArea) {
    UsbRig rig;
    const int id = rig.system->AddCamera(CameraWith({{V4L2_PIX_FMT_MJPEG, 1280, 720},
                                                     {V4L2_PIX_FMT_MJPEG, 1600, 1200},
                                                     {V4L2_PIX_FMT_YUYV, 640, 480},
                                                     {V4L2_PIX_FMT_YUYV, 1280, 720}}));
    auto camera = rig.MakeCamera();
    const SizeCase& c = GetParam();
    camera->SetCompressedStreamMode(c.compressedMode);
    camera->SetResolution(c.requestWidth, c.requestHeight);
    ASSERT_EQ(camera->SetupVideo("0c45", "6366", "", {}, false, 0), S_OK);
    // The driver's format and the camera's own report must agree on the chosen size.
    EXPECT_EQ(rig.system->CurrentFormat(id), c.expected);
    int width = 0, height = 0;
    camera->GetCurrentResolution(width, height);
    EXPECT_EQ(width, c.expected.width);
    EXPECT_EQ(height, c.expected.height);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, UsbSizeChoice,
    testing::Values(SizeCase{"CloserAreaWins", 1, 1280, 960, {V4L2_PIX_FMT_MJPEG, 1280, 720}},
                    SizeCase{"LargeRequest", 1, 4000, 3000, {V4L2_PIX_FMT_MJPEG, 1600, 1200}},
                    SizeCase{"UncompressedList", 0, 1280, 960, {V4L2_PIX_FMT_YUYV, 1280, 720}},
                    SizeCase{
                        "FirstOrdinalWithoutRequest", 0, -1, -1, {V4L2_PIX_FMT_YUYV, 640, 480}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UsbDevices, ResolutionListsFollowTheCompressedMode) {
    UsbRig rig;
    rig.system->AddCamera(CameraWith({{V4L2_PIX_FMT_MJPEG, 1920, 1080},
                                      {V4L2_PIX_FMT_MJPEG, 640, 480},
                                      {V4L2_PIX_FMT_YUYV, 640, 480}}));
    auto camera = rig.MakeCamera();
    camera->SetCompressedStreamMode(1);
    // Mode 1 lists only the MJPG sizes, in the camera's order, so ordinal 0 is 1920x1080 and there
    // are 2 of them. Ordinal 2 is past the end and returns -5, and device index 1 does not exist
    // for this id pair.
    EXPECT_EQ(camera->CountResolutions("0c45", "6366", 0), 2);
    int width = 0, height = 0;
    EXPECT_EQ(camera->GetResolution("0c45", "6366", 0, 0, width, height), 0);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(camera->GetResolution("0c45", "6366", 0, 2, width, height), -5);
    EXPECT_EQ(camera->GetResolution("0c45", "6366", 1, 0, width, height), kUsbQueryNoDevice);
    camera->SetCompressedStreamMode(0);
    // Mode 0 lists the single YUYV size. The stream formats come back as YUY2 then MJPG, even
    // though the camera lists MJPG first.
    EXPECT_EQ(camera->CountResolutions("0c45", "6366", 0), 1);
    std::vector<int> formats;
    EXPECT_TRUE(camera->ListStreamFormats("0c45", "6366", 0, formats));
    EXPECT_EQ(formats, (std::vector<int>{kStreamYuy2, kStreamMjpg}));
}

// A stepwise range (width 160..1920 step 16, height 120..1080 step 8) is turned into discrete
// sizes. The largest, 1920x1080, comes first, and every size lies on the step grid counted from
// the minimum. 640x480 is on that grid ((640-160)/16 = 30 and (480-120)/8 = 45), so the driver
// receives it exactly.
TEST(UsbDevices, SizeRangesBecomeSizesTheDriverTakes) {
    UsbRig rig;
    FakeCameraSpec spec = CameraWith({});
    spec.yuyvRange = v4l2_frmsize_stepwise{160, 1920, 16, 120, 1080, 8};
    const int id = rig.system->AddCamera(spec);
    auto camera = rig.MakeCamera();
    const int count = camera->CountResolutions("0c45", "6366", 0);
    ASSERT_GE(count, 3);
    int width = 0, height = 0;
    camera->GetResolution("0c45", "6366", 0, 0, width, height);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
    for (int ordinal = 0; ordinal < count; ++ordinal) {
        camera->GetResolution("0c45", "6366", 0, ordinal, width, height);
        EXPECT_EQ((width - 160) % 16, 0) << width;
        EXPECT_EQ((height - 120) % 8, 0) << height;
    }
    camera->SetResolution(640, 480);
    ASSERT_EQ(camera->SetupVideo("0c45", "6366", "", {}, false, 0), S_OK);
    EXPECT_EQ(rig.system->CurrentFormat(id), (FrameFormat{V4L2_PIX_FMT_YUYV, 640, 480}));
}

TEST(UsbDevices, OddDriverSizesAreLeftOut) {
    UsbRig rig;
    rig.system->AddCamera(CameraWith({{V4L2_PIX_FMT_MJPEG, 0, 480},
                                      {V4L2_PIX_FMT_MJPEG, 100000, 2},
                                      {V4L2_PIX_FMT_MJPEG, 640, 480}}));
    auto camera = rig.MakeCamera();
    camera->SetCompressedStreamMode(1);
    // A zero width and a 100000x2 size are dropped, leaving only 640x480.
    EXPECT_EQ(camera->CountResolutions("0c45", "6366", 0), 1);
}

TEST(UsbDevices, ChangingTheResolutionOfARunningCameraLeavesItSetUp) {
    UsbRig rig;
    const int id = rig.system->AddCamera(
        CameraWith({{V4L2_PIX_FMT_MJPEG, 1280, 720}, {V4L2_PIX_FMT_MJPEG, 640, 480}}));
    auto camera = rig.MakeCamera();
    camera->SetCompressedStreamMode(1);
    ASSERT_EQ(camera->SetupVideo("0c45", "6366", "", {}, false, 0), S_OK);
    ASSERT_TRUE(camera->Run());
    // Changing the size of a running camera stops streaming, sets the new format and returns to
    // set-up state. OpenCount of 1 shows the device was not reopened.
    EXPECT_EQ(camera->SetResolution(640, 480), S_OK);
    EXPECT_EQ(camera->GetState(), kSourceSetUp);
    EXPECT_FALSE(rig.system->IsStreaming(id));
    EXPECT_EQ(rig.system->CurrentFormat(id), (FrameFormat{V4L2_PIX_FMT_MJPEG, 640, 480}));
    EXPECT_EQ(rig.system->OpenCount(id), 1);
}

TEST(UsbTrace, SetupIsTracedWithDateAndOperation) {
    UsbRig rig;
    rig.system->AddCamera(FakeCameraSpec{});
    auto camera = rig.MakeCamera();
    ASSERT_EQ(camera->SetupVideo("0c45", "6366", "", {}, false, 0), S_OK);
    std::ifstream trace(TraceLogFolder() / kUsbTraceFileName);
    std::string line;
    bool found = false;
    // found reflects the last SetupVideo entry in the trace, so entries from earlier runs cannot
    // hide a badly formatted new one.
    while (std::getline(trace, line)) {
        if (line.find(" : UsbCamra:SetupVideo:") == std::string::npos ||
            line.find(":In SetupVideo") == std::string::npos) {
            continue;
        }
        // "MM/DD/YYYY hh:mm:ss.mmm : "
        found = line.size() > 26 && line[2] == '/' && line[5] == '/' && line[10] == ' ' &&
                line[13] == ':' && line[19] == '.' && line.compare(23, 3, " : ") == 0;
    }
    EXPECT_TRUE(found);
}

struct OpenFailureCase {
    const char* name;
    int openError;
    const char* source;
    const char* errorPart;
};

class UsbOpenFailure : public testing::TestWithParam<OpenFailureCase> {};

TEST_P(UsbOpenFailure, MessageNamesTheDeviceAndTheRemedy) {
    UsbRig rig;
    FakeCameraSpec spec;
    spec.openError = GetParam().openError;
    rig.system->AddCamera(spec);
    // OpenCamera gets its camera from the factory lambda. On failure it returns no facade and an
    // error message that must name both the source string and the likely remedy.
    const OpenedCamera opened = OpenCamera(GetParam().source, nullptr, [&](int) {
        return std::unique_ptr<CVideoBaseClass>(rig.MakeCamera());
    });
    EXPECT_EQ(opened.facade, nullptr);
    EXPECT_NE(opened.error.find(GetParam().source), std::string::npos) << opened.error;
    EXPECT_NE(opened.error.find(GetParam().errorPart), std::string::npos) << opened.error;
}

INSTANTIATE_TEST_SUITE_P(
    Causes, UsbOpenFailure,
    testing::Values(OpenFailureCase{"NotInVideoGroup", EACCES, "/dev/video0", "\"video\" group"},
                    OpenFailureCase{"HeldElsewhere", EBUSY, "0c45:6366", "another program"},
                    OpenFailureCase{"Absent", 0, "1234:5678", "no such camera"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumigrab
