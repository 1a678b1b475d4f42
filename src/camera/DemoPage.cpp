#include "camera/DemoPage.h"

#include "camera/Code128.h"
#include "camera/SceneRandom.h"
#include "imaging/TextRenderer.h"
#include "util/LibrarySymbol.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <sstream>
#include <string_view>
#include <vector>

namespace lumigrab {
namespace {

constexpr std::array<std::string_view, 10> kEnglishSentences = {
    "Please place the document in the middle of the base plate before you capture it.",
    "The station finds the edges of the page, straightens it and crops the desk away.",
    "Minutes of the Monday meeting: the budget review moves to Thursday at ten o'clock.",
    "Invoice numbers and amounts must be checked against the delivery note.",
    "Uneven light from a desk lamp leaves a shadow that the shadow removal can soften.",
    "Barcodes and QR codes on the page can name the file or the folder of a capture.",
    "Captures can be collected into one PDF document or into a multi-page TIF file.",
    "The quick brown fox jumps over the lazy dog 0123456789 times.",
    "Text recognition turns printed Chinese and English lines into an editable document.",
    "This page was laid down by the virtual document camera for testing.",
};

constexpr std::array<std::string_view, 10> kChineseLines = {
    "请将文件平放在底板中央后拍摄。", "系统会自动识别纸张边缘并裁切。",
    "支持条形码与二维码识别功能。",   "拍摄结果可以保存为PDF文件。",
    "光线不均匀时可以开启去阴影。",   "本页面由虚拟文档摄像头生成。",
    "会议纪要：下周一上午九点开会。", "发票号码与金额请仔细核对。",
    "中英文混合文字识别测试页面。",   "连续拍摄时请每次更换一页文件。",
};

const cv::Vec3b kInk(40, 36, 34);
const cv::Vec3b kPaper(236, 243, 246);

// `count` different indices below `size`, in random order (count <= size).
std::vector<int> DistinctPicks(SceneRandom& random, std::size_t size, int count) {
    std::vector<int> indices(size);
    std::iota(indices.begin(), indices.end(), 0);
    for (int i = 0; i < count; ++i) {
        std::swap(indices[i], indices[i + random.Index(static_cast<int>(size) - i)]);
    }
    indices.resize(count);
    return indices;
}

// Printed in the faces of an office document: Times and Arial, which fontconfig resolves to
// their metric twins Liberation Serif and Liberation Sans; Chinese falls back to a CJK face.
constexpr const char* kBodyFace = "Liberation Serif";
constexpr const char* kHeadingFace = "Liberation Sans";
constexpr const char* kChineseFace = "Noto Sans CJK SC";

// A face's cell (ascender plus descender) is about 1.7 times its capital height.
int CellForCapitals(double capitalHeight) {
    return std::max(1, static_cast<int>(capitalHeight * 1.7 + 0.5));
}

// Prints a rendered text with its baseline at origin, clipped to the page. Ink is laid over
// what is there (the darker of the two wins), so neighbouring words and rules stay whole.
void Print(cv::Mat& page, const TextBitmap& text, cv::Point origin) {
    if (text.bgr.empty())
        return;
    const cv::Rect target(origin.x, origin.y - text.baseline, text.bgr.cols, text.bgr.rows);
    const cv::Rect visible = target & cv::Rect(0, 0, page.cols, page.rows);
    if (visible.empty())
        return;
    cv::Mat area = page(visible);
    cv::min(area, text.bgr(visible - target.tl()), area);
}

void PrintLine(cv::Mat& page, std::string_view text, cv::Point origin, int cellHeight,
               const char* face) {
    Print(page, RenderText(text, cellHeight, kInk, kPaper, face), origin);
}

// Prints words from text onto lines no wider than width, each word rendered once; returns the
// y below the last line.
int PrintWrapped(cv::Mat& page, std::string_view text, cv::Point origin, int width,
                 double capitalHeight, int lineStep) {
    const int cell = CellForCapitals(capitalHeight);
    const int space = RenderText(" ", cell, kInk, kPaper, kBodyFace).bgr.cols;
    std::vector<TextBitmap> line;
    int lineWidth = 0;
    int y = origin.y;
    auto flush = [&] {
        int x = origin.x;
        for (const TextBitmap& word : line) {
            Print(page, word, {x, y});
            x += word.bgr.cols + space;
        }
        if (!line.empty())
            y += lineStep;
        line.clear();
        lineWidth = 0;
    };
    std::istringstream words{std::string(text)};
    std::string word;
    while (words >> word) {
        TextBitmap rendered = RenderText(word, cell, kInk, kPaper, kBodyFace);
        const int widthWith = lineWidth + (line.empty() ? 0 : space) + rendered.bgr.cols;
        if (!line.empty() && widthWith > width)
            flush();
        lineWidth += (line.empty() ? 0 : space) + rendered.bgr.cols;
        line.push_back(std::move(rendered));
    }
    flush();
    return y;
}

// A ruled table of items, quantities and prices, as on an invoice; left out when the area is
// too short for it.
void DrawPriceTable(cv::Mat& page, SceneRandom& random, const cv::Rect& area) {
    constexpr std::array<std::string_view, 6> kItems = {"Paper A4", "Toner",  "Stapler",
                                                        "Folders",  "Labels", "Pens"};
    constexpr int kRows = 4;  // heading and three items
    const int rowHeight = area.width * 45 / 1000;
    if (area.height < kRows * rowHeight || rowHeight < 4)
        return;
    const cv::Scalar ink(kInk);
    const int thickness = std::max(1, area.width / 600);
    const int columns[] = {area.x, area.x + area.width / 2, area.x + area.width * 3 / 4,
                           area.x + area.width};
    const double textHeight = rowHeight * 0.45;
    for (int row = 0; row <= kRows; ++row) {
        const int lineY = area.y + row * rowHeight;
        cv::line(page, {area.x, lineY}, {area.x + area.width, lineY}, ink, thickness, cv::LINE_AA);
    }
    for (const int x : columns) {
        cv::line(page, {x, area.y}, {x, area.y + kRows * rowHeight}, ink, thickness, cv::LINE_AA);
    }
    for (int row = 0; row < kRows; ++row) {
        std::array<std::string, 3> cells = {"Item", "Qty", "Price"};
        if (row > 0) {
            const int quantity = 1 + random.Index(20);
            cells = {std::string(kItems[random.Index(kItems.size())]), std::to_string(quantity),
                     std::to_string(quantity * (3 + random.Index(40))) + ".00"};
        }
        const int baseline =
            area.y + row * rowHeight + (rowHeight + static_cast<int>(textHeight)) / 2;
        for (int column = 0; column < 3; ++column) {
            PrintLine(page, cells[column], {columns[column] + rowHeight / 4, baseline},
                      CellForCapitals(textHeight), kHeadingFace);
        }
    }
}

// OpenCV's QR encoder lives in its object detection library, which brings its neural network
// and calibration libraries and theirs (protobuf, LAPACK, Fortran): linked, every start of the
// program loaded and relocated them, a few milliseconds of each OCR or conversion run. Only
// the demo page needs the encoder, so the library is loaded when the first page is drawn and
// stays loaded. The encoder's parameters and factory are found by their C++ (Itanium ABI)
// names; the encoding itself is a virtual call. None without the library.
cv::Ptr<cv::QRCodeEncoder> CreateQrEncoder() {
    using Params = cv::QRCodeEncoder::Params;
    using ConstructParams = void (*)(Params*);
    using Create = decltype(&cv::QRCodeEncoder::create);
    struct Encoder {
        ConstructParams constructParams = nullptr;
        Create create = nullptr;
    };
    static const Encoder encoder = [] {
        void* library = dlopen(LUMIGRAB_OPENCV_OBJDETECT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        return Encoder{
            LibrarySymbol<ConstructParams>(library, "_ZN2cv13QRCodeEncoder6ParamsC1Ev"),
            LibrarySymbol<Create>(library, "_ZN2cv13QRCodeEncoder6createERKNS0_6ParamsE"),
        };
    }();
    if (!encoder.constructParams || !encoder.create)
        return {};
    alignas(Params) unsigned char storage[sizeof(Params)];
    auto* params = reinterpret_cast<Params*>(storage);
    encoder.constructParams(params);
    return encoder.create(*params);
}

void DrawQrCode(cv::Mat& page, const std::string& text, const cv::Rect& area) {
    const cv::Ptr<cv::QRCodeEncoder> encoder = CreateQrEncoder();
    if (!encoder)
        return;
    cv::Mat modules;
    encoder->encode(text, modules);
    if (modules.empty())
        return;
    // Whole pixels per module keep the modules square and crisp.
    const int side = std::min(area.width, area.height) / modules.cols * modules.cols;
    if (side < modules.cols)
        return;
    cv::Mat scaled;
    cv::resize(modules, scaled, {side, side}, 0, 0, cv::INTER_NEAREST);
    cv::Mat bgr;
    cv::cvtColor(scaled, bgr, cv::COLOR_GRAY2BGR);
    bgr.copyTo(page(cv::Rect(area.x, area.y, side, side)));
}

}  // namespace

std::string DemoPageBarcodeText(std::uint64_t seed, int page) {
    return "LG" + std::to_string(seed % 100000) + "-P" + std::to_string(page + 1);
}

std::string DemoPageQrText(std::uint64_t seed, int page) {
    return "Lumigrab demo page " + std::to_string(page + 1) + ", seed " + std::to_string(seed);
}

cv::Mat DrawDemoPage(std::uint64_t seed, int page, cv::Size pageSize) {
    if (pageSize.width <= 0 || pageSize.height <= 0)
        return {};
    cv::Mat sheet(pageSize, CV_8UC3, cv::Scalar(kPaper));
    SceneRandom random(seed, static_cast<std::uint64_t>(page), 0x7061676555ull);

    const int w = pageSize.width;
    const int margin = w * 8 / 100;
    const int textWidth = w - 2 * margin;
    int y = margin + w * 4 / 100;

    const std::string title = "Lumigrab demo page " + std::to_string(page + 1);
    PrintLine(sheet, title, {margin, y}, CellForCapitals(w * 0.04), kHeadingFace);
    y += w * 6 / 100;
    PrintLine(sheet, "文档摄像头演示页 第" + std::to_string(page + 1) + "页", {margin, y},
              w * 45 / 1000, kChineseFace);
    y += w * 3 / 100;
    cv::line(sheet, {margin, y}, {w - margin, y}, cv::Scalar(kInk), std::max(1, w / 500),
             cv::LINE_AA);
    y += w * 5 / 100;

    const double bodyHeight = w * 0.02;
    const int bodyStep = static_cast<int>(bodyHeight * 1.9);
    const std::vector<int> sentences = DistinctPicks(random, kEnglishSentences.size(), 6);
    for (int paragraph = 0; paragraph < 3; ++paragraph) {
        std::string text;
        for (int sentence = 0; sentence < 2; ++sentence) {
            text += kEnglishSentences[sentences[2 * paragraph + sentence]];
            text += ' ';
        }
        y = PrintWrapped(sheet, text, {margin, y}, textWidth, bodyHeight, bodyStep);
        y += bodyStep / 2;
    }
    const int cjkCell = w * 32 / 1000;
    y += cjkCell / 2;
    for (const int line : DistinctPicks(random, kChineseLines.size(), 4)) {
        PrintLine(sheet, kChineseLines[line], {margin, y}, cjkCell, kChineseFace);
        y += cjkCell * 3 / 2;
    }

    // Codes along the bottom edge: barcode with its text on the left, QR code on the right.
    const int qrSide = w * 24 / 100;
    const int bottom = pageSize.height - margin;
    DrawPriceTable(sheet, random, {margin, y, textWidth, bottom - qrSide - margin / 2 - y});
    const cv::Rect qrArea(w - margin - qrSide, bottom - qrSide, qrSide, qrSide);
    DrawQrCode(sheet, DemoPageQrText(seed, page), qrArea);
    const std::string code = DemoPageBarcodeText(seed, page);
    const cv::Rect barArea(margin, bottom - qrSide, w * 52 / 100, qrSide * 55 / 100);
    if (DrawCode128B(sheet, barArea, code)) {
        PrintLine(sheet, code, {barArea.x + barArea.width / 4, bottom - qrSide / 4},
                  CellForCapitals(w * 0.025), kHeadingFace);
    }
    return sheet;
}

}  // namespace lumigrab
