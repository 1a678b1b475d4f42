/*
 * Connects the public PDF entry points to PdfDocument. BuildPdf adds each listed file as a page,
 * collecting unreadable ones instead of stopping, then saves under the stored path with the stored
 * replace policy. ImageToPdf does the same for a single file beside it, but fails at once when
 * that image cannot be read.
 */
#include "output/PdfBuilder.h"

#include "output/AtomicFile.h"
#include "output/PdfDocument.h"

namespace lumigrab {
namespace {

// `path` with everything from the last "." of its file name replaced by ".pdf".
std::filesystem::path PdfPathFor(const std::filesystem::path& path) {
    std::filesystem::path pdf = path;
    pdf.replace_extension(".pdf");
    return pdf;
}

}  // namespace

bool PdfBuilder::SetOutputPath(const std::filesystem::path& path) {
    outputPath_ = PdfPathFor(path);
    return true;
}

PdfBuildResult PdfBuilder::BuildPdf(const std::vector<std::filesystem::path>& pages) const {
    PdfBuildResult result;
    // SetOutputPath has never been called, so there is no name to save under.
    if (outputPath_.empty()) {
        result.error = "no output path";
        return result;
    }
    PdfDocument document;
    for (const std::filesystem::path& page : pages) {
        std::string reason;
        if (!document.AddImagePage(page, reason))
            result.skipped.push_back({page, reason});
    }
    result.written = document.Save(outputPath_, result.error, policy_, &result.nameTaken);
    return result;
}

bool ImageToPdf(const std::filesystem::path& imagePath, std::string* error) {
    std::string reason;
    PdfDocument document;
    if (!document.AddImagePage(imagePath, reason)) {
        if (error)
            *error = DescribeFileError(imagePath, reason);
        return false;
    }
    // Without a caller buffer, the save reason goes into the local `reason` and is dropped; only
    // the return value reports the failure.
    return document.Save(PdfPathFor(imagePath), error ? *error : reason);
}

}  // namespace lumigrab
