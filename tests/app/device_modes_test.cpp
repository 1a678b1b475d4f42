// Where each device mode puts the previews of its roles.
#include "app/DeviceModes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lumigrab {
namespace {

const cv::Rect kArea{100, 50, 800, 600};  // left 100, top 50, right 900, bottom 650
const cv::Size kPortraitSize{640, 480};
constexpr std::nullopt_t kNone = std::nullopt;

// The expected array lists one rectangle per role, with kNone for a hidden role.
struct LayoutCase {
    const char* name;
    int mode;
    bool pictureInPicture;
    std::array<std::optional<cv::Rect>, 3> expected;  // document, portrait, additional
};

class ModeLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ModeLayout, PlacesEachRoleAsTheModeSays) {
    const LayoutCase& c = GetParam();
    const PreviewLayout layout = LayoutForMode(c.mode, kArea, c.pictureInPicture, kPortraitSize);
    EXPECT_EQ(layout.mode, c.mode);
    for (int role = 0; role < kRoleCount; ++role) {
        const RolePlacement& place = layout.roles[role];
        EXPECT_EQ(place.shown, c.expected[role].has_value()) << role;
        if (c.expected[role]) {
            EXPECT_EQ(place.rect, *c.expected[role]) << role;
        }
    }
    // Picture-in-picture is reported only for modes 3 and 4, whatever was asked.
    EXPECT_EQ(layout.pictureInPicture, c.pictureInPicture && (c.mode == 3 || c.mode == 4));
}

// The band of small previews: 150 x 139 in the top corners, the document 140 lower.
const cv::Rect kBelowBand{100, 190, 800, 460};
// The right edge is 900, so x is 900 - 150 = 750.
const cv::Rect kTopRight{750, 50, 150, 139};
const cv::Rect kTopLeft{100, 50, 150, 139};

// The additional half of mode 5 is inset by one pixel on each side, unlike the portrait half.
INSTANTIATE_TEST_SUITE_P(
    Modes, ModeLayout,
    ::testing::Values(
        LayoutCase{"DocumentAlone", 0, true, {{kArea, kNone, kNone}}},
        LayoutCase{"PortraitAlone", 1, true, {{kNone, kArea, kNone}}},
        LayoutCase{"AdditionalAlone", 2, false, {{kNone, kNone, kArea}}},
        LayoutCase{"DocumentWithPortraitInside", 3, true, {{kArea, kNone, kNone}}},
        LayoutCase{"DocumentBelowPortrait", 3, false, {{kBelowBand, kTopRight, kNone}}},
        LayoutCase{"DocumentBelowAdditional", 4, false, {{kBelowBand, kNone, kTopRight}}},
        // Each half 400 wide and 300 high, centred: top 50 + (600 - 300) / 2 = 200.
        LayoutCase{"PortraitBesideAdditional",
                   5,
                   true,
                   {{kNone, cv::Rect(500, 200, 400, 300), cv::Rect(101, 201, 398, 298)}}},
        LayoutCase{"AllThree", 6, true, {{kBelowBand, kTopRight, kTopLeft}}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(ModeLayout, PictureInPictureRectangleHasThePortraitCaptureSize) {
    const PreviewLayout layout = LayoutForMode(3, kArea, true, kPortraitSize);
    // The rectangle sits at the origin with the portrait's 640 x 480 capture size, not inside
    // kArea.
    EXPECT_EQ(layout.pictureInPictureRect, cv::Rect(0, 0, 640, 480));
}

TEST(ModeLayout, ModesOutsideTheTableShowNothing) {
    for (const int mode : {-1, 7}) {
        const PreviewLayout layout = LayoutForMode(mode, kArea, false, kPortraitSize);
        // A mode outside 0 to 6 reports mode -1 and hides every role.
        EXPECT_EQ(layout.mode, -1);
        for (const RolePlacement& place : layout.roles)
            EXPECT_FALSE(place.shown);
    }
}

TEST(CurrentRole, IsThePortraitInModesOneAndFiveAndTheAdditionalInTwo) {
    const std::array<DeviceRole, 7> expected{
        DeviceRole::Document, DeviceRole::Portrait, DeviceRole::Additional, DeviceRole::Document,
        DeviceRole::Document, DeviceRole::Portrait, DeviceRole::Document};
    // Modes 1 and 5 resolve to the portrait and mode 2 to the additional device, while every other
    // mode resolves to the document.
    for (int mode = 0; mode < kDeviceModeCount; ++mode)
        EXPECT_EQ(CurrentRole(mode), expected[mode]) << mode;
}

}  // namespace
}  // namespace lumigrab
