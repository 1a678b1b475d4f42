// Accuracy survey of the page outline, printed case by case: intersection over union with the
// page's known corners (its part inside the frame) of the outline rectangle and of the
// deformation-mode corners, on
//   - the annotated photos of tests/data/public/documents,
//   - the same photos re-cropped so that the page fills the frame or runs off two or three of
//     its edges, plain and re-warped as a camera tilted back sees them,
//   - 24 synthetic desk scenes drawn from a fixed seed (tilt 15 to 42 degrees, four desks,
//     hands, pages running off the frame), none of them used for tuning.
// Counters: the mean of each figure and the share of cases at 0.9 or better.
#include "common/BenchSupport.h"
#include "imaging/DocumentDetection.h"
#include "imaging/OutlineGeometry.h"
#include "imaging/Perspective.h"

#include "../tests/imaging/detect_fixtures.h"
#include "../tests/imaging/scene_fixtures.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace lumigrab;
using Polygon = std::vector<cv::Point2d>;

// Holds the annotated photos and their corners.txt; the trailing slash matters because file names
// are appended directly.
const std::string kFolder = LUMIGRAB_TESTDATA "/documents/";

// One survey input: a name for the printed line, the picture, and the page's four corners in
// pixels of that picture.
struct Case {
    std::string name;
    cv::Mat image;
    fixtures::Corners page;
};

Polygon ToPolygon(const fixtures::Corners& corners) {
    return {corners.begin(), corners.end()};
}

// Clips the page's quadrilateral to the frame rectangle, so a page that runs off the edges is
// scored only on its part inside the frame.
Polygon Visible(const fixtures::Corners& page, cv::Size frame) {
    const double w = frame.width, h = frame.height;
    return fixtures::ClipConvex(ToPolygon(page), {{0, 0}, {w, 0}, {w, h}, {0, h}});
}

// Reads one case per line of corners.txt: a name, then four x y pairs given as fractions of the
// picture's width and height; blank lines, lines starting with #, lines with a missing number and
// names with no picture are skipped.
std::vector<Case> AnnotatedPhotos() {
    std::vector<Case> cases;
    std::ifstream in(kFolder + "corners.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Case c;
        fields >> c.name;
        for (cv::Point2f& p : c.page)
            fields >> p.x >> p.y;
        // Both extensions are tried in turn, so when both files exist the .webp picture is the one
        // used.
        for (const char* extension : {".jpg", ".webp"}) {
            if (std::filesystem::exists(kFolder + c.name + extension))
                c.image = cv::imread(kFolder + c.name + extension, cv::IMREAD_COLOR);
        }
        if (!fields || c.image.empty())
            continue;
        // Fractions become pixels here: x 0.25 on a 4000-pixel-wide picture gives 1000.
        for (cv::Point2f& p : c.page)
            p = {p.x * c.image.cols, p.y * c.image.rows};
        cases.push_back(c);
    }
    return cases;
}

// The part of the photo in box, optionally turned away at the top by 8 % of its width a side.
Case Recropped(const Case& photo, const std::string& kind, cv::Rect box, bool tilted) {
    // A box reaching past an edge shrinks to the picture, and the corners are moved by the clamped
    // box's top-left so they match the cut picture.
    box &= cv::Rect(0, 0, photo.image.cols, photo.image.rows);
    Case c{photo.name + "-" + kind + (tilted ? "-tilted" : ""), photo.image(box).clone(),
           photo.page};
    for (cv::Point2f& p : c.page)
        p -= cv::Point2f(box.tl());
    // The top corners move in by 8 % of the width each while the bottom ones stay; the same
    // transform moves the page's corners, and the uncovered top triangles repeat edge pixels.
    if (tilted) {
        const float w = static_cast<float>(box.width), h = static_cast<float>(box.height);
        const cv::Point2f from[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        const cv::Point2f to[4] = {{0.08f * w, 0}, {0.92f * w, 0}, {w, h}, {0, h}};
        const cv::Mat tilt = cv::getPerspectiveTransform(from, to);
        cv::warpPerspective(c.image, c.image, tilt, c.image.size(), cv::INTER_LINEAR,
                            cv::BORDER_REPLICATE);
        std::vector<cv::Point2f> corners(c.page.begin(), c.page.end());
        cv::perspectiveTransform(corners, corners, tilt);
        std::copy(corners.begin(), corners.end(), c.page.begin());
    }
    return c;
}

std::vector<Case> RecroppedPhotos() {
    std::vector<Case> cases;
    for (const Case& photo : AnnotatedPhotos()) {
        // Six cases per photo from the page's bounding box p: fill keeps its inner 80 % (p 2000
        // wide gives a box from p.x + 200, 1600 wide), so the page runs off all four edges;
        // off-two shifts p a third right and down, cutting off left and top; off-three cuts off
        // left, right and bottom.
        const cv::Rect p =
            cv::boundingRect(std::vector<cv::Point2f>(photo.page.begin(), photo.page.end()));
        for (const bool tilted : {false, true}) {
            cases.push_back(Recropped(
                photo, "fill",
                {p.x + p.width / 10, p.y + p.height / 10, p.width * 8 / 10, p.height * 8 / 10},
                tilted));
            cases.push_back(Recropped(photo, "off-two",
                                      {p.x + p.width / 3, p.y + p.height / 3, p.width, p.height},
                                      tilted));
            cases.push_back(Recropped(
                photo, "off-three",
                {p.x + p.width / 6, p.y - p.height / 8, p.width * 2 / 3, p.height * 2 / 3},
                tilted));
        }
    }
    return cases;
}

std::vector<Case> SyntheticScenes() {
    std::vector<Case> cases;
    // The fixed seed keeps the 24 scenes the same in every run; each draw shifts all later ones,
    // so adding or reordering a draw changes every following scene.
    cv::RNG rng(777);
    const fixtures::Desk desks[4] = {fixtures::Desk::kWood, fixtures::Desk::kPaperColoured,
                                     fixtures::Desk::kDarkCloth, fixtures::Desk::kClutter};
    for (int i = 0; i < 24; ++i) {
        fixtures::SceneSpec spec;
        spec.desk = desks[i % 4];
        spec.tilt = rng.uniform(15.0, 42.0);
        spec.turn = rng.uniform(-20.0, 20.0);
        spec.pageShare = rng.uniform(0.45, 0.8);
        spec.shift = {rng.uniform(-0.1, 0.1), rng.uniform(-0.08, 0.08)};
        // A hand appears in scenes 4, 9, 14 and 19.
        spec.hand = i % 5 == 4;
        spec.seed = 1000 + i;
        // Scenes 18 to 23 draw again, with a page share of 1 to 1.4 and a wider shift, for pages
        // running off the frame.
        if (i >= 18) {
            spec.pageShare = rng.uniform(1.0, 1.4);
            spec.shift = {rng.uniform(-0.3, 0.3), rng.uniform(-0.25, 0.25)};
        }
        char name[64];
        // Scene 7 with tilt 31.4, for example, is named scene07-desk3-tilt31.
        std::snprintf(name, sizeof name, "scene%02d-desk%d-tilt%.0f%s", i, i % 4, spec.tilt,
                      spec.hand ? "-hand" : "");
        const fixtures::Scene scene = fixtures::RenderScene(spec);
        cases.push_back({name, scene.image, scene.corners});
    }
    return cases;
}

void Survey(benchmark::State& state, const std::vector<Case>& cases) {
    double outlineSum = 0, cornersSum = 0;
    int outlineGood = 0, cornersGood = 0;
    for (auto _ : state) {
        for (const Case& c : cases) {
            const cv::Size frame = c.image.size();
            // Starts as the whole frame and the detection's result is unchecked, so both scores
            // come from whatever rectangle DetectDocument leaves, the corners included.
            cv::RotatedRect document(cv::Point2f(frame.width / 2.0f, frame.height / 2.0f),
                                     cv::Size2f(frame), 0);
            DetectDocument(c.image, {}, document);
            const Polygon visible = Visible(c.page, frame);
            const double outline =
                fixtures::IoU(ToPolygon(RotatedRectCornerPoints(document)), visible);
            const double corners =
                fixtures::IoU(ToPolygon(BuildPerspective(c.image, document).corners), visible);
            std::printf("  %-44s outline %.3f  deformation corners %.3f\n", c.name.c_str(), outline,
                        corners);
            outlineSum += outline;
            cornersSum += corners;
            outlineGood += outline >= 0.9;
            cornersGood += corners >= 0.9;
        }
    }
    // Sums cover every iteration but are divided by the case count alone, which gives means only
    // because each survey runs one iteration.
    const double n = static_cast<double>(cases.size());
    state.counters["outline_mean"] = outlineSum / n;
    state.counters["corners_mean"] = cornersSum / n;
    state.counters["outline_at_0.9"] = outlineGood / n;
    state.counters["corners_at_0.9"] = cornersGood / n;
}

void BM_Survey_AnnotatedPhotos(benchmark::State& state) {
    Survey(state, AnnotatedPhotos());
}
void BM_Survey_RecroppedPhotos(benchmark::State& state) {
    Survey(state, RecroppedPhotos());
}
void BM_Survey_SyntheticScenes(benchmark::State& state) {
    Survey(state, SyntheticScenes());
}

// Cases are loaded before Survey runs, so the time covers detection, corner fitting and printing
// for one pass.
BENCHMARK(BM_Survey_AnnotatedPhotos)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Survey_RecroppedPhotos)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Survey_SyntheticScenes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Also runs the JPEG baselines and prints each survey's time as a ratio to them.
LUMIGRAB_BENCH_MAIN()
