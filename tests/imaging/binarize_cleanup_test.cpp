#include "imaging/BinaryCleanup.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <string>
#include <vector>

namespace lumigrab {
namespace {

// Speck removal exactly as defined: collect every dark component in full, whiten the small ones.
cv::Mat ReferenceRemoveSpecks(cv::Mat image, int size) {
    cv::Mat visited = cv::Mat::zeros(image.size(), CV_8UC1);
    for (int y = 0; y < image.rows; ++y) {
        for (int x = 0; x < image.cols; ++x) {
            if (image.at<uchar>(y, x) >= 125 || visited.at<uchar>(y, x))
                continue;
            std::vector<cv::Point> component{{x, y}}, stack{{x, y}};
            visited.at<uchar>(y, x) = 1;
            while (!stack.empty()) {
                const cv::Point p = stack.back();
                stack.pop_back();
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const cv::Point q(p.x + dx, p.y + dy);
                        if (q.x < 0 || q.y < 0 || q.x >= image.cols || q.y >= image.rows)
                            continue;
                        if (image.at<uchar>(q) >= 125 || visited.at<uchar>(q))
                            continue;
                        visited.at<uchar>(q) = 1;
                        component.push_back(q);
                        stack.push_back(q);
                    }
                }
            }
            if (static_cast<int>(component.size()) < size) {
                for (const cv::Point& p : component)
                    image.at<uchar>(p) = 255;
            }
        }
    }
    return image;
}

// Border clean-up exactly as defined: flood the zero pixels joined to the border outside the
// inner rectangle, open the mask inside a white frame of 21 pixels, whiten what survives.
cv::Mat ReferenceClearBorderBlack(cv::Mat image) {
    const int my = static_cast<int>(image.rows * 0.05), mx = static_cast<int>(image.cols * 0.05);
    const cv::Rect inner(mx, my, image.cols - 2 * mx, image.rows - 2 * my);
    cv::Mat mask = cv::Mat::zeros(image.size(), CV_8UC1);
    std::vector<cv::Point> stack;
    auto push = [&](cv::Point p) {
        if (image.at<uchar>(p) == 0 && !inner.contains(p) && mask.at<uchar>(p) == 0) {
            mask.at<uchar>(p) = 255;
            stack.push_back(p);
        }
    };
    auto flood = [&](cv::Point seed) {
        push(seed);
        while (!stack.empty()) {
            const cv::Point p = stack.back();
            stack.pop_back();
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const cv::Point q(p.x + dx, p.y + dy);
                    if (q.x >= 0 && q.y >= 0 && q.x < image.cols && q.y < image.rows)
                        push(q);
                }
            }
        }
    };
    for (int x = 0; x < image.cols; ++x) {
        flood({x, 0});
        flood({x, image.rows - 1});
    }
    for (int y = 0; y < image.rows; ++y) {
        flood({0, y});
        flood({image.cols - 1, y});
    }
    cv::Mat padded(image.rows + 42, image.cols + 42, CV_8UC1, cv::Scalar(255));
    mask.copyTo(padded(cv::Rect(21, 21, image.cols, image.rows)));
    cv::morphologyEx(padded, padded, cv::MORPH_OPEN,
                     cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(21, 21)),
                     cv::Point(-1, -1), 1, cv::BORDER_CONSTANT);
    cv::bitwise_or(image, padded(cv::Rect(21, 21, image.cols, image.rows)), image);
    return image;
}

cv::Mat WhitePage(int width, int height) {
    return cv::Mat(height, width, CV_8UC1, cv::Scalar(255));
}

void Blot(cv::Mat& page, const std::vector<cv::Point>& pixels, uchar value = 0) {
    for (const cv::Point& p : pixels)
        page.at<uchar>(p) = value;
}

int DarkCount(const cv::Mat& page, const cv::Rect& area) {
    return cv::countNonZero(page(area) < 125);
}

TEST(RemoveSpecks, BlobsBelowTheSizeDisappear) {
    cv::Mat page = WhitePage(60, 40);
    // Four pixels (one of them joined only diagonally) and five pixels, both as one component.
    Blot(page, {{5, 5}, {6, 5}, {5, 6}, {6, 7}});
    Blot(page, {{30, 5}, {31, 6}, {32, 7}, {33, 8}, {34, 9}});
    // Gray 124 is dark, 125 is not.
    Blot(page, {{5, 30}, {6, 30}}, 124);
    Blot(page, {{30, 30}, {31, 30}}, 125);
    ASSERT_TRUE(RemoveSpecks(page, 5));
    EXPECT_EQ(DarkCount(page, {0, 0, 20, 20}), 0);
    EXPECT_EQ(DarkCount(page, {25, 0, 20, 20}), 5);
    EXPECT_EQ(DarkCount(page, {0, 25, 20, 10}), 0);
    EXPECT_EQ(page.at<uchar>(30, 30), 125);
}

TEST(RemoveSpecks, SizeZeroOrLessChangesNothing) {
    for (int size : {0, -3}) {
        cv::Mat page = WhitePage(10, 10);
        Blot(page, {{2, 2}});
        EXPECT_TRUE(RemoveSpecks(page, size));
        EXPECT_EQ(page.at<uchar>(2, 2), 0);
    }
}

TEST(RemoveSpecks, OnlyOneChannelImages) {
    cv::Mat colour(10, 10, CV_8UC3, cv::Scalar::all(0));
    EXPECT_FALSE(RemoveSpecks(colour, 5));
    EXPECT_EQ(cv::countNonZero(colour.reshape(1)), 0);
    cv::Mat empty;
    EXPECT_FALSE(RemoveSpecks(empty, 5));
    cv::Mat one(1, 1, CV_8UC1, cv::Scalar(0));
    EXPECT_TRUE(RemoveSpecks(one, 5));
    EXPECT_EQ(one.at<uchar>(0, 0), 255);
}

TEST(RemoveSpecks, MatchesFullComponentSearch) {
    // Random dots and strokes of every size, with components crossing the row stripes the
    // work is split into, on gray levels around the dark limit.
    cv::RNG rng(11);
    for (int round = 0; round < 6; ++round) {
        cv::Mat page(257 + 61 * round, 301, CV_8UC1);
        rng.fill(page, cv::RNG::UNIFORM, 0, 256);
        cv::threshold(page, page, 90 + 20 * round, 255, cv::THRESH_BINARY);
        for (int i = 0; i < 40; ++i) {
            const cv::Point a(rng.uniform(0, page.cols), rng.uniform(0, page.rows));
            cv::line(page, a, a + cv::Point(rng.uniform(-40, 40), rng.uniform(-60, 60)),
                     cv::Scalar(rng.uniform(0, 125)), 1);
        }
        for (int size : {1, 2, 5, 12, 40}) {
            SCOPED_TRACE("round " + std::to_string(round) + " size " + std::to_string(size));
            const cv::Mat expected = ReferenceRemoveSpecks(page.clone(), size);
            cv::Mat actual = page.clone();
            ASSERT_TRUE(RemoveSpecks(actual, size));
            EXPECT_EQ(cv::norm(actual, expected, cv::NORM_INF), 0);
        }
    }
}

// A page with a black frame 60 pixels wide left around it, as after a loose crop.
cv::Mat FramedPage() {
    cv::Mat page = WhitePage(1000, 800);
    cv::rectangle(page, {0, 0}, {999, 799}, cv::Scalar(0), 120);  // 60 pixels inside the edge
    return page;
}

TEST(ClearBorderBlack, FrameBecomesWhiteWithinTheOuterBand) {
    cv::Mat page = FramedPage();
    ASSERT_TRUE(ClearBorderBlack(page));
    // The band is 50 pixels wide on the left and right, 40 at the top and bottom.
    const cv::Rect inner(50, 40, 900, 720);
    cv::Mat outside = page.clone();
    outside(inner).setTo(255);
    EXPECT_EQ(cv::countNonZero(outside == 0), 0);
    // The frame's inner part, beyond the band, stays black.
    EXPECT_EQ(page.at<uchar>(400, 55), 0);
    EXPECT_EQ(page.at<uchar>(45, 500), 0);
    EXPECT_EQ(page.at<uchar>(400, 500), 255);
}

TEST(ClearBorderBlack, ThinLinesReachingTheBorderStay) {
    cv::Mat page = WhitePage(1000, 800);
    cv::rectangle(page, cv::Rect(0, 300, 80, 3), cv::Scalar(0), cv::FILLED);     // 3 pixels high
    cv::rectangle(page, cv::Rect(500, 0, 3, 90), cv::Scalar(0), cv::FILLED);     // 3 pixels wide
    cv::rectangle(page, cv::Rect(960, 500, 40, 40), cv::Scalar(0), cv::FILLED);  // a blob
    cv::rectangle(page, cv::Rect(300, 300, 40, 40), cv::Scalar(0),
                  cv::FILLED);  // not at the border
    ASSERT_TRUE(ClearBorderBlack(page));
    // The lines stay but for their very ends, where the white frame around the image meets them.
    EXPECT_EQ(cv::countNonZero(page(cv::Rect(4, 300, 76, 3)) == 0), 228);
    EXPECT_EQ(cv::countNonZero(page(cv::Rect(500, 4, 3, 86)) == 0), 258);
    // Only the blob's inner corners, which the round opening cannot reach, stay.
    EXPECT_LT(cv::countNonZero(page(cv::Rect(960, 500, 40, 40)) == 0), 80);
    EXPECT_EQ(cv::countNonZero(page(cv::Rect(970, 510, 30, 20)) == 0), 0);
    EXPECT_EQ(cv::countNonZero(page(cv::Rect(300, 300, 40, 40)) == 0), 1600);
}

TEST(ClearBorderBlack, MatchesTheWholeImageOpening) {
    cv::RNG rng(5);
    std::vector<std::pair<std::string, cv::Mat>> cases = {{"frame", FramedPage()}};
    for (int round = 0; round < 4; ++round) {
        cv::Mat page = WhitePage(400 + 97 * round, 300 + 53 * round);
        // Blobs and strokes of all sizes around the border and across the band's edge.
        for (int i = 0; i < 120; ++i) {
            const bool vertical = rng.uniform(0, 2) == 1;
            const int along = rng.uniform(0, vertical ? page.rows : page.cols);
            const int depth = rng.uniform(0, 2) == 1
                                  ? rng.uniform(0, 50)
                                  : (vertical ? page.cols : page.rows) - rng.uniform(1, 50);
            const cv::Point centre = vertical ? cv::Point(depth, along) : cv::Point(along, depth);
            if (rng.uniform(0, 3) == 0) {
                cv::line(page, centre,
                         centre + cv::Point(rng.uniform(-30, 30), rng.uniform(-30, 30)),
                         cv::Scalar(0), rng.uniform(1, 6));
            } else {
                cv::circle(page, centre, rng.uniform(2, 30), cv::Scalar(0), cv::FILLED);
            }
        }
        cases.emplace_back("random " + std::to_string(round), page);
    }
    for (const auto& [name, page] : cases) {
        SCOPED_TRACE(name);
        const cv::Mat expected = ReferenceClearBorderBlack(page.clone());
        cv::Mat actual = page.clone();
        ASSERT_TRUE(ClearBorderBlack(actual));
        EXPECT_EQ(cv::norm(actual, expected, cv::NORM_INF), 0);
        EXPECT_GT(cv::countNonZero(actual != page), 0);
    }
}

TEST(ClearBorderBlack, RejectsWhatItCannotClean) {
    cv::Mat colour(50, 50, CV_8UC3, cv::Scalar::all(0));
    EXPECT_FALSE(ClearBorderBlack(colour));
    EXPECT_EQ(cv::countNonZero(colour.reshape(1)), 0);
    cv::Mat empty;
    EXPECT_FALSE(ClearBorderBlack(empty));
    cv::Mat page(50, 50, CV_8UC1, cv::Scalar(0));
    EXPECT_FALSE(ClearBorderBlack(page, 0.6));
    EXPECT_FALSE(ClearBorderBlack(page, 0.05, 0));
    EXPECT_EQ(cv::countNonZero(page), 0);
    // Tiny pages: under 20 pixels the band is empty; a thin strip keeps its middle.
    for (const cv::Size size :
         {cv::Size(1, 1), cv::Size(3, 2), cv::Size(1, 400), cv::Size(400, 30)}) {
        SCOPED_TRACE(size);
        cv::Mat tiny(size, CV_8UC1, cv::Scalar(0));
        const cv::Mat expected = ReferenceClearBorderBlack(tiny.clone());
        EXPECT_TRUE(ClearBorderBlack(tiny));
        EXPECT_EQ(cv::norm(tiny, expected, cv::NORM_INF), 0);
    }
    cv::Mat pixel(1, 1, CV_8UC1, cv::Scalar(0));
    EXPECT_TRUE(ClearBorderBlack(pixel));
    EXPECT_EQ(pixel.at<uchar>(0, 0), 0);
}

}  // namespace
}  // namespace lumigrab
