// The USB camera's image and camera properties on V4L2 controls: ranges, automatic switches,
// snapping, out-of-range values meaning automatic, and exposure in log2 seconds.
#include "UsbTestRig.h"

#include "camera/usb/V4l2Controls.h"

#include <gtest/gtest.h>

namespace lumigrab {
namespace {

using test::FakeCameraSpec;
using test::UsbRig;

// Property indices passed to the image-property calls (brightness, white balance) and the
// camera-property calls (exposure, focus).
constexpr long kExposure = 4;
constexpr long kFocus = 6;
constexpr long kBrightness = 0;
constexpr long kWhiteBalance = 7;

class UsbControls : public testing::Test {
protected:
    // Adds one default simulated camera, keeps its id so tests can read the driver's controls
    // directly, and sets up device index 0 of the 0c45:6366 pair.
    void SetUp() override {
        id_ = rig_.system->AddCamera(FakeCameraSpec{});
        camera_ = rig_.MakeCamera();
        ASSERT_EQ(camera_->SetupVideo("0c45", "6366", "", {}, false, 0), S_OK);
    }
    // Reads the value the simulated driver holds for a V4L2 control. This checks what was actually
    // written to the device, not what the camera object reports.
    int Control(std::uint32_t cid) const { return rig_.system->ControlValue(id_, cid); }

    UsbRig rig_;
    int id_ = 0;
    std::unique_ptr<CUSBCamra> camera_;
};

TEST_F(UsbControls, RangesReportWhetherAPropertyCanBeAutomatic) {
    PropertyRange range;
    // Brightness has no automatic switch, so its flags are manual only. White balance has one, so
    // it reports both automatic and manual.
    ASSERT_EQ(camera_->GetImagePropertyRange(kBrightness, range), S_OK);
    EXPECT_EQ(range.minimum, -64);
    EXPECT_EQ(range.maximum, 64);
    EXPECT_EQ(range.defaultValue, 0);
    EXPECT_EQ(range.flags, kFlagsManual);
    ASSERT_EQ(camera_->GetImagePropertyRange(kWhiteBalance, range), S_OK);
    EXPECT_EQ(range.step, 10);
    EXPECT_EQ(range.flags, kFlagsAutomatic | kFlagsManual);
}

TEST_F(UsbControls, PropertiesWithoutAControlFail) {
    PropertyRange range;
    // Properties with no backing control fail with E_FAIL instead of inventing a range, and so
    // does an index beyond the known properties (42).
    EXPECT_EQ(camera_->GetImagePropertyRange(6, range), E_FAIL);   // colour enable
    EXPECT_EQ(camera_->GetCameraPropertyRange(2, range), E_FAIL);  // roll
    EXPECT_EQ(camera_->GetCameraPropertyRange(0, range), E_FAIL);  // this camera has no pan
    long value = 0;
    EXPECT_EQ(camera_->SetImageProperty(42, value), E_FAIL);
}

struct WriteCase {
    const char* name;
    long property;
    long value;
    // The caller's value is passed by reference and overwritten with the value actually used.
    long expectedValue;  // written back to the caller
    int expectedControl;
    int expectedAutomatic;  // the automatic switch after the write
};

class UsbImagePropertyWrite : public UsbControls, public testing::WithParamInterface<WriteCase> {};

TEST_P(UsbImagePropertyWrite, SnapsOrSwitchesToAutomatic) {
    const WriteCase& c = GetParam();
    long value = c.value;
    // After the write, the control holds the snapped or fallback value. The flags read back follow
    // the automatic switch: 1 reports automatic, 0 reports manual.
    ASSERT_EQ(camera_->SetImageProperty(c.property, value), S_OK);
    EXPECT_EQ(value, c.expectedValue);
    EXPECT_EQ(Control(V4L2_CID_WHITE_BALANCE_TEMPERATURE), c.expectedControl);
    EXPECT_EQ(Control(V4L2_CID_AUTO_WHITE_BALANCE), c.expectedAutomatic);
    long read = 0, flags = 0;
    ASSERT_EQ(camera_->GetImageProperty(c.property, read, flags), S_OK);
    EXPECT_EQ(flags, c.expectedAutomatic == 1 ? kFlagsAutomatic : kFlagsManual);
}

// With a step of 10, 5009 snaps down to 5000, and 3000 is already on the grid. 9000 and 100 lie
// outside the range, so the switch turns automatic on, and both the caller's value and the control
// become 4600.
INSTANTIATE_TEST_SUITE_P(
    WhiteBalance, UsbImagePropertyWrite,
    testing::Values(WriteCase{"SnappedDownToTheStep", kWhiteBalance, 5009, 5000, 5000, 0},
                    WriteCase{"OnTheGrid", kWhiteBalance, 3000, 3000, 3000, 0},
                    WriteCase{"AboveMeansAutomatic", kWhiteBalance, 9000, 4600, 4600, 1},
                    WriteCase{"BelowMeansAutomatic", kWhiteBalance, 100, 4600, 4600, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Brightness cannot go automatic, so an out-of-range 500 (the maximum is 64) falls back to the
// default 0, and that 0 is written back to the caller.
TEST_F(UsbControls, ManualOnlyPropertyOutOfRangeReturnsToItsDefault) {
    long value = 20;
    ASSERT_EQ(camera_->SetImageProperty(kBrightness, value), S_OK);
    EXPECT_EQ(Control(V4L2_CID_BRIGHTNESS), 20);
    value = 500;
    ASSERT_EQ(camera_->SetImageProperty(kBrightness, value), S_OK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(Control(V4L2_CID_BRIGHTNESS), 0);
}

TEST_F(UsbControls, ExposureTravelsInLog2Seconds) {
    // The driver's 3..2047 hundred-microsecond steps are 2^-11.7 .. 2^-2.3 seconds.
    PropertyRange range;
    ASSERT_EQ(camera_->GetCameraPropertyRange(kExposure, range), S_OK);
    // log2(0.0003) is about -11.7 and log2(0.2047) about -2.3, so the whole-number range inside
    // them is -11..-3.
    EXPECT_EQ(range.minimum, -11);
    EXPECT_EQ(range.maximum, -3);
    EXPECT_EQ(range.step, 1);
    EXPECT_EQ(range.defaultValue, -6);  // 15.6 ms
    EXPECT_EQ(range.flags, kFlagsAutomatic | kFlagsManual);

    // The program's stored default, -3, is 1/8 s set by hand.
    ASSERT_EQ(camera_->SetCameraProperty(kExposure, -3), S_OK);
    // 2^-3 s is 0.125 s, which in 100-microsecond units is 1250. Setting a value by hand also
    // switches automatic exposure to manual.
    EXPECT_EQ(Control(V4L2_CID_EXPOSURE_ABSOLUTE), 1250);
    EXPECT_EQ(Control(V4L2_CID_EXPOSURE_AUTO), V4L2_EXPOSURE_MANUAL);
    long value = 0, flags = 0;
    ASSERT_EQ(camera_->GetCameraProperty(kExposure, value, flags), S_OK);
    EXPECT_EQ(value, -3);
    EXPECT_EQ(flags, kFlagsManual);

    // "Automatic" sets 10, beyond every camera's range.
    ASSERT_EQ(camera_->SetCameraProperty(kExposure, 10), S_OK);
    // 10 is above the -3 maximum, so it selects automatic exposure, which the driver holds as
    // aperture priority. The flags then read automatic.
    EXPECT_EQ(Control(V4L2_CID_EXPOSURE_AUTO), V4L2_EXPOSURE_APERTURE_PRIORITY);
    ASSERT_EQ(camera_->GetCameraProperty(kExposure, value, flags), S_OK);
    EXPECT_EQ(flags, kFlagsAutomatic);
}

TEST_F(UsbControls, FocusSwitchesItsAutomaticOff) {
    // Writing an absolute focus also clears the autofocus control, since otherwise the driver
    // would keep moving the lens.
    ASSERT_EQ(camera_->SetCameraProperty(kFocus, 300), S_OK);
    EXPECT_EQ(Control(V4L2_CID_FOCUS_ABSOLUTE), 300);
    EXPECT_EQ(Control(V4L2_CID_FOCUS_AUTO), 0);
}

TEST(UsbControlFailures, RefusedWritesAndMissingDevicesGiveFailures) {
    UsbRig rig;
    FakeCameraSpec spec;
    spec.refuseControls = true;
    rig.system->AddCamera(spec);
    auto camera = rig.MakeCamera();
    long value = 10;
    // Before SetupVideo no device is open, so the write fails with E_POINTER rather than a driver
    // error.
    EXPECT_EQ(camera->SetImageProperty(kBrightness, value), E_POINTER);  // nothing named yet
    ASSERT_EQ(camera->SetupVideo("0c45", "6366", "", {}, false, 0), S_OK);
    // Once set up, a refused write yields a negative status, but reading brightness still succeeds
    // and reports 0.
    EXPECT_LT(camera->SetImageProperty(kBrightness, value), 0);
    EXPECT_LT(camera->SetCameraProperty(kExposure, -5), 0);
    long flags = 0;
    EXPECT_EQ(camera->GetImageProperty(kBrightness, value, flags), S_OK);
    EXPECT_EQ(value, 0);
}

TEST(ExposureScale, ConvertsBothWays) {
    // Units are 100 microseconds, so 2^0 s is 10000 units and 2^-3 s is 1250. 2^-14 s is about 0.6
    // units and comes out as 1. Zero units map to -13 rather than failing.
    EXPECT_EQ(Log2SecondsToExposureUnits(-3), 1250);
    EXPECT_EQ(Log2SecondsToExposureUnits(0), 10000);
    EXPECT_EQ(Log2SecondsToExposureUnits(-14), 1);
    EXPECT_EQ(ExposureUnitsToLog2Seconds(1250), -3);
    EXPECT_EQ(ExposureUnitsToLog2Seconds(0), -13);
}

}  // namespace
}  // namespace lumigrab
