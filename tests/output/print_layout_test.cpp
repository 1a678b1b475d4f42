// Placing a picture on the printed sheet: own size from the resolutions, scaled to the page,
// centred.
#include "output/PrintLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace lumigrab {
namespace {

// `target` is the expected rectangle in printer pixels. `scaled` and `resolutionUnknown` are the
// flags PlacePrint must report.
struct LayoutCase {
    const char* name;
    PrintInputs inputs;
    cv::Rect target;
    bool scaled;
    bool resolutionUnknown;
};

class PrintLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PrintLayoutTest, Placement) {
    const LayoutCase& c = GetParam();
    const PrintPlacement placement = PlacePrint(c.inputs);
    EXPECT_EQ(placement.target, c.target);
    EXPECT_EQ(placement.scaled, c.scaled);
    EXPECT_EQ(placement.resolutionUnknown, c.resolutionUnknown);
}

// A4 at 600 dpi: 4960 x 7015 printer pixels.
const cv::Size kA4At600(4960, 7015);

// Inputs are picture size, page size, printer x/y dpi, picture x/y dpi, own-size flag. 2400/300
// inches at 600 dpi gives 4800 and 6000, centred at (4960-4800)/2 = 80 and (7015-6000)/2 = 507.
// Scaling to width gives 3000*4960/2400 = 6200 high at y = 407. Different resolutions give
// 1000/200*600 = 3000 and 1000/100*300 = 3000, larger than the page, so the offset is -500.
// 60000*60000 would overflow int and is capped at 1<<30. An unset or zero picture resolution falls
// back to scaling.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintLayoutTest,
    ::testing::Values(
        // 2400 x 3000 at 300 dpi on a 600 dpi printer: 8 x 10 inches, centred.
        LayoutCase{"OwnScaleAt600Dpi",
                   {{2400, 3000}, kA4At600, 600, 600, 300, 300, true},
                   {80, 507, 4800, 6000},
                   false,
                   false},
        LayoutCase{"ScaledFillsTheLimitingSide",
                   {{2400, 3000}, kA4At600, 600, 600, 300, 300, false},
                   {0, 407, 4960, 6200},
                   true,
                   false},
        LayoutCase{"DifferentHorizontalAndVerticalResolution",
                   {{1000, 1000}, {2000, 2000}, 600, 300, 200, 100, true},
                   {-500, -500, 3000, 3000},
                   false,
                   false},
        LayoutCase{"UnsetResolutionPrintsScaled",
                   {{2400, 3000}, kA4At600, 600, 600, -1, 300, true},
                   {0, 407, 4960, 6200},
                   true,
                   true},
        LayoutCase{"ZeroResolutionPrintsScaled",
                   {{3000, 2400}, kA4At600, 600, 600, 300, 0, true},
                   {0, 1523, 4960, 3968},
                   true,
                   true},
        LayoutCase{"HugePictureDoesNotOverflow",
                   {{60000, 60000}, kA4At600, 60000, 60000, 1, 1, true},
                   {(4960 - (1 << 30)) / 2, (7015 - (1 << 30)) / 2, 1 << 30, 1 << 30},
                   false,
                   false},
        LayoutCase{"EmptyPicture", {{0, 0}, kA4At600, 600, 600, 300, 300, true}, {}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumigrab
