// The custom crop box: clamped to the frame, copied, or refused when nothing is left.
#include "imaging/DocumentCut.h"

#include <gtest/gtest.h>

#include <limits>

namespace lumigrab {
namespace {

// added is the expected return value and tells whether one image is appended; clamped is the part
// of the 300 x 200 frame that the appended copy must equal.
struct BoxCase {
    const char* name;
    cv::Rect box;
    bool added;
    cv::Rect clamped;
};

// Lets the test output name each case by its label instead of dumping its bytes.
void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.name;
}

class CropCustomBoxCases : public ::testing::TestWithParam<BoxCase> {};

TEST_P(CropCustomBoxCases, ClampsToTheFrame) {
    cv::Mat image(200, 300, CV_8UC3);
    // Random content makes a crop taken at the wrong offset differ from the expected region.
    cv::randu(image, cv::Scalar::all(0), cv::Scalar::all(256));
    std::vector<cv::Mat> out(1);  // appended to, never replaced
    const BoxCase& c = GetParam();
    EXPECT_EQ(CropCustomBox(image, c.box, out), c.added);
    // A success appends exactly one image after the existing one; a refusal leaves the vector
    // untouched.
    ASSERT_EQ(out.size(), c.added ? 2u : 1u);
    if (!c.added)
        return;
    EXPECT_EQ(out[1].size(), c.clamped.size());
    EXPECT_EQ(cv::norm(out[1], image(c.clamped), cv::NORM_INF), 0);
    EXPECT_NE(out[1].data, image(c.clamped).data) << "a copy, not a view of the frame";
}

// The huge cases put x + width or y + height past the int range, and the expected results require
// clamping to cope with that.
constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

// Worked example for OverTopLeft: the box spans -10..90 by -20..30, so clamping keeps (0, 0) with
// size 90 x 30. RightOfFrame starts at x = 300, the frame width, so nothing is left. HugeSize
// keeps 300 - 100 by 200 - 100.
INSTANTIATE_TEST_SUITE_P(
    Boxes, CropCustomBoxCases,
    ::testing::Values(BoxCase{"Inside", {10, 20, 100, 50}, true, {10, 20, 100, 50}},
                      BoxCase{"OverTopLeft", {-10, -20, 100, 50}, true, {0, 0, 90, 30}},
                      BoxCase{"OverBottomRight", {250, 150, 100, 100}, true, {250, 150, 50, 50}},
                      BoxCase{"WholeFrameAndMore", {-5, -5, 400, 400}, true, {0, 0, 300, 200}},
                      BoxCase{"RightOfFrame", {300, 0, 10, 10}, false, {}},
                      BoxCase{"AboveFrame", {0, -50, 10, 50}, false, {}},
                      BoxCase{"ZeroWidth", {10, 10, 0, 10}, false, {}},
                      BoxCase{"NegativeHeight", {10, 10, 10, -10}, false, {}},
                      BoxCase{"HugeNumbers", {kMax - 5, kMax - 5, kMax, kMax}, false, {}},
                      BoxCase{"HugeSize", {100, 100, kMax, kMax}, true, {100, 100, 200, 100}},
                      BoxCase{"HugeNegative", {kMin, kMin, 10, 10}, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty image has no frame to clamp to, so the call returns false and appends nothing.
TEST(CropCustomBox, EmptyImageAddsNothing) {
    std::vector<cv::Mat> out;
    EXPECT_FALSE(CropCustomBox(cv::Mat(), {0, 0, 10, 10}, out));
    EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace lumigrab
