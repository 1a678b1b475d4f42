/*
 * Builds small classifier templates for the tests. ShapeInk draws a bar, cross or box in ink on a
 * black square. Feature turns such an image into a column of doubles through the named normalizer
 * and extractor. WriteShapeTemplate writes a template file as a run of records: the kind text,
 * three tag and name texts, a free comment text, then for each class a "+code" text followed by
 * five matrices whose mean is that feature. ProcessTempPath keeps the files of test processes
 * running side by side apart.
 */
#include "OcrTestTemplates.h"

#include "recognition/FeatureExtractor.h"
#include "recognition/FileOperator.h"
#include "recognition/ImageNormalizer.h"

#include <unistd.h>
#include <opencv2/imgproc.hpp>

#include <cstring>

namespace lumigrab::ocr::testing {

cv::Mat ShapeInk(Shape shape, int size) {
    cv::Mat ink = cv::Mat::zeros(size, size, CV_8UC1);
    // Thin strokes, as print has: the line finder keeps only strokes a few pixels wide.
    const int stroke = std::max(2, size / 12);
    // Centres the stroke: with size 40 and stroke 3, middle is 18 and the bar covers rows or
    // columns 18 to 20.
    const int middle = (size - stroke) / 2;
    const cv::Rect horizontal(0, middle, size, stroke);
    const cv::Rect vertical(middle, 0, stroke, size);
    switch (shape) {
        case Shape::HorizontalBar:
            ink(horizontal).setTo(200);
            break;
        case Shape::VerticalBar:
            ink(vertical).setTo(200);
            break;
        case Shape::Cross:
            ink(horizontal).setTo(200);
            ink(vertical).setTo(200);
            break;
        case Shape::Box:
            // An outline of the whole square, drawn with the stroke as line thickness, not a
            // filled block.
            cv::rectangle(ink, cv::Rect(0, 0, size, size), 200, stroke);
            break;
    }
    return ink;
}

TplMatrix Feature(const cv::Mat& character, const TemplateNames& names) {
    TplMatrix image(kTplUInt8, character.rows, character.cols);
    // Copied row by row because a cv::Mat row may be padded past cols bytes, while the TplMatrix
    // is filled as rows packed back to back.
    for (int r = 0; r < character.rows; ++r)
        std::memcpy(image.U8() + static_cast<std::size_t>(r) * character.cols,
                    character.ptr<unsigned char>(r), character.cols);
    // A new normalizer and extractor are made from the names on each call, and the normalized
    // image goes straight into the extractor.
    TplMatrix column = CreateFeatureExtractor(names.extractor)
                           ->Extract(CreateNormalizer(names.normalizer)->Normalize(image))
                           .ToFloat64();
    // Makes the result a column whatever shape the extractor returns; 512 values become a 512 x 1
    // matrix.
    column.Reshape(static_cast<int>(column.Count()), 1);
    return column;
}

void WriteShapeTemplate(const std::filesystem::path& path, const std::string& kind,
                        const std::vector<ShapeClass>& classes, double a,
                        const TemplateNames& names) {
    CCmmFileOperatorImp file;
    // When the file cannot be opened for writing nothing is written and no error is returned; the
    // caller only finds out when loading fails.
    if (file.Open(path.string(), true) != 0)
        return;
    // The kind comes first; a template with any other first record fails to load.
    file.WriteString(kind);
    for (const std::string& text :
         {std::string("-Normalizer"), names.normalizer, std::string("-Feature"), names.extractor,
          std::string("-Similarity"), names.distance})
        file.WriteString(text);
    file.WriteString("a comment record");
    auto scalar = [](double value) {
        TplMatrix m(kTplFloat64, 1, 1);
        m.F64()[0] = value;
        return m;
    };
    // Each mean is the feature of the shape drawn at kShapeSize, so the same shape drawn the same
    // way matches its class at distance zero.
    for (const ShapeClass& c : classes) {
        const TplMatrix mean = Feature(ShapeInk(c.shape, kShapeSize), names);
        file.WriteString("+" + c.code);
        file.WriteMatrix(mean);
        // No eigenvectors: 0 rows, but as many columns as the feature has values. An empty 1 x 0
        // weight row follows, then the scalars a and 0.
        file.WriteMatrix(TplMatrix(kTplFloat64, 0, static_cast<int>(mean.Count())));
        file.WriteMatrix(TplMatrix(kTplFloat64, 1, 0));
        file.WriteMatrix(scalar(a));
        file.WriteMatrix(scalar(0.0));
    }
}

std::filesystem::path ProcessTempPath(const std::string& name) {
    // Gives for example "1234-bars.tpl" in the temporary folder for process 1234.
    return std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-" + name);
}

}  // namespace lumigrab::ocr::testing
