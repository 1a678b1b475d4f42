// The pages collected for one multi-page document (one PDF or one multi-page TIF): the list the
// page collector window shows and reorders, and the build of the document from it. The desktop
// window and lumigrab-cli capture both finish a collection through this one class.
//
// Thread-bound: the thread that runs the captures.
#pragma once

#include "output/AtomicFile.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace lumigrab {

// Values of PDFORTIF.
enum class CollectedDocument { Tif = 1, Pdf = 2 };

// The file extension (no dot) of the document kind.
const char* CollectedDocumentExtension(CollectedDocument kind);

struct CombineResult {
    bool written = false;            // the document exists under `document`
    std::filesystem::path document;  // the output path, or the next free name when another
                                     // program took the chosen one meanwhile
    std::vector<std::filesystem::path> included;  // the page files that are in it
    std::vector<std::string> problems;            // pages left out, or why nothing was written
};

class PageCollection {
public:
    // `output` ends in ".pdf" or ".tif" already. ClaimNew, for a name the program chose, never
    // replaces a file: when another program (a second station on the folder) wrote one under
    // that name meanwhile, the document takes the next free name. ReplaceRegular is for a
    // name the user typed.
    PageCollection(CollectedDocument kind, std::filesystem::path output,
                   ReplacePolicy policy = ReplacePolicy::ClaimNew)
        : kind_(kind), output_(std::move(output)), policy_(policy) {}

    CollectedDocument Kind() const { return kind_; }
    const std::filesystem::path& OutputPath() const { return output_; }
    const std::vector<std::filesystem::path>& Pages() const { return pages_; }

    // Appends a page; false (and no change) when that path is listed already.
    bool AddPage(const std::filesystem::path& page);

    // Removes page `index` from the list and its file from the disk; false for no such page.
    bool DeletePage(std::size_t index);

    // Takes page `from` out of the list and puts it before the page now at `to` of the shortened
    // list (`to` may be the end); false when either index is outside the list.
    bool MovePage(std::size_t from, std::size_t to);

    // Builds the document from the page files in list order. A page file that is gone or cannot
    // be read is left out (named in the problems) and the others are still written. A PDF of no
    // page is written without pages; a TIF needs at least one page.
    CombineResult Combine() const;

    // Deletes every listed page file from the disk (the single images are not kept).
    void RemovePageFiles() const;
    static void RemoveFiles(const std::vector<std::filesystem::path>& files);

private:
    CollectedDocument kind_;
    std::filesystem::path output_;
    ReplacePolicy policy_;
    std::vector<std::filesystem::path> pages_;
};

}  // namespace lumigrab
