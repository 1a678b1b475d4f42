#include "camera/DeskScene.h"

#include "camera/SceneRandom.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace lumigrab {
namespace {

// Portrait pages of A4 proportions.
constexpr double kPageAspect = 1.41421356;

// A smooth random field in [-1, 1] of the given size: coarse random values, interpolated.
cv::Mat SmoothField(SceneRandom& random, cv::Size size, cv::Size coarse) {
    cv::Mat small(coarse, CV_32F);
    for (int y = 0; y < coarse.height; ++y) {
        for (int x = 0; x < coarse.width; ++x) {
            small.at<float>(y, x) = static_cast<float>(random.Uniform(-1, 1));
        }
    }
    cv::Mat field;
    cv::resize(small, field, size, 0, 0, cv::INTER_CUBIC);
    return field;
}

// A dark wooden plate: a base colour, slow blotches and grain that runs along the rows.
cv::Mat DrawDesk(SceneRandom& random, cv::Size size) {
    const cv::Vec3f base(static_cast<float>(random.Uniform(45, 60)),
                         static_cast<float>(random.Uniform(62, 78)),
                         static_cast<float>(random.Uniform(82, 100)));
    const cv::Mat blotches = SmoothField(random, size, {9, 7});
    const cv::Mat grain = SmoothField(random, {1, size.height}, {1, std::max(2, size.height / 6)});
    cv::Mat desk(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y) {
        const float* blotchRow = blotches.ptr<float>(y);
        const float grainValue = 0.10f * grain.at<float>(y, 0);
        cv::Vec3b* row = desk.ptr<cv::Vec3b>(y);
        for (int x = 0; x < size.width; ++x) {
            const float factor = 1.0f + 0.12f * blotchRow[x] + grainValue;
            row[x] = cv::Vec3b(cv::saturate_cast<uchar>(base[0] * factor),
                               cv::saturate_cast<uchar>(base[1] * factor),
                               cv::saturate_cast<uchar>(base[2] * factor));
        }
    }
    return desk;
}

// Light from a lamp beside the camera: brighter towards one side, darker in the corners.
void LightUnevenly(SceneRandom& random, cv::Mat& picture) {
    const cv::Size coarse(64, 48);
    const double slopeX = random.Uniform(-0.15, 0.15);
    const double slopeY = random.Uniform(-0.12, 0.12);
    const double centreX = random.Uniform(0.35, 0.65);
    const double centreY = random.Uniform(0.35, 0.65);
    cv::Mat gainSmall(coarse, CV_32F);
    for (int y = 0; y < coarse.height; ++y) {
        for (int x = 0; x < coarse.width; ++x) {
            const double nx = (x + 0.5) / coarse.width;
            const double ny = (y + 0.5) / coarse.height;
            const double r2 = (nx - centreX) * (nx - centreX) + (ny - centreY) * (ny - centreY);
            gainSmall.at<float>(y, x) =
                static_cast<float>(1.0 + slopeX * (nx - 0.5) + slopeY * (ny - 0.5) - 0.45 * r2);
        }
    }
    cv::Mat gain;
    cv::resize(gainSmall, gain, picture.size(), 0, 0, cv::INTER_LINEAR);
    for (int y = 0; y < picture.rows; ++y) {
        const float* gainRow = gain.ptr<float>(y);
        cv::Vec3b* row = picture.ptr<cv::Vec3b>(y);
        for (int x = 0; x < picture.cols; ++x) {
            for (int c = 0; c < 3; ++c)
                row[x][c] = cv::saturate_cast<uchar>(row[x][c] * gainRow[x]);
        }
    }
}

// Lays the page on the desk turned by a few degrees, with a soft shadow on the plate.
std::array<cv::Point2f, 4> LayPage(SceneRandom& random, const cv::Mat& page, cv::Mat& desk) {
    const double magnitude = random.Uniform(1.0, 5.0);
    const double angle = random.Index(2) == 0 ? magnitude : -magnitude;
    const cv::Point2f centre(static_cast<float>(desk.cols * random.Uniform(0.46, 0.54)),
                             static_cast<float>(desk.rows * random.Uniform(0.47, 0.53)));
    cv::Mat transform = cv::getRotationMatrix2D({page.cols / 2.0f, page.rows / 2.0f}, angle, 1.0);
    transform.at<double>(0, 2) += centre.x - page.cols / 2.0;
    transform.at<double>(1, 2) += centre.y - page.rows / 2.0;

    cv::Mat placed, coverage;
    cv::warpAffine(page, placed, transform, desk.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
    cv::warpAffine(cv::Mat(page.size(), CV_32F, cv::Scalar(1.0)), coverage, transform, desk.size(),
                   cv::INTER_LINEAR, cv::BORDER_CONSTANT);

    // The shadow: the page's coverage, shifted away from the lamp and blurred (at a quarter of
    // the size, which looks the same and costs a sixteenth).
    cv::Mat small, shadow;
    cv::resize(coverage, small, desk.size() / 4, 0, 0, cv::INTER_AREA);
    const double shift = desk.cols / 4 * 0.006;
    const cv::Mat offset = (cv::Mat_<double>(2, 3) << 1, 0, shift, 0, 1, shift * 1.3);
    cv::warpAffine(small, small, offset, small.size());
    cv::GaussianBlur(small, small, {0, 0}, std::max(1.0, small.cols * 0.006));
    cv::resize(small, shadow, desk.size(), 0, 0, cv::INTER_LINEAR);

    cv::Mat shadowWeight = 1.0 - 0.5 * shadow;
    cv::Mat shadowOff = 0.5 * shadow;
    cv::blendLinear(desk, cv::Mat::zeros(desk.size(), desk.type()), shadowWeight, shadowOff, desk);
    cv::Mat uncovered = 1.0 - coverage;
    cv::blendLinear(placed, desk, coverage, uncovered, desk);

    std::array<cv::Point2f, 4> corners = {cv::Point2f(0, 0), cv::Point2f(page.cols, 0),
                                          cv::Point2f(page.cols, page.rows),
                                          cv::Point2f(0, page.rows)};
    cv::transform(corners, corners, transform);
    return corners;
}

}  // namespace

DeskScene RenderDeskScene(const DeskSceneParameters& parameters) {
    DeskScene scene;
    if (parameters.size.width <= 0 || parameters.size.height <= 0)
        return scene;
    // The plate and the lamp stay put from page to page; only the page and where it lies change.
    SceneRandom deskRandom(parameters.seed, 0x6465736bull);
    SceneRandom lampRandom(parameters.seed, 0x6c616d70ull);
    SceneRandom pageRandom(parameters.seed, static_cast<std::uint64_t>(parameters.page),
                           0x6c6179ull);
    scene.picture = DrawDesk(deskRandom, parameters.size);
    if (parameters.page != kEmptyPlate) {
        // The page fills most of the frame's height, as on a visualiser's plate.
        const int pageHeight = std::max(1, static_cast<int>(parameters.size.height * 0.82));
        const int pageWidth = std::max(1, static_cast<int>(pageHeight / kPageAspect));
        const cv::Mat page =
            DrawDemoPage(parameters.seed, parameters.page, {pageWidth, pageHeight});
        scene.pageCorners = LayPage(pageRandom, page, scene.picture);
    }
    LightUnevenly(lampRandom, scene.picture);
    return scene;
}

}  // namespace lumigrab
