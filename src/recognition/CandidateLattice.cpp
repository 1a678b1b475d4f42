#include "recognition/CandidateLattice.h"

#include "recognition/OcrCharacterImage.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace lumigrab::ocr {

namespace {

// Printed Chinese characters fill a roughly square cell; a Chinese class read from a cut much
// narrower than the line's characters is a component of a wider character (the hand of "pai",
// the ear of "bu"), which the lattice would otherwise prefer to the whole character.
constexpr double kNarrowestShare = 0.55;
// Only a character read well (distance below about four fifths of the reject distance 0.32)
// is sure enough to silence the cuts inside it: a wide cut that merely resembles some
// character, as a digit and its decimal point do, leaves its pieces to the lattice.
constexpr double kSureCharacterScore = 0.74;
// How far beyond the reject distance, as a multiple of it, a rejected item keeps its classes
// as guesses: farther, the ink is no character the template knows.
constexpr double kGuessDistanceShare = 2.0;
// Width, in character heights, from which a segment may be two touching letters.
constexpr double kTouchingLettersShare = 0.5;
// Chinese characters are about as wide as the line's characters are high; two touching
// letters read as one are narrower.
constexpr double kChineseWidthShare = 0.85;

bool IsHanzi(const std::string& code) {
    return static_cast<unsigned char>(code[0]) >= 0xB0 && code[1] != '\0';
}

bool NarrowHanzi(const std::string& code, int width, int charHeight) {
    return IsHanzi(code) && width < kNarrowestShare * charHeight;
}

// Short letters whose capitals have another shape. Read from ink that stands well above the
// line's short letters they are a misreading, mostly of touching letters (fi, fl: the hook of
// the f on the i).
constexpr std::string_view kShortOnlyLetters = "aemnr";
constexpr double kOvertopShare = 1.3;

bool OvertopsShortLetters(const std::string& code, int inkHeight, int shortHeight) {
    return code[1] == '\0' && kShortOnlyLetters.find(code[0]) != std::string_view::npos &&
           inkHeight > kOvertopShare * shortHeight;
}

// Capitals of their own shape, letters with ascenders and letters with descenders: their ink
// stands clearly above the short letters' (or hangs below them). Read from ink no taller than
// the line's short letters, they are a misreading of a short letter (r read as T, n as h).
// The median ink height is the short letters' only when it lies well below the line's
// character height: in a line of capitals, or of Latin and Chinese characters, it does not.
constexpr std::string_view kTallOnlyLetters = "ABDEFGHIJKLMNPQRTYbdfghklpqy";
constexpr double kShortInkShare = 1.15;
constexpr double kShortLettersShare = 0.8;

bool TallLetterInShortInk(const std::string& code, int inkHeight, int shortHeight, int charHeight) {
    return code[1] == '\0' && kTallOnlyLetters.find(code[0]) != std::string_view::npos &&
           shortHeight <= kShortLettersShare * charHeight &&
           inkHeight <= kShortInkShare * shortHeight;
}

// The median ink height of the line's segments: in Latin text most letters are short, so this
// is about their height.
int MedianInkHeight(const cv::Mat& lineImage, const std::vector<ColumnSegment>& segments) {
    std::vector<int> heights;
    for (const ColumnSegment& s : segments) {
        if (const cv::Rect ink = InkOfColumns(lineImage, s.start, s.end); !ink.empty())
            heights.push_back(ink.height);
    }
    if (heights.empty())
        return 0;
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    return heights[heights.size() / 2];
}

// A class beyond the reject distance that still leaves every other class twice as far: print
// unlike the trained fonts is far from every class, but from its own much less far than from
// the next; a non-character is about as far from several.
bool ClearLead(const Classification& answer, const std::vector<std::size_t>& usable,
               double rejectDistance) {
    if (usable.size() < 2)
        return false;
    const double best = answer.distances[usable[0]];
    const double next = answer.distances[usable[1]];
    return best >= rejectDistance && best < 2 * rejectDistance && next >= 2 * best;
}

// The column (of the line) at which to cut a segment of overhanging or touching letters, away
// from its ends so both parts keep some ink. Separate pieces of ink side by side (y and the
// full stop under its tail) are cut where the fewest of their pixels fall on the wrong side;
// pieces above each other (the dot of an i) count as one. Ink in one piece is cut at its
// thinnest column.
int CutBetweenLetters(const cv::Mat& segmentInk, const std::vector<int>& profile, int offset) {
    const int width = segmentInk.cols;
    // Specks of a noisy page make lines of one-pixel characters: a segment without a column
    // inside its margins is cut in its middle.
    if (width < 3)
        return offset + width / 2;
    const int margin = std::max(1, width / 4);
    const int first = offset + margin;
    const int last = offset + width - margin;  // exclusive
    int thinnest = static_cast<int>(
        std::min_element(profile.begin() + first, profile.begin() + last) - profile.begin());

    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(segmentInk, labels, stats, centroids, 8);
    // Pieces grouped by column overlap: a piece lying mostly within another's columns joins it.
    std::vector<int> group(count);
    for (int i = 1; i < count; ++i) {
        group[i] = i;
        const int left = stats.at<int>(i, cv::CC_STAT_LEFT);
        const int right = left + stats.at<int>(i, cv::CC_STAT_WIDTH);
        for (int j = 1; j < i; ++j) {
            const int otherLeft = stats.at<int>(j, cv::CC_STAT_LEFT);
            const int otherRight = otherLeft + stats.at<int>(j, cv::CC_STAT_WIDTH);
            const int common = std::min(right, otherRight) - std::max(left, otherLeft);
            if (2 * common >= std::min(right - left, otherRight - otherLeft)) {
                group[i] = group[j];
                break;
            }
        }
    }
    // Pixels of each group in each column.
    std::vector<std::vector<int>> columns(count, std::vector<int>(width, 0));
    for (int r = 0; r < labels.rows; ++r) {
        const int* label = labels.ptr<int>(r);
        for (int c = 0; c < width; ++c) {
            if (label[c] != 0)
                ++columns[group[label[c]]][c];
        }
    }
    std::vector<int> totals(count, 0);
    int groups = 0;
    for (int g = 1; g < count; ++g) {
        for (const int n : columns[g])
            totals[g] += n;
        groups += totals[g] > 0 ? 1 : 0;
    }
    if (groups < 2)
        return thinnest;
    // Cutting before column c leaves min(left, right) pixels of a group on the wrong side.
    long best = -1;
    std::vector<int> leftOf(count, 0);
    for (int c = 1; c < width; ++c) {
        for (int g = 1; g < count; ++g)
            leftOf[g] += columns[g][c - 1];
        if (offset + c < first || offset + c >= last)
            continue;
        long cost = 0;
        for (int g = 1; g < count; ++g)
            cost += std::min(leftOf[g], totals[g] - leftOf[g]);
        if (best < 0 || cost < best || (cost == best && profile[offset + c] < profile[thinnest])) {
            best = cost;
            thinnest = offset + c;
        }
    }
    return thinnest;
}

// Two pieces of ink side by side whose columns overlap: a letter tucked under the arm of the
// one before it (We, To) or a full stop beside the tail of a y. No column parts them, so the
// lattice cuts at the right piece's first column, and each side of that cut is read with its
// own piece whole and without the other one.
struct OverlappingPieces {
    int column;  // the right piece's first column
    int left;    // the pieces' labels
    int right;
};

cv::Rect PieceBox(const cv::Mat& stats, int label) {
    return {stats.at<int>(label, cv::CC_STAT_LEFT), stats.at<int>(label, cv::CC_STAT_TOP),
            stats.at<int>(label, cv::CC_STAT_WIDTH), stats.at<int>(label, cv::CC_STAT_HEIGHT)};
}

// The pairs of overlapping pieces of the line, each with the first column of its right piece,
// which lies inside the left piece's columns; the pieces share rows (a dot above its stem
// shares none), and the right one reaches below the left one's middle (a dot over the stem
// beside an l stands higher). Specks, no larger than an eighth of the character height either
// way, take no part. One pair per column.
std::vector<OverlappingPieces> FindOverlappingPieces(const cv::Mat& stats, int charHeight) {
    std::vector<int> pieces;  // labels of the pieces that count, left to right
    for (int label = 1; label < stats.rows; ++label) {
        const cv::Rect box = PieceBox(stats, label);
        if (8 * std::max(box.width, box.height) > charHeight)
            pieces.push_back(label);
    }
    std::stable_sort(pieces.begin(), pieces.end(), [&stats](int a, int b) {
        return stats.at<int>(a, cv::CC_STAT_LEFT) < stats.at<int>(b, cv::CC_STAT_LEFT);
    });
    std::vector<OverlappingPieces> found;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const cv::Rect first = PieceBox(stats, pieces[i]);
        for (std::size_t j = i + 1; j < pieces.size(); ++j) {
            const cv::Rect second = PieceBox(stats, pieces[j]);
            if (second.x >= first.br().x)
                break;
            const bool low = 2 * second.br().y > 2 * first.y + first.height;
            if (second.x <= first.x || second.y >= first.br().y || !low)
                continue;
            if (std::none_of(found.begin(), found.end(),
                             [&](const OverlappingPieces& p) { return p.column == second.x; }))
                found.push_back({second.x, pieces[i], pieces[j]});
        }
    }
    return found;
}

}  // namespace

std::vector<int> TouchingLettersCuts(const cv::Mat& lineImage, const std::vector<int>& profile,
                                     int left, int right, std::size_t most) {
    std::vector<int> cuts = {CutBetweenLetters(lineImage.colRange(left, right + 1), profile, left)};
    const int margin = std::max(1, (right - left + 1) / 4);
    std::vector<int> minima;
    for (int c = left + margin; c <= right - margin; ++c) {
        if (profile[c] <= profile[c - 1] && profile[c] < profile[c + 1] && c != cuts.front())
            minima.push_back(c);
    }
    std::stable_sort(minima.begin(), minima.end(),
                     [&](int a, int b) { return profile[a] < profile[b]; });
    for (std::size_t k = 0; k < minima.size() && cuts.size() < most; ++k)
        cuts.push_back(minima[k]);
    return cuts;
}

std::string CodeText(const std::string& code) {
    return code[1] == '\0' ? code.substr(0, 1) : code;
}

cv::Rect InkOfColumns(const cv::Mat& lineImage, int left, int right) {
    if (right < left)
        return {};
    // The first and the last row with ink, each found from its end of the line.
    auto inked = [&](int r) {
        const unsigned char* row = lineImage.ptr<unsigned char>(r);
        return std::any_of(row + left, row + right + 1, [](unsigned char v) { return v != 0; });
    };
    int top = 0;
    while (top < lineImage.rows && !inked(top))
        ++top;
    if (top == lineImage.rows)
        return {};
    int bottom = lineImage.rows - 1;
    while (!inked(bottom))
        --bottom;
    return {left, top, right - left + 1, bottom - top + 1};
}

void DropPiecesOfCharacters(std::vector<LatticeItem>& items, int charHeight) {
    // A cut reaching into a neighbour read better is no character of its own, however well it
    // reads (a comma and the left half of the next character read as one): such a cut keeps
    // the comma. Neighbours share a column or two; a fifth of the narrower one's width is more.
    // A character read better inside the cut's columns is a component of it (the door of the
    // character "men" in "men" with the person radical), no neighbour.
    auto sure = [charHeight](const LatticeItem& item) {
        return item.rect.width >= kNarrowestShare * charHeight && !item.candidates.empty() &&
               item.candidates.front().text.size() == 2 && IsHanzi(item.candidates.front().text) &&
               item.candidates.front().score > kSureCharacterScore;
    };
    auto straddles = [](const LatticeItem& item, const LatticeItem& better) {
        const cv::Rect& a = item.rect;
        const cv::Rect& b = better.rect;
        const int common = std::min(a.br().x, b.br().x) - std::max(a.x, b.x);
        const bool inside = a.x <= b.x && b.br().x <= a.br().x;
        const bool around = b.x <= a.x && a.br().x <= b.br().x;
        return better.candidates.front().score > item.candidates.front().score && !inside &&
               !around && 5 * common > std::min(a.width, b.width);
    };
    std::vector<cv::Rect> characters;
    for (const LatticeItem& item : items) {
        if (sure(item) && std::none_of(items.begin(), items.end(), [&](const LatticeItem& other) {
                return sure(other) && straddles(item, other);
            }))
            characters.push_back(item.rect);
    }
    std::erase_if(items, [&](const LatticeItem& item) {
        if (item.rect.width >= kNarrowestShare * charHeight)
            return false;
        const int left = item.rect.x;
        const int right = item.rect.x + item.rect.width;
        return std::any_of(characters.begin(), characters.end(), [&](const cv::Rect& c) {
            return c.x <= left && right <= c.x + c.width;
        });
    });
}

void GuessRejectedCharacters(std::vector<LatticeItem>& items, int charHeight) {
    for (LatticeItem& item : items) {
        if (!item.guesses.empty() && item.rect.width >= kNarrowestShare * charHeight &&
            2 * item.rect.height >= charHeight)
            item.candidates = std::move(item.guesses);
        item.guesses.clear();
    }
}

bool ReadsAsChinese(const std::vector<std::string>& pieces, const std::vector<cv::Rect>& rects) {
    int chinese = 0;
    int latin = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].size() == 2 && IsHanzi(pieces[i]))
            chinese += rects[i].width;
        else if (pieces[i] != " ")
            latin += rects[i].width;
    }
    return chinese > latin;
}

std::optional<int> EstimateCharHeight(const cv::Mat& lineImage) {
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(lineImage.clone(), contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    if (contours.empty())
        return std::nullopt;
    std::vector<int> heights;
    for (const auto& contour : contours)
        heights.push_back(cv::boundingRect(contour).height);
    std::sort(heights.begin(), heights.end(), std::greater<>());
    return heights[heights.size() / 8];
}

std::vector<int> PairProfile(const cv::Mat& binary) {
    std::vector<int> profile(binary.cols, 0);
    for (int r = 0; r < binary.rows; ++r) {
        const unsigned char* row = binary.ptr<unsigned char>(r);
        for (int c = 0; c + 1 < binary.cols; ++c) {
            if (row[c] != 0 && row[c + 1] != 0)
                ++profile[c];
        }
    }
    return profile;
}

std::vector<ColumnSegment> ProfileSegments(const std::vector<int>& p) {
    const int w = static_cast<int>(p.size());
    std::vector<int> starts, ends;
    if (w > 0 && p[0] != 0)
        starts.push_back(0);
    for (int c = 1; c <= w - 2; ++c) {
        if (p[c - 1] == 0 && p[c] != 0)
            starts.push_back(c);
        if (p[c] != 0 && p[c + 1] == 0)
            ends.push_back(c);
    }
    if (w > 0 && p[w - 1] != 0)
        ends.push_back(w - 1);
    std::vector<ColumnSegment> segments;
    for (std::size_t i = 0; i < std::min(starts.size(), ends.size()); ++i)
        segments.push_back({starts[i], ends[i]});
    return segments;
}

std::vector<ColumnSegment> SplitSegments(std::vector<int>& profile, int limit) {
    std::vector<ColumnSegment> segments = ProfileSegments(profile);
    for (;;) {
        bool cut = false;
        for (const ColumnSegment& s : segments) {
            if (s.end - s.start + 1 < limit)
                continue;
            // Of equally low columns the one nearest the middle: an even stroke such as a long
            // dash is halved instead of losing one column after another at its left end.
            const int middle = s.start + s.end;  // twice the middle, to stay in integers
            int lowest = s.start;
            for (int c = s.start + 1; c <= s.end; ++c) {
                if (profile[c] < profile[lowest] ||
                    (profile[c] == profile[lowest] &&
                     std::abs(2 * c - middle) < std::abs(2 * lowest - middle)))
                    lowest = c;
            }
            if (profile[lowest] != 0) {
                profile[lowest] = 0;
                cut = true;
            }
        }
        if (!cut)
            return segments;
        segments = ProfileSegments(profile);
    }
}

std::vector<LatticeItem> BuildCandidateLattice(const cv::Mat& lineImage, const cv::Mat& grayCrop,
                                               const CharacterClassifier& classify,
                                               double rejectDistance, std::size_t wanted,
                                               bool cutTouchingLetters) {
    return BuildCandidateLattice(lineImage, grayCrop, classify, rejectDistance, wanted,
                                 cutTouchingLetters, EstimateCharHeight(lineImage));
}

std::vector<LatticeItem> BuildCandidateLattice(const cv::Mat& lineImage, const cv::Mat& grayCrop,
                                               const CharacterClassifier& classify,
                                               double rejectDistance, std::size_t wanted,
                                               bool cutTouchingLetters, std::optional<int> height) {
    std::vector<LatticeItem> items;
    if (!height)
        return items;
    const int limit = static_cast<int>(1.2 * *height);
    std::vector<int> profile = PairProfile(lineImage);
    // In lines that do not read as Chinese, overlapping pieces are parted first, so that the
    // splitting of wide segments does not cut through one of them.
    cv::Mat labels, stats;
    std::vector<OverlappingPieces> parted;
    std::vector<int> partedAt(lineImage.cols + 1, -1);  // per column: the pair cut there
    if (cutTouchingLetters) {
        cv::Mat centroids;
        cv::connectedComponentsWithStats(lineImage, labels, stats, centroids, 8);
        parted = FindOverlappingPieces(stats, *height);
        for (std::size_t k = 0; k < parted.size(); ++k) {
            profile[parted[k].column] = 0;
            partedAt[parted[k].column] = static_cast<int>(k);
        }
    }
    std::vector<ColumnSegment> segments = SplitSegments(profile, limit);

    // The character of the columns left to right: its rectangle, and the classifier's answer.
    // Beside a cut between overlapping pieces the piece on this side counts whole and the
    // other not at all; the rectangle keeps the columns, so the lattice stays in column order.
    auto read = [&](int left, int right, cv::Rect& rect) -> std::optional<Classification> {
        const OverlappingPieces* before =
            left > 0 && partedAt[left - 1] >= 0 ? &parted[partedAt[left - 1]] : nullptr;
        const OverlappingPieces* after =
            partedAt[right + 1] >= 0 ? &parted[partedAt[right + 1]] : nullptr;
        if (!before && !after) {
            rect = InkOfColumns(lineImage, left, right);
            if (rect.empty())
                return std::nullopt;
            return classify(PrepareCharImage(lineImage(rect), grayCrop(rect)));
        }
        // The columns read and those of the pieces kept whole.
        cv::Rect window(left, 0, right - left + 1, lineImage.rows);
        if (after)
            window |= PieceBox(stats, after->left);
        if (before)
            window |= PieceBox(stats, before->right);
        window = cv::Rect(window.x, 0, window.width, lineImage.rows);
        cv::Mat ink = cv::Mat::zeros(window.size(), CV_8UC1);
        const cv::Rect columns(left, 0, right - left + 1, lineImage.rows);
        lineImage(columns).copyTo(ink(columns - window.tl()));
        const cv::Mat windowLabels = labels(window);
        auto part = [&](int keep, int drop) {
            ink.setTo(0, windowLabels == drop);
            ink.setTo(255, windowLabels == keep);
        };
        if (after)
            part(after->left, after->right);
        if (before)
            part(before->right, before->left);
        std::vector<cv::Point> points;
        cv::findNonZero(ink, points);
        if (points.empty()) {
            rect = {};
            return std::nullopt;
        }
        // The right side's piece starts on the cut's column, which its rectangle takes back
        // from the lattice's gap; like any cut it ends at the segment's last column.
        cv::Rect box = cv::boundingRect(points) + window.tl();
        if (!after)
            box.width = std::min(box.width, right + 1 - box.x);
        const int first = before ? std::max(left - 1, box.x) : left;
        rect = {first, box.y, right - first + 1, box.height};
        return classify(PrepareCharImage(ink(box - window.tl()), grayCrop(box)));
    };

    // The classes of an answer that fit the character's place: not a Chinese character in a
    // cut too narrow for one, not a short letter in ink standing far above the short letters,
    // and in a Latin line not a tall letter in ink no taller than the short letters (in Chinese
    // lines most segments are whole characters, so their median height is no letter's).
    const int shortHeight = MedianInkHeight(lineImage, segments);
    auto usableClasses = [&](const Classification& answer, const cv::Rect& rect) {
        std::vector<std::size_t> usable;
        for (std::size_t k = 0; k < answer.codes.size(); ++k) {
            if (!NarrowHanzi(answer.codes[k], rect.width, *height) &&
                !OvertopsShortLetters(answer.codes[k], rect.height, shortHeight) &&
                !(cutTouchingLetters &&
                  TallLetterInShortInk(answer.codes[k], rect.height, shortHeight, *height)))
                usable.push_back(k);
        }
        return usable;
    };

    // Letters that touch or overhang each other (fi, fo, y.) share one segment that is too
    // narrow for the splitting above and reads as nothing, as a letter it cannot be, or as a
    // Chinese character narrower than Chinese characters are (rt, th); such a segment is cut
    // once more, the whole staying a candidate as the span of its two parts.
    const int touchingFrom = static_cast<int>(kTouchingLettersShare * *height);
    bool cut = false;
    for (const ColumnSegment& s : segments) {
        const int width = s.end - s.start + 1;
        if (!cutTouchingLetters || width < touchingFrom)
            continue;
        cv::Rect rect;
        const std::optional<Classification> answer = read(s.start, s.end, rect);
        if (answer) {
            const std::vector<std::size_t> usable = usableClasses(*answer, rect);
            const bool narrowChinese = !usable.empty() && IsHanzi(answer->codes[usable.front()]) &&
                                       width < kChineseWidthShare * *height;
            if (!usable.empty() && answer->distances[usable.front()] < rejectDistance &&
                !narrowChinese)
                continue;
        }
        profile[CutBetweenLetters(lineImage.colRange(s.start, s.end + 1), profile, s.start)] = 0;
        cut = true;
    }
    if (cut)
        segments = ProfileSegments(profile);

    for (std::size_t i = 0; i < segments.size(); ++i) {
        for (std::size_t j = i; j < segments.size(); ++j) {
            const int left = segments[i].start;
            const int right = segments[j].end;
            if (right - left + 1 > limit)
                break;
            cv::Rect rect;
            const std::optional<Classification> answer = read(left, right, rect);
            if (!answer || answer->codes.empty())
                continue;
            // A narrow cut may still be a Latin letter or a mark among the later classes.
            std::vector<std::size_t> usable = usableClasses(*answer, rect);
            const bool leads = ClearLead(*answer, usable, rejectDistance);
            if (usable.size() > wanted)
                usable.resize(wanted);
            LatticeItem item;
            item.rect = rect;
            item.bestDistance = answer->distances[usable.empty() ? 0 : usable.front()];
            if (leads) {
                const std::string& code = answer->codes[usable.front()];
                item.candidates.push_back({CodeText(code), 1.0 - rejectDistance / 2});
            } else if (!usable.empty() && item.bestDistance < rejectDistance) {
                for (const std::size_t k : usable) {
                    const std::string& code = answer->codes[k];
                    item.candidates.push_back(
                        {CodeText(code), std::max(0.0, 1.0 - answer->distances[k])});
                }
            } else {
                item.candidates.push_back({" ", 1.0 - rejectDistance});
                if (!usable.empty() && item.bestDistance < kGuessDistanceShare * rejectDistance) {
                    for (const std::size_t k : usable) {
                        const std::string& code = answer->codes[k];
                        item.guesses.push_back(
                            {CodeText(code),
                             1.0 - rejectDistance - (answer->distances[k] - item.bestDistance)});
                    }
                }
            }
            items.push_back(std::move(item));
        }
    }
    return items;
}

}  // namespace lumigrab::ocr
