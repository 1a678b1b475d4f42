// The OCR document pipeline: line finding, segmentation, the lattice, reading order, progress
// and stop, on pages of drawn shapes read with a small shape template.
#include "OcrTestTemplates.h"

#include "recognition/CandidateLattice.h"
#include "recognition/DocOcr.h"
#include "recognition/LatticeDecoder.h"
#include "recognition/OcrCharacterImage.h"
#include "recognition/OcrText.h"
#include "recognition/ReadingOrder.h"
#include "recognition/TextLines.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <random>

namespace lumigrab::ocr {
namespace {

using testing::Shape;
namespace fs = std::filesystem;

// GBK codes of the shapes: the character "mouth" (a box), full-width plus and vertical line.
// Two-byte codes keep the Latin rules (case, word spaces) out of these tests.
const std::string kBox = "\xbf\xda";
const std::string kPlus = "\xa3\xab";
const std::string kBar = "\xa3\xfc";

// Rows of shapes, `side` pixels each (40 unless told), 0.4 sides apart in rows one side
// apart, dark ink on light paper.
cv::Rect ShapePlace(std::size_t row, std::size_t column, int side = 40) {
    return {30 + static_cast<int>(column) * side * 7 / 5, 30 + static_cast<int>(row) * side * 2,
            side, side};
}

cv::Mat ShapePage(const std::vector<std::vector<Shape>>& rows, int side = 40) {
    cv::Mat page(60 + 2 * side * static_cast<int>(rows.size()), 400, CV_8UC1, cv::Scalar(235));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t i = 0; i < rows[r].size(); ++i)
            page(ShapePlace(r, i, side)) -= testing::ShapeInk(rows[r][i], side);
    }
    return page;
}

class ShapeOcr : public ::testing::Test {
protected:
    void SetUp() override {
        templatePath_ = testing::ProcessTempPath("shapes.tpl");
        testing::WriteShapeTemplate(
            templatePath_, "NEW:MQDF",
            {{kPlus, Shape::Cross}, {kBar, Shape::VerticalBar}, {kBox, Shape::Box}}, 1e11);
        ASSERT_TRUE(engine_.Initialize(templatePath_.string()));
    }
    void TearDown() override { fs::remove(templatePath_); }
    fs::path templatePath_;
    CDocOCR engine_;
};

TEST_F(ShapeOcr, ReadsLinesInReadingOrderJoinedByLineEnds) {
    std::string text;
    ASSERT_TRUE(engine_.Recognize(
        ShapePage({{Shape::Cross, Shape::VerticalBar, Shape::Box}, {Shape::Box, Shape::Cross}}),
        text, nullptr, false));
    EXPECT_EQ(text, kPlus + kBar + kBox + "\r\n" + kBox + kPlus);
}

TEST_F(ShapeOcr, BinaryInputIsUsedAsItIs) {
    cv::Mat binary;
    cv::threshold(ShapePage({{Shape::Box, Shape::VerticalBar}}), binary, 128, 255,
                  cv::THRESH_BINARY);
    std::string text;
    ASSERT_TRUE(engine_.Recognize(binary, text, nullptr, true));
    EXPECT_EQ(text, kBox + kBar);
}

TEST_F(ShapeOcr, ColourPageReadsLikeGray) {
    cv::Mat colour;
    cv::cvtColor(ShapePage({{Shape::Cross, Shape::Box}}), colour, cv::COLOR_GRAY2BGR);
    std::string text;
    ASSERT_TRUE(engine_.Recognize(colour, text, nullptr, false));
    EXPECT_EQ(text, kPlus + kBox);
}

TEST_F(ShapeOcr, LightShapesOnADarkBandReadLikePrint) {
    cv::Mat page = ShapePage({{Shape::Cross, Shape::Box}, {Shape::VerticalBar, Shape::Cross}});
    // The second row turned light on dark, as on a coloured banner.
    cv::Mat band = page.rowRange(95, page.rows);
    cv::bitwise_not(band, band);
    std::string text;
    ASSERT_TRUE(engine_.Recognize(page, text, nullptr, false));
    EXPECT_EQ(text, kPlus + kBox + "\r\n" + kBar + kPlus);
    cv::bitwise_not(page, page);
    ASSERT_TRUE(engine_.Recognize(page, text, nullptr, false));
    EXPECT_EQ(text, kPlus + kBox + "\r\n" + kBar + kPlus) << "a whole page of light print on dark";
}

TEST_F(ShapeOcr, FaintPrintOnGrayPaperIsRead) {
    // Gray ink on gray paper, a fifth of the usual contrast, with a few specks of full black
    // and white (dust, a glint) that must not set the range.
    cv::Mat page = ShapePage({{Shape::Cross, Shape::Box, Shape::VerticalBar}});
    page.convertTo(page, CV_8U, 0.2, 160);
    page(cv::Rect(2, 2, 3, 3)).setTo(0);
    page(cv::Rect(390, 2, 3, 3)).setTo(255);
    std::string text;
    ASSERT_TRUE(engine_.Recognize(page, text, nullptr, false));
    EXPECT_EQ(text, kPlus + kBox + kBar);
}

TEST_F(ShapeOcr, SmallPrintIsReadEnlargedAndPlacedOnThePage) {
    constexpr int kSide = 14;
    const cv::Mat page =
        ShapePage({{Shape::Box, Shape::Cross, Shape::Box}, {Shape::Cross, Shape::Box}}, kSide);
    std::vector<TextBlock> blocks;
    ASSERT_TRUE(engine_.RecognizeBlocks(page, blocks, nullptr, false));
    ASSERT_EQ(blocks.size(), 2u);
    std::sort(blocks.begin(), blocks.end(),
              [](const TextBlock& a, const TextBlock& b) { return a.rect.y < b.rect.y; });
    EXPECT_EQ(blocks[0].text, kBox + kPlus + kBox);
    EXPECT_EQ(blocks[1].text, kPlus + kBox);
    const cv::Rect pageRect(0, 0, page.cols, page.rows);
    for (std::size_t row = 0; row < blocks.size(); ++row) {
        EXPECT_EQ(blocks[row].rect & pageRect, blocks[row].rect);
        const cv::Rect ink = ShapePlace(row, 0, kSide) | ShapePlace(row, 1, kSide);
        EXPECT_EQ(blocks[row].rect & ink, ink) << "row " << row;
        EXPECT_LT(blocks[row].rect.height, 2 * kSide) << "row " << row;
    }
}

TEST_F(ShapeOcr, LargePrintIsReadHalvedAndPlacedOnThePage) {
    // A heading of 96-pixel shapes with 8-pixel strokes, wider than the line threshold's block,
    // above two rows of ordinary 40-pixel print.
    cv::Mat page(420, 460, CV_8UC1, cv::Scalar(235));
    const std::vector<Shape> heading = {Shape::Box, Shape::Cross, Shape::Box};
    for (std::size_t i = 0; i < heading.size(); ++i)
        page(cv::Rect(30 + 130 * static_cast<int>(i), 20, 96, 96)) -=
            testing::ShapeInk(heading[i], 96);
    const cv::Mat body = ShapePage({{Shape::Cross, Shape::Box}, {Shape::Box, Shape::Cross}});
    body(cv::Rect(0, 0, body.cols, body.rows)).copyTo(page(cv::Rect(0, 150, body.cols, body.rows)));
    std::vector<TextBlock> blocks;
    ASSERT_TRUE(engine_.RecognizeBlocks(page, blocks, nullptr, false));
    std::sort(blocks.begin(), blocks.end(),
              [](const TextBlock& a, const TextBlock& b) { return a.rect.y < b.rect.y; });
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].text, kBox + kPlus + kBox);
    const cv::Rect ink(30, 20, 2 * 130 + 96, 96);
    EXPECT_EQ(blocks[0].rect & ink, ink);
    EXPECT_LT(blocks[0].rect.height, 2 * 96);
    EXPECT_EQ(blocks[1].text, kPlus + kBox);
    EXPECT_EQ(blocks[2].text, kBox + kPlus);
}

TEST_F(ShapeOcr, PageOfLargePrintOnlyIsReadHalved) {
    // Two rows of 96-pixel shapes with 8-pixel strokes and nothing else, as on a slide: their
    // rims alone would look like small print and have the page enlarged.
    cv::Mat page(300, 460, CV_8UC1, cv::Scalar(235));
    const std::vector<std::vector<Shape>> rows = {{Shape::Cross, Shape::Box, Shape::Cross},
                                                  {Shape::Box, Shape::Box}};
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t i = 0; i < rows[r].size(); ++i)
            page(cv::Rect(30 + 130 * static_cast<int>(i), 20 + 140 * static_cast<int>(r), 96,
                          96)) -= testing::ShapeInk(rows[r][i], 96);
    }
    std::string text;
    ASSERT_TRUE(engine_.Recognize(page, text, nullptr, false));
    EXPECT_EQ(text, kPlus + kBox + kPlus + "\r\n" + kBox + kBox);
}

TEST_F(ShapeOcr, StripTooSmallForALineRegionIsReadEnlarged) {
    // Two 12-pixel shapes on a strip of 44 x 18 pixels, less than one line region's area.
    cv::Mat strip(18, 44, CV_8UC1, cv::Scalar(235));
    strip(cv::Rect(4, 3, 12, 12)) -= testing::ShapeInk(Shape::Box, 12);
    strip(cv::Rect(24, 3, 12, 12)) -= testing::ShapeInk(Shape::Cross, 12);
    std::string text;
    ASSERT_TRUE(engine_.Recognize(strip, text, nullptr, false));
    EXPECT_EQ(text, kBox + kPlus);
}

TEST_F(ShapeOcr, ProgressRunsFromZeroToOneWithItsMessages) {
    std::vector<std::pair<double, std::string>> calls;
    const OcrProgressCallback record = [&calls](double fraction, const std::string& message) {
        calls.emplace_back(fraction, GbkToUtf8(message));
        return 0;
    };
    std::string text;
    ASSERT_TRUE(engine_.Recognize(ShapePage({{Shape::Cross}, {Shape::Box}}), text, record, false));
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], std::make_pair(0.0, std::string("图像预处理")));
    EXPECT_EQ(calls[1], std::make_pair(0.05, std::string("完成图像预处理，开始字符识别")));
    EXPECT_DOUBLE_EQ(calls[2].first, 0.525);
    EXPECT_EQ(calls[2].second, "字符识别中，识别处理已经完成52.500%");
    EXPECT_DOUBLE_EQ(calls[3].first, 1.0);
    EXPECT_EQ(calls[3].second, "字符识别中，识别处理已经完成100.000%");
}

TEST_F(ShapeOcr, StopDuringALineEndsWithoutText) {
    int lines = 0;
    const OcrProgressCallback stopAtSecond = [&lines](double fraction, const std::string&) {
        return fraction > 0.05 && ++lines == 2 ? 1 : 0;
    };
    std::string text = "old";
    EXPECT_FALSE(engine_.Recognize(ShapePage({{Shape::Cross}, {Shape::Box}, {Shape::Cross}}), text,
                                   stopAtSecond, false));
    EXPECT_EQ(text, "");
    EXPECT_EQ(lines, 2);
}

struct BadPage {
    std::string testName;
    cv::Mat image;
};

class ShapeOcrBadPages : public ShapeOcr, public ::testing::WithParamInterface<BadPage> {};

TEST_P(ShapeOcrBadPages, GiveFalseAndNoText) {
    std::string text = "old";
    EXPECT_FALSE(engine_.Recognize(GetParam().image, text, nullptr, false));
    EXPECT_EQ(text, "");
}

cv::Mat SmallDot() {
    cv::Mat page(200, 200, CV_8UC1, cv::Scalar(230));
    cv::circle(page, {100, 100}, 3, 20, cv::FILLED);
    return page;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ShapeOcrBadPages,
    ::testing::Values(BadPage{"Empty", cv::Mat()},
                      BadPage{"OnePixel", cv::Mat(1, 1, CV_8UC1, cv::Scalar(0))},
                      BadPage{"AllBlack", cv::Mat(300, 300, CV_8UC3, cv::Scalar::all(0))},
                      BadPage{"AllWhite", cv::Mat(300, 300, CV_8UC1, cv::Scalar(255))},
                      BadPage{"SixteenBit", cv::Mat(100, 100, CV_16UC1, cv::Scalar(1000))},
                      BadPage{"RegionBelow1024Pixels", SmallDot()}),
    [](const ::testing::TestParamInfo<BadPage>& info) { return info.param.testName; });

struct WordListFile {
    const char* name;
    std::optional<std::string> text;  // none: no file
    bool loaded;
};

class WordListBesideTemplate : public ::testing::TestWithParam<WordListFile> {};

TEST_P(WordListBesideTemplate, IsLoadedWhenUsable) {
    const fs::path folder = testing::ProcessTempPath("words-beside");
    fs::create_directories(folder);
    const fs::path templatePath = folder / "shapes.tpl";
    testing::WriteShapeTemplate(templatePath, "NEW:MQDF", {{kBox, Shape::Box}}, 1e11);
    if (GetParam().text)
        std::ofstream(folder / CDocOCR::kWordListName, std::ios::binary) << *GetParam().text;
    CDocOCR engine;
    EXPECT_TRUE(engine.Initialize(templatePath.string()));
    EXPECT_EQ(engine.HasWordList(), GetParam().loaded);
    std::string text;
    EXPECT_TRUE(engine.Recognize(ShapePage({{Shape::Box}}), text, nullptr, false))
        << "reading works with or without a list";
    fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Files, WordListBesideTemplate,
    ::testing::Values(WordListFile{"Usable", "lumigrab-words 1\nbook\nthe\n", true},
                      WordListFile{"Missing", std::nullopt, false},
                      WordListFile{"Damaged", "lumigrab-words 1\nthe\nbook\n", false},
                      WordListFile{"NotAList", "\x89PNG\r\n", false}),
    [](const ::testing::TestParamInfo<WordListFile>& info) {
        return std::string(info.param.name);
    });

TEST(DocOcr, NoTemplateMeansNoRecognitionAndALogLine) {
    CDocOCR engine;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(engine.Initialize(testing::ProcessTempPath("absent.tpl").string()));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[CDocOCR::Initialize] 初始化字符模板失败\n");
    std::string text;
    EXPECT_FALSE(engine.Recognize(ShapePage({{Shape::Cross}}), text, nullptr, false));
}

TEST(TextLines, StrokeContrastDarkensThinStrokesOnly) {
    cv::Mat gray(40, 60, CV_8UC1, cv::Scalar(230));
    gray.colRange(10, 12).setTo(30);          // a stroke two pixels wide
    gray(cv::Rect(30, 5, 20, 30)).setTo(30);  // a wide dark area
    const cv::Mat contrast = StrokeContrast(gray, 5);
    EXPECT_EQ(contrast.at<unsigned char>(20, 10), 255 - 200);
    EXPECT_EQ(contrast.at<unsigned char>(20, 11), 255 - 200);
    EXPECT_EQ(contrast.at<unsigned char>(20, 40), 255) << "inside the wide area";
    EXPECT_EQ(contrast.at<unsigned char>(20, 20), 255) << "paper";
}

// The stroke contrast of one pixel, pair by pair as the algorithm states it.
int StrokeContrastAt(const cv::Mat& gray, int r, int c, int m) {
    if (r == 0 || c == 0 || r == gray.rows - 1 || c == gray.cols - 1)
        return 255;
    auto p = [&](int row, int col) { return 255 - gray.at<unsigned char>(row, col); };
    const cv::Rect page(0, 0, gray.cols, gray.rows);
    int best = 0;
    for (const auto& [dc, dr] : {std::pair{1, 0}, {1, -1}, {0, -1}, {-1, -1}}) {
        int low = 255;
        for (int k = 0; k < m; ++k) {
            const cv::Point a(c + (k - m + 1) * dc, r + (k - m + 1) * dr);
            const cv::Point b(c + (k + 1) * dc, r + (k + 1) * dr);
            if (page.contains(a) && page.contains(b))
                low = std::min(low, std::max(p(a.y, a.x), p(b.y, b.x)));
        }
        best = std::max(best, p(r, c) - low);
    }
    return 255 - best;
}

struct ContrastCase {
    const char* name;
    cv::Size size;
    int strokeLength;
};

class StrokeContrastOfNoise : public ::testing::TestWithParam<ContrastCase> {};

TEST_P(StrokeContrastOfNoise, EveryPixelFollowsItsPairs) {
    cv::Mat gray(GetParam().size, CV_8UC1);
    cv::RNG(7).fill(gray, cv::RNG::UNIFORM, 0, 256);
    const int m = GetParam().strokeLength;
    const cv::Mat contrast = StrokeContrast(gray, m);
    int wrong = 0;
    for (int r = 0; r < gray.rows; ++r) {
        for (int c = 0; c < gray.cols; ++c)
            wrong += contrast.at<unsigned char>(r, c) != StrokeContrastAt(gray, r, c, m);
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, StrokeContrastOfNoise,
                         ::testing::Values(ContrastCase{"Page", {53, 41}, 5},
                                           ContrastCase{"ShortStroke", {30, 20}, 2},
                                           ContrastCase{"NoInnerArea", {9, 12}, 5},
                                           ContrastCase{"Sliver", {3, 40}, 5}),
                         [](const ::testing::TestParamInfo<ContrastCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(TextLines, NeighbouringBlobsMergeIntoLinesAndSmallRegionsDrop) {
    // Ink 0 on paper 255: two rows of five 20 x 20 blobs, and one lone 4 x 4 dot.
    cv::Mat binary(200, 300, CV_8UC1, cv::Scalar(255));
    for (int i = 0; i < 5; ++i) {
        binary(cv::Rect(20 + 30 * i, 20, 20, 20)).setTo(0);
        binary(cv::Rect(20 + 30 * i, 100, 20, 20)).setTo(0);
    }
    binary(cv::Rect(280, 180, 4, 4)).setTo(0);
    std::vector<TextLine> lines = FindTextLines(binary, binary);
    ASSERT_EQ(lines.size(), 2u);
    std::sort(lines.begin(), lines.end(),
              [](const TextLine& a, const TextLine& b) { return a.rect.y < b.rect.y; });
    // Spread one width left (to the frame) and two right (the last blob from 159 to 180), one
    // row down, then grown by one pixel.
    EXPECT_EQ(lines[0].rect, cv::Rect(0, 19, 182, 23));
    EXPECT_EQ(lines[1].rect.y, 99);
    EXPECT_EQ(lines[0].image.at<unsigned char>(21 - 19, 21), 255) << "ink of the first blob";
    EXPECT_EQ(lines[0].image.at<unsigned char>(21 - 19, 45), 0) << "paper between blobs";
}

TEST(TextLines, SmallRegionBesideALineJoinsItOthersDrop) {
    // Ink 0 on paper 255: a line of five 20 x 20 blobs (columns 20 to 159, rows 40 to 59) whose
    // spread ends at column 181; a short number two blobs wide 12 columns further on, too small
    // for a line of its own; the same number far to the right, and one below the line.
    cv::Mat binary(160, 400, CV_8UC1, cv::Scalar(255));
    for (int i = 0; i < 5; ++i)
        binary(cv::Rect(20 + 30 * i, 40, 20, 20)).setTo(0);
    const auto number = [&binary](int x, int y) {
        binary(cv::Rect(x, y, 6, 14)).setTo(0);
        binary(cv::Rect(x + 9, y + 10, 3, 4)).setTo(0);
        binary(cv::Rect(x + 15, y, 6, 14)).setTo(0);
    };
    number(194, 44);
    number(340, 44);
    number(194, 110);
    const std::vector<TextLine> lines = FindTextLines(binary, binary);
    ASSERT_EQ(lines.size(), 1u);
    const TextLine& line = lines[0];
    ASSERT_TRUE(line.rect.contains({214, 57})) << line.rect;
    EXPECT_EQ(line.image.at<unsigned char>(50 - line.rect.y, 196 - line.rect.x), 255)
        << "ink of the joined number";
    EXPECT_LT(line.rect.br().x, 340) << "the far number stays out";
    EXPECT_LT(line.rect.br().y, 110) << "the number below stays out";
}

// Two runs of three 20 x 20 blobs, the second `shiftUp` rows higher, their spreads `gap` empty
// columns apart (a blob spreads from one width left of its left edge to two widths right of it).
struct LinePiecesCase {
    const char* name;
    int gap;
    int shiftUp;
    std::size_t lines;
};

class LinePieces : public ::testing::TestWithParam<LinePiecesCase> {};

TEST_P(LinePieces, PiecesOfATurnedLineJoinLinesAndColumnsStayApart) {
    const LinePiecesCase& c = GetParam();
    cv::Mat binary(140, 420, CV_8UC1, cv::Scalar(255));
    for (int i = 0; i < 3; ++i)
        binary(cv::Rect(40 + 30 * i, 60, 20, 20)).setTo(0);
    const int spreadEnd = 40 + 60 + 2 * 20;  // the last blob's left edge plus two widths
    const int second = spreadEnd + 1 + c.gap + 20;
    for (int i = 0; i < 3; ++i)
        binary(cv::Rect(second + 30 * i, 60 - c.shiftUp, 20, 20)).setTo(0);
    const std::vector<TextLine> lines = FindTextLines(binary, binary);
    ASSERT_EQ(lines.size(), c.lines);
    if (c.lines == 1) {
        EXPECT_TRUE(lines[0].rect.contains({45, 65}));
        EXPECT_TRUE(lines[0].rect.contains({second + 65, 65 - c.shiftUp}));
    }
}

INSTANTIATE_TEST_SUITE_P(Turned, LinePieces,
                         ::testing::Values(LinePiecesCase{"RisingPieceOnePixelApartJoins", 1, 10,
                                                          1},
                                           LinePiecesCase{"FallingPieceJoins", 2, -8, 1},
                                           LinePiecesCase{"ColumnTwoHeightsApartStays", 40, 0, 2},
                                           LinePiecesCase{"LineMostlyAboveStays", 1, 14, 2}),
                         [](const ::testing::TestParamInfo<LinePiecesCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(TextLines, RuleIsNoLineUnderlinedTextIs) {
    // Ink 0 on paper 255: a rule 300 pixels long and 3 thick; below it a line of five 20 x 20
    // blobs with a rule under them.
    cv::Mat binary(200, 400, CV_8UC1, cv::Scalar(255));
    binary(cv::Rect(40, 30, 300, 3)).setTo(0);
    for (int i = 0; i < 5; ++i)
        binary(cv::Rect(40 + 30 * i, 100, 20, 20)).setTo(0);
    binary(cv::Rect(40, 121, 150, 2)).setTo(0);
    const std::vector<TextLine> lines = FindTextLines(binary, binary);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].rect.contains({45, 105}));
}

TEST(TextLines, TableFrameIsErasedSoEachCellIsALine) {
    // Ink 0 on paper 255: a table of three columns and three rows of 40 pixels framed by
    // 2-pixel rules, each cell holding a word of three 12 x 16 blobs that touches the frame on
    // its left, as text set tight in its cell does.
    cv::Mat binary(200, 420, CV_8UC1, cv::Scalar(255));
    const cv::Rect table(20, 20, 360, 120);
    for (int row = 0; row <= 3; ++row)
        binary(cv::Rect(table.x, table.y + 40 * row, table.width + 2, 2)).setTo(0);
    for (int column = 0; column <= 3; ++column)
        binary(cv::Rect(table.x + 120 * column, table.y, 2, table.height + 2)).setTo(0);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            for (int k = 0; k < 3; ++k)
                binary(
                    cv::Rect(table.x + 120 * column + 2 + 16 * k, table.y + 40 * row + 14, 12, 16))
                    .setTo(0);
        }
    }
    const std::vector<TextLine> lines = FindTextLines(binary, binary);
    ASSERT_EQ(lines.size(), 9u);
    for (const TextLine& line : lines) {
        EXPECT_LE(line.rect.height, 24);
        EXPECT_EQ(cv::countNonZero(line.image), 3 * 12 * 16 - 16) << line.rect;
    }
}

TEST(TextLines, StrokeCrossingARuleKeepsItsInkTheRuleGoes) {
    // Ink 0 on paper 255: a line of five 12 x 16 blobs on a 2-pixel rule 300 pixels long; the
    // third blob's stem (4 wide) reaches 10 pixels below the rule, as a descender does.
    cv::Mat binary(120, 360, CV_8UC1, cv::Scalar(255));
    for (int i = 0; i < 5; ++i)
        binary(cv::Rect(40 + 16 * i, 40, 12, 16)).setTo(0);
    binary(cv::Rect(20, 56, 300, 2)).setTo(0);
    binary(cv::Rect(72, 56, 4, 12)).setTo(0);
    const std::vector<TextLine> lines = FindTextLines(binary, binary);
    ASSERT_EQ(lines.size(), 1u);
    const TextLine& line = lines[0];
    auto inkAt = [&line](int x, int y) {
        const cv::Point p(x - line.rect.x, y - line.rect.y);
        return line.rect.contains({x, y}) && line.image.at<unsigned char>(p) == 255;
    };
    for (int y = 54; y < 68; ++y)
        EXPECT_TRUE(inkAt(73, y)) << "stem, row " << y;
    EXPECT_FALSE(inkAt(150, 57)) << "rule beside the text";
    EXPECT_FALSE(inkAt(44, 57)) << "rule under a blob";
}

TEST(TextLines, DotAboveAShortStemJoinsTheLineFarInkDoesNot) {
    // Ink 0 on paper 255. The line: a tall stem (rows 20 to 49) and four short ones (rows 32 to
    // 49). Only the character image holds a dot over the third short stem and, further up, a
    // speck over the fourth, as the stroke-contrast image loses them.
    cv::Mat strokes(100, 140, CV_8UC1, cv::Scalar(255));
    strokes(cv::Rect(24, 20, 6, 30)).setTo(0);
    for (int i = 0; i < 4; ++i)
        strokes(cv::Rect(40 + 16 * i, 32, 6, 18)).setTo(0);
    cv::Mat characters = strokes.clone();
    characters(cv::Rect(72, 25, 6, 4)).setTo(0);
    characters(cv::Rect(88, 20, 3, 2)).setTo(0);
    const std::vector<TextLine> lines = FindTextLines(strokes, characters);
    ASSERT_EQ(lines.size(), 1u);
    const cv::Rect rect = lines[0].rect;
    ASSERT_TRUE(rect.contains({88, 20}));
    EXPECT_EQ(lines[0].image.at<unsigned char>(26 - rect.y, 74 - rect.x), 255) << "dot";
    EXPECT_EQ(lines[0].image.at<unsigned char>(20 - rect.y, 89 - rect.x), 0) << "speck";
}

TEST(CandidateLattice, WideSegmentIsSplitAtProfileMinimaUntilNarrowerThanTheLimit) {
    std::vector<int> profile(60, 0);
    for (int c = 5; c < 55; ++c)
        profile[c] = 10 + (c % 7);  // one merged segment of 50 columns
    const std::vector<ColumnSegment> segments = SplitSegments(profile, 12);
    ASSERT_GT(segments.size(), 4u);
    for (const ColumnSegment& s : segments)
        EXPECT_LT(s.end - s.start + 1, 12);
    EXPECT_EQ(segments.front().start, 5);
    EXPECT_EQ(segments.back().end, 54);
}

TEST(CandidateLattice, EvenBarIsSplitInTheMiddleNotShavedFromOneEnd) {
    // A long dash: 40 columns of equal profile.
    std::vector<int> profile(60, 0);
    for (int c = 5; c < 45; ++c)
        profile[c] = 3;
    const std::vector<ColumnSegment> segments = SplitSegments(profile, 24);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].start, 5);
    EXPECT_EQ(segments[1].end, 44);
    EXPECT_LE(
        std::abs((segments[0].end - segments[0].start) - (segments[1].end - segments[1].start)), 1);
}

TEST(CandidateLattice, TouchingLettersPartBetweenTheirStemsAlsoWhereNotThinnest) {
    // Two stems joined by a bar at the top (t and h touching at the t's bar), and a notch in
    // the right stem that is thinner still than the bar.
    cv::Mat line = cv::Mat::zeros(30, 24, CV_8UC1);
    line(cv::Rect(2, 5, 5, 20)).setTo(255);
    line(cv::Rect(7, 5, 6, 3)).setTo(255);
    line(cv::Rect(13, 5, 8, 20)).setTo(255);
    line(cv::Rect(16, 6, 2, 19)).setTo(0);  // leaves one row over the notch
    const std::vector<int> cuts = TouchingLettersCuts(line, PairProfile(line), 2, 20, 3);
    ASSERT_FALSE(cuts.empty());
    EXPECT_LE(cuts.size(), 3u);
    EXPECT_TRUE(std::any_of(cuts.begin(), cuts.end(), [](int c) { return c >= 7 && c <= 13; }))
        << "a cut on the bar between the stems";
    for (const int c : cuts) {
        EXPECT_GT(c, 2);
        EXPECT_LT(c, 20);
        EXPECT_EQ(std::count(cuts.begin(), cuts.end(), c), 1) << "each cut once";
    }
    EXPECT_EQ(TouchingLettersCuts(line, PairProfile(line), 2, 20, 1).size(), 1u);
}

TEST(CandidateLattice, CharacterHeightIsTheEighthTallest) {
    cv::Mat line = cv::Mat::zeros(60, 400, CV_8UC1);
    for (int i = 0; i < 16; ++i)  // heights 40, 39, ... 25
        line(cv::Rect(5 + 24 * i, 5, 10, 40 - i)).setTo(255);
    EXPECT_EQ(EstimateCharHeight(line), 38);  // index 16 / 8 = 2
    EXPECT_EQ(EstimateCharHeight(cv::Mat::zeros(10, 10, CV_8UC1)), std::nullopt);
}

TEST(CandidateLattice, NarrowCutFallsBackFromAChineseClassToALatinOne) {
    // A narrow and a square blob, 40 pixels high, far apart.
    cv::Mat line = cv::Mat::zeros(60, 200, CV_8UC1);
    line(cv::Rect(10, 10, 8, 40)).setTo(255);
    line(cv::Rect(100, 10, 40, 40)).setTo(255);
    const CharacterClassifier classify = [](const cv::Mat&) -> std::optional<Classification> {
        return Classification{{"\xca\xae", std::string("l\0", 2)}, {0.1, 0.2}};
    };
    const std::vector<LatticeItem> items = BuildCandidateLattice(line, line, classify, 0.32, 1);
    ASSERT_EQ(items.size(), 2u);
    ASSERT_EQ(items[0].candidates.size(), 1u);
    EXPECT_EQ(items[0].candidates[0].text, "l");
    EXPECT_DOUBLE_EQ(items[0].bestDistance, 0.2);
    EXPECT_EQ(items[1].candidates[0].text, "\xca\xae");
}

TEST(CandidateLattice, GivenCharacterHeightBoundsTheSpansRead) {
    // Two letters 10 wide and 40 high, 10 apart: together 30 wide.
    cv::Mat line = cv::Mat::zeros(60, 60, CV_8UC1);
    line(cv::Rect(10, 10, 10, 40)).setTo(255);
    line(cv::Rect(30, 10, 10, 40)).setTo(255);
    const CharacterClassifier classify = [](const cv::Mat&) -> std::optional<Classification> {
        return Classification{{std::string("a\0", 2)}, {0.1}};
    };
    auto spans = [&](std::optional<int> height) {
        return BuildCandidateLattice(line, line, classify, 0.32, 1, false, height).size();
    };
    // Measured, 40: each letter and the pair (spans up to 1.2 heights are read).
    EXPECT_EQ(spans(EstimateCharHeight(line)), 3u);
    EXPECT_EQ(BuildCandidateLattice(line, line, classify, 0.32, 1).size(), 3u);
    EXPECT_EQ(spans(20), 2u);
    EXPECT_EQ(spans(std::nullopt), 0u);
}

// Two letters `letterWidth` wide and 40 high, joined by a thin bridge into one segment. The
// classifier knows a letter alone and reads the whole as `whole` at `distance`. Asked to cut
// touching letters, a whole it rejects, or reads as a Chinese character narrower than Chinese
// characters are, is cut, the two letters outscoring it; a whole read as a letter or as a
// Chinese character of full width stays.
struct TouchingCase {
    const char* name;
    int letterWidth;
    std::string whole;
    double distance;
    std::string uncut, cut;
};

void PrintTo(const TouchingCase& c, std::ostream* os) {
    *os << c.name;
}

class TouchingLetters : public ::testing::TestWithParam<TouchingCase> {};

TEST_P(TouchingLetters, AreCutWhenAskedUnlessReadAsALetter) {
    const int w = GetParam().letterWidth;
    cv::Mat line = cv::Mat::zeros(60, 100, CV_8UC1);
    line(cv::Rect(10, 10, w, 40)).setTo(255);
    line(cv::Rect(12 + w, 10, w, 40)).setTo(255);
    line(cv::Rect(10 + w, 30, 2, 2)).setTo(255);
    const CharacterClassifier classify = [w](const cv::Mat& c) -> std::optional<Classification> {
        if (c.cols > w + 3)
            return Classification{{GetParam().whole}, {GetParam().distance}};
        return Classification{{std::string("a\0", 2)}, {0.1}};
    };
    const std::vector<LatticeItem> whole = BuildCandidateLattice(line, line, classify, 0.32, 1);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(DecodeLattice(whole).front().text, GetParam().uncut);
    const std::vector<LatticeItem> cut = BuildCandidateLattice(line, line, classify, 0.32, 1, true);
    EXPECT_EQ(DecodeLattice(cut).front().text, GetParam().cut);
}

const std::string kChineseCharacter = "\xb9\xfd";

INSTANTIATE_TEST_SUITE_P(
    Wholes, TouchingLetters,
    ::testing::Values(TouchingCase{"Rejected", 18, std::string("x\0", 2), 0.5, " ", "aa"},
                      TouchingCase{"NarrowChineseCharacter", 13, kChineseCharacter, 0.15,
                                   kChineseCharacter, "aa"},
                      TouchingCase{"FullWidthChineseCharacter", 18, kChineseCharacter, 0.15,
                                   kChineseCharacter, kChineseCharacter},
                      TouchingCase{"Letter", 13, std::string("m\0", 2), 0.15, "m", "m"}),
    [](const ::testing::TestParamInfo<TouchingCase>& info) {
        return std::string(info.param.name);
    });

TEST(CandidateLattice, TouchingLettersReadAsAShortLetterTheyOvertopAreCut) {
    // Three short letters 20 high, then two tall ones 30 high joined by a bridge (f and i),
    // which the classifier takes for an n although they stand far above the short letters.
    cv::Mat line = cv::Mat::zeros(60, 120, CV_8UC1);
    for (int x : {10, 30, 50})
        line(cv::Rect(x, 25, 14, 20)).setTo(255);
    line(cv::Rect(80, 15, 8, 30)).setTo(255);
    line(cv::Rect(90, 15, 8, 30)).setTo(255);
    line(cv::Rect(88, 20, 2, 2)).setTo(255);
    const CharacterClassifier classify = [](const cv::Mat& c) -> std::optional<Classification> {
        if (c.cols > 20)
            return Classification{{std::string("x\0", 2)}, {0.5}};
        if (c.rows >= 25)
            return Classification{{std::string(c.cols >= 15 ? "n\0" : "l\0", 2)}, {0.1}};
        return Classification{{std::string("o\0", 2)}, {0.1}};
    };
    const std::vector<LatticeItem> cut = BuildCandidateLattice(line, line, classify, 0.32, 1, true);
    EXPECT_EQ(DecodeLattice(cut).front().text, "oooll");
}

// A tall letter 29 high (unless left out), three short letters 20 high, then a letter of
// `height` whose classes are `classes`, best first: in a Latin line a tall letter is no
// reading of ink no taller than the short letters, and the next class that fits is read; tall
// ink keeps its tall letter, and so does a line without tall ink to tell the short letters.
struct HeightCase {
    const char* name;
    int height;
    std::vector<std::string> classes;
    std::string text;
    bool tallLetter = true;
};

void PrintTo(const HeightCase& c, std::ostream* os) {
    *os << c.name;
}

class LetterHeight : public ::testing::TestWithParam<HeightCase> {};

TEST_P(LetterHeight, FitsTheInkInALatinLine) {
    cv::Mat line = cv::Mat::zeros(60, 120, CV_8UC1);
    for (int x : {10, 30, 50})
        line(cv::Rect(x, 25, 14, 20)).setTo(255);
    line(cv::Rect(80, 45 - GetParam().height, 14, GetParam().height)).setTo(255);
    if (GetParam().tallLetter)
        line(cv::Rect(100, 16, 6, 29)).setTo(255);
    const CharacterClassifier classify = [](const cv::Mat& c) -> std::optional<Classification> {
        if (c.cols > 20)
            return Classification{{std::string("x\0", 2)}, {0.5}};
        if (c.rows == 29)
            return Classification{{std::string("l\0", 2)}, {0.1}};
        if (c.rows == GetParam().height) {  // the fourth letter
            Classification answer;
            for (const std::string& code : GetParam().classes) {
                answer.codes.push_back(code + '\0');
                answer.distances.push_back(0.1 + 0.01 * answer.distances.size());
            }
            return answer;
        }
        return Classification{{std::string("o\0", 2)}, {0.1}};
    };
    const std::vector<LatticeItem> items =
        BuildCandidateLattice(line, line, classify, 0.32, 1, true);
    EXPECT_EQ(DecodeLattice(items).front().text,
              "ooo" + GetParam().text + (GetParam().tallLetter ? "l" : ""));
}

INSTANTIATE_TEST_SUITE_P(
    Letters, LetterHeight,
    ::testing::Values(HeightCase{"CapitalInShortInk", 21, {"T", "r"}, "r"},
                      HeightCase{"AscenderInShortInk", 22, {"b", "h", "o"}, "o"},
                      HeightCase{"DescenderInShortInk", 19, {"p", "n"}, "n"},
                      HeightCase{"SizeOnlyCapitalInShortInkStays", 21, {"O", "n"}, "O"},
                      HeightCase{"CapitalInTallInk", 28, {"T", "r"}, "T"},
                      HeightCase{"AscenderInTallInk", 30, {"h", "n"}, "h"},
                      HeightCase{"CapitalInALineWithoutTallInk", 21, {"T", "r"}, "T", false}),
    [](const ::testing::TestParamInfo<HeightCase>& info) { return std::string(info.param.name); });

// One square character whose best class lies at `best` and the next at `next`: within the
// reject distance it is read as usual; beyond it, up to twice that distance, only when the
// next class is at least twice as far, and then it scores half way between a blank and a
// perfect match. In a Chinese line a rejected one up to twice the reject distance is written
// as its best class (`guessed`) with the blank's score.
struct LeadCase {
    const char* name;
    double best, next;
    std::string text;
    double score;
    std::string guessed;
};

class ClassLead : public ::testing::TestWithParam<LeadCase> {};

TEST_P(ClassLead, DecidesBeyondTheRejectDistance) {
    cv::Mat line = cv::Mat::zeros(60, 100, CV_8UC1);
    line(cv::Rect(10, 10, 40, 40)).setTo(255);
    const LeadCase& c = GetParam();
    const CharacterClassifier classify = [&c](const cv::Mat&) -> std::optional<Classification> {
        return Classification{{kBox, kPlus}, {c.best, c.next}};
    };
    const std::vector<LatticeItem> items = BuildCandidateLattice(line, line, classify, 0.32, 1);
    ASSERT_EQ(items.size(), 1u);
    ASSERT_EQ(items[0].candidates.size(), 1u);
    EXPECT_EQ(items[0].candidates[0].text, c.text);
    EXPECT_DOUBLE_EQ(items[0].candidates[0].score, c.score);
    std::vector<LatticeItem> guessed = items;
    GuessRejectedCharacters(guessed, 40);
    EXPECT_EQ(guessed[0].candidates[0].text, c.guessed);
    EXPECT_DOUBLE_EQ(guessed[0].candidates[0].score, c.score);
}

TEST(CandidateLattice, RejectedPieceNarrowerThanACharacterIsNoGuess) {
    cv::Mat line = cv::Mat::zeros(60, 100, CV_8UC1);
    line(cv::Rect(10, 10, 40, 40)).setTo(255);
    line(cv::Rect(60, 10, 8, 40)).setTo(255);
    const CharacterClassifier classify = [](const cv::Mat& image) -> std::optional<Classification> {
        return Classification{{kBox, kPlus}, {image.cols > 20 ? 0.2 : 0.4, 0.5}};
    };
    std::vector<LatticeItem> items = BuildCandidateLattice(line, line, classify, 0.32, 2);
    GuessRejectedCharacters(items, 40);
    EXPECT_EQ(DecodeLattice(items).front().text, kBox + " ");
}

INSTANTIATE_TEST_SUITE_P(Distances, ClassLead,
                         ::testing::Values(LeadCase{"WithinReject", 0.2, 0.25, kBox, 0.8, kBox},
                                           LeadCase{"ClearLead", 0.4, 0.8, kBox, 0.84, kBox},
                                           LeadCase{"NarrowLead", 0.4, 0.7, " ", 0.68, kBox},
                                           LeadCase{"GuessAtTheLimit", 0.63, 0.7, " ", 0.68, kBox},
                                           LeadCase{"TooFar", 0.64, 2.0, " ", 0.68, " "}),
                         [](const ::testing::TestParamInfo<LeadCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(CandidateLattice, LineOfSpecksIsCutWithoutReadingBesideIt) {
    // A noisy page's line: specks two pixels wide and three high, so the character height is
    // three pixels and each speck a one-column segment wide enough to be tried as touching
    // letters.
    cv::Mat line = cv::Mat::zeros(8, 60, CV_8UC1);
    for (int c = 2; c < 56; c += 6)
        line(cv::Rect(c, 2 + c % 3, 2, 3)).setTo(255);
    const CharacterClassifier reject = [](const cv::Mat&) -> std::optional<Classification> {
        return Classification{{kBox}, {0.9}};
    };
    // Each speck is rejected and cut at its only column, which leaves no ink to read.
    EXPECT_TRUE(BuildCandidateLattice(line, line, reject, 0.32, 1, true).empty());
}

TEST(CandidateLattice, OverhangingLettersAreCutWhereTheirPiecesMeet) {
    // A letter whose tail runs under the start of a mark beside it, as y under a full stop:
    // one segment, two pieces of ink. The classifier knows a character whose largest piece
    // holds at least 85 % of its ink.
    cv::Mat line = cv::Mat::zeros(60, 100, CV_8UC1);
    line(cv::Rect(10, 10, 16, 39)).setTo(255);  // the letter, columns 10 to 25
    line(cv::Rect(26, 46, 8, 3)).setTo(255);    // its tail, to column 33
    line(cv::Rect(30, 31, 12, 12)).setTo(255);  // the mark, columns 30 to 41
    const CharacterClassifier classify = [](const cv::Mat& c) -> std::optional<Classification> {
        cv::Mat labels, stats, centroids;
        const int pieces = cv::connectedComponentsWithStats(c, labels, stats, centroids, 8);
        int largest = 0;
        for (int i = 1; i < pieces; ++i)
            largest = std::max(largest, stats.at<int>(i, cv::CC_STAT_AREA));
        if (largest >= 0.85 * cv::countNonZero(c))
            return Classification{{std::string("a\0", 2)}, {0.1}};
        return Classification{{std::string("x\0", 2)}, {0.5}};
    };
    const std::vector<LatticeItem> items =
        BuildCandidateLattice(line, line, classify, 0.32, 1, true);
    const std::vector<LatticePath> paths = DecodeLattice(items);
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front().text, "aa");
    ASSERT_EQ(paths.front().rects.size(), 2u);
    EXPECT_LE(paths.front().rects[0].br().x, 30) << "the first part ends before the mark";
}

TEST(CandidateLattice, PieceUnderTheArmOfTheLetterBeforeIsReadApartFromIt) {
    // A tall letter whose arm reaches over a short letter beside it, as a W over an e: no
    // column parts them. The classifier knows one piece of ink alone: a tall one as "l", a
    // short one as "o"; ink of two pieces it rejects.
    cv::Mat line = cv::Mat::zeros(60, 60, CV_8UC1);
    line(cv::Rect(10, 10, 12, 40)).setTo(255);  // the tall letter's stem, columns 10 to 21
    line(cv::Rect(22, 10, 14, 5)).setTo(255);   // its arm, to column 35
    line(cv::Rect(26, 30, 12, 20)).setTo(255);  // the short letter, columns 26 to 37
    const CharacterClassifier classify = [](const cv::Mat& c) -> std::optional<Classification> {
        cv::Mat labels, stats, centroids;
        if (cv::connectedComponentsWithStats(c > 0, labels, stats, centroids, 8) != 2)
            return Classification{{std::string("x\0", 2)}, {0.5}};
        const bool tall = stats.at<int>(1, cv::CC_STAT_HEIGHT) >= 40;
        return Classification{{std::string(tall ? "l\0" : "o\0", 2)}, {0.1}};
    };
    const std::vector<LatticePath> paths =
        DecodeLattice(BuildCandidateLattice(line, line, classify, 0.32, 1, true));
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front().text, "lo");
    ASSERT_EQ(paths.front().rects.size(), 2u);
    EXPECT_LE(paths.front().rects[0].br().x, 26);
    EXPECT_EQ(paths.front().rects[1].y, 30) << "the short letter's own rows";
}

LatticeItem Item(int left, int right, const std::string& text, double score) {
    return LatticeItem{cv::Rect(left, 0, right - left + 1, 10), 1 - score, {{text, score}}, {}};
}

// Speckled ink and gray crops cut from their images anywhere: inside, along each edge, the
// whole image and single pixels. The character image is the crop's ink widened as cv::dilate
// widens it (ink just outside the crop, in its image, widens into it), and its ink rectangle
// spans the rows of the ink in its columns.
struct CropCase {
    std::string name;
    cv::Rect crop;
};

class CharacterCrops : public ::testing::TestWithParam<CropCase> {};

TEST_P(CharacterCrops, WidenTheInkAsDilatingAndSpanTheInkRows) {
    std::mt19937 random(3);
    cv::Mat ink(24, 30, CV_8U);
    cv::Mat gray(ink.size(), CV_8U);
    for (int r = 0; r < ink.rows; ++r) {
        for (int c = 0; c < ink.cols; ++c) {
            ink.at<unsigned char>(r, c) = random() % 5 == 0 ? 255 : 0;
            gray.at<unsigned char>(r, c) = static_cast<unsigned char>(random() % 256);
        }
    }
    const cv::Rect& crop = GetParam().crop;
    cv::Mat widened;
    cv::dilate(ink(crop), widened, cv::Mat());
    cv::Mat expected;
    cv::bitwise_and(widened, gray(crop), expected);
    const cv::Mat character = PrepareCharImage(ink(crop), gray(crop));
    ASSERT_EQ(character.size(), crop.size());
    EXPECT_EQ(cv::countNonZero(character != expected), 0);

    std::vector<cv::Point> points;
    cv::findNonZero(ink.colRange(crop.x, crop.x + crop.width), points);
    const cv::Rect rows = points.empty() ? cv::Rect() : cv::boundingRect(points);
    EXPECT_EQ(InkOfColumns(ink, crop.x, crop.x + crop.width - 1),
              points.empty() ? cv::Rect() : cv::Rect(crop.x, rows.y, crop.width, rows.height));
}

INSTANTIATE_TEST_SUITE_P(
    Crops, CharacterCrops,
    ::testing::Values(CropCase{"Inside", {5, 4, 12, 9}}, CropCase{"LeftEdge", {0, 4, 7, 10}},
                      CropCase{"RightEdge", {20, 3, 10, 8}}, CropCase{"TopEdge", {6, 0, 9, 5}},
                      CropCase{"BottomEdge", {8, 17, 11, 7}},
                      CropCase{"WholeImage", {0, 0, 30, 24}}, CropCase{"OnePixel", {13, 11, 1, 1}},
                      CropCase{"CornerPixel", {29, 23, 1, 1}}, CropCase{"OneRow", {2, 9, 26, 1}},
                      CropCase{"OneColumn", {17, 0, 1, 24}}),
    [](const ::testing::TestParamInfo<CropCase>& info) { return info.param.name; });

TEST(CandidateLattice, ColumnsWithoutInkHaveNoInkRectangle) {
    cv::Mat ink = cv::Mat::zeros(10, 12, CV_8U);
    ink.at<unsigned char>(0, 2) = 255;
    ink.at<unsigned char>(9, 3) = 255;
    EXPECT_TRUE(InkOfColumns(ink, 4, 11).empty());
    EXPECT_TRUE(InkOfColumns(ink, 5, 4).empty()) << "no columns";
    EXPECT_EQ(InkOfColumns(ink, 2, 3), cv::Rect(2, 0, 2, 10));
}

TEST(LatticeDecoder, BestMeanScoreChoosesTheSegmentation) {
    // Two halves read well as "a" and "b": the split wins over the whole read as "c".
    std::vector<LatticePath> paths =
        DecodeLattice({Item(0, 9, "a", 0.9), Item(0, 21, "c", 0.5), Item(12, 21, "b", 0.8)});
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front().text, "ab");
    EXPECT_DOUBLE_EQ(paths.front().score, 8.5);
    paths = DecodeLattice({Item(0, 9, "a", 0.3), Item(0, 21, "c", 0.95), Item(12, 21, "b", 0.3)});
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front().text, "c");
    EXPECT_LE(paths.size(), 5u);
    EXPECT_TRUE(DecodeLattice({}).empty());
}

TEST(LatticeDecoder, RadicalsInsideAChineseCharacterGiveWayToIt) {
    // A 30-pixel character read as "ten thousand" and, cut in two, as a bar and a bracket
    // that score better one by one; then a lone bar beside it.
    const std::string hanzi = "\xcd\xf2";
    std::vector<LatticeItem> items = {Item(0, 29, hanzi, 0.8), Item(0, 9, "|", 0.95),
                                      Item(14, 29, "]", 0.95), Item(34, 41, "|", 0.9)};
    ASSERT_EQ(DecodeLattice(items).front().text, "|]|");
    DropPiecesOfCharacters(items, 30);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(DecodeLattice(items).front().text, hanzi + "|");
}

TEST(LatticeDecoder, CutReachingIntoABetterCharacterKeepsThePiecesInIt) {
    // Two 30-pixel characters with a comma between them; the comma and the second character's
    // left third read well as a character too, but not as well as the second character. Then a
    // character whose right part reads better as a character of its own; its left part, a
    // bracket, goes.
    const std::string first = "\xc3\xc5";
    const std::string second = "\xcd\xed";
    const std::string straddling = "\xe3\xfe";
    const std::string whole = "\xc3\xc7";
    std::vector<LatticeItem> items = {Item(0, 29, first, 0.97),       Item(34, 39, ",", 0.9),
                                      Item(34, 63, straddling, 0.79), Item(54, 83, second, 0.84),
                                      Item(90, 119, whole, 0.8),      Item(90, 97, "(", 0.95),
                                      Item(100, 119, first, 0.9)};
    DropPiecesOfCharacters(items, 30);
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(DecodeLattice(items).front().text, first + "," + second + first);
}

TEST(LatticeDecoder, CutsInsideACharacterReadPoorlyStay) {
    // A digit and its decimal point read together as a Chinese character only just below the
    // reject distance: the digit and the point stay in the lattice.
    const std::string hanzi = "\xc2\xcd";
    std::vector<LatticeItem> items = {Item(0, 17, hanzi, 0.69), Item(0, 11, "3", 0.95),
                                      Item(14, 17, ".", 0.95), Item(20, 30, "0", 0.95)};
    DropPiecesOfCharacters(items, 26);
    EXPECT_EQ(items.size(), 4u);
    EXPECT_EQ(DecodeLattice(items).front().text, "3.0");
}

TEST(LatticeDecoder, LineReadsAsChineseWhenItsChineseCharactersAreWider) {
    const std::string hanzi = "\xcd\xf2";
    const std::vector<cv::Rect> rects = {{0, 0, 30, 30}, {32, 0, 10, 30}, {44, 0, 12, 30}};
    EXPECT_TRUE(ReadsAsChinese({hanzi, "l", " "}, rects));
    EXPECT_FALSE(ReadsAsChinese({hanzi, "l", "l"}, {rects[1], rects[0], rects[2]}));
    EXPECT_FALSE(ReadsAsChinese({"i", "n", " "}, rects));
}

TEST(ReadingOrder, SideBySideJoinWithSixBlanksRowsWithLineEnds) {
    std::vector<TextBlock> blocks = {
        {"d", {0, 100, 100, 20}},
        {"", {200, 0, 100, 20}},  // a line whose characters were all rejected
        {"a", {0, 0, 100, 20}},
    };
    SortForReading(blocks);
    ASSERT_EQ(blocks[0].text, "a");
    EXPECT_EQ(blocks[1].text, "");
    EXPECT_EQ(JoinBlocks(blocks), "a      \r\nd");
}

}  // namespace
}  // namespace lumigrab::ocr
