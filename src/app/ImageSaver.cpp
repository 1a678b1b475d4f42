#include "app/ImageSaver.h"

#include "app/Naming.h"
#include "output/JpegEncoder.h"

#include <cstdio>

namespace lumigrab {
namespace {

constexpr int kBlackAndWhite = 2;
// A name taken this many times in a row means something keeps creating files under every
// free name; the image is then reported as not written.
constexpr int kNameAttempts = 100;

// TGA and RAS files, which thumbnail pictures cannot show, get a JPEG copy for that.
bool IsThumbnailCopyFormat(int imageFormat) {
    return imageFormat == 6 || imageFormat == 7;
}

std::filesystem::path WithSuffix(const std::filesystem::path& base, const std::string& suffix) {
    std::filesystem::path path = base;
    path += suffix;
    return path;
}

// The next base name to try after `taken`, tried for `base`, was found taken: the first free one
// of base, base-1, base-2, ... now. UnusedBasePath looks at the names in the folder as they are
// spelled; a file system that also finds a name spelled otherwise (upper and lower case on
// vfat) may call a name taken that it sees as free, and then the search goes on past it.
std::filesystem::path NextBasePath(const std::filesystem::path& base,
                                   const std::filesystem::path& taken) {
    const std::filesystem::path next = UnusedBasePath(base);
    return next != taken ? next : UnusedBasePath(WithSuffix(taken, "-1"));
}

}  // namespace

StoredFormat StoredFormatOf(int imageFormat, int color) {
    const bool blackAndWhite = color == kBlackAndWhite;
    switch (imageFormat) {
        case 1:
            return {"BMP", ImageWriterKind::ByExtension};
        case 2:
            return {"jpg", ImageWriterKind::Jpeg};
        case 3:
            return {"PNG", ImageWriterKind::ByExtension};
        case 4:
            return blackAndWhite ? StoredFormat{"tif", ImageWriterKind::BilevelTif}
                                 : StoredFormat{"TIF", ImageWriterKind::ByExtension};
        case 5:
            // A real GIF under the ".GIF" name, not JPEG data that no GIF reader can open.
            return {"GIF", ImageWriterKind::ByExtension};
        case 6:
            return {"tga", ImageWriterKind::ByExtension};
        case 7:
            return {"ras", ImageWriterKind::ByExtension};
        default:
            return blackAndWhite ? StoredFormat{"tif", ImageWriterKind::BilevelTif}
                                 : StoredFormat{"jpg", ImageWriterKind::Jpeg};
    }
}

DocumentPipeline DocumentPipelineOf(const SystemSettings& settings) {
    DocumentPipeline pipeline;
    pipeline.cropMode = settings.CUTPAGETYPE;
    pipeline.multiDocument = settings.ISMUTICUTPAGE;
    pipeline.deformation = settings.DEFORMATION;
    const EdgeRect& box = settings.customCropRect;
    pipeline.customCrop = {box.left, box.top, box.right, box.bottom};
    pipeline.colour = settings.COLOR;
    pipeline.noiseSize = settings.NoiseSize;
    pipeline.shadow = settings.SHADOW;
    return pipeline;
}

std::filesystem::path NumberedImagePath(const std::filesystem::path& base, size_t index,
                                        size_t count) {
    if (count <= 1)
        return base;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "_%02zu", index);
    return WithSuffix(base, suffix);
}

WatermarkStage CImageSaver::MakeWatermarkStage() {
    if (!settings_.DateMark && !settings_.Custom)
        return {};
    return [this](cv::Mat& image) {
        // The text is built per image, so a date watermark shows when each page was processed.
        if (!watermark_.PrepareWatermark(settings_.WatermarkText(), 0, settings_.Transparency,
                                         settings_.Position, settings_.Size,
                                         static_cast<unsigned int>(settings_.Color))) {
            return false;
        }
        watermark_.DrawWatermark(image);
        return true;
    };
}

int CImageSaver::ProcessDocument(const cv::Mat& source, std::vector<cv::Mat>& out,
                                 const cv::Mat& companion) {
    DocumentPipeline pipeline = DocumentPipelineOf(settings_);
    pipeline.watermark = MakeWatermarkStage();
    return lumigrab::ProcessDocument(source, out, companion, pipeline);
}

cv::Mat CImageSaver::ProcessCompanion(const cv::Mat& image) {
    return lumigrab::ProcessCompanion(image, settings_.COLOR, settings_.NoiseSize,
                                      MakeWatermarkStage());
}

int CImageSaver::SaveImages(const std::vector<cv::Mat>& images, const std::filesystem::path& base,
                            std::vector<std::filesystem::path>& saved) {
    std::filesystem::path working = base;
    if (barcodeStage_ != nullptr &&
        !barcodeStage_->Run(settings_, images, working, barcodeNames_)) {
        return 0;
    }
    // The confirmation covers the one name the user was asked about, nothing the barcode stage
    // or the numbering makes of it.
    const ReplacePolicy policy = replaceConfirmed_ && images.size() == 1 && working == base
                                     ? ReplacePolicy::ReplaceRegular
                                     : ReplacePolicy::ClaimNew;
    const std::filesystem::path chosen = working;
    if (policy == ReplacePolicy::ClaimNew)
        working = UnusedBasePath(chosen);
    for (size_t i = 0; i < images.size(); ++i) {
        std::filesystem::path written;
        std::string error;
        WriteStatus status = WriteStatus::Failed;
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            const std::filesystem::path path = NumberedImagePath(working, i, images.size());
            status = SaveOne(images[i], path, policy, written, error);
            if (status != WriteStatus::NameTaken)
                break;
            // Another writer got the name first: this and the following images move on.
            working = NextBasePath(chosen, working);
        }
        if (status == WriteStatus::Written) {
            saved.push_back(written);
        } else {
            const std::filesystem::path path = NumberedImagePath(working, i, images.size());
            failures_.push_back(
                {path, error.empty() ? path.string() + ": the image could not be written" : error});
        }
    }
    return 0;
}

std::filesystem::path CImageSaver::DisplayImageFor(const std::filesystem::path& saved) const {
    const auto copy = displayCopies_.find(saved);
    return copy == displayCopies_.end() ? saved : copy->second->Path();
}

void CImageSaver::KeepDisplayCopy(const cv::Mat& image, const std::filesystem::path& written) {
    // Without a copy the thumbnail shows the file itself; the file is what counts.
    auto copy = std::make_unique<ScratchFile>();
    const JpegEncoder encoder(settings_.JPGQuality, settings_.XDPI, settings_.YDPI);
    std::string ignored;
    if (encoder.Supports(image) && copy->Create(".jpg", ignored) &&
        encoder.Encode(image, copy->Fd(), ignored)) {
        displayCopies_[written] = std::move(copy);
    }
}

WriteStatus CImageSaver::SaveOne(const cv::Mat& image, const std::filesystem::path& base,
                                 ReplacePolicy policy, std::filesystem::path& written,
                                 std::string& error) {
    const ImageFileWriter writer({settings_.JPGQuality, settings_.XDPI, settings_.YDPI, policy});
    const StoredFormat format = StoredFormatOf(settings_.IMG_FORMAT, settings_.COLOR);
    written = WithSuffix(base, std::string(".") + format.extension);
    const WriteStatus status = writer.Write(written, image, format.writer, &error);
    if (status == WriteStatus::Written && IsThumbnailCopyFormat(settings_.IMG_FORMAT))
        KeepDisplayCopy(image, written);
    return status;
}

}  // namespace lumigrab
