// Builds one PDF from page files, one page per file in list order. JPEG files are embedded
// unchanged (their DCT data byte for byte), one-bit TIF files as CCITT images, every other image
// through a JPEG re-encode. One pixel is one point; pages beyond the format's 14,400-point limit
// are scaled down to fit while the image keeps every pixel.
//
// Thread rule: reentrant; each build owns its own PDF document. Distinct builders may run on
// distinct threads.
#pragma once

#include "output/AtomicFile.h"

#include <filesystem>
#include <string>
#include <vector>

namespace lumigrab {

struct PdfPageFailure {
    std::filesystem::path file;
    std::string reason;
};

struct PdfBuildResult {
    bool written = false;    // the PDF exists under the output path
    std::string error;       // why it was not written
    bool nameTaken = false;  // ClaimNew only: a file of that name exists and was left alone
    std::vector<PdfPageFailure> skipped;  // page files that could not be read, left out
};

class PdfBuilder {
public:
    // The output path is `path` cut at its last "." (in the file name) followed by ".pdf".
    bool SetOutputPath(const std::filesystem::path& path);
    const std::filesystem::path& OutputPath() const { return outputPath_; }
    // ReplaceRegular (the default) for a name the user gave; ClaimNew for one the program chose.
    void SetReplacePolicy(ReplacePolicy policy) { policy_ = policy; }

    // Writes the PDF atomically. A page file that cannot be read is left out and listed in
    // `skipped`; the other pages are still written. An empty list writes a PDF without pages.
    PdfBuildResult BuildPdf(const std::vector<std::filesystem::path>& pages) const;

private:
    std::filesystem::path outputPath_;
    ReplacePolicy policy_ = ReplacePolicy::ReplaceRegular;
};

// Turns one image file into a one-page PDF beside it: the path cut at its last "." followed by
// ".pdf". False (with the reason in `error` when given) when the image cannot be read or the PDF
// cannot be written; nothing is left under the PDF's name then.
bool ImageToPdf(const std::filesystem::path& imagePath, std::string* error = nullptr);

}  // namespace lumigrab
