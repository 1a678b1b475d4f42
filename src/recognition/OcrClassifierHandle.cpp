/*
 * Loads a template by reading only its first record to choose the classifier class, then lets that
 * classifier load the whole file from the same path. The handle owns at most one classifier and
 * forwards recognition to it. Any failure leaves the handle without a classifier.
 */
#include "recognition/OcrClassifierHandle.h"

#include "recognition/FileOperator.h"
#include "recognition/MqdfClassifier.h"
#include "recognition/MultiTemplateClassifier.h"
#include "recognition/TemplateTags.h"

namespace lumigrab::ocr {

bool OcrClassifierHandle::LoadTemplate(const std::string& path) {
    // Releasing first means a failed load also drops the classifier of an earlier template.
    Release();
    std::unique_ptr<CFileOperator> file = CreateFileOperator("Cmm");
    if (!file || file->Open(path, false) != 0)
        return false;
    const std::optional<TplMatrix> first = file->ReadMatrix();
    // The file is closed here because the classifier's Load opens the path on its own.
    file->Close();
    if (!first || !first->IsText())
        return false;
    const std::string kind = first->Text();
    std::unique_ptr<COCRInterface> classifier;
    if (IsMultiTemplateKind(kind))
        classifier = std::make_unique<COCRMultiTpl>();
    else if (IsMqdfKind(kind))
        classifier = std::make_unique<COCRMQDF>();
    else
        return false;
    if (!classifier->Load(path))
        return false;
    // Only a classifier whose load succeeded is kept.
    classifier_ = std::move(classifier);
    return true;
}

void OcrClassifierHandle::Release() {
    if (classifier_)
        classifier_->Release();
    classifier_.reset();
}

bool OcrClassifierHandle::Recognize(const std::uint8_t* pixels, int width, int height, char* codes,
                                    int n, double* distances) const {
    return classifier_ && classifier_->RecognizeChar(pixels, width, height, codes, n, distances);
}

}  // namespace lumigrab::ocr
