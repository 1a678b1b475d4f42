// CImageSaver: the per-capture object that holds the capture's copy of the settings and its
// watermark state, runs the document and companion pipelines with them, and writes the
// resulting images under one base path in the configured format. Before writing, an optional
// barcode stage may rename the base path, redirect it into a sub-folder, or end the save
// (separator pages); it plugs in through IBarcodeStage.
//
// Thread-bound: one saver per capture, used by the thread that runs the capture.
#pragma once

#include "app/SystemSettings.h"
#include "imaging/ProcessingChain.h"
#include "imaging/Watermark.h"
#include "output/ImageFileWriter.h"
#include "output/ScratchFile.h"

#include <opencv2/core.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lumigrab {

// The barcode stage of the save operation: it sees the settings copy and the images before
// they are written, may change the working base path, and collects the barcode names the
// capture command reads afterwards.
class IBarcodeStage {
public:
    virtual ~IBarcodeStage() = default;
    // False ends the save without writing any image.
    virtual bool Run(const SystemSettings& settings, const std::vector<cv::Mat>& images,
                     std::filesystem::path& workingPath,
                     std::vector<std::string>& barcodeNames) = 0;
};

// One file that could not be written: its base path and a message naming the file and the
// reason.
struct SaveFailure {
    std::filesystem::path path;
    std::string message;
};

// How images are stored for an IMG_FORMAT and COLOR: the extension the file gets (no dot,
// exactly as written: "jpg", "tif", "BMP", "PNG", "TIF", "GIF", "tga", "ras") and the writer.
// A format outside 0 to 7 is the default format.
struct StoredFormat {
    const char* extension;
    ImageWriterKind writer;
};
StoredFormat StoredFormatOf(int imageFormat, int color);

class CImageSaver {
public:
    // Texts of a later barcode stage follow this language index. Until SetSettings the saver
    // works with the record's construction values (96 x 96 dpi, quality 80, colour, no crop).
    explicit CImageSaver(int language) : language_(language) {}

    void SetSettings(const SystemSettings& settings) { settings_ = settings; }
    const SystemSettings& Settings() const { return settings_; }
    SystemSettings& Settings() { return settings_; }
    int Language() const { return language_; }

    void SetBarcodeStage(IBarcodeStage* stage) { barcodeStage_ = stage; }

    // The document pipeline on the settings copy (crop, watermark, colour, shadow).
    int ProcessDocument(const cv::Mat& source, std::vector<cv::Mat>& out, const cv::Mat& companion);
    // The companion pipeline for portrait and additional-device pictures.
    cv::Mat ProcessCompanion(const cv::Mat& image);

    // Whether a single image may replace an existing file of its name: only when the user
    // confirmed the name (a free name, whose dialog asked before accepting an existing file).
    // Off by default.
    void SetReplaceConfirmed(bool confirmed) { replaceConfirmed_ = confirmed; }

    // Writes every image: with one image under the base path itself, with several under base
    // + "_00", "_01", ...; the extension and writer follow IMG_FORMAT and COLOR. Unless the
    // name was confirmed, no existing file is replaced: the images go under the first free base
    // name of base, base-1, base-2, ... (UnusedBasePath), each name is claimed atomically, and
    // when another writer got one first, this and the following images move on to the next
    // free base name. Paths of files that were really written are appended to
    // `saved`; every failure is kept in Failures() with its reason, and the other images are
    // still written. Returns 0.
    int SaveImages(const std::vector<cv::Mat>& images, const std::filesystem::path& base,
                   std::vector<std::filesystem::path>& saved);

    // The picture a thumbnail of a saved file shows: for TGA and RAS files a JPEG copy in the
    // temporary folder, which lives as long as the saver; for every other file the file itself.
    std::filesystem::path DisplayImageFor(const std::filesystem::path& saved) const;

    const std::vector<std::string>& BarcodeNames() const { return barcodeNames_; }
    const std::vector<SaveFailure>& Failures() const { return failures_; }

private:
    WatermarkStage MakeWatermarkStage();
    WriteStatus SaveOne(const cv::Mat& image, const std::filesystem::path& base,
                        ReplacePolicy policy, std::filesystem::path& written, std::string& error);
    void KeepDisplayCopy(const cv::Mat& image, const std::filesystem::path& written);

    int language_;
    SystemSettings settings_;
    Watermark watermark_;
    IBarcodeStage* barcodeStage_ = nullptr;
    std::vector<std::string> barcodeNames_;
    std::vector<SaveFailure> failures_;
    bool replaceConfirmed_ = false;
    std::map<std::filesystem::path, std::unique_ptr<ScratchFile>> displayCopies_;
};

// The document pipeline's stage settings taken from a settings record.
DocumentPipeline DocumentPipelineOf(const SystemSettings& settings);

// The path of image `index` of `count` saved under `base`: the base itself for a single image,
// else base + "_" + the index with at least two digits.
std::filesystem::path NumberedImagePath(const std::filesystem::path& base, size_t index,
                                        size_t count);

}  // namespace lumigrab
