#include "app/ImageSaver.h"

#include "output/ImageFileWriter.h"

#include <cstdio>
#include <system_error>

namespace lumigrab {
namespace {

constexpr int kBlackAndWhite = 2;

std::filesystem::path WithSuffix(const std::filesystem::path& base, const char* suffix) {
    std::filesystem::path path = base;
    path += suffix;
    return path;
}

}  // namespace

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
    for (size_t i = 0; i < images.size(); ++i) {
        SaveOne(images[i], NumberedImagePath(working, i, images.size()), saved);
    }
    return 0;
}

void CImageSaver::SaveOne(const cv::Mat& image, const std::filesystem::path& path,
                          std::vector<std::filesystem::path>& saved) {
    const ImageFileWriter writer({settings_.JPGQuality, settings_.XDPI, settings_.YDPI});
    const bool blackAndWhite = settings_.COLOR == kBlackAndWhite;
    std::string error;
    std::filesystem::path written;

    // Writes through the generic writer by extension; the path is listed only when the file
    // really exists.
    auto writeByExtension = [&](const char* extension) {
        const std::filesystem::path target = WithSuffix(path, extension);
        if (writer.WriteImageFile(target, image, &error))
            written = target;
    };

    switch (settings_.IMG_FORMAT) {
        case 1:
            writeByExtension(".BMP");
            break;
        case 3:
            writeByExtension(".PNG");
            break;
        case 4:
            if (blackAndWhite) {
                written = writer.WriteBilevelTif(image, path, &error);
            } else {
                writeByExtension(".TIF");
            }
            break;
        case 5:
            // A real GIF under the ".GIF" name, not JPEG data that no GIF reader can open.
            writeByExtension(".GIF");
            break;
        case 6:
        case 7:
            // The JPEG copy beside the file is the thumbnail's display image; the capture
            // command removes it afterwards.
            if (const auto copy = writer.WriteJpeg(image, path, &error); !copy.empty()) {
                writeByExtension(settings_.IMG_FORMAT == 6 ? ".tga" : ".ras");
                std::error_code ignored;
                if (written.empty())
                    std::filesystem::remove(copy, ignored);
            }
            break;
        case 2:
            written = writer.WriteJpeg(image, path, &error);
            break;
        default:
            written = blackAndWhite ? writer.WriteBilevelTif(image, path, &error)
                                    : writer.WriteJpeg(image, path, &error);
            break;
    }
    if (written.empty()) {
        failures_.push_back(
            {path, error.empty() ? path.string() + ": the image could not be written" : error});
    } else {
        saved.push_back(written);
    }
}

}  // namespace lumigrab
