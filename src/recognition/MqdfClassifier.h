// COCRMQDF: a coarse nearest-mean stage over all classes followed by the modified quadratic
// discriminant function on the best max(20, N) of them. The template names the normalizer,
// the extractor, the coarse distance and the optional linear transform, then one model per
// class (mean, leading eigenvectors, their weights and two scalars).
//
// The template file is read whole once: the class models read their doubles where the file's
// bytes hold them, so loading copies nothing else but the coarse stage's table of means.
//
// Thread rule: one thread per object.
#pragma once

#include "recognition/DotProduct.h"
#include "recognition/FeaturePath.h"
#include "recognition/OcrInterface.h"
#include "recognition/TemplateFileBytes.h"
#include "recognition/TplMatrix.h"

#include <deque>
#include <string>
#include <vector>

namespace lumigrab::ocr {

// The doubles of one template record, row by row from any byte address: in the file's bytes,
// or in the classifier's own storage for a record the file holds in another element type.
struct PackedDoubles {
    const unsigned char* bytes = nullptr;
    std::size_t count = 0;
    int rows = 0;

    double operator[](std::size_t i) const { return LoadDouble(bytes + i * sizeof(double)); }
};

// g(x) = (|x - mean|^2 + sum_j w_j (phi_j . (x - mean))^2) / a + b
struct MqdfClassModel {
    PackedDoubles mean;          // K values
    PackedDoubles eigenvectors;  // k x K
    PackedDoubles weights;       // k values
    double a = 1.0;
    double b = 0.0;

    // True when the parts fit together and a is not zero.
    bool Consistent() const;
    // `x` holds K values.
    double Discriminant(const double* x) const;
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
    TemplateFileBytes file_;
    // Records the file holds in another type than doubles, converted (a deque never moves
    // them, so the models' pointers stay valid while it grows).
    std::deque<std::vector<double>> converted_;
    std::vector<MqdfClassModel> models_;
    std::vector<std::string> codes_;  // two bytes each, parallel to models_
    // The class means as floats, one after another in class order, for the coarse stage.
    std::vector<float> meanTable_;
};

}  // namespace lumigrab::ocr
