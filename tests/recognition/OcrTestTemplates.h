// Small OCR templates for tests: classes whose means are the LN + GRA features of simple
// drawn shapes, so the classifier and the pipeline can be checked without a trained template.
#pragma once

#include "recognition/TplMatrix.h"

#include <opencv2/core.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace lumigrab::ocr::testing {

// Side of the shapes whose features are the class means.
inline constexpr int kShapeSize = 40;

// Shapes drawn as ink (200) on black, `size` pixels across.
enum class Shape { HorizontalBar, VerticalBar, Cross, Box };
cv::Mat ShapeInk(Shape shape, int size);

// What a template names: its normalizer, feature extractor and distance measure.
struct TemplateNames {
    std::string normalizer = "LN";
    std::string extractor = "GRA";
    std::string distance = "L2";
};

// The feature of a character image under `names` (by default LN + GRA, 512 values), as a
// column of 64-bit floats.
TplMatrix Feature(const cv::Mat& character, const TemplateNames& names = {});

struct ShapeClass {
    std::string code;  // one or two GBK bytes
    Shape shape;
};

// An MQDF template (by default LN, GRA, L2; no transform, no eigenvectors) with one class per
// shape. The discriminant is |x - mean|^2 / a, so a large `a` brings genuine shapes far below
// 0.32.
void WriteShapeTemplate(const std::filesystem::path& path, const std::string& kind,
                        const std::vector<ShapeClass>& classes, double a = 1.0,
                        const TemplateNames& names = {});

// `name` in the temporary folder, prefixed with this process's id: ctest runs every test
// in its own process, several at once, and a template one writes must not be rewritten by
// another while it is read.
std::filesystem::path ProcessTempPath(const std::string& name);

}  // namespace lumigrab::ocr::testing
