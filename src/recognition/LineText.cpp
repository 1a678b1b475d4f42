#include "recognition/LineText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>
#include <utility>

namespace lumigrab::ocr {

namespace {

// Letters whose two cases differ only in size, and the digit zero that looks like O.
constexpr std::string_view kSizeOnlyCase = "cosuvwxzCOSUVWXZ0";
// Letters of x-height whose shape tells the case, and the share of the line's character
// height above which a size-only letter is a capital when the line has none of them.
constexpr std::string_view kXHeightLetters = "aemnr";
constexpr double kCapitalShare = 0.87;
// Least height of a capital over the line's x-height (about 1.4 in Latin faces).
constexpr double kCapitalOverXHeight = 1.2;
// Gap between Latin characters, as a share of the character height, that separates words.
constexpr double kWordGapShare = 0.3;
// Share of the neighbouring digit's height from which a ring is the zero.
constexpr double kZeroShareOfDigit = 0.85;

bool IsSingleByte(const std::string& piece) {
    return piece.size() == 1 && piece[0] != ' ';
}

bool SitsOnBaseline(const std::string& piece) {
    if (!IsSingleByte(piece))  // Chinese characters fill the line, full-width marks do not
        return piece.size() == 2 && static_cast<unsigned char>(piece[0]) >= 0xB0;
    const char c = piece[0];
    return std::isalnum(static_cast<unsigned char>(c)) &&
           std::string_view("gjpqy").find(c) == std::string_view::npos;
}

// The bottom row of the line's letters and characters along the line. A page photographed
// slightly turned tilts its lines, so the baseline is a straight line through the bottoms of
// the characters that sit on it, fitted by least squares, fitted again without the bottoms
// that miss it by more than a sixth of the character height (misread descenders).
class Baseline {
public:
    Baseline(const std::vector<std::string>& pieces, const std::vector<cv::Rect>& rects,
             int charHeight) {
        std::vector<cv::Point2d> bottoms;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (SitsOnBaseline(pieces[i]))
                bottoms.push_back(BottomMiddle(rects[i]));
        }
        if (bottoms.empty()) {
            for (const cv::Rect& r : rects)
                bottoms.push_back(BottomMiddle(r));
        }
        Fit(bottoms);
        std::erase_if(bottoms, [&](const cv::Point2d& p) {
            return std::abs(p.y - (offset_ + slope_ * p.x)) > charHeight / 6.0;
        });
        if (!bottoms.empty())
            Fit(bottoms);
    }

    // The baseline's row below the middle of `rect`.
    int At(const cv::Rect& rect) const {
        return static_cast<int>(std::lround(offset_ + slope_ * BottomMiddle(rect).x));
    }

private:
    static cv::Point2d BottomMiddle(const cv::Rect& r) {
        return {r.x + r.width / 2.0, static_cast<double>(r.y + r.height)};
    }

    void Fit(const std::vector<cv::Point2d>& points) {
        double mx = 0, my = 0;
        for (const cv::Point2d& p : points) {
            mx += p.x;
            my += p.y;
        }
        mx /= points.size();
        my /= points.size();
        double sxx = 0, sxy = 0;
        for (const cv::Point2d& p : points) {
            sxx += (p.x - mx) * (p.x - mx);
            sxy += (p.x - mx) * (p.y - my);
        }
        slope_ = sxx > 0 ? sxy / sxx : 0.0;
        offset_ = my - slope_ * mx;
    }

    double offset_ = 0;
    double slope_ = 0;
};

bool IsDigit(const std::vector<std::string>& pieces, std::size_t i) {
    return i < pieces.size() && IsSingleByte(pieces[i]) &&
           std::isdigit(static_cast<unsigned char>(pieces[i][0]));
}

// The height of the tallest digit next to piece i, or across a point or comma of the same
// number (3.0, 1,000); 0 without one.
int HeightOfDigitBeside(const std::vector<std::string>& pieces, const std::vector<cv::Rect>& rects,
                        std::size_t i) {
    const auto point = [&](std::size_t k) {
        return k < pieces.size() && (pieces[k] == "." || pieces[k] == "," || pieces[k] == "'");
    };
    int height = 0;
    for (const std::size_t k : {i - 1, i + 1, point(i - 1) ? i - 2 : i, point(i + 1) ? i + 2 : i}) {
        if (k != i && IsDigit(pieces, k))
            height = std::max(height, rects[k].height);
    }
    return height;
}

// The height from which a size-only letter is a capital: halfway between the line's x-height
// letters and its character height, and a fifth above the x-height at least.
double CapitalHeight(const std::vector<std::string>& pieces, const std::vector<cv::Rect>& rects,
                     int charHeight) {
    std::vector<int> heights;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (IsSingleByte(pieces[i]) && kXHeightLetters.find(pieces[i][0]) != std::string_view::npos)
            heights.push_back(rects[i].height);
    }
    if (heights.empty())
        return kCapitalShare * charHeight;
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    const int xHeight = heights[heights.size() / 2];
    // A short line of small letters may measure its character height at the x-height; a
    // capital still stands clearly above the small letters.
    return std::max((xHeight + charHeight) / 2.0, kCapitalOverXHeight * xHeight);
}

bool IsLetter(const std::vector<std::string>& pieces, std::size_t i) {
    return i < pieces.size() && IsSingleByte(pieces[i]) &&
           std::isalpha(static_cast<unsigned char>(pieces[i][0]));
}

bool IsLatinOrDigit(const std::vector<std::string>& pieces, std::size_t i) {
    return IsLetter(pieces, i) || IsDigit(pieces, i);
}

// A mark whose middle lies in the upper half of the line's characters.
bool HighInLine(const cv::Rect& rect, int baseline, int charHeight) {
    return rect.y + rect.height / 2 < baseline - charHeight / 2;
}

// A dot is about as tall as wide; a comma or an apostrophe has a tail.
bool DotShaped(const cv::Rect& rect) {
    return rect.height <= 1.3 * rect.width;
}

// A comma's tail reaches below the baseline, while a full stop sits on it. Blur and
// thresholding make a full stop taller than wide, so its shape alone does not tell it from a
// comma; its bottom does (on rendered and real pages full stops end within a pixel of the
// baseline, commas a tenth of the character height or more below it).
bool HangsBelowBaseline(const cv::Rect& rect, int baseline, int charHeight) {
    constexpr int kHangDivisor = 12;
    return kHangDivisor * (rect.y + rect.height - baseline) > charHeight;
}

// The single-byte character corrected by its size and place in the line.
char Corrected(char c, const cv::Rect& rect, int baseline, int charHeight, double capitalHeight,
               int digitHeight, bool letterNear, bool letterBetween) {
    const bool digitNear = digitHeight > 0;
    // A vertical bar beside a letter, or a bracket inside a word, is a small L.
    if ((c == '|' && letterNear) || ((c == ']' || c == '[') && letterBetween))
        return 'l';
    if (kSizeOnlyCase.find(c) != std::string_view::npos) {
        const bool capital = rect.height >= capitalHeight;
        const char lower = static_cast<char>(std::tolower(c == '0' ? 'o' : c));
        // Digits are shorter than Chinese characters, so a ring as tall as the digit beside it
        // is the zero whatever the line's capitals (o12 keeps its short letter).
        if (lower == 'o' && rect.height >= kZeroShareOfDigit * digitHeight && digitHeight > 0)
            return '0';
        if (!capital)
            return lower;
        if (lower == 'o')
            return digitNear ? '0' : 'O';
        return static_cast<char>(std::toupper(lower));
    }
    const bool high = HighInLine(rect, baseline, charHeight);
    if (c == ',' || c == '\'' || c == '.') {
        if (high)
            return DotShaped(rect) ? c : '\'';
        return HangsBelowBaseline(rect, baseline, charHeight) ? ',' : '.';
    }
    return c;
}

// Chinese characters that share their shape with a mark or with another character and differ
// in neighbourhood or size. The dash, and an underscore as wide as a character between
// Chinese characters, are the same bar as the character "one": standing alone and no wider
// than a character it is "one", which Chinese text holds far more often. The enclosure
// radical is the character "mouth" drawn full height: smaller, it is the mouth.
std::string ChineseLookAlike(const std::vector<std::string>& pieces, std::size_t i,
                             const cv::Rect& rect, int charHeight, bool chineseNear) {
    static const std::string kDash = "\xa1\xaa";
    static const std::string kOne = "\xd2\xbb";
    static const std::string kEnclosure = "\xe0\xed";
    static const std::string kMouth = "\xbf\xda";
    const bool dashNear =
        (i > 0 && pieces[i - 1] == kDash) || (i + 1 < pieces.size() && pieces[i + 1] == kDash);
    const bool characterWideBar = pieces[i] == "_" && chineseNear && 2 * rect.width >= charHeight;
    if ((pieces[i] == kDash || characterWideBar) && !dashNear && rect.width <= 1.2 * charHeight)
        return kOne;
    constexpr double kMouthShare = 0.85;
    if (pieces[i] == kEnclosure && rect.height < kMouthShare * charHeight)
        return kMouth;
    return pieces[i];
}

bool IsChinese(const std::vector<std::string>& pieces, std::size_t i) {
    return i < pieces.size() && pieces[i].size() == 2 &&
           static_cast<unsigned char>(pieces[i][0]) >= 0xB0;
}

// Commas, apostrophes and single quotes differ in their place only: a tailed mark that hangs
// at the bottom of the line is a comma, the full-width one between Chinese characters; in
// Latin text one that sits on the baseline without hanging below it is a blurred full stop.
// A small comma blurred or turned can also read as another mark (!, ), /): any punctuation
// mark no taller than half the characters counts as tailed. Between Chinese characters a
// quote or tick no taller than wide at the bottom is the enumeration comma, a short slanting
// stroke that small print turns into a blot of the same shape.
std::string CommaByPlace(const std::string& piece, bool chineseNear, const cv::Rect& rect,
                         int baseline, int charHeight) {
    static const std::string kTailedMarks[] = {",", "'", "`", "\xa1\xae", "\xa1\xaf", "\xa3\xac"};
    static const std::string kTicks[] = {"'", "`", "\xa1\xae", "\xa1\xaf"};
    const bool tailed =
        std::find(std::begin(kTailedMarks), std::end(kTailedMarks), piece) !=
            std::end(kTailedMarks) ||
        (IsSingleByte(piece) && piece != "." &&
         std::ispunct(static_cast<unsigned char>(piece[0])) && 2 * rect.height <= charHeight);
    if (!tailed || HighInLine(rect, baseline, charHeight))
        return piece;
    if (DotShaped(rect)) {
        const bool tick =
            std::find(std::begin(kTicks), std::end(kTicks), piece) != std::end(kTicks);
        return chineseNear && tick ? "\xa1\xa2" : piece;
    }
    if (chineseNear)
        return "\xa3\xac";
    return HangsBelowBaseline(rect, baseline, charHeight) ? "," : ".";
}

// The Chinese full stop is a small ring at the bottom of the line, which reads as the letter o
// or the digit zero: beside a Chinese character and no Latin letter or digit, a ring no taller
// than half the characters is the full stop. Blur fills the ring in: a dot on the baseline
// right after a Chinese character is the full stop too.
//
// The Latin full stop is a dot at the bottom of the line, which can read as a wide mark of the
// same shape (the middle dot, the Chinese or the full-width full stop): away from Chinese
// characters such a mark no taller than wide on the baseline is the full stop (a middle dot
// floats above it).
std::string FullStopByPlace(const std::string& piece, bool chineseBefore, bool chineseNear,
                            bool latinNear, const cv::Rect& rect, int baseline, int charHeight) {
    if (2 * rect.height > charHeight || HighInLine(rect, baseline, charHeight))
        return piece;
    const bool ring = piece == "o" || piece == "O" || piece == "0";
    const bool dotOnBaseline =
        piece == "." && 8 * std::abs(baseline - (rect.y + rect.height)) <= charHeight;
    if ((ring && chineseNear && !latinNear) || (dotOnBaseline && chineseBefore))
        return "\xa1\xa3";
    const bool wideDot = piece == "\xa1\xa4" || piece == "\xa1\xa3" || piece == "\xa3\xae";
    const bool onBaseline = 8 * (baseline - (rect.y + rect.height)) <= charHeight;
    if (wideDot && !chineseNear && DotShaped(rect) && onBaseline)
        return ".";
    return piece;
}

// A full-width or Chinese mark beside Latin letters and digits and no Chinese character is
// its ASCII look-alike: the classifier tells the two widths apart poorly on small ink. The
// opening corner bracket among letters is an r.
std::string LatinLookAlike(const std::string& piece) {
    if (piece.size() != 2)
        return piece;
    const unsigned char lead = static_cast<unsigned char>(piece[0]);
    const unsigned char trail = static_cast<unsigned char>(piece[1]);
    if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE)  // the full-width ASCII forms
        return std::string(1, static_cast<char>(trail - 0x80));
    static const std::pair<std::string_view, char> kMarks[] = {
        {"\xa1\xae", '\''}, {"\xa1\xaf", '\''}, {"\xa1\xb0", '"'}, {"\xa1\xb1", '"'},
        {"\xa1\xb2", '['},  {"\xa1\xb3", ']'},  {"\xa1\xb4", '<'}, {"\xa1\xb5", '>'},
        {"\xa1\xb8", 'r'}};  // the corner bracket is an r's stem and arm
    for (const auto& [mark, ascii] : kMarks) {
        if (piece == mark)
            return std::string(1, ascii);
    }
    return piece;
}

// A speck no more than an eighth of the character height either way, touching a letter, is
// a piece the segmentation broke off that letter (the tip of a W's serif), not a mark of its
// own: the fonts' smallest marks, full stops and apostrophes, are larger.
bool BrokenOffSpeck(const std::vector<std::string>& pieces, const std::vector<cv::Rect>& rects,
                    std::size_t i, int charHeight) {
    if (IsLatinOrDigit(pieces, i) || IsChinese(pieces, i) ||
        8 * std::max(rects[i].width, rects[i].height) > charHeight)
        return false;
    const int mostGap = charHeight / 10;
    const bool touchesBefore =
        IsLetter(pieces, i - 1) && rects[i].x - (rects[i - 1].x + rects[i - 1].width) <= mostGap;
    const bool touchesAfter =
        IsLetter(pieces, i + 1) && rects[i + 1].x - (rects[i].x + rects[i].width) <= mostGap;
    return touchesBefore || touchesAfter;
}

// The capital I and the small l share their shape in many fonts. English has no word of the l
// alone, nor one that starts with an l before a consonant other than l or y, while I, In, If,
// It, Is are common: an l so placed is the I.
void CapitalIAtWordStarts(std::vector<std::string>& written) {
    auto letter = [&](std::size_t k) {
        return k < written.size() && IsSingleByte(written[k]) &&
               std::isalpha(static_cast<unsigned char>(written[k][0]));
    };
    for (std::size_t k = 0; k < written.size(); ++k) {
        if (written[k] != "l" || (k > 0 && letter(k - 1)))
            continue;
        const bool last = k + 1 == written.size() || written[k + 1] == " " ||
                          (IsSingleByte(written[k + 1]) &&
                           std::ispunct(static_cast<unsigned char>(written[k + 1][0])));
        const bool beforeConsonant =
            letter(k + 1) && std::islower(static_cast<unsigned char>(written[k + 1][0])) &&
            std::string_view("aeiouly").find(written[k + 1][0]) == std::string_view::npos;
        if (last || beforeConsonant)
            written[k][0] = 'I';  // the one byte of "l"
    }
}

// The small r's stem cut from its arm reads as the digit one. Digits stand as tall as
// capitals, so a one no taller than the small letters, after a small letter and ending the
// word, is the r. A mark right after it that reaches from the letters' top to below the
// baseline is the r's arm joined to a comma (read as a semicolon or a bracket).
std::vector<std::string> WithCutRsMended(const std::vector<std::string>& pieces,
                                         const std::vector<cv::Rect>& rects,
                                         const Baseline& baseline, double capitalHeight,
                                         int charHeight) {
    std::vector<std::string> mended = pieces;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const bool afterSmallLetter = IsLetter(pieces, i - 1) &&
                                      std::islower(static_cast<unsigned char>(pieces[i - 1][0])) &&
                                      !SeparatesWords(rects[i - 1], rects[i], charHeight);
        // A rejected piece next to it may be a letter of the same word.
        const bool markAfter = i + 1 < pieces.size() && !IsLatinOrDigit(pieces, i + 1) &&
                               !IsChinese(pieces, i + 1) && pieces[i + 1] != " ";
        const bool wordEnds = i + 1 == pieces.size() || markAfter ||
                              SeparatesWords(rects[i], rects[i + 1], charHeight);
        if (pieces[i] != "1" || !afterSmallLetter || !wordEnds || rects[i].height >= capitalHeight)
            continue;
        mended[i][0] = 'r';  // the one byte of "1"
        if (!markAfter)
            continue;
        const cv::Rect& mark = rects[i + 1];
        const bool fromTheTop = 8 * std::abs(mark.y - rects[i].y) <= charHeight;
        if (fromTheTop && HangsBelowBaseline(mark, baseline.At(mark), charHeight) &&
            mark.x - (rects[i].x + rects[i].width) <= charHeight / 10)
            mended[i + 1] = std::string(1, ',');
    }
    return mended;
}

}  // namespace

bool SeparatesWords(const cv::Rect& left, const cv::Rect& right, int charHeight) {
    return right.x - (left.x + left.width) > kWordGapShare * charHeight;
}

std::string ComposeLineText(const std::vector<std::string>& read,
                            const std::vector<cv::Rect>& rects, int charHeight) {
    std::vector<std::string> written;  // characters and word spaces
    if (read.empty())
        return {};
    const Baseline baseline(read, rects, charHeight);
    const std::vector<std::string> pieces =
        WithCutRsMended(read, rects, baseline, CapitalHeight(read, rects, charHeight), charHeight);
    const double capitalHeight = CapitalHeight(pieces, rects, charHeight);
    int previous = -1;           // index of the last character written
    bool previousLatin = false;  // and whether it was written as a single-byte character
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i] == " " || BrokenOffSpeck(pieces, rects, i, charHeight))
            continue;
        const bool chineseNear = IsChinese(pieces, i - 1) || IsChinese(pieces, i + 1);
        const int bottom = baseline.At(rects[i]);
        const bool latinNear = IsLatinOrDigit(pieces, i - 1) || IsLatinOrDigit(pieces, i + 1);
        std::string piece =
            CommaByPlace(ChineseLookAlike(pieces, i, rects[i], charHeight, chineseNear),
                         chineseNear, rects[i], bottom, charHeight);
        piece = FullStopByPlace(piece, IsChinese(pieces, i - 1), chineseNear, latinNear, rects[i],
                                bottom, charHeight);
        if (latinNear && !chineseNear)
            piece = LatinLookAlike(piece);
        if (IsSingleByte(piece)) {
            const int digitHeight = HeightOfDigitBeside(pieces, rects, i);
            const bool letterBefore = IsLetter(pieces, i - 1);
            const bool letterAfter = IsLetter(pieces, i + 1);
            piece[0] = Corrected(piece[0], rects[i], bottom, charHeight, capitalHeight, digitHeight,
                                 letterBefore || letterAfter, letterBefore && letterAfter);
            if (previous >= 0 && previousLatin &&
                SeparatesWords(rects[previous], rects[i], charHeight))
                written.emplace_back(" ");
        }
        written.push_back(piece);
        previous = static_cast<int>(i);
        previousLatin = IsSingleByte(piece);
    }
    CapitalIAtWordStarts(written);
    std::string text;
    for (const std::string& character : written)
        text += character;
    return text;
}

}  // namespace lumigrab::ocr
