#include "recognition/DocOcr.h"

#include "recognition/CandidateLattice.h"
#include "recognition/LatinWords.h"
#include "recognition/LatticeDecoder.h"
#include "recognition/LineText.h"
#include "recognition/OcrCharacterImage.h"
#include "recognition/OcrText.h"
#include "recognition/TextLines.h"
#include "recognition/WordSpelling.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <unordered_map>

namespace lumigrab::ocr {

namespace {

constexpr int kLineThresholdBlock = 11;
constexpr int kStrokeLength = 5;
// Character height on the page halved from which print is large (44 pixels on the page).
constexpr int kLargePrintHalved = 22;

// Asks the callback, when there is one, whether to go on.
bool Continue(const OcrProgressCallback& callback, double fraction, const std::string& message) {
    return !callback || callback(fraction, message) == 0;
}

cv::Mat ToGray(const cv::Mat& image) {
    cv::Mat gray;
    if (image.channels() == 3)
        cv::cvtColor(image, gray, cv::COLOR_BGR2GRAY);
    else if (image.channels() == 4)
        cv::cvtColor(image, gray, cv::COLOR_BGRA2GRAY);
    else
        gray = image;
    return gray;
}

// The page's gray levels spread over the full range: faint print (gray ink on gray paper, a
// washed-out photograph) leaves too little contrast for the fixed threshold offsets, and
// strokes that thin dense characters share with their neighbours break apart. The darkest
// and brightest half percent of the pixels become black and white; a page whose remaining
// levels span less than a sixteenth of the range stays as it is (a blank page's noise).
cv::Mat StretchContrast(const cv::Mat& gray) {
    constexpr double kTailShare = 0.005;
    constexpr int kLeastSpan = 16;
    int histogram[256] = {};
    for (int r = 0; r < gray.rows; ++r) {
        const unsigned char* row = gray.ptr<unsigned char>(r);
        for (int c = 0; c < gray.cols; ++c)
            ++histogram[row[c]];
    }
    const double tail = kTailShare * static_cast<double>(gray.total());
    int low = 0;
    for (double count = histogram[0]; count <= tail && low < 255;)
        count += histogram[++low];
    int high = 255;
    for (double count = histogram[255]; count <= tail && high > 0;)
        count += histogram[--high];
    if (high - low < kLeastSpan || (low == 0 && high == 255))
        return gray;
    cv::Mat stretched;
    gray.convertTo(stretched, CV_8U, 255.0 / (high - low), -255.0 * low / (high - low));
    return stretched;
}

// True when part of the page is dark ground rather than dark print: blurred far beyond the
// size of strokes, print on light paper stays light.
bool HasDarkGround(const cv::Mat& gray) {
    constexpr int kSide = 128;
    cv::Mat small;
    const double scale = static_cast<double>(kSide) / std::max(gray.cols, gray.rows);
    cv::resize(gray, small, cv::Size(), std::min(1.0, scale), std::min(1.0, scale), cv::INTER_AREA);
    cv::blur(small, small, cv::Size(5, 5));
    constexpr double kDarkShare = 0.02;
    return cv::countNonZero(small < 100) > kDarkShare * small.total();
}

// A line whose surroundings are mostly dark.
bool OnDarkGround(const cv::Mat& gray, const cv::Rect& rect) {
    cv::Mat values = gray(rect).clone().reshape(1, 1);
    cv::sort(values, values, cv::SORT_EVERY_ROW | cv::SORT_ASCENDING);
    return values.at<unsigned char>(0, static_cast<int>(values.total() / 2)) < 128;
}

// A line with its character height (EstimateCharHeight), measured once: the page's scale,
// the large print and the reading of the line all ask for it.
struct PageLine {
    explicit PageLine(TextLine line, bool lightPrint = false)
        : text(std::move(line)), charHeight(EstimateCharHeight(text.image)), light(lightPrint) {}

    TextLine text;
    std::optional<int> charHeight;
    bool light = false;   // light print on dark ground
    bool halved = false;  // found and read on the page halved
};
using PageLines = std::vector<PageLine>;

// True when `rect` shares more than half of the smaller area with one of the lines.
bool Overlaps(const cv::Rect& rect, const PageLines& lines) {
    for (const PageLine& line : lines) {
        const double common = (rect & line.text.rect).area();
        if (common > 0.5 * std::min(rect.area(), line.text.rect.area()))
            return true;
    }
    return false;
}

PageLines FindPageLines(const cv::Mat& gray, bool binaryInput, int thresholdOffset) {
    cv::Mat characterImage = gray;
    cv::Mat lineImage = gray;
    if (!binaryInput) {
        characterImage = AdaptiveThreshold(gray, kCharacterThresholdBlock, thresholdOffset);
        lineImage = AdaptiveThreshold(StrokeContrast(gray, kStrokeLength), kLineThresholdBlock,
                                      thresholdOffset);
    }
    PageLines page;
    for (TextLine& line : FindTextLines(lineImage, characterImage))
        page.emplace_back(std::move(line));
    if (binaryInput || !HasDarkGround(gray))
        return page;
    // Light text on dark ground: its lines are found on the inverted page; what the normal
    // pass finds there are the rims of the light strokes.
    std::erase_if(page,
                  [&gray](const PageLine& line) { return OnDarkGround(gray, line.text.rect); });
    cv::Mat inverted;
    cv::bitwise_not(gray, inverted);
    for (TextLine& line :
         FindTextLines(AdaptiveThreshold(StrokeContrast(inverted, kStrokeLength),
                                         kLineThresholdBlock, thresholdOffset),
                       AdaptiveThreshold(inverted, kCharacterThresholdBlock, thresholdOffset))) {
        if (OnDarkGround(gray, line.rect) && !Overlaps(line.rect, page))
            page.emplace_back(std::move(line), true);
    }
    return page;
}

// Small print loses its strokes to the line search, whose stroke length and threshold blocks
// suit characters of about 30 pixels, and its detail to the classifier. A page whose lines'
// median character height is below 22 pixels is read enlarged to about 30 pixels (at most
// 2.5 times, and not beyond 16 megapixels). A strip lower than 22 pixels without any line is
// small print too small to make a line region: it is read enlarged 2.5 times. Only the lines
// read at the page's own scale count: the rims of large print, replaced by halved lines, would
// have counted as small print.
double Enlargement(const PageLines& lines, const cv::Size& size) {
    constexpr int kSmallPrint = 22;
    constexpr double kWantedHeight = 30.0;
    constexpr double kMostEnlargement = 2.5;
    constexpr double kMostPixels = 16e6;
    std::vector<int> heights;
    for (const PageLine& line : lines) {
        if (!line.halved && line.charHeight)
            heights.push_back(*line.charHeight);
    }
    if (heights.empty())
        return size.height < kSmallPrint ? kMostEnlargement : 1.0;
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    const int median = heights[heights.size() / 2];
    if (median >= kSmallPrint || median <= 0)
        return 1.0;
    const double wanted = std::min(kMostEnlargement, kWantedHeight / median);
    const double fitting = std::sqrt(kMostPixels / (static_cast<double>(size.area())));
    return std::max(1.0, std::min(wanted, fitting));
}

// A rectangle of the enlarged page in the pixels of the page as given.
cv::Rect OnPage(const cv::Rect& rect, double scale) {
    if (scale == 1.0)
        return rect;
    const int left = static_cast<int>(std::floor(rect.x / scale));
    const int top = static_cast<int>(std::floor(rect.y / scale));
    const int right = static_cast<int>(std::ceil((rect.x + rect.width) / scale));
    const int bottom = static_cast<int>(std::ceil((rect.y + rect.height) / scale));
    return {left, top, right - left, bottom - top};
}

// Large print (a heading with characters taller than about 44 pixels) has strokes wider than
// the line threshold's block, so the line search finds only their rims, as strips of short
// lines. On the page halved such a line reads like ordinary print. A halved line of tall
// characters (at least 22 pixels there, the line no higher than 1.6 of them, two or more
// pieces at least half that tall: letters, not a table's frame) takes the place of the lines
// within it whose characters are smaller than three quarters of its own; when one within it
// already has characters that tall, the page's own reading stands.
void ReadLargePrintHalved(PageLines& page, const cv::Mat& halvedPage, int thresholdOffset) {
    constexpr double kLineToCharacters = 1.6;
    constexpr int kLeastLetters = 2;
    constexpr double kRimShare = 0.75;
    constexpr double kWithin = 0.8;
    for (PageLine& halved : FindPageLines(halvedPage, false, thresholdOffset)) {
        const TextLine& line = halved.text;
        const std::optional<int> height = halved.charHeight;
        if (!height || *height < kLargePrintHalved ||
            line.rect.height > kLineToCharacters * *height)
            continue;
        cv::Mat labels, stats, centroids;
        const int count = cv::connectedComponentsWithStats(line.image, labels, stats, centroids);
        int letters = 0;
        for (int i = 1; i < count; ++i)
            letters += 2 * stats.at<int>(i, cv::CC_STAT_HEIGHT) >= *height ? 1 : 0;
        if (letters < kLeastLetters)
            continue;
        const cv::Rect onPage = OnPage(line.rect, 0.5);
        // The page's own lines within it: rims, or a reading of characters that tall.
        auto within = [&](const PageLine& own) {
            const cv::Rect& rect = own.text.rect;
            return !own.halved && (rect & onPage).area() >= kWithin * rect.area();
        };
        auto rim = [&](const PageLine& own) {
            return own.charHeight.value_or(0) < kRimShare * 2 * *height;
        };
        if (std::any_of(page.begin(), page.end(),
                        [&](const PageLine& own) { return within(own) && !rim(own); }))
            continue;
        std::erase_if(page, [&](const PageLine& own) { return within(own) && rim(own); });
        halved.halved = true;
        page.push_back(std::move(halved));
    }
}

}  // namespace

bool CDocOCR::Initialize(const std::string& templatePath) {
    classifier_.Release();
    languageModel_.reset();
    languageModelTried_ = true;
    if (classifier_.LoadTemplate(templatePath)) {
        const std::filesystem::path folder = std::filesystem::path(templatePath).parent_path();
        LoadWordList((folder / kWordListName).string());
        languageModelPath_ = (folder / kLanguageModelName).string();
        languageModelTried_ = false;
        return true;
    }
    std::cout << "[CDocOCR::Initialize] 初始化字符模板失败" << std::endl;
    classifier_.Release();
    return false;
}

const CharacterBigrams* CDocOCR::LanguageModel() const {
    if (!languageModelTried_) {
        languageModelTried_ = true;
        languageModel_ = CharacterBigrams::Load(languageModelPath_);
    }
    return languageModel_ ? &*languageModel_ : nullptr;
}

bool CDocOCR::LoadWordList(const std::string& path) {
    return words_.Load(path);
}

bool CDocOCR::Recognize(const cv::Mat& image, std::string& text,
                        const OcrProgressCallback& callback, bool binaryInput) {
    text.clear();
    std::vector<TextBlock> blocks;
    if (!RecognizeBlocks(image, blocks, callback, binaryInput) || blocks.empty())
        return false;
    SortForReading(blocks);
    text = JoinBlocks(blocks);
    return true;
}

bool CDocOCR::RecognizeBlocks(const cv::Mat& image, std::vector<TextBlock>& blocks,
                              const OcrProgressCallback& callback, bool binaryInput) {
    blocks.clear();
    if (image.empty() || image.depth() != CV_8U || !classifier_.Loaded())
        return false;
    if (!Continue(callback, 0.0, Utf8ToGbk("图像预处理")))
        return false;
    // Lines and strokes are found on the page spread over the full gray range; the classifier
    // sees the ink as it is, as in its training.
    cv::Mat gray = ToGray(image);
    cv::Mat spread = binaryInput ? gray : StretchContrast(gray);
    PageLines page = FindPageLines(spread, binaryInput, thresholdOffset);
    // A page too small to hold large print is not halved.
    if (!binaryInput && std::min(spread.rows, spread.cols) >= 4 * kLargePrintHalved) {
        cv::Mat spreadHalved;
        cv::resize(spread, spreadHalved, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
        ReadLargePrintHalved(page, spreadHalved, thresholdOffset);
    }
    // Enlarged, the page is searched again.
    const double scale = binaryInput ? 1.0 : Enlargement(page, gray.size());
    if (scale > 1.0) {
        cv::resize(gray, gray, cv::Size(), scale, scale, cv::INTER_CUBIC);
        cv::resize(spread, spread, cv::Size(), scale, scale, cv::INTER_CUBIC);
        page = FindPageLines(spread, binaryInput, thresholdOffset);
    }
    cv::Mat grayHalved;
    if (std::any_of(page.begin(), page.end(), [](const PageLine& line) { return line.halved; }))
        cv::resize(gray, grayHalved, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
    if (!Continue(callback, 0.05, Utf8ToGbk("完成图像预处理，开始字符识别")))
        return false;

    for (std::size_t i = 0; i < page.size(); ++i) {
        const TextLine& line = page[i].text;
        // The classifier wants the ink bright.
        const cv::Mat& source = page[i].halved ? grayHalved : gray;
        cv::Mat grayCrop;
        if (page[i].light)
            grayCrop = source(line.rect);
        else
            cv::bitwise_not(source(line.rect), grayCrop);
        blocks.push_back({RecognizeLine(line.image, grayCrop, page[i].charHeight),
                          OnPage(line.rect, page[i].halved ? scale / 2 : scale)});
        const double fraction = static_cast<double>(i + 1) / page.size() * 0.95 + 0.05;
        char message[64];
        std::snprintf(message, sizeof message, "%.3f%%", fraction * 100);
        if (!Continue(callback, fraction, Utf8ToGbk("字符识别中，识别处理已经完成") + message)) {
            blocks.clear();
            return false;
        }
    }
    return true;
}

std::string CDocOCR::RecognizeLine(const cv::Mat& lineImage, const cv::Mat& grayCrop,
                                   std::optional<int> height) const {
    // Classes asked for beyond the wanted ones, for cuts too narrow for Chinese characters and
    // as the alternatives the language model weighs.
    constexpr int kAlternatives = 5;
    const int wanted = std::max(1, candidatesPerCharacter);
    const int n = std::max(wanted, kAlternatives);
    // A character image met again (the same columns read in the second pass below) is not
    // classified again.
    std::unordered_map<std::string, std::optional<Classification>> known;
    const CharacterClassifier classify =
        [this, n, &known](const cv::Mat& character) -> std::optional<Classification> {
        const cv::Mat contiguous = character.isContinuous() ? character : character.clone();
        std::string key(reinterpret_cast<const char*>(&contiguous.cols), sizeof contiguous.cols);
        key.append(reinterpret_cast<const char*>(contiguous.data), contiguous.total());
        const auto [place, added] = known.try_emplace(std::move(key));
        if (!added)
            return place->second;
        std::vector<char> codes(2 * n + 1, 0);
        std::vector<double> distances(n, 0.0);
        if (!classifier_.Recognize(contiguous.data, contiguous.cols, contiguous.rows, codes.data(),
                                   n, distances.data()))
            return std::nullopt;
        Classification answer;
        for (int k = 0; k < n && (codes[2 * k] != 0 || codes[2 * k + 1] != 0); ++k) {
            answer.codes.emplace_back(codes.data() + 2 * k, 2);
            answer.distances.push_back(distances[k]);
        }
        place->second = answer;
        return answer;
    };
    // The items keep the alternatives a language model weighs; the segmentation is decoded on
    // the wanted classes alone.
    std::vector<LatticeItem> items = BuildCandidateLattice(
        lineImage, grayCrop, classify, rejectDistance, static_cast<std::size_t>(n), false, height);
    if (items.empty())
        return {};
    std::vector<LatticePath> paths = DecodeLattice(FirstCandidates(items, wanted));
    if (paths.empty())
        return {};
    // The first reading tells the line's script: Chinese lines lose the cuts inside their
    // characters, other lines gain cuts between touching letters.
    const int charHeight = height.value_or(0);
    const bool chinese = ReadsAsChinese(paths.front().pieces, paths.front().rects);
    const CharacterBigrams* languageModel = chinese ? LanguageModel() : nullptr;
    if (chinese) {
        // Without a model the wanted classes alone, as the lattice built for them has.
        if (!languageModel) {
            for (LatticeItem& item : items) {
                const auto first = static_cast<std::size_t>(wanted);
                item.candidates.resize(std::min(item.candidates.size(), first));
                item.guesses.resize(std::min(item.guesses.size(), first));
            }
        }
        DropPiecesOfCharacters(items, charHeight);
        GuessRejectedCharacters(items, charHeight);
    } else {
        items = BuildCandidateLattice(lineImage, grayCrop, classify, rejectDistance, wanted, true,
                                      height);
    }
    paths = DecodeLattice(FirstCandidates(items, wanted));
    if (paths.empty())
        return {};
    if (languageModel)
        paths.front() = ChooseReading(paths, items, *languageModel, languageModelWeighing);
    LatticePath& best = paths.front();
    if (!chinese) {
        // The classifier's classes for the columns of a rectangle (met before, so cached).
        auto readingOf = [&](const cv::Rect& rect) {
            ColumnReading reading{rect, {}, {}};
            const std::optional<Classification> answer =
                classify(PrepareCharImage(lineImage(rect), grayCrop(rect)));
            for (std::size_t k = 0; answer && k < answer->codes.size(); ++k) {
                reading.classes.push_back(CodeText(answer->codes[k]));
                reading.distances.push_back(answer->distances[k]);
            }
            return reading;
        };
        std::vector<bool> startsWord(best.pieces.size(), false);
        for (std::size_t k = 1; k < best.pieces.size(); ++k)
            startsWord[k] = SeparatesWords(best.rects[k - 1], best.rects[k], charHeight);
        PreferLettersInWords(best.pieces, startsWord,
                             [&](std::size_t k) { return readingOf(best.rects[k]).classes; });
        std::vector<cv::Rect> cuts;
        for (const LatticeItem& item : items)
            cuts.push_back(item.rect);
        SpellingRules rules;
        rules.rejectDistance = rejectDistance;
        // Touching letters cut apart: each part's rectangle is its ink's rows in its columns.
        std::vector<int> profile;  // the line's, when a split first needs it
        auto split = [&](const cv::Rect& rect) {
            // Cuts tried per run of columns: each costs two classifications, on words not in
            // the list only.
            constexpr std::size_t kCutsTried = 2;
            std::vector<ColumnReading> parts;
            const int last = rect.x + rect.width - 1;
            if (profile.empty())
                profile = PairProfile(lineImage);
            for (const int cut :
                 TouchingLettersCuts(lineImage, profile, rect.x, last, kCutsTried)) {
                for (const auto& [left, right] :
                     {std::pair{rect.x, cut - 1}, std::pair{cut, last}}) {
                    if (const cv::Rect part = InkOfColumns(lineImage, left, right); !part.empty())
                        parts.push_back(readingOf(part));
                }
            }
            return parts;
        };
        SpellWords(best.pieces, best.rects, cuts, readingOf, split, words_, charHeight, rules);
    }
    return ComposeLineText(best.pieces, best.rects, charHeight);
}

}  // namespace lumigrab::ocr
