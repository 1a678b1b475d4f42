// Detection on real phone photographs of documents (tests/data/public/documents): the found
// outline must cover the annotated page with an intersection over union of 0.9 (or as much
// as a rectangle can), and the deformation-mode corners refined from it must reach 0.9 on
// every photo and 0.95 on average. Every photo's figures are printed.
#include "detect_fixtures.h"
#include "imaging/DocumentDetection.h"
#include "imaging/OutlineGeometry.h"
#include "imaging/Perspective.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace lumigrab {
namespace {

const std::string kFolder = LUMIGRAB_TESTDATA "/documents/";

struct AnnotatedPhoto {
    std::string name;
    std::array<cv::Point2f, 4> corners;  // fractions of width and height
};

std::vector<AnnotatedPhoto> ReadAnnotations() {
    std::vector<AnnotatedPhoto> photos;
    std::ifstream in(kFolder + "corners.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        AnnotatedPhoto photo;
        fields >> photo.name;
        for (cv::Point2f& p : photo.corners)
            fields >> p.x >> p.y;
        if (fields)
            photos.push_back(photo);
    }
    return photos;
}

cv::Mat LoadPhoto(const std::string& name) {
    for (const char* extension : {".jpg", ".webp"}) {
        const std::string path = kFolder + name + extension;
        if (std::filesystem::exists(path))
            return cv::imread(path, cv::IMREAD_COLOR);
    }
    return {};
}

TEST(DetectPhotos, OutlinesCoverTheAnnotatedPages) {
    const std::vector<AnnotatedPhoto> photos = ReadAnnotations();
    ASSERT_GE(photos.size(), 9u);
    double refinedSum = 0;
    for (const AnnotatedPhoto& photo : photos) {
        const cv::Mat picture = LoadPhoto(photo.name);
        ASSERT_FALSE(picture.empty()) << photo.name;
        std::array<cv::Point2f, 4> truth = photo.corners;
        for (cv::Point2f& p : truth)
            p = {p.x * picture.cols, p.y * picture.rows};

        // A page photographed at a slant is a trapezoid, and no rectangle enclosing it does
        // better than the one fitted to its true corners; where that is below 0.9 it is the
        // outline's measure (low-contrast: about 0.88). The refined corners follow the
        // trapezoid itself.
        const std::vector<cv::Point2f> truthPoints(truth.begin(), truth.end());
        const double enclosing =
            fixtures::IoU(RotatedRectCornerPoints(cv::minAreaRect(truthPoints)), truth);
        const double required = std::min(0.9, enclosing);

        cv::RotatedRect document;
        const bool found = DetectDocument(picture, {}, document);
        const double outline = found ? fixtures::IoU(RotatedRectCornerPoints(document), truth) : 0;
        const double refined =
            found ? fixtures::IoU(BuildPerspective(picture, document).corners, truth) : 0;
        std::cout << photo.name << ": outline IoU " << outline << " (required " << required
                  << "), refined corners IoU " << refined << "\n";
        EXPECT_GE(outline, required) << photo.name;
        EXPECT_GE(refined, 0.9) << photo.name;
        refinedSum += refined;
    }
    EXPECT_GE(refinedSum / static_cast<double>(photos.size()), 0.95);
}

// A close-up of the page on the dark desk: cut so that the page runs off the left, right and
// bottom edges, and turned away at the top as a camera tilted back sees it. The outline covers
// the visible page, not the whole frame with the desk above it.
TEST(DetectPhotos, CloseUpRunningOffThreeEdgesCoversTheVisiblePage) {
    const std::vector<AnnotatedPhoto> photos = ReadAnnotations();
    const auto a4 = std::find_if(photos.begin(), photos.end(), [](const AnnotatedPhoto& p) {
        return p.name == "a4-on-dark-background";
    });
    ASSERT_NE(a4, photos.end());
    const cv::Mat picture = LoadPhoto(a4->name);
    ASSERT_FALSE(picture.empty());
    std::vector<cv::Point2f> page;
    for (const cv::Point2f& p : a4->corners)
        page.emplace_back(p.x * picture.cols, p.y * picture.rows);
    const cv::Rect box = cv::boundingRect(page);
    const cv::Rect crop = cv::Rect(box.x + box.width / 6, box.y - box.height / 8, box.width * 2 / 3,
                                   box.height * 2 / 3) &
                          cv::Rect(0, 0, picture.cols, picture.rows);
    const float w = static_cast<float>(crop.width), h = static_cast<float>(crop.height);
    const cv::Point2f from[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const cv::Point2f to[4] = {{0.08f * w, 0}, {0.92f * w, 0}, {w, h}, {0, h}};
    const cv::Mat tilt = cv::getPerspectiveTransform(from, to);
    cv::Mat closeUp;
    cv::warpPerspective(picture(crop), closeUp, tilt, crop.size(), cv::INTER_LINEAR,
                        cv::BORDER_REPLICATE);
    for (cv::Point2f& p : page)
        p -= cv::Point2f(crop.tl());
    cv::perspectiveTransform(page, page, tilt);
    const std::vector<cv::Point2d> visible =
        fixtures::ClipConvex({page.begin(), page.end()}, {{0, 0}, {w, 0}, {w, h}, {0, h}});

    cv::RotatedRect document(cv::Point2f(w / 2, h / 2), cv::Size2f(w, h), 0);
    DetectDocument(closeUp, {}, document);
    const std::array<cv::Point2f, 4> outline = RotatedRectCornerPoints(document);
    const double iou = fixtures::IoU({outline.begin(), outline.end()}, visible);
    std::cout << "close-up running off three edges: outline IoU " << iou << "\n";
    EXPECT_GE(iou, 0.9);
}

}  // namespace
}  // namespace lumigrab
