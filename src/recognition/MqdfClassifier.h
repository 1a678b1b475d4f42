// COCRMQDF: a coarse nearest-mean stage over all classes followed by the modified quadratic
// discriminant function on the best max(20, N) of them. The template names the normalizer,
// the extractor, the coarse distance and the optional linear transform, then one model per
// class (mean, leading eigenvectors, their weights and two scalars).
//
// Thread rule: one thread per object.
#pragma once

#include "recognition/FeaturePath.h"
#include "recognition/OcrInterface.h"
#include "recognition/TplMatrix.h"

#include <string>
#include <vector>

namespace lumigrab::ocr {

// g(x) = (|x - mean|^2 + sum_j w_j (phi_j . (x - mean))^2) / a + b
struct MqdfClassModel {
    TplMatrix mean;          // K x 1
    TplMatrix eigenvectors;  // k x K
    TplMatrix weights;       // k values
    double a = 1.0;
    double b = 0.0;

    // True when the parts fit together and a is not zero.
    bool Consistent() const;
    double Discriminant(const TplMatrix& x) const;
};

class COCRMQDF final : public COCRInterface {
public:
    bool Load(const std::string& path) override;
    void Release() override;
    bool RecognizeChar(const std::uint8_t* pixels, int width, int height, char* codes, int n,
                       double* distances) override;

    std::size_t ClassCount() const { return models_.size(); }

private:
    bool LoadRecords(const std::string& path);

    FeaturePath path_;
    std::vector<MqdfClassModel> models_;
    std::vector<std::string> codes_;  // two bytes each, parallel to models_
    // The class means as floats, one after another in class order, for the coarse stage.
    std::vector<float> meanTable_;
};

}  // namespace lumigrab::ocr
