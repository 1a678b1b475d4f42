// What the OCR pipeline and the orientation check hold: a classifier created by the kind named
// in the template's first record ("NEW" for nearest prototypes, "NEW:MQDF" or
// "NEW:RLDA_PLUS_MQDF" for the quadratic discriminant).
//
// Thread rule: one thread per object.
#pragma once

#include "recognition/OcrInterface.h"

#include <memory>
#include <string>

namespace lumigrab::ocr {

class OcrClassifierHandle {
public:
    // Creates the classifier of the file's kind and loads the file; false (and no classifier)
    // when the file cannot be read, its first record is no text or names an unknown kind, or
    // the load fails.
    bool LoadTemplate(const std::string& path);
    void Release();
    bool Loaded() const { return classifier_ != nullptr; }
    // Forwards to the classifier; false without one.
    bool Recognize(const std::uint8_t* pixels, int width, int height, char* codes, int n,
                   double* distances) const;

private:
    std::unique_ptr<COCRInterface> classifier_;
};

}  // namespace lumigrab::ocr
