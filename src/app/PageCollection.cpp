/*
 * Builds the collected pages into one TIF or PDF. Combine picks CombineTif, which appends pages
 * one by one through TifPageWriter, or CombinePdf, which hands the whole list to PdfBuilder. Each
 * reports the pages included, the problems, and whether the output name was taken. On a taken
 * name, Combine retries under the next free stem with the original extension, up to
 * kUnusedNameAttempts times. AddPage, DeletePage and MovePage keep the list free of duplicates and
 * in build order.
 */
#include "app/PageCollection.h"

#include "app/Naming.h"
#include "imaging/ImageFileReader.h"
#include "output/PdfBuilder.h"
#include "output/TifPageWriter.h"

#include <algorithm>
#include <system_error>

namespace lumigrab {
namespace {

CombineResult CombineTif(const std::filesystem::path& output,
                         const std::vector<std::filesystem::path>& pages, ReplacePolicy policy,
                         bool& nameTaken) {
    CombineResult result;
    TifPageWriter writer;
    std::string error;
    // When Create fails, nameTaken is passed up so that Combine can retry under another name; no
    // page is read.
    if (!writer.Create(output, &error, policy)) {
        nameTaken = writer.NameTaken();
        result.problems.push_back(error);
        return result;
    }
    for (const std::filesystem::path& page : pages) {
        // An unreadable page is named in the problems and skipped; later pages still go in.
        const cv::Mat image = ReadImageFileChannels(page, &error);
        if (image.empty()) {
            result.problems.push_back(error);
            continue;
        }
        if (!writer.AppendPage(image, TifPageKindForImage(image), &error)) {
            result.problems.push_back(error);
            return result;  // the document's own failure (a full disk): nothing is written
        }
        result.included.push_back(page);
    }
    // When every page failed to read, Close is not called and `written` stays false.
    if (writer.PageCount() == 0) {
        result.problems.push_back(output.string() + ": no page could be read; nothing written");
        return result;
    }
    // Close decides `written`, and nameTaken is read again after it so Combine can retry.
    result.written = writer.Close(&error);
    nameTaken = writer.NameTaken();
    if (!result.written)
        result.problems.push_back(error);
    return result;
}

CombineResult CombinePdf(const std::filesystem::path& output,
                         const std::vector<std::filesystem::path>& pages, ReplacePolicy policy,
                         bool& nameTaken) {
    CombineResult result;
    PdfBuilder builder;
    builder.SetOutputPath(output);
    builder.SetReplacePolicy(policy);
    const PdfBuildResult built = builder.BuildPdf(pages);
    nameTaken = built.nameTaken;
    for (const PdfPageFailure& skipped : built.skipped)
        result.problems.push_back(skipped.file.string() + ": " + skipped.reason);
    // A page counts as included unless the builder's skipped list names it. For pages A, B, C with
    // B skipped, included is A, C and the problems hold B's reason.
    for (const std::filesystem::path& page : pages) {
        const bool left = std::any_of(built.skipped.begin(), built.skipped.end(),
                                      [&page](const PdfPageFailure& f) { return f.file == page; });
        if (!left)
            result.included.push_back(page);
    }
    result.written = built.written;
    if (!built.written)
        result.problems.push_back(built.error);
    return result;
}

}  // namespace

const char* CollectedDocumentExtension(CollectedDocument kind) {
    return kind == CollectedDocument::Pdf ? "pdf" : "tif";
}

bool PageCollection::AddPage(const std::filesystem::path& page) {
    // Each path is listed at most once, so no file goes into the document twice.
    if (std::find(pages_.begin(), pages_.end(), page) != pages_.end())
        return false;
    pages_.push_back(page);
    return true;
}

bool PageCollection::DeletePage(std::size_t index) {
    if (index >= pages_.size())
        return false;
    std::error_code ignored;  // a file already gone leaves nothing to delete
    // The entry is erased even when removing the file fails.
    std::filesystem::remove(pages_[index], ignored);
    pages_.erase(pages_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

bool PageCollection::MovePage(std::size_t from, std::size_t to) {
    if (from >= pages_.size() || to >= pages_.size())
        return false;
    // `to` refers to the list after the erase. Moving page 0 to 2 in A, B, C, D gives B, C, A, D.
    // Moving page 0 to 3 gives B, C, D, A: index 3 is the end of the shortened list.
    std::filesystem::path moved = std::move(pages_[from]);
    pages_.erase(pages_.begin() + static_cast<std::ptrdiff_t>(from));
    pages_.insert(pages_.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
    return true;
}

CombineResult PageCollection::Combine() const {
    std::filesystem::path output = output_;
    // Each attempt builds the whole document again. `document` records the path tried, so the
    // caller sees the name actually used.
    for (int attempt = 1;; ++attempt) {
        bool nameTaken = false;
        CombineResult result = kind_ == CollectedDocument::Pdf
                                   ? CombinePdf(output, pages_, policy_, nameTaken)
                                   : CombineTif(output, pages_, policy_, nameTaken);
        result.document = output;
        if (!nameTaken || attempt == kUnusedNameAttempts)
            return result;
        // "doc.pdf" taken makes UnusedBasePath return "doc-1", and the original extension is added
        // back to give "doc-1.pdf".
        output = UnusedBasePath(output.parent_path() / output.stem());
        output += output_.extension();
    }
}

void PageCollection::RemovePageFiles() const {
    RemoveFiles(pages_);
}

// Static, so it takes any list of files, such as a result's `included` pages.
void PageCollection::RemoveFiles(const std::vector<std::filesystem::path>& files) {
    for (const std::filesystem::path& file : files) {
        std::error_code ignored;  // a file already gone leaves nothing to delete
        std::filesystem::remove(file, ignored);
    }
}

}  // namespace lumigrab
