/*
 * Tests MergeImages, which reads two image files and composes one page with the first image at the
 * top left, the second below it or to its right, an optional gap and white wherever neither image
 * lies. The colour mode picks between a colour JPEG, a one-channel grey JPEG and a binary TIF.
 * RecordingWriter sits where the file writers would be and captures the page and the chosen
 * extension. The MergeTest fixture gives each test its own emptied folder under the temp directory
 * for its input files. Further tests cover scaling pages down to the pixel limit, read failures
 * and how ReadImageFile normalises inputs.
 */
#include "imaging/Merge.h"
#include "imaging/PixelLimit.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <fstream>

namespace lumigrab {
namespace {

namespace fs = std::filesystem;

// Records what MergeImages hands to the writers instead of writing files.
class RecordingWriter : public IMergeWriter {
public:
    fs::path WriteJpeg(const cv::Mat& image, const fs::path& base, std::string*) const override {
        return Record(image, base, ".jpg");
    }
    fs::path WriteBilevelTif(const cv::Mat& image, const fs::path& base,
                             std::string*) const override {
        return Record(image, base, ".tif");
    }
    mutable cv::Mat page;
    mutable std::string kind;

private:
    fs::path Record(const cv::Mat& image, const fs::path& base, const char* extension) const {
        // Deep copy, so the recorded page keeps its own pixels whatever MergeImages does with its
        // buffer after the call.
        page = image.clone();
        kind = extension;
        // Returns base plus extension, so a test can tell from the returned path which writer
        // MergeImages chose.
        return fs::path(base.string() + extension);
    }
};

class MergeTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / "merge-tests" /
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clears files left by an earlier run of the same test; the folder is named after the
        // test, so tests do not share inputs.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    // A flat-coloured image file; colours tell the two inputs apart in the page.
    fs::path Image(const std::string& name, int width, int height, cv::Scalar colour) {
        const fs::path path = folder_ / name;
        cv::imwrite(path.string(), cv::Mat(height, width, CV_8UC3, colour));
        return path;
    }
    fs::path folder_;
};

const cv::Scalar kRed(0, 0, 200), kBlue(200, 0, 0), kWhite(255, 255, 255);

// Reads pixel (x, y) as a Scalar; at<> takes row then column. A one-channel page repeats its value
// in all four components.
cv::Scalar At(const cv::Mat& page, int x, int y) {
    if (page.channels() == 1)
        return cv::Scalar::all(page.at<uchar>(y, x));
    const cv::Vec3b p = page.at<cv::Vec3b>(y, x);
    // The fourth component stays 0, matching colours built from three values such as kRed.
    return cv::Scalar(p[0], p[1], p[2]);
}

TEST_F(MergeTest, LayoutsPlaceTheFirstImageTopLeftAndFillTheRestWhite) {
    struct Case {
        const char* name;
        cv::Size first, second;
        bool vertical;
        int gap;
        cv::Size page;
        cv::Point secondAt;
        cv::Point whiteAt;  // a canvas point neither image covers
    };
    // Traced: "gap" stacks 100x80 over 60x50 with 10 between, so the page is max(100, 60) by
    // 80+10+50 = 100x140, the second starts at y 90 and (5, 85) lies in the gap. Negative gaps act
    // as 0: 80+50 = 130 high, or 100+60 = 160 wide. A whiteAt of (-1, -1) means no uncovered point
    // is checked.
    const Case cases[] = {
        {"vertical", {1600, 1200}, {1600, 1200}, true, 0, {1600, 2400}, {0, 1200}, {-1, -1}},
        {"side by side", {1600, 1200}, {1200, 1600}, false, 0, {2800, 1600}, {1600, 0}, {10, 1500}},
        {"gap", {100, 80}, {60, 50}, true, 10, {100, 140}, {0, 90}, {5, 85}},
        {"narrower second", {100, 80}, {60, 50}, true, 0, {100, 130}, {0, 80}, {90, 100}},
        {"negative vertical gap", {100, 80}, {60, 50}, true, -30, {100, 130}, {0, 80}, {90, 100}},
        {"negative side gap", {100, 80}, {60, 50}, false, -500, {160, 80}, {100, 0}, {130, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path a = Image("a.png", c.first.width, c.first.height, kRed);
        const fs::path b = Image("b.png", c.second.width, c.second.height, kBlue);
        RecordingWriter writer;
        const fs::path written =
            MergeImages(a, b, folder_ / "merged", c.vertical, c.gap, 0, writer);
        EXPECT_EQ(written, folder_ / "merged.jpg");
        ASSERT_EQ(writer.page.size(), c.page);
        EXPECT_EQ(writer.page.type(), CV_8UC3);
        EXPECT_EQ(At(writer.page, 0, 0), kRed);
        EXPECT_EQ(At(writer.page, c.first.width - 1, c.first.height - 1), kRed);
        EXPECT_EQ(At(writer.page, c.secondAt.x, c.secondAt.y), kBlue);
        // The second image's bottom-right pixel: for "gap" it is (60-1, 140-1) = (59, 139); for
        // "negative side gap" it is (160-1, 50-1) = (159, 49).
        EXPECT_EQ(
            At(writer.page, c.page.width - 1 - (c.vertical ? c.page.width - c.second.width : 0),
               c.page.height - 1 - (c.vertical ? 0 : c.page.height - c.second.height)),
            kBlue);
        if (c.whiteAt.x >= 0) {
            EXPECT_EQ(At(writer.page, c.whiteAt.x, c.whiteAt.y), kWhite);
        }
    }
}

// Rebuilds the page size from the returned scale and checks that it passes WithinPixelLimit; each
// case also states whether the scale must drop below 1.
TEST(MergeLimit, PagesBeyondThePixelLimitAreScaledDownToFitIt) {
    struct Case {
        const char* name;
        cv::Size first, second;
        bool vertical;
        int gap;
        bool scaled;
    };
    const Case cases[] = {
        {"two captures", {1600, 1200}, {1600, 1200}, true, 0, false},
        {"two pages at the limit", {10000, 10000}, {10000, 10000}, true, 0, true},
        {"side by side at the limit", {8000, 12500}, {8000, 12500}, false, 10, true},
        {"longer than a side may be", {40000, 10}, {40000, 10}, false, 0, true},
        {"a wide gap", {10, 10}, {10, 10}, false, 100000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double scale = MergeScaleForLimit(c.first, c.second, c.vertical, c.gap);
        EXPECT_EQ(scale < 1.0, c.scaled) << scale;
        // The page as composed from the scaled pictures and gap.
        auto side = [scale](int length) { return std::max(1, static_cast<int>(length * scale)); };
        const int gap = static_cast<int>(c.gap * scale);
        const cv::Size page = c.vertical
                                  ? cv::Size(std::max(side(c.first.width), side(c.second.width)),
                                             side(c.first.height) + gap + side(c.second.height))
                                  : cv::Size(side(c.first.width) + gap + side(c.second.width),
                                             std::max(side(c.first.height), side(c.second.height)));
        EXPECT_TRUE(WithinPixelLimit(page.width, page.height)) << page;
    }
}

// Two 40000-wide strips side by side make 80000 columns; after scaling, each strip is truncated on
// its own, so up to 2 columns may be lost below kMaxImageSide.
TEST(MergeLimit, ComposedPageLongerThanASideMayBeIsScaledDown) {
    const cv::Mat strip(10, 40000, CV_8UC3, kRed);
    const cv::Mat page = ComposeMergedPage(strip, strip, false, 0, 0);
    EXPECT_LE(page.cols, kMaxImageSide);
    EXPECT_GE(page.cols, kMaxImageSide - 2);
    EXPECT_EQ(At(page, 0, 0), kRed);
}

TEST_F(MergeTest, SwappedOrderPutsTheSecondSlotFirst) {
    const fs::path a = Image("a.png", 40, 30, kRed);
    const fs::path b = Image("b.png", 40, 30, kBlue);
    RecordingWriter writer;
    // Passing the blue file first puts it on the left; the 40+40 page ends at column 79 with red.
    MergeImages(b, a, folder_ / "m", false, 0, 0, writer);
    EXPECT_EQ(At(writer.page, 0, 0), kBlue);
    EXPECT_EQ(At(writer.page, 79, 0), kRed);
}

TEST_F(MergeTest, GreyModeGivesOneChannelJpegBlackWhiteModeABinaryTif) {
    cv::Mat shaded(60, 80, CV_8UC3);
    // Every column holds x*3 in all channels, so column 40 has 120 and greying it keeps 120.
    for (int x = 0; x < 80; ++x)
        shaded.col(x).setTo(cv::Scalar::all(x * 3));
    cv::imwrite((folder_ / "shaded.png").string(), shaded);
    const fs::path a = folder_ / "shaded.png";

    RecordingWriter grey;
    EXPECT_EQ(MergeImages(a, a, folder_ / "g", true, 0, kMergeColorGray, grey), folder_ / "g.jpg");
    EXPECT_EQ(grey.page.type(), CV_8UC1);
    EXPECT_EQ(grey.page.at<uchar>(0, 40), 120);

    RecordingWriter bw;
    EXPECT_EQ(MergeImages(a, a, folder_ / "bw", true, 5, kMergeColorBlackWhite, bw),
              folder_ / "bw.tif");
    ASSERT_EQ(bw.page.type(), CV_8UC1);
    cv::Mat notBinary = (bw.page != 0) & (bw.page != 255);
    EXPECT_EQ(cv::countNonZero(notBinary), 0);
    EXPECT_EQ(bw.page.at<uchar>(0, 0), 0);
    EXPECT_EQ(bw.page.at<uchar>(0, 79), 255);
    // Rows 60 to 64 are the 5-row gap between the two 60-row copies; row 62 lies in it.
    EXPECT_EQ(bw.page.at<uchar>(62, 0), 255);  // the gap stays white
}

TEST_F(MergeTest, MissingOrUnreadableInputsGiveNoPageAndNameTheFile) {
    const fs::path good = Image("good.png", 20, 20, kRed);
    std::ofstream(folder_ / "text.png") << "not an image";
    struct Case {
        fs::path first, second, base;
        std::string named;
    };
    // For the empty first path and the empty base, named is empty, which find always locates, so
    // only a non-empty error is required. The other cases use a missing file, a text file and a
    // directory.
    const Case cases[] = {{"", good, folder_ / "m", ""},
                          {good, good, "", ""},
                          {good, folder_ / "absent.png", folder_ / "m", "absent.png"},
                          {folder_ / "text.png", good, folder_ / "m", "text.png"},
                          {good, folder_, folder_ / "m", folder_.filename().string()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first.string() + " + " + c.second.string());
        RecordingWriter writer;
        std::string error;
        EXPECT_TRUE(MergeImages(c.first, c.second, c.base, true, 0, 0, writer, &error).empty());
        // An empty page means neither writer was called.
        EXPECT_TRUE(writer.page.empty());
        EXPECT_FALSE(error.empty());
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
}

TEST_F(MergeTest, ReadImageFileExpandsGreyAndDropsAlpha) {
    cv::imwrite((folder_ / "grey.png").string(), cv::Mat(10, 12, CV_8UC1, cv::Scalar(77)));
    cv::imwrite((folder_ / "alpha.png").string(), cv::Mat(10, 12, CV_8UC4, cv::Scalar(1, 2, 3, 4)));
    cv::imwrite((folder_ / "deep.png").string(), cv::Mat(10, 12, CV_16UC3, cv::Scalar::all(65535)));
    const cv::Mat grey = ReadImageFile(folder_ / "grey.png");
    ASSERT_EQ(grey.type(), CV_8UC3);
    EXPECT_EQ(At(grey, 3, 3), cv::Scalar(77, 77, 77));
    EXPECT_EQ(ReadImageFileChannels(folder_ / "grey.png").type(), CV_8UC1);
    const cv::Mat alpha = ReadImageFile(folder_ / "alpha.png");
    ASSERT_EQ(alpha.type(), CV_8UC3);
    EXPECT_EQ(At(alpha, 0, 0), cv::Scalar(1, 2, 3));
    const cv::Mat deep = ReadImageFile(folder_ / "deep.png");
    ASSERT_EQ(deep.type(), CV_8UC3);
    // The 16-bit value 65535 comes out as 255 in every channel.
    EXPECT_EQ(At(deep, 0, 0), kWhite);
}

}  // namespace
}  // namespace lumigrab
