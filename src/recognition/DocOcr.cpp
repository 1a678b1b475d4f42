#include "recognition/DocOcr.h"

#include "recognition/CandidateLattice.h"
#include "recognition/LatticeDecoder.h"
#include "recognition/OcrCharacterImage.h"
#include "recognition/OcrText.h"
#include "recognition/TextLines.h"

#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <iostream>

namespace lumigrab::ocr {

namespace {

constexpr int kLineThresholdBlock = 11;
constexpr int kStrokeLength = 5;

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

}  // namespace

bool CDocOCR::Initialize(const std::string& templatePath) {
    classifier_.Release();
    if (classifier_.LoadTemplate(templatePath))
        return true;
    std::cout << "[CDocOCR::Initialize] 初始化字符模板失败" << std::endl;
    classifier_.Release();
    return false;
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
    const cv::Mat gray = ToGray(image);
    cv::Mat characterImage = gray;
    cv::Mat lineImage = gray;
    if (!binaryInput) {
        characterImage = AdaptiveThreshold(gray, kCharacterThresholdBlock, thresholdOffset);
        lineImage = AdaptiveThreshold(StrokeContrast(gray, kStrokeLength), kLineThresholdBlock,
                                      thresholdOffset);
    }
    const std::vector<TextLine> lines = FindTextLines(lineImage, characterImage);
    if (!Continue(callback, 0.05, Utf8ToGbk("完成图像预处理，开始字符识别")))
        return false;

    for (std::size_t i = 0; i < lines.size(); ++i) {
        cv::Mat grayCrop;
        cv::bitwise_not(gray(lines[i].rect), grayCrop);
        blocks.push_back({RecognizeLine(lines[i].image, grayCrop), lines[i].rect});
        const double fraction = static_cast<double>(i + 1) / lines.size() * 0.95 + 0.05;
        char message[64];
        std::snprintf(message, sizeof message, "%.3f%%", fraction * 100);
        if (!Continue(callback, fraction, Utf8ToGbk("字符识别中，识别处理已经完成") + message)) {
            blocks.clear();
            return false;
        }
    }
    return true;
}

std::string CDocOCR::RecognizeLine(const cv::Mat& lineImage, const cv::Mat& grayCrop) const {
    const int n = std::max(1, candidatesPerCharacter);
    const CharacterClassifier classify =
        [this, n](const cv::Mat& character) -> std::optional<Classification> {
        const cv::Mat contiguous = character.isContinuous() ? character : character.clone();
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
        return answer;
    };
    const std::vector<LatticeItem> items =
        BuildCandidateLattice(lineImage, grayCrop, classify, rejectDistance);
    if (items.empty())
        return {};
    const std::vector<LatticePath> paths = DecodeLattice(items);
    if (paths.empty())
        return {};
    std::string text = paths.front().text;
    std::erase(text, ' ');
    return text;
}

}  // namespace lumigrab::ocr
