/*
 * Builds merged pages from the two-slot model and writes a capture left without a partner.
 * AddImage fills the slots in capture order, Merge hands the first and second slot's files to
 * MergeImages, and WriteLonePage sends one file through WriteSinglePage. Both pass a MergeWriter
 * that turns the settings' JPEG quality and resolution into writer options. When the chosen name
 * is taken, MergeWriter retries under the next name from UnusedBasePath. RemoveSlotFiles deletes
 * the slot files afterwards.
 */
#include "app/MergePair.h"

#include "app/Naming.h"
#include "imaging/ImageFileReader.h"
#include "imaging/Merge.h"
#include "output/ImageFileWriter.h"

#include <system_error>

namespace lumigrab {
namespace {

// Merged pages get names the program chose: an existing file is never replaced, and when another
// program wrote one under the chosen name meanwhile (a second station on the folder), the page
// takes the next unused name.
class MergeWriter : public IMergeWriter {
public:
    explicit MergeWriter(const SystemSettings& settings) : writer_(OptionsFor(settings)) {}

    std::filesystem::path WriteJpeg(const cv::Mat& image, const std::filesystem::path& base,
                                    std::string* error) const override {
        return Write(image, base, ImageWriterKind::Jpeg, ".jpg", error);
    }
    std::filesystem::path WriteBilevelTif(const cv::Mat& image, const std::filesystem::path& base,
                                          std::string* error) const override {
        return Write(image, base, ImageWriterKind::BilevelTif, ".tif", error);
    }

private:
    static ImageWriteOptions OptionsFor(const SystemSettings& settings) {
        ImageWriteOptions options;
        options.jpegQuality = settings.JPGQuality;
        options.xDpi = settings.XDPI;
        options.yDpi = settings.YDPI;
        // ClaimNew makes the writer report NameTaken rather than replace a file that is already
        // there, which is what drives the retry loop in Write.
        options.policy = ReplacePolicy::ClaimNew;
        return options;
    }

    std::filesystem::path Write(const cv::Mat& image, std::filesystem::path base,
                                ImageWriterKind kind, const char* extension,
                                std::string* error) const {
        // Each attempt adds the extension to the current base. Only NameTaken moves on; any other
        // failure, or a name still taken on attempt kUnusedNameAttempts, returns an empty path
        // with the writer's message left in `error`.
        for (int attempt = 1;; ++attempt) {
            std::filesystem::path path = base;
            path += extension;
            const WriteStatus status = writer_.Write(path, image, kind, error);
            if (status == WriteStatus::Written)
                return path;
            if (status != WriteStatus::NameTaken || attempt == kUnusedNameAttempts)
                return {};
            // For example, if "scan.jpg" appeared meanwhile, UnusedBasePath now finds "scan" taken
            // and gives "scan-1", so the next attempt writes "scan-1.jpg".
            base = UnusedBasePath(base);
        }
    }

    ImageFileWriter writer_;
};

}  // namespace

bool MergePair::AddImage(const std::filesystem::path& file) {
    // Only the first file is read, and its shape fixes slotSize_ for the whole pair. An unreadable
    // first file returns before added_ changes, so the next file again counts as the first.
    if (added_ == 0) {
        std::string ignored;
        const cv::Mat first = LoadImageFile(file, ImageChannels::Own, ignored);
        if (first.empty())
            return false;
        // A 640 x 480 picture (cols > rows) gives 360 x 240; a 480 x 640 or a square one gives 360
        // x 320.
        slotSize_ = cv::Size(360, first.cols > first.rows ? 240 : 320);
    }
    ++added_;
    // While a slot is empty the file goes there, slot 0 first, and nextSlot_ points at the other
    // slot, the one filled longer ago. With both full, the file replaces nextSlot_ and it flips.
    // Files A, B, C, D go to slots 0, 1, 0, 1.
    if (slots_[0].empty() || slots_[1].empty()) {
        const int empty = slots_[0].empty() ? 0 : 1;
        slots_[empty] = file;
        nextSlot_ = 1 - empty;
    } else {
        slots_[nextSlot_] = file;
        nextSlot_ = 1 - nextSlot_;
    }
    return true;
}

void MergePair::EmptySlot(int slot) {
    // Masking with 1 keeps any int inside the two-entry array; 2 empties slot 0 and 3 empties slot
    // 1.
    slots_[slot & 1].clear();
}

MergeResult MergePair::Merge(const std::filesystem::path& base, const SystemSettings& settings,
                             int gap) const {
    MergeResult result;
    const MergeWriter writer(settings);
    // FirstSlot decides which file goes top or left; vertical_ decides whether the two are stacked
    // or placed side by side.
    result.written = MergeImages(slots_[FirstSlot()], slots_[1 - FirstSlot()], base, vertical_, gap,
                                 settings.COLOR, writer, &result.error);
    return result;
}

void MergePair::RemoveSlotFiles() const {
    for (const std::filesystem::path& file : slots_) {
        std::error_code ignored;  // a file already gone leaves nothing to delete
        if (!file.empty())
            std::filesystem::remove(file, ignored);
    }
}

MergeResult WriteLonePage(const std::filesystem::path& file, const std::filesystem::path& base,
                          const SystemSettings& settings) {
    MergeResult result;
    result.written =
        WriteSinglePage(file, base, settings.COLOR, MergeWriter(settings), &result.error);
    return result;
}

}  // namespace lumigrab
