// CDocOCR: one captured document image in, its text out. The page is thresholded twice (for
// character pixels and, after a stroke-contrast filter, for line finding), cut into lines, each
// line into candidate characters that the classifier reads, the best segmentation of each line
// is chosen on a lattice, and the lines are put in reading order and joined.
//
// Texts inside are GBK byte strings, as the classifier's class codes are; OcrText.h converts
// them for callers, who see UTF-8.
//
// Thread rule: one thread per object; the progress callback runs on that thread.
#pragma once

#include "recognition/CharacterBigrams.h"
#include "recognition/LanguageModelChoice.h"
#include "recognition/OcrClassifierHandle.h"
#include "recognition/ReadingOrder.h"
#include "recognition/WordList.h"

#include <opencv2/core.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumigrab::ocr {

// Progress fraction (0 to 1) and a GBK message; a non-zero answer stops the run.
using OcrProgressCallback = std::function<int(double fraction, const std::string& message)>;

class CDocOCR {
public:
    virtual ~CDocOCR() = default;

    // Loads the template, replacing any classifier; on failure writes a log line to standard
    // output and returns false. The English word list beside the template (kWordListName), when
    // there is a usable one, is loaded too. The Chinese language model beside it
    // (kLanguageModelName) is loaded when a Chinese line first needs it, so that pages without
    // Chinese do not pay for it; without a usable one Chinese lines are read from the
    // classifier's first classes alone.
    bool Initialize(const std::string& templatePath);
    bool HasLanguageModel() const { return LanguageModel() != nullptr; }
    // Loads the English word list Latin lines are checked against; false (and no list) when
    // the file is missing or damaged. Reading works without a list.
    bool LoadWordList(const std::string& path);
    bool HasWordList() const { return !words_.Empty(); }

    static constexpr const char* kWordListName = "OCR_WORDS_en.txt";
    // The page's text (GBK, lines joined in reading order). False for an empty or unsupported
    // image, without a classifier, on a stop request or when no text region exists; the text
    // is then empty. `binaryInput` uses the image itself as the two-level images.
    bool Recognize(const cv::Mat& image, std::string& text, const OcrProgressCallback& callback,
                   bool binaryInput);
    // The lines of the page, in the order found.
    bool RecognizeBlocks(const cv::Mat& image, std::vector<TextBlock>& blocks,
                         const OcrProgressCallback& callback, bool binaryInput);

    double rejectDistance = 0.32;
    int candidatesPerCharacter = 1;
    int thresholdOffset = 25;
    LanguageModelWeighing languageModelWeighing;

private:
    // `height` is the line's EstimateCharHeight.
    std::string RecognizeLine(const cv::Mat& lineImage, const cv::Mat& grayCrop,
                              std::optional<int> height) const;
    // The language model, loaded on first use; none without a usable one.
    const CharacterBigrams* LanguageModel() const;

    OcrClassifierHandle classifier_;
    WordList words_;
    std::string languageModelPath_;  // empty once loaded or tried
    mutable std::optional<CharacterBigrams> languageModel_;
    mutable bool languageModelTried_ = true;
};

}  // namespace lumigrab::ocr
