// What the document camera's model allows, and the resolution each camera starts at.
#include "app/DeviceCapabilities.h"

#include <gtest/gtest.h>

#include <string>

namespace lumigrab {
namespace {

// Returns fixed answers for MJPG and still-pin support, whatever device is asked about.
class ScriptedCatalogue : public IDeviceCatalogue {
public:
    ScriptedCatalogue(bool mjpg, bool stillPin) : mjpg_(mjpg), stillPin_(stillPin) {}
    void FillDescriptors(SystemSettings&) override {}
    bool StreamsMjpg(const DeviceDescriptor&) override { return mjpg_; }
    bool HasStillPin(const DeviceDescriptor&) override { return stillPin_; }

private:
    bool mjpg_;
    bool stillPin_;
};

// Gives the model, what the camera reports, and which of MJPGMODE and StillCapture should survive.
struct CapabilityCase {
    const char* name;
    int modelClass;
    int modelCode;
    bool streamsMjpg;
    bool stillPin;
    bool keptMjpgMode;
    bool keptStillCapture;
};

class Capabilities : public ::testing::TestWithParam<CapabilityCase> {};

TEST_P(Capabilities, KeepOnlyWhatTheCameraCanDo) {
    const CapabilityCase& c = GetParam();
    SystemSettings settings;
    settings.modelClass = c.modelClass;
    settings.documentDevice.modelCode = c.modelCode;
    settings.MJPGMODE = true;
    settings.StillCapture = true;
    ScriptedCatalogue catalogue(c.streamsMjpg, c.stillPin);
    // Both options start true, so each case only shows which are cleared.
    AdjustCapabilities(settings, &catalogue);
    EXPECT_EQ(settings.MJPGMODE, c.keptMjpgMode);
    EXPECT_EQ(settings.StillCapture, c.keptStillCapture);
    // The catalogue's MJPG answer is also stored on the document device.
    EXPECT_EQ(settings.documentDevice.streamsMjpg, c.streamsMjpg);
}

// Class -1 keeps MJPG even when not offered, while class 0 keeps it only when offered. Stills
// survive only with a still pin on model 5.
INSTANTIATE_TEST_SUITE_P(
    Models, Capabilities,
    ::testing::Values(
        CapabilityCase{"AnyCameraKeepsMjpgWithoutOffering", -1, 3, false, false, true, false},
        CapabilityCase{"ClassZeroLosesMjpgWithoutOffering", 0, 3, false, false, false, false},
        CapabilityCase{"ClassZeroKeepsMjpgWhenOffered", 0, 3, true, false, true, false},
        CapabilityCase{"ClassTwoWithStillPinKeepsStills", 2, 5, true, true, true, true},
        CapabilityCase{"StillPinOnlyCountsForModelFive", 2, 4, true, true, true, false}),
    [](const ::testing::TestParamInfo<CapabilityCase>& info) {
        return std::string(info.param.name);
    });

TEST(Capabilities, WithoutCatalogueNoCameraOffersMjpgOrStills) {
    SystemSettings settings;
    settings.modelClass = 0;
    settings.MJPGMODE = true;
    settings.StillCapture = true;
    // A null catalogue counts as offering neither.
    AdjustCapabilities(settings, nullptr);
    EXPECT_FALSE(settings.MJPGMODE);
    EXPECT_FALSE(settings.StillCapture);
}

// Gives the stored capture size, whether stills are on, whether the camera was replugged, and the
// expected start size.
struct ResolutionCase {
    const char* name;
    int modelCode;
    cv::Size stored;
    bool still;
    bool replug;
    cv::Size expected;
};

class StartResolution : public ::testing::TestWithParam<ResolutionCase> {};

TEST_P(StartResolution, CapsTheStoredSizeByModel) {
    const ResolutionCase& c = GetParam();
    SystemSettings settings;
    settings.documentDevice.modelCode = c.modelCode;
    settings.documentDevice.captureWidth = c.stored.width;
    settings.documentDevice.captureHeight = c.stored.height;
    EXPECT_EQ(DocumentStartResolution(settings, c.still, c.replug), c.expected);
}

// Stills start at 1280 x 960. Model 11 is capped at 3840 x 2880 except on replug, model 10 at 4160
// x 3120 even on replug, and model 6 at 3264 x 2448. Model 5 keeps a stored 4208 x 3120.
INSTANTIATE_TEST_SUITE_P(
    Models, StartResolution,
    ::testing::Values(
        ResolutionCase{"StillCapture", 11, {4608, 3456}, true, false, {1280, 960}},
        ResolutionCase{"ModelElevenCapped", 11, {4608, 3456}, false, false, {3840, 2880}},
        ResolutionCase{
            "ModelElevenOnReplugKeepsStored", 11, {4608, 3456}, false, true, {4608, 3456}},
        ResolutionCase{"ModelFiveBelowTheCapKeepsStored", 5, {4208, 3120}, false, true, {4208, 3120}},
        ResolutionCase{"ModelTenCapped", 10, {4608, 3456}, false, true, {4160, 3120}},
        ResolutionCase{"ModelSixCapped", 6, {4000, 3000}, false, false, {3264, 2448}},
        ResolutionCase{"OtherModelsStored", 3, {2592, 1944}, false, false, {2592, 1944}}),
    [](const ::testing::TestParamInfo<ResolutionCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
}  // namespace lumigrab
