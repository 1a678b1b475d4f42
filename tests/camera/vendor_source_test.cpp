// The vendor streaming camera source against a fake vendor library: the device scan, frames into
// the preview's slot and the grab interface, connect failures, time-outs, a lost connection,
// sizes from the ability record, resolutions and exposure.
#include "camera/vendor/CHDStreamerData.h"

#include "camera/DecodedSlot.h"
#include "camera/FakeChdWmp.h"
#include "camera/JpegTestSupport.h"
#include "camera/UsbTestRig.h"
#include "camera/VideoDevice.h"
#include "camera/frame/BGR24Data.h"
#include "camera/frame/FrameSlot.h"
#include "camera/vendor/VendorScan.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cctype>
#include <vector>

namespace lumigrab {
namespace {

using namespace std::chrono_literals;
// Upper limit on every wait in these tests, both in Eventually and in NextDecodedPicture.
constexpr auto kBound = 30s;

// A 64x48 picture in one colour with a white band over the top 12 rows; the band makes an
// upside-down copy easy to tell apart from an upright one.
cv::Mat TestPicture() {
    cv::Mat picture(48, 64, CV_8UC3, cv::Scalar(200, 90, 30));
    picture(cv::Rect(0, 0, 64, 12)).setTo(cv::Scalar(255, 255, 255));
    return picture;
}

// Mean absolute difference per pixel, summed over the three channels, must stay under 12, which
// leaves room for JPEG loss. An upside-down copy misses badly: 24 of the 48 rows differ by
// 55+165+225 = 445 per pixel, so 445*1536/3072 = 222.5. The size check comes first and
// short-circuits, because cv::norm needs two equal sizes.
bool LooksLikeTestPicture(const cv::Mat& picture) {
    return picture.size() == TestPicture().size() &&
           cv::norm(picture, TestPicture(), cv::NORM_L1) / static_cast<double>(picture.total()) <
               12;
}

// Waits until the condition holds, at most kBound.
template <typename Condition>
bool Eventually(Condition condition) {
    // The condition is tried every 2 ms. On a time-out the last failed check is at most one sleep
    // old.
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Loads the fake vendor library for each test and resolves its control functions. It then resets
// the fake to one device named "FakeDoc" with the first value 0; ConnectFailureLeavesItStopped
// shows that -3 there makes Run fail. Finally it serves a JPEG of TestPicture.
class VendorSource : public ::testing::Test {
protected:
    void SetUp() override {
        // RTLD_NOW resolves all symbols at load time. The reset in SetUp gives every test a known
        // start whether or not the earlier dlclose unloaded the library.
        fake_ = ::dlopen(FAKE_CHD_WMP, RTLD_NOW);
        ASSERT_NE(fake_, nullptr) << ::dlerror();
        reset_ = reinterpret_cast<FakeChdWmpReset>(::dlsym(fake_, "FakeChdWmp_Reset"));
        script_ = reinterpret_cast<FakeChdWmpScript>(::dlsym(fake_, "FakeChdWmp_Script"));
        serve_ = reinterpret_cast<FakeChdWmpServe>(::dlsym(fake_, "FakeChdWmp_Serve"));
        readCounts_ =
            reinterpret_cast<FakeChdWmpReadCounts>(::dlsym(fake_, "FakeChdWmp_ReadCounts"));
        reset_(0, "FakeDoc");
        const std::vector<uint8_t> jpeg = testing::Jpeg(TestPicture());
        serve_(jpeg.data(), static_cast<std::int32_t>(jpeg.size()));
    }
    void TearDown() override { ::dlclose(fake_); }

    // Steps are used one per poll; PollScripts expects the poll count to equal the script length
    // when the connection is lost.
    void Script(std::vector<std::int32_t> steps) {
        script_(steps.data(), static_cast<std::int32_t>(steps.size()));
    }
    FakeChdWmpCounts Counts() {
        FakeChdWmpCounts counts{};
        readCounts_(&counts);
        return counts;
    }
    // Only event code 1 counts; no pending event, or any other code, reads as not lost.
    bool LostReported(CCHDStreamerData& source) {
        long event = 0;
        return source.PollDeviceEvent(event) && event == 1;
    }

    void* fake_ = nullptr;
    FakeChdWmpReset reset_ = nullptr;
    FakeChdWmpScript script_ = nullptr;
    FakeChdWmpServe serve_ = nullptr;
    FakeChdWmpReadCounts readCounts_ = nullptr;
};

// Three outcomes. A named device gives its name. A library that answers with an empty name gives
// nothing. A library file that is missing also gives nothing instead of a failure.
TEST_F(VendorSource, ScanFindsTheFirstDevicesName) {
    const ChdWmpLibrary library(FAKE_CHD_WMP);
    EXPECT_EQ(ScanVendorDevice(library, 1ms), "FakeDoc");
    reset_(0, "");
    EXPECT_FALSE(ScanVendorDevice(library, 1ms));
    EXPECT_FALSE(ScanVendorDevice(ChdWmpLibrary("/nonexistent/libCHD_WMP.so"), 1ms));
}

// The vendor camera wins even with empty catalogue types and a USB camera attached. It has no USB
// ids, so vid is empty.
TEST_F(VendorSource, CatalogueTakesTheVendorCameraBeforeAnUncataloguedUsbCamera) {
    test::UsbRig rig;
    test::FakeCameraSpec usb = test::CameraWith({{V4L2_PIX_FMT_MJPEG, 640, 480}});
    usb.vid = "2222";
    usb.port = "1-2";
    rig.system->AddCamera(usb);
    CVideoDevice catalogue(EmptyDeviceTypes(), rig.system);
    catalogue.SetVendorLibrary(FAKE_CHD_WMP);
    const CatalogueResult document = catalogue.FindDocumentDevice();
    EXPECT_EQ(document.modelCode, kVendorStreamingModelCode);
    EXPECT_EQ(document.deviceName, "FakeDoc");
    EXPECT_TRUE(document.vid.empty());

    reset_(0, "");  // the library answers, but no device: the USB camera fills the role
    CVideoDevice again(EmptyDeviceTypes(), rig.system);
    again.SetVendorLibrary(FAKE_CHD_WMP);
    EXPECT_EQ(again.FindDocumentDevice().vid, "2222");
}

// Both failures return 1: a missing library, and a present library with an empty device name. The
// state stays kSourceNotSetUp until a setup succeeds.
TEST_F(VendorSource, SetUpNeedsTheLibraryAndAName) {
    CCHDStreamerData missing("/nonexistent/libCHD_WMP.so");
    EXPECT_EQ(missing.SetupVideo({}, {}, "FakeDoc", {}, false, 0), 1);
    CCHDStreamerData source(FAKE_CHD_WMP);
    EXPECT_EQ(source.SetupVideo({}, {}, "", {}, false, 0), 1);
    EXPECT_EQ(source.GetState(), kSourceNotSetUp);
    EXPECT_EQ(source.SetupVideo({}, {}, "FakeDoc", {}, false, 0), S_OK);
    EXPECT_EQ(source.GetState(), kSourceSetUp);
}

// Frames must reach the preview slot, GetFrame and FillPackedFrame. Stop must then end the video
// once, disconnect once and give back every buffer that was requested.
TEST_F(VendorSource, StreamsDecodedFramesToTheSlotAndTheGrabInterface) {
    CCHDStreamerData source(FAKE_CHD_WMP);
    FrameSlot slot;
    source.SetFrameSlot(&slot);
    ASSERT_EQ(source.SetupVideo({}, {}, "FakeDoc-with-a-very-long-name", {}, false, 0), S_OK);
    ASSERT_TRUE(source.Run());
    EXPECT_EQ(source.GetState(), kSourceRunning);
    EXPECT_TRUE(LooksLikeTestPicture(test::NextDecodedPicture(slot, kBound)));
    EXPECT_TRUE(LooksLikeTestPicture(source.GetFrame()));
    tmcam::CBGR24Data packed;
    ASSERT_TRUE(source.FillPackedFrame(packed));
    // This Mat only wraps the packed buffer, with tightly packed rows. The packed rows run
    // bottom-up, so the flip must come before the comparison, or the white band would lie at the
    // bottom.
    const cv::Mat bottomUp(packed.GetHeight(), packed.GetWidth(), CV_8UC3, packed.GetData());
    cv::Mat upright;
    cv::flip(bottomUp, upright, 0);
    EXPECT_TRUE(LooksLikeTestPicture(upright));

    EXPECT_TRUE(source.Stop());
    EXPECT_EQ(source.GetState(), kSourceSetUp);
    const FakeChdWmpCounts counts = Counts();
    // Only the first 19 bytes of the long name reach the library on connect.
    EXPECT_STREQ(counts.connectedName, "FakeDoc-with-a-very");  // 19 bytes
    EXPECT_EQ(std::strlen(counts.clientText), 5u);
    for (const char c : std::string(counts.clientText))
        EXPECT_TRUE(std::islower(static_cast<unsigned char>(c)));
    EXPECT_EQ(counts.videoEnds, 1);
    EXPECT_EQ(counts.disconnects, 1);
    EXPECT_EQ(counts.requested, counts.released);
    EXPECT_GT(counts.requested, 0);
}

// The connect result -3 makes Run fail. No lost event is raised, and the questions that need a
// connection answer 0 devices and -1 resolutions.
TEST_F(VendorSource, ConnectFailureLeavesItStopped) {
    reset_(-3, "FakeDoc");
    CCHDStreamerData source(FAKE_CHD_WMP);
    ASSERT_EQ(source.SetupVideo({}, {}, "FakeDoc", {}, false, 0), S_OK);
    EXPECT_FALSE(source.Run());
    EXPECT_EQ(source.GetState(), kSourceSetUp);
    EXPECT_FALSE(LostReported(source));
    EXPECT_EQ(source.CountDevices("FakeDoc", {}), 0);
    EXPECT_EQ(source.CountResolutions("FakeDoc", {}, 0), -1);
}

// steps are the scripted outcomes of successive polls; lost says whether the source must end up
// reporting the connection lost.
struct PollCase {
    const char* name;
    std::vector<std::int32_t> steps;
    bool lost;
};

// Returns times copies of step.
std::vector<std::int32_t> Repeat(std::int32_t step, int times) {
    return std::vector<std::int32_t>(static_cast<std::size_t>(times), step);
}

// Concatenates the parts in order.
std::vector<std::int32_t> Joined(std::initializer_list<std::vector<std::int32_t>> parts) {
    std::vector<std::int32_t> joined;
    for (const auto& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

class PollScripts : public VendorSource, public ::testing::WithParamInterface<PollCase> {};

// When the connection is lost, the poll count must equal the script length. Otherwise the source
// keeps polling for frames past the end of the script.
TEST_P(PollScripts, DecideWhetherTheConnectionIsLost) {
    Script(GetParam().steps);
    CCHDStreamerData source(FAKE_CHD_WMP);
    ASSERT_EQ(source.SetupVideo({}, {}, "FakeDoc", {}, false, 0), S_OK);
    ASSERT_TRUE(source.Run());
    const auto polls = static_cast<std::int32_t>(GetParam().steps.size());
    if (GetParam().lost) {
        EXPECT_TRUE(Eventually([&] { return LostReported(source); }));
        EXPECT_TRUE(Eventually([&] { return Counts().disconnects == 1; }));
        EXPECT_EQ(Counts().polls, polls);  // polling ended with the loss
    } else {
        // Past the script, frames flow and the connection stands. A polled frame is decoded
        // on the source's own thread, so the picture shows a moment after the poll.
        EXPECT_TRUE(Eventually([&] { return Counts().polls > polls + 5; }));
        EXPECT_FALSE(LostReported(source));
        EXPECT_TRUE(Eventually([&] { return LooksLikeTestPicture(source.GetFrame()); }));
    }
    source.Stop();
    EXPECT_EQ(Counts().disconnects, 1);
}

// Fifty time-outs in a row mean a lost connection; 49 do not. With 49 time-outs, a
// parameters-changed poll, then 49 more, neither run reaches 50, so the connection stands. An
// explicit loss after two frames ends polling at the third poll.
INSTANTIATE_TEST_SUITE_P(
    Polls, PollScripts,
    ::testing::Values(PollCase{"FiftyTimeOuts", Repeat(kFakeTimeout, 50), true},
                      PollCase{"FortyNineTimeOuts", Repeat(kFakeTimeout, 49), false},
                      PollCase{"SuccessfulPollRestartsTheCount",
                               Joined({Repeat(kFakeTimeout, 49),
                                       {kFakeParametersChanged},
                                       Repeat(kFakeTimeout, 49)}),
                               false},
                      PollCase{"LostConnection", {kFakeFrame, kFakeFrame, kFakeLost}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The ability record gives three sizes, largest first. Each question opens its own connection and
// closes it again.
TEST_F(VendorSource, SizesComeFromEnabledGroupsOfTheAbilityRecord) {
    CCHDStreamerData source(FAKE_CHD_WMP);
    EXPECT_EQ(source.CountDevices("FakeDoc", {}), 1);
    EXPECT_EQ(source.CountResolutions("FakeDoc", {}, 0), 3);
    const std::vector<cv::Size> expected = {{1920, 1080}, {1280, 720}, {640, 480}};
    for (int ordinal = 0; ordinal < 3; ++ordinal) {
        int width = 0;
        int height = 0;
        EXPECT_EQ(source.GetResolution("FakeDoc", {}, 0, ordinal, width, height), 0);
        EXPECT_EQ(cv::Size(width, height), expected[static_cast<std::size_t>(ordinal)]);
    }
    int width = 0;
    int height = 0;
    // This overload takes no device name. Ordinal 3 is one past the three listed sizes, so it
    // answers -1.
    EXPECT_EQ(source.GetResolution(3, width, height), -1);
    const FakeChdWmpCounts counts = Counts();
    EXPECT_EQ(counts.connects, counts.disconnects);  // connections made for a question close
}

// Before Run, SetResolution only stores the size, and the fake still sees 0. Run sends
// width*65536+height, so 1280x720 gives 83886800. While running, SelectResolution(2) sends 640x480
// at once, as 41943520. Ordinal 3 is out of range and returns 1.
TEST_F(VendorSource, ResolutionIsRememberedUntilRunAndReadBack) {
    CCHDStreamerData source(FAKE_CHD_WMP);
    ASSERT_EQ(source.SetupVideo({}, {}, "FakeDoc", {}, false, 0), S_OK);
    EXPECT_EQ(source.SetResolution(1280, 720), S_OK);
    EXPECT_EQ(Counts().resolution, 0);
    int width = -1;
    int height = -1;
    source.GetCurrentResolution(width, height);
    EXPECT_EQ(cv::Size(width, height), cv::Size(0, 0));  // not connected
    ASSERT_TRUE(source.Run());
    EXPECT_EQ(Counts().resolution, 1280 * 65536 + 720);
    source.GetCurrentResolution(width, height);
    EXPECT_EQ(cv::Size(width, height), cv::Size(1280, 720));
    EXPECT_EQ(source.CountResolutions(), 3);
    EXPECT_EQ(source.SelectResolution(2), S_OK);
    EXPECT_EQ(Counts().resolution, 640 * 65536 + 480);
    EXPECT_EQ(source.SelectResolution(3), 1);
}

// Camera property 4 maps to the library's exposure control, with range -11..-1, step 1, default -6
// and flags 2. Property 6 cannot be read and property 3 cannot be set; both give E_FAIL.
TEST_F(VendorSource, ExposureIsTheLibrarysControlNine) {
    CCHDStreamerData source(FAKE_CHD_WMP);
    PropertyRange range;
    ASSERT_EQ(source.GetCameraPropertyRange(4, range), S_OK);
    EXPECT_EQ(range.minimum, -11);
    EXPECT_EQ(range.maximum, -1);
    EXPECT_EQ(range.step, 1);
    EXPECT_EQ(range.defaultValue, -6);
    EXPECT_EQ(range.flags, 2);
    EXPECT_EQ(source.SetCameraProperty(4, -7), S_OK);
    EXPECT_EQ(Counts().exposure, -7);
    long value = 0;
    long flags = 0;
    EXPECT_EQ(source.GetCameraProperty(4, value, flags), S_OK);
    EXPECT_EQ(value, -7);
    EXPECT_EQ(source.GetCameraProperty(6, value, flags), E_FAIL);  // focus: not served
    EXPECT_EQ(source.SetCameraProperty(3, 1), E_FAIL);
}

}  // namespace
}  // namespace lumigrab
