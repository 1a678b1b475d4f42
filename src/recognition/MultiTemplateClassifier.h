// COCRMultiTpl: nearest prototypes over several templates, each with its own normalizer,
// extractor, distance and transform; the templates' answers are merged by distance.
//
// Thread rule: one thread per object.
#pragma once

#include "recognition/FeaturePath.h"
#include "recognition/OcrInterface.h"
#include "recognition/TplMatrix.h"

#include <string>
#include <vector>

namespace lumigrab::ocr {

class COCRMultiTpl final : public COCRInterface {
public:
    bool Load(const std::string& path) override;
    void Release() override;
    bool RecognizeChar(const std::uint8_t* pixels, int width, int height, char* codes, int n,
                       double* distances) override;

    std::size_t TemplateCount() const { return templates_.size(); }

private:
    struct Template {
        FeaturePath path;
        std::vector<TplMatrix> prototypes;
        std::vector<std::string> codes;  // parallel to prototypes
    };
    struct Match {
        std::string code;
        double distance;
    };

    bool LoadRecords(const std::string& path);
    // The n nearest prototypes of one template, nearest first (earlier ones on ties).
    static std::vector<Match> Nearest(const Template& tpl, const std::uint8_t* pixels, int width,
                                      int height, int n);

    std::vector<Template> templates_;
};

}  // namespace lumigrab::ocr
