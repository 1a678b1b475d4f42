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

}  // namespace
}  // namespace lumigrab
