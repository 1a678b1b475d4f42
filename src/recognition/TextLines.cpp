#include "recognition/TextLines.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <vector>

namespace lumigrab::ocr {

namespace {

constexpr int kMinimumLineArea = 1024;
// A straight run of ink at least this long, and at least a sixteenth of the page's longer side,
// is a rule: no stroke of a character is that long.
constexpr int kShortestRule = 100;

// Calls found(start, end) for every run of non-zero values in a row of `cols` values.
template <typename Found>
void ForEachRun(const unsigned char* row, int cols, Found found) {
    int c = 0;
    while (c < cols) {
        if (!row[c]) {
            ++c;
            continue;
        }
        const int start = c;
        while (c < cols && row[c])
            ++c;
        found(start, c);
    }
}

// Marks (255 in `rules`) every run of ink (255) along the rows of `ink` that is at least
// `length` pixels long: an opening with a one-pixel-high line, done by run lengths.
void MarkRowRuns(const cv::Mat& ink, int length, cv::Mat& rules) {
    for (int r = 0; r < ink.rows; ++r) {
        unsigned char* marks = rules.ptr<unsigned char>(r);
        ForEachRun(ink.ptr<unsigned char>(r), ink.cols, [&](int start, int end) {
            if (end - start >= length)
                std::fill(marks + start, marks + end, 255);
        });
    }
}

// Clears from `band` (255) every run along a row whose neighbours just before and after it
// are ink (255 in `ink`): a stroke crosses the rule there, and keeps its ink.
void SpareCrossings(cv::Mat& band, const cv::Mat& ink) {
    for (int r = 0; r < band.rows; ++r) {
        unsigned char* marks = band.ptr<unsigned char>(r);
        const unsigned char* row = ink.ptr<unsigned char>(r);
        ForEachRun(marks, band.cols, [&](int start, int end) {
            if (start > 0 && end < band.cols && row[start - 1] && row[end])
                std::fill(marks + start, marks + end, 0);
        });
    }
}

// The rules along the rows of `ink`, widened by the threshold's fringe of a pixel, less where
// strokes cross them.
cv::Mat RulesAlongRows(const cv::Mat& ink, int length) {
    cv::Mat rules = cv::Mat::zeros(ink.size(), CV_8UC1);
    MarkRowRuns(ink, length, rules);
    if (cv::countNonZero(rules) == 0)
        return rules;
    cv::dilate(rules, rules, cv::getStructuringElement(cv::MORPH_RECT, {3, 3}));
    // Crossing strokes run across the rows' rules: looked for along the columns.
    cv::Mat turnedRules, turnedInk;
    cv::transpose(rules, turnedRules);
    cv::transpose(ink, turnedInk);
    SpareCrossings(turnedRules, turnedInk);
    cv::transpose(turnedRules, rules);
    return rules;
}

// Table frames, underlines and the lines of a form touch the text beside them, and the line
// search joins everything they touch into one region: a table read as one line of marks.
// They are erased from both images (ink 255), so each cell's text becomes a line of its own;
// a stroke crossing a rule (a descender through the line of ruled paper) keeps its ink.
void EraseRules(cv::Mat& lines, cv::Mat& characters) {
    const int length = std::max(kShortestRule, std::max(characters.rows, characters.cols) / 16);
    cv::Mat turnedInk, turnedRules;
    cv::transpose(characters, turnedInk);
    cv::transpose(RulesAlongRows(turnedInk, length), turnedRules);
    cv::Mat rules;
    cv::bitwise_or(RulesAlongRows(characters, length), turnedRules, rules);
    lines.setTo(0, rules);
    characters.setTo(0, rules);
}

// The contour search treats the outermost pixel frame as background.
void ClearFrame(cv::Mat& image) {
    if (image.empty())
        return;
    image.row(0).setTo(0);
    image.row(image.rows - 1).setTo(0);
    image.col(0).setTo(0);
    image.col(image.cols - 1).setTo(0);
}

std::vector<std::vector<cv::Point>> OuterContours(cv::Mat& image) {
    ClearFrame(image);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(image, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    return contours;
}

// Dots, accents and faint strokes are too small or too weak for the stroke-contrast image, so
// no region covers them. Character ink that no region covers joins the line when it lies in a
// column of the region, no further above or below the region than half the region's height
// in that column: the dot of an i, not the descender of the line above.
void AddMarksBesideTheRegion(cv::Mat& lineImage, const cv::Mat& characters, const cv::Mat& mask,
                             const cv::Mat& claimed) {
    for (int c = 0; c < mask.cols; ++c) {
        int top = -1;
        int bottom = -1;
        for (int r = 0; r < mask.rows; ++r) {
            if (mask.at<unsigned char>(r, c) != 0) {
                top = top < 0 ? r : top;
                bottom = r;
            }
        }
        if (top < 0)
            continue;
        const int reach = (bottom - top + 1) / 2;
        const int last = std::min(mask.rows - 1, bottom + reach);
        for (int r = std::max(0, top - reach); r <= last; ++r) {
            if (claimed.at<unsigned char>(r, c) == 0 && characters.at<unsigned char>(r, c) != 0)
                lineImage.at<unsigned char>(r, c) = 255;
        }
    }
}

// A ruled line under a heading or across a form is no text: read as characters it becomes a
// row of dots and dashes. A region is a rule when its ink is at least eight times as wide as
// high and nearly all of it (nine tenths) is one piece reaching across nine tenths of the ink's
// width; underlined text keeps its letters' ink beside the rule.
bool IsRule(const cv::Mat& lineImage) {
    constexpr int kLeastWidthToHeight = 8;
    constexpr double kRuleShare = 0.9;
    std::vector<cv::Point> points;
    cv::findNonZero(lineImage, points);
    if (points.empty())
        return false;
    const cv::Rect inkBox = cv::boundingRect(points);
    if (inkBox.width < kLeastWidthToHeight * inkBox.height)
        return false;
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(lineImage, labels, stats, centroids, 8);
    int widest = 1;
    for (int i = 2; i < count; ++i) {
        if (stats.at<int>(i, cv::CC_STAT_WIDTH) > stats.at<int>(widest, cv::CC_STAT_WIDTH))
            widest = i;
    }
    return stats.at<int>(widest, cv::CC_STAT_WIDTH) >= kRuleShare * inkBox.width &&
           stats.at<int>(widest, cv::CC_STAT_AREA) >= kRuleShare * points.size();
}

cv::Rect RegionBox(const std::vector<std::size_t>& region, const std::vector<cv::Rect>& boxes) {
    cv::Rect box;
    for (const std::size_t k : region)
        box |= boxes[k];
    return box;
}

// Blobs spread along their own rows, so on a page photographed slightly turned the blobs of
// one line climb or fall from word to word, and a spread can end a pixel short of the next
// one's: the line falls apart into regions that touch end to end. Read apart, each piece
// loses the line's measures (its character height, its baseline), and a piece further along
// a rising line sorts before the line's start. Line regions sharing at least half the rows of
// the lower one whose boxes meet or leave at most a quarter of that height between them are
// one line; lines above each other share too few rows, and columns of text stand further
// apart.
void JoinPiecesOfLines(std::vector<std::vector<std::size_t>>& regions,
                       const std::vector<cv::Rect>& boxes) {
    auto sameLine = [](const cv::Rect& a, const cv::Rect& b) {
        const int lower = std::min(a.height, b.height);
        const int commonRows = std::min(a.br().y, b.br().y) - std::max(a.y, b.y);
        const int gap = std::max(a.x - b.br().x, b.x - a.br().x);
        return 2 * commonRows >= lower && 4 * gap <= lower;
    };
    std::vector<cv::Rect> box;
    for (const std::vector<std::size_t>& region : regions)
        box.push_back(RegionBox(region, boxes));
    // Each pass joins into every region the later ones on its line; a region grown by a join
    // may meet one passed over before, so passes go on until one joins nothing.
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < regions.size(); ++i) {
            for (std::size_t j = i + 1; j < regions.size();) {
                if (!sameLine(box[i], box[j])) {
                    ++j;
                    continue;
                }
                regions[i].insert(regions[i].end(), regions[j].begin(), regions[j].end());
                box[i] |= box[j];
                regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(j));
                box.erase(box.begin() + static_cast<std::ptrdiff_t>(j));
                joined = true;
            }
        }
    }
}

}  // namespace

cv::Mat StrokeContrast(const cv::Mat& gray, int m) {
    cv::Mat p;
    cv::bitwise_not(gray, p);
    cv::Mat out = cv::Mat::zeros(gray.size(), CV_8UC1);
    const int rows = p.rows;
    const int cols = p.cols;
    constexpr int kDirections[4][2] = {{1, 0}, {1, -1}, {0, -1}, {-1, -1}};  // column, row step

    // Away from the border every pair of a pixel lies inside the image: there the minimum over
    // the pairs is taken for a whole row at once, in loops the compiler runs in vector
    // registers, while the rows the pairs lie on stay in the processor's nearest cache.
    const cv::Rect inner(m, m, cols - 2 * m, rows - 2 * m);
    const bool hasInner = m > 0 && inner.width > 0 && inner.height > 0;
    if (hasInner) {
        std::vector<unsigned char> low(inner.width);
        for (int r = inner.y; r < inner.y + inner.height; ++r) {
            const unsigned char* centre = p.ptr<unsigned char>(r) + inner.x;
            unsigned char* best = out.ptr<unsigned char>(r) + inner.x;
            for (const auto& [dc, dr] : kDirections) {
                std::fill(low.begin(), low.end(), 255);
                for (int k = 0; k < m; ++k) {
                    const int a = k - m + 1;
                    const int b = k + 1;
                    const unsigned char* first =
                        p.ptr<unsigned char>(r + a * dr) + inner.x + a * dc;
                    const unsigned char* second =
                        p.ptr<unsigned char>(r + b * dr) + inner.x + b * dc;
                    for (int c = 0; c < inner.width; ++c)
                        low[c] = std::min(low[c], std::max(first[c], second[c]));
                }
                for (int c = 0; c < inner.width; ++c) {
                    const unsigned char contrast =
                        centre[c] > low[c] ? static_cast<unsigned char>(centre[c] - low[c]) : 0;
                    best[c] = std::max(best[c], contrast);
                }
            }
        }
    }

    // The border band, pixel by pixel, skipping the pairs that leave the image.
    for (int r = 1; r < rows - 1; ++r) {
        unsigned char* outRow = out.ptr<unsigned char>(r);
        for (int c = 1; c < cols - 1; ++c) {
            if (hasInner && inner.contains({c, r})) {
                c = inner.x + inner.width - 1;  // on to the band right of the inner area
                continue;
            }
            const int centre = p.at<unsigned char>(r, c);
            int best = 0;
            for (const auto& [dc, dr] : kDirections) {
                int low = 255;
                for (int k = 0; k < m; ++k) {
                    const int ar = r + (k - m + 1) * dr, ac = c + (k - m + 1) * dc;
                    const int br = r + (k + 1) * dr, bc = c + (k + 1) * dc;
                    if (ar < 0 || ar >= rows || ac < 0 || ac >= cols || br < 0 || br >= rows ||
                        bc < 0 || bc >= cols)
                        continue;
                    low = std::min(low, std::max<int>(p.at<unsigned char>(ar, ac),
                                                      p.at<unsigned char>(br, bc)));
                }
                best = std::max(best, centre - low);
            }
            if (best > 0)
                outRow[c] = static_cast<unsigned char>(best);
        }
    }
    cv::Mat result;
    cv::bitwise_not(out, result);
    return result;
}

std::vector<TextLine> FindTextLines(const cv::Mat& lineImage, const cv::Mat& characterImage) {
    cv::Mat lines, characters;
    cv::bitwise_not(lineImage, lines);
    cv::bitwise_not(characterImage, characters);
    EraseRules(lines, characters);

    // Each blob spreads one own width to the left and two to the right, one row down: the
    // characters of a line merge, lines stay apart.
    const std::vector<std::vector<cv::Point>> blobs = OuterContours(lines);
    for (const std::vector<cv::Point>& blob : blobs) {
        const cv::Rect box = cv::boundingRect(blob);
        const std::vector<std::vector<cv::Point>> spread = {{
            {box.x - box.width, box.y},
            {box.x + 2 * box.width, box.y},
            {box.x + 2 * box.width, box.y + box.height},
            {box.x - box.width, box.y + box.height},
        }};
        cv::drawContours(lines, spread, 0, 255, cv::FILLED, cv::LINE_8);
    }

    // The regions. A region too small for a line of its own that stands beside a line, on
    // its rows and no further from it than the line is high, is the end of that line whose
    // blobs did not spread far enough to meet it (a short number after a full stop: "3.0"): it
    // joins the line instead of being lost. Other small regions are dropped.
    const std::vector<std::vector<cv::Point>> contours = OuterContours(lines);
    std::vector<cv::Rect> boxes;
    for (const std::vector<cv::Point>& contour : contours)
        boxes.push_back(cv::boundingRect(contour));
    auto lineSized = [&boxes](std::size_t k) {
        return static_cast<long long>(boxes[k].width) * boxes[k].height >= kMinimumLineArea;
    };
    std::vector<std::vector<std::size_t>> members;  // per line region: its contours
    for (std::size_t k = 0; k < contours.size(); ++k) {
        if (lineSized(k))
            members.push_back({k});
    }
    JoinPiecesOfLines(members, boxes);
    // Each line region's box, kept up to date as small regions join it.
    std::vector<cv::Rect> regionBoxes;
    for (const std::vector<std::size_t>& region : members)
        regionBoxes.push_back(RegionBox(region, boxes));
    for (std::size_t k = 0; k < contours.size(); ++k) {
        if (lineSized(k))
            continue;
        std::size_t nearest = members.size();
        int nearestGap = INT_MAX;
        for (std::size_t m = 0; m < members.size(); ++m) {
            const cv::Rect& line = regionBoxes[m];
            const int common =
                std::min(line.br().y, boxes[k].br().y) - std::max(line.y, boxes[k].y);
            const int gap = std::max(line.x - boxes[k].br().x, boxes[k].x - line.br().x);
            if (2 * common >= boxes[k].height && gap <= line.height && gap < nearestGap) {
                nearest = m;
                nearestGap = gap;
            }
        }
        if (nearest < members.size()) {
            members[nearest].push_back(k);
            regionBoxes[nearest] |= boxes[k];
        }
    }

    // Which pixels any region covers.
    std::vector<std::pair<cv::Rect, cv::Mat>> regions;
    cv::Mat claimed = cv::Mat::zeros(lines.size(), CV_8UC1);
    for (std::size_t m = 0; m < members.size(); ++m) {
        const cv::Rect& box = regionBoxes[m];
        const cv::Rect grown(box.x - 1, box.y - 1, box.width + 2, box.height + 2);
        cv::Mat mask = cv::Mat::zeros(grown.size(), CV_8UC1);
        // One contour at a time: drawContours walks the whole list it is given on every call,
        // and a page of specks has tens of thousands of contours.
        for (const std::size_t k : members[m]) {
            const std::vector<std::vector<cv::Point>> contour = {contours[k]};
            cv::drawContours(mask, contour, 0, 255, cv::FILLED, cv::LINE_8, cv::noArray(), INT_MAX,
                             -grown.tl());
        }
        cv::Mat covered = claimed(grown);
        cv::bitwise_or(covered, mask, covered);
        regions.emplace_back(grown, std::move(mask));
    }

    std::vector<TextLine> found;
    for (const auto& [rect, mask] : regions) {
        TextLine line;
        cv::bitwise_and(characters(rect), mask, line.image);
        AddMarksBesideTheRegion(line.image, characters(rect), mask, claimed(rect));
        line.rect = rect;
        if (!IsRule(line.image))
            found.push_back(std::move(line));
    }
    return found;
}

}  // namespace lumigrab::ocr
