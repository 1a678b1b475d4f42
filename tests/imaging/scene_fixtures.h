// Synthetic photographs of pages on desks with known corners, for the detection tests and the
// accuracy survey: a printed page (text lines, a table, a footer rule) seen through a camera
// tilted away from vertical, lying on wood, on a paper-coloured desk, on dark cloth or among
// clutter, optionally held by a hand over one edge, running off the frame, with blur,
// vignetting, sensor noise and JPEG compression. Every scene is drawn from a fixed seed.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace lumigrab::fixtures {

enum class Desk { kWood, kPaperColoured, kDarkCloth, kClutter };

struct SceneSpec {
    std::string name;
    Desk desk = Desk::kWood;
    double tilt = 30;         // degrees between the camera axis and the vertical
    double turn = 5;          // degrees the page lies turned on the desk
    double pageShare = 0.55;  // page height as a share of the frame height, seen from above
    cv::Point2d shift{0, 0};  // page centre moved by this share of the frame size
    bool hand = false;        // a hand holding the page's lower edge
    int cards = 0;  // several cards side by side instead of the page (pageShare: card height)
    unsigned seed = 1;
    cv::Size frame{1600, 1200};
};

using Corners = std::array<cv::Point2f, 4>;  // top-left, top-right, bottom-right, bottom-left

struct Scene {
    cv::Mat image;               // 8-bit BGR
    Corners corners;             // the page (or the first card)
    std::vector<Corners> cards;  // every card, left to right
};

// A printed A4 page, upright: words in lines, a ruled table and a footer rule.
inline cv::Mat PrintedPage(cv::Size size, cv::RNG& rng) {
    const int paper = 225 + rng.uniform(0, 20);
    cv::Mat page(size, CV_8UC3, cv::Scalar(paper - 4, paper, paper + 2));
    const int margin = size.width / 9;
    const int lineStep = size.height / 45;
    const int ink = rng.uniform(20, 70);
    const auto words = [&](int top, int bottom) {
        for (int y = top; y < bottom; y += lineStep) {
            for (int x = margin; x < size.width - margin;) {
                const int w = rng.uniform(lineStep, 5 * lineStep);
                const int right = std::min(x + w, size.width - margin);
                cv::rectangle(page, cv::Rect(x, y, right - x, lineStep / 2), cv::Scalar::all(ink),
                              cv::FILLED);
                x = right + lineStep / 2;
            }
        }
    };
    words(margin, size.height * 2 / 5);
    // A table spanning the text width: a strong rectangle inside the page.
    const cv::Rect table(margin, size.height * 2 / 5 + lineStep, size.width - 2 * margin,
                         size.height / 4);
    const int rule = std::max(2, size.width / 300);
    cv::rectangle(page, table, cv::Scalar::all(ink), rule);
    for (int k = 1; k < 5; ++k) {
        const int y = table.y + table.height * k / 5;
        cv::line(page, {table.x, y}, {table.x + table.width, y}, cv::Scalar::all(ink), rule);
        const int x = table.x + table.width * k / 5;
        cv::line(page, {x, table.y}, {x, table.y + table.height}, cv::Scalar::all(ink), rule);
    }
    words(table.y + table.height + 2 * lineStep, size.height - 3 * margin / 2);
    const int footer = size.height - margin;
    cv::line(page, {margin, footer}, {size.width - margin, footer}, cv::Scalar::all(ink), rule);
    return page;
}

inline cv::Mat DeskSurface(Desk desk, cv::Size size, cv::RNG& rng) {
    cv::Mat surface(size, CV_8UC3);
    switch (desk) {
        case Desk::kWood: {
            // Grain: stripes of varying brown along x, wavering slowly along y.
            const double phase = rng.uniform(0.0, 6.28);
            for (int y = 0; y < size.height; ++y) {
                cv::Vec3b* row = surface.ptr<cv::Vec3b>(y);
                for (int x = 0; x < size.width; ++x) {
                    const double u = y * 0.02 + 6 * std::sin(x * 0.004 + phase);
                    const double grain = 0.5 + 0.5 * std::sin(u) * std::sin(0.37 * u + 1.3);
                    const double level = 0.75 + 0.25 * grain;
                    row[x] = cv::Vec3b(cv::saturate_cast<uchar>(55 * level),
                                       cv::saturate_cast<uchar>(105 * level),
                                       cv::saturate_cast<uchar>(160 * level));
                }
            }
            break;
        }
        case Desk::kPaperColoured:
            surface.setTo(cv::Scalar(190, 208, 220));
            break;
        case Desk::kDarkCloth:
            surface.setTo(cv::Scalar(48, 45, 44));
            break;
        case Desk::kClutter:
            surface.setTo(cv::Scalar(150, 155, 160));
            for (int k = 0; k < 14; ++k) {
                const cv::Point a(rng.uniform(0, size.width), rng.uniform(0, size.height));
                const cv::Point b(rng.uniform(0, size.width), rng.uniform(0, size.height));
                const cv::Scalar colour(rng.uniform(0, 256), rng.uniform(0, 256),
                                        rng.uniform(0, 256));
                if (k % 2)
                    cv::line(surface, a, b, colour, rng.uniform(3, 15), cv::LINE_AA);
                else
                    cv::rectangle(surface,
                                  cv::Rect(a, a + cv::Point(size.width / 8, size.height / 10)),
                                  colour, cv::FILLED);
            }
            break;
    }
    cv::Mat noise(size, CV_16SC3);
    rng.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(6));
    cv::Mat textured;
    surface.convertTo(textured, CV_16SC3);
    textured += noise;
    textured.convertTo(surface, CV_8UC3);
    cv::GaussianBlur(surface, surface, cv::Size(3, 3), 0);
    return surface;
}

// The page's corners as a camera tilted by tilt degrees sees them (pinhole, focal length
// about the frame diagonal), scaled so that the page seen from above would fill pageShare
// of the frame height, then moved by shift.
inline Corners ViewedCorners(const SceneSpec& spec, cv::Size2d pageSize) {
    const double f = std::hypot(spec.frame.width, spec.frame.height);
    const double height = spec.pageShare * spec.frame.height;
    const double width = height * pageSize.width / pageSize.height;
    const double turn = spec.turn * CV_PI / 180, tilt = spec.tilt * CV_PI / 180;
    const double distance = f;  // the page seen from above at 1:1
    Corners corners;
    const cv::Point2d offsets[4] = {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}};
    for (int k = 0; k < 4; ++k) {
        const double px = offsets[k].x * width, py = offsets[k].y * height;
        const double x = px * std::cos(turn) - py * std::sin(turn);
        const double y = px * std::sin(turn) + py * std::cos(turn);
        // Tilt about the horizontal axis: the far (top) edge recedes.
        const double yc = y * std::cos(tilt);
        const double zc = distance + y * std::sin(tilt);
        corners[k] =
            cv::Point2f(static_cast<float>(spec.frame.width * (0.5 + spec.shift.x) + f * x / zc),
                        static_cast<float>(spec.frame.height * (0.5 + spec.shift.y) + f * yc / zc));
    }
    return corners;
}

// Lays the upright picture onto the scene with its corners at the given places.
inline void LayDown(cv::Mat& scene, const cv::Mat& picture, const Corners& corners) {
    const float w = static_cast<float>(picture.cols), h = static_cast<float>(picture.rows);
    const cv::Point2f source[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const cv::Mat transform = cv::getPerspectiveTransform(source, corners.data());
    cv::Mat warped, mask;
    cv::warpPerspective(picture, warped, transform, scene.size(), cv::INTER_AREA);
    cv::warpPerspective(cv::Mat(picture.size(), CV_8U, cv::Scalar(255)), mask, transform,
                        scene.size());
    warped.copyTo(scene, mask);
}

inline Scene RenderScene(const SceneSpec& spec) {
    cv::RNG rng(spec.seed);
    Scene scene;
    scene.image = DeskSurface(spec.desk, spec.frame, rng);
    if (spec.cards > 0) {
        const cv::Size cardSize(856, 540);
        for (int k = 0; k < spec.cards; ++k) {
            SceneSpec card = spec;
            card.shift.x += (k - (spec.cards - 1) / 2.0) * 0.9 / spec.cards;
            card.turn += 7 * k;
            scene.cards.push_back(ViewedCorners(card, cardSize));
            LayDown(scene.image, PrintedPage(cardSize, rng), scene.cards.back());
        }
        scene.corners = scene.cards.front();
    } else {
        const cv::Size pageSize(840, 1188);
        scene.corners = ViewedCorners(spec, pageSize);
        LayDown(scene.image, PrintedPage(pageSize, rng), scene.corners);
    }

    if (spec.hand) {
        // A palm below the page's lower edge, off its middle, and a thumb over the edge.
        const cv::Point2f bottom = 0.65f * scene.corners[2] + 0.35f * scene.corners[3];
        const float reach = static_cast<float>(spec.frame.height) * 0.09f;
        cv::ellipse(scene.image, bottom + cv::Point2f(0, 1.1f * reach),
                    cv::Size(cvRound(reach), cvRound(reach)), 0, 0, 360, cv::Scalar(120, 150, 205),
                    cv::FILLED, cv::LINE_AA);
        cv::ellipse(scene.image, bottom + cv::Point2f(-0.3f * reach, 0),
                    cv::Size(cvRound(0.22f * reach), cvRound(0.5f * reach)), -15, 0, 360,
                    cv::Scalar(115, 145, 200), cv::FILLED, cv::LINE_AA);
    }

    // The lens: blur, light falling off towards the corners, sensor noise, JPEG.
    cv::GaussianBlur(scene.image, scene.image, cv::Size(0, 0), 1.2);
    cv::Mat lit;
    scene.image.convertTo(lit, CV_32FC3);
    const cv::Point2f middle(spec.frame.width / 2.0f, spec.frame.height / 2.0f);
    const float reach = static_cast<float>(cv::norm(middle));
    for (int y = 0; y < lit.rows; ++y) {
        cv::Vec3f* row = lit.ptr<cv::Vec3f>(y);
        for (int x = 0; x < lit.cols; ++x) {
            const float r = static_cast<float>(cv::norm(cv::Point2f(x, y) - middle)) / reach;
            row[x] *= 1.0f - 0.3f * r * r;
        }
    }
    cv::Mat noise(spec.frame, CV_32FC3);
    rng.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(3));
    lit += noise;
    lit.convertTo(scene.image, CV_8UC3);
    std::vector<uchar> jpeg;
    cv::imencode(".jpg", scene.image, jpeg, {cv::IMWRITE_JPEG_QUALITY, 80});
    scene.image = cv::imdecode(jpeg, cv::IMREAD_COLOR);
    return scene;
}

}  // namespace lumigrab::fixtures
