/*
 * Draws the product's logo and splash pictures with OpenCV primitives into 8-bit blue-green-red
 * images. DrawLogo and DrawSplash each fill a background, place the shared DrawMark emblem and
 * write their texts through PutTextCentredAt, which shrinks any text that would run past the right
 * edge. FillRoundedRect builds the rounded boxes for both the logo background and the camera head
 * of the emblem.
 */
#include "ProductArt.h"

#include <opencv2/imgproc.hpp>

namespace lumigrab::tools {
namespace {

const cv::Scalar kTeal(128, 110, 24);  // blue, green, red
const cv::Scalar kDeepTeal(84, 70, 16);
const cv::Scalar kPaper(250, 250, 250);
const cv::Scalar kInk(60, 60, 60);
const cv::Scalar kAmber(40, 170, 245);

void FillRoundedRect(cv::Mat& canvas, const cv::Rect& rect, int radius, const cv::Scalar& colour) {
    // The radius is capped at half the shorter side. For example, 18 on a 250 x 102 box stays 18,
    // but on a 20 x 10 box it becomes 5; without the cap the two rectangles below would get
    // negative sizes.
    const int r = std::min(radius, std::min(rect.width, rect.height) / 2);
    // The two overlapping rectangles cover everything but the four corner squares, which the
    // filled circles at the inner corner points then round off.
    cv::rectangle(canvas, {rect.x + r, rect.y, rect.width - 2 * r, rect.height}, colour, cv::FILLED,
                  cv::LINE_AA);
    cv::rectangle(canvas, {rect.x, rect.y + r, rect.width, rect.height - 2 * r}, colour, cv::FILLED,
                  cv::LINE_AA);
    for (const cv::Point corner :
         {cv::Point(rect.x + r, rect.y + r), cv::Point(rect.x + rect.width - r - 1, rect.y + r),
          cv::Point(rect.x + r, rect.y + rect.height - r - 1),
          cv::Point(rect.x + rect.width - r - 1, rect.y + rect.height - r - 1)}) {
        cv::circle(canvas, corner, r, colour, cv::FILLED, cv::LINE_AA);
    }
}

// A page with a folded corner under a camera head with its lens: the station seen from the
// side, in a square of `size` at `origin`.
void DrawMark(cv::Mat& canvas, cv::Point origin, int size, const cv::Scalar& background) {
    // Shapes are laid out in a 0..100 square scaled by u. For the logo's size 86, p(50, 50) lands
    // at the origin plus (43, 43), truncated to whole pixels.
    const double u = size / 100.0;
    auto p = [&](double x, double y) { return origin + cv::Point(int(x * u), int(y * u)); };
    // The page.
    const std::vector<cv::Point> page{p(22, 38), p(70, 38), p(84, 52), p(84, 96), p(22, 96)};
    cv::fillPoly(canvas, std::vector<std::vector<cv::Point>>{page}, kPaper, cv::LINE_AA);
    const std::vector<cv::Point> fold{p(70, 38), p(70, 52), p(84, 52)};
    cv::fillPoly(canvas, std::vector<std::vector<cv::Point>>{fold}, cv::Scalar(210, 210, 210),
                 cv::LINE_AA);
    for (int line = 0; line < 4; ++line) {
        const double y = 62 + line * 8.5;
        // The last of the four text lines ends at 58 instead of 75, so it is shorter. The stroke
        // width never drops below one pixel at small sizes.
        cv::line(canvas, p(31, y), p(line == 3 ? 58 : 75, y), kInk, std::max(1, int(2.2 * u)),
                 cv::LINE_AA);
    }
    // The camera head and its lens above the page.
    FillRoundedRect(canvas, {p(30, 4), p(76, 26)}, int(6 * u), kPaper);
    // The lens ring is drawn in the caller's background colour so it reads as a hole in the
    // paper-coloured head, and an amber centre then sits inside it.
    cv::circle(canvas, p(53, 15), int(8 * u), background, cv::FILLED, cv::LINE_AA);
    cv::circle(canvas, p(53, 15), int(4.5 * u), kAmber, cv::FILLED, cv::LINE_AA);
    // The light falling onto the page.
    cv::line(canvas, p(46, 28), p(36, 35), kAmber, std::max(1, int(2 * u)), cv::LINE_AA);
    cv::line(canvas, p(60, 28), p(70, 35), kAmber, std::max(1, int(2 * u)), cv::LINE_AA);
}

// Writes the text with its left end at centreLeft, vertically centred there, at the largest
// scale up to `scale` that keeps it within the canvas with a margin.
void PutTextCentredAt(cv::Mat& canvas, const std::string& text, cv::Point centreLeft, double scale,
                      int thickness, const cv::Scalar& colour, int font) {
    int baseline = 0;
    // The room is the width from the text's left end to the canvas edge, less a margin of one
    // thirtieth of the canvas width.
    const int room = canvas.cols - centreLeft.x - canvas.cols / 30;
    cv::Size size = cv::getTextSize(text, font, scale, thickness, &baseline);
    if (size.width > room) {
        // The scale shrinks by the ratio of room to width. The text is then measured again,
        // because the thickness does not scale with it and the new height is needed for centring.
        scale *= double(room) / size.width;
        size = cv::getTextSize(text, font, scale, thickness, &baseline);
    }
    // putText places the baseline, so adding half the text height centres the glyphs vertically on
    // centreLeft.y.
    cv::putText(canvas, text, {centreLeft.x, centreLeft.y + size.height / 2}, font, scale, colour,
                thickness, cv::LINE_AA);
}

}  // namespace

cv::Mat DrawLogo() {
    // The canvas is light grey, and that grey shows in the corners outside the rounded teal box.
    cv::Mat logo(110, 258, CV_8UC3, cv::Scalar(243, 243, 243));
    FillRoundedRect(logo, {4, 4, 250, 102}, 18, kTeal);
    DrawMark(logo, {12, 12}, 86, kTeal);
    PutTextCentredAt(logo, "Lumigrab", {104, 52}, 1.15, 2, kPaper, cv::FONT_HERSHEY_DUPLEX);
    PutTextCentredAt(logo, "capture station", {106, 80}, 0.55, 1, cv::Scalar(230, 225, 200),
                     cv::FONT_HERSHEY_SIMPLEX);
    return logo;
}

cv::Mat DrawSplash() {
    cv::Mat splash(300, 560, CV_8UC3);
    // A calm diagonal gradient from deep to light teal.
    for (int y = 0; y < splash.rows; ++y) {
        for (int x = 0; x < splash.cols; ++x) {
            // t runs from 0 at the top left to just under 1 at the bottom right, with the
            // horizontal position weighing 0.65 and the vertical 0.35.
            const double t = (0.65 * x / splash.cols + 0.35 * y / splash.rows);
            // Each channel moves past teal by an extra 40 (20 for red), so the lower right is
            // lighter than kTeal. For example, blue goes from 84 towards 84 + 84 = 168, and red
            // from 16 towards 44.
            splash.at<cv::Vec3b>(y, x) = cv::Vec3b(
                cv::saturate_cast<uchar>(kDeepTeal[0] + t * (kTeal[0] - kDeepTeal[0] + 40)),
                cv::saturate_cast<uchar>(kDeepTeal[1] + t * (kTeal[1] - kDeepTeal[1] + 40)),
                cv::saturate_cast<uchar>(kDeepTeal[2] + t * (kTeal[2] - kDeepTeal[2] + 20)));
        }
    }
    DrawMark(splash, {40, 60}, 170, kDeepTeal);
    PutTextCentredAt(splash, "Lumigrab", {240, 120}, 2.0, 3, kPaper, cv::FONT_HERSHEY_DUPLEX);
    PutTextCentredAt(splash, "Document camera capture station", {244, 170}, 0.7, 1,
                     cv::Scalar(235, 230, 205), cv::FONT_HERSHEY_SIMPLEX);
    cv::line(splash, {244, 196}, {520, 196}, kAmber, 2, cv::LINE_AA);
    PutTextCentredAt(splash, "Starting the cameras...", {244, 260}, 0.55, 1,
                     cv::Scalar(220, 215, 190), cv::FONT_HERSHEY_SIMPLEX);
    return splash;
}

}  // namespace lumigrab::tools
