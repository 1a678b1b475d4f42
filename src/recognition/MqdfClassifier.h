// COCRMQDF: a coarse nearest-mean stage over all classes followed by the modified quadratic
// discriminant function on the best max(20, N) of them. The template names the normalizer,
// the extractor, the coarse distance and the optional linear transform, then one model per
// class (mean, leading eigenvectors, their weights and two scalars).
//
// Loading reads what the coarse stage needs (the names, the transform, every class's mean,
// weights and scalars) and passes over the eigenvectors, nine tenths of a trained template; a
// class's eigenvectors are read from the file the first time the fine stage compares it. When
// the file has changed since loading, such a read fails and so does the classification.
//
// Thread rule: Load and Release on one thread; RecognizeChar from several threads at once.
#pragma once

#include "recognition/FeaturePath.h"
#include "recognition/NearestMeans.h"
#include "recognition/OcrInterface.h"
#include "recognition/TemplateFile.h"
#include "recognition/TemplateRecords.h"
#include "recognition/TplMatrix.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lumigrab::ocr {

// g(x) = (|x - mean|^2 + sum_j w_j (phi_j . (x - mean))^2) / a + b
struct MqdfClassModel {
    std::vector<double> mean;     // K values
    std::vector<double> weights;  // k values
    double a = 1.0;
    double b = 0.0;
    RecordView eigenvectors;  // k x K: shape and place in the file, elements read on first use

    // True when the parts fit together and a is not zero.
    bool Consistent() const;
    // `x` holds K values, `phi` the k x K eigenvectors.
    double Discriminant(const double* x, const double* phi) const;
};

class COCRMQDF final : public COCRInterface {
public:
    bool Load(const std::string& path) override;
    void Release() override;
    bool RecognizeChar(const std::uint8_t* pixels, int width, int height, char* codes, int n,
                       double* distances) override;

    std::size_t ClassCount() const { return models_.size(); }

private:
    enum EigenvectorState : std::uint8_t { kUnread, kRead, kUnreadable };

    bool LoadRecords(const std::string& path);
    // The eigenvectors of class `index` as doubles, read on first use; none when they cannot
    // be read.
    const std::vector<double>* Eigenvectors(std::size_t index);
    bool ReadEigenvectors(std::size_t index);

    FeaturePath path_;
    TemplateFile file_;
    std::vector<MqdfClassModel> models_;
    std::vector<std::string> codes_;  // two bytes each, parallel to models_
    // The class means as floats, in class order, for the coarse stage.
    NearestMeanTable meanTable_;
    // Parallel to models_: the eigenvectors once read, and whether they are. A class is read
    // under the lock; its state is published last, so readers of a read class need no lock.
    std::vector<std::vector<double>> eigenvectors_;
    std::unique_ptr<std::atomic<EigenvectorState>[]> eigenvectorStates_;
    std::mutex eigenvectorLock_;
};

}  // namespace lumigrab::ocr
