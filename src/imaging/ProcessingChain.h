// The processing chain every captured picture runs through, as pure image operations: fitting
// a device's picture to its configured capture size (and calibrated resolution), scaling the
// preview's crop box along, the document pipeline (crop, watermark, colour, shadow), the
// lighter companion pipeline for portrait and additional-device pictures, and the two
// compositions that put several devices' pictures on one page.
//
// All functions are reentrant; the watermark stage is a callback so that the caller keeps
// the watermark state (one per capture).
#pragma once

#include <opencv2/core.hpp>

#include <functional>
#include <vector>

namespace lumigrab {

// Which device picture is fitted and how; each variant tests different ratios.
enum class CaptureFitVariant {
    DocumentStill,             // still-pin picture: DocCamWidth / longer image side
    DocumentPreview,           // preview frame: DocCamWidth / stream width
    DocumentPictureInPicture,  // width and height ratios, oriented pair, calibrated
    SecondWithDocument,        // portrait or additional device in modes 3, 4, 6
    SecondAlone,               // portrait or additional device alone (modes 1, 2)
    SecondBesideOther          // portrait and additional device together (mode 5)
};

struct CaptureSizeInputs {
    cv::Size configured;  // configured capture size; a side <= 0 means "as the device delivers"
    cv::Size stream;      // size the device streams at (its get-resolution answer)
    int xdpi = -1;        // target resolution
    int ydpi = -1;
    float refdpi = -1.f;  // measured resolution at the configured size; used only when > 0
};

struct CaptureFit {
    bool rescale = false;
    double fx = 1.0, fy = 1.0;            // factors applied to the picture
    double plainFx = 1.0, plainFy = 1.0;  // the same before the calibration factor
};

// A ratio counts as matching within [0.999, 1.001]; the picture is rescaled only when a
// tested ratio lies outside. Calibration multiplies by XDPI / REFDPI and YDPI / REFDPI where
// the variant applies it and all three are positive.
CaptureFit ComputeCaptureFit(CaptureFitVariant variant, cv::Size image,
                             const CaptureSizeInputs& inputs);

// cv::resize by the fit's factors (bilinear) when it rescales, else the picture itself. Empty
// when the factors would leave no pixel or make a picture beyond the pixel limit.
cv::Mat ApplyCaptureFit(const cv::Mat& image, const CaptureFit& fit);

// ComputeCaptureFit and ApplyCaptureFit in one; `applied` receives the fit when given.
cv::Mat FitToCaptureSize(const cv::Mat& image, CaptureFitVariant variant,
                         const CaptureSizeInputs& inputs, CaptureFit* applied = nullptr);

// A crop box by its edges, in pixels of the picture it belongs to.
struct CropEdges {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const CropEdges&) const = default;
};

// Each edge multiplied and truncated toward zero.
CropEdges ScaleCropEdges(const CropEdges& box, double sx, double sy);

// The preview's crop box (stream coordinates) carried over to the fitted document picture:
// still pin always by DocCamWidth / stream width; preview frame by the fit's factor and only
// when it rescaled; picture-in-picture by the uncalibrated width and height factors, only
// when it rescaled.
CropEdges FitCropEdges(const CropEdges& streamBox, CaptureFitVariant variant, const CaptureFit& fit,
                       const CaptureSizeInputs& inputs);

// Draws the watermark into the image; false when the watermark cannot be prepared (invalid
// settings). An empty function means no watermark.
using WatermarkStage = std::function<bool(cv::Mat& image)>;

enum CropMode { kCropNone = 0, kCropAutomatic = 1, kCropCustom = 2 };

struct DocumentPipeline {
    int cropMode = kCropNone;    // CUTPAGETYPE
    bool multiDocument = false;  // ISMUTICUTPAGE
    bool deformation = false;    // DEFORMATION
    CropEdges customCrop;
    int colour = 0;       // COLOR (ColourMode)
    int noiseSize = 0;    // NoiseSize
    bool shadow = false;  // SHADOW
    WatermarkStage watermark;
};

// The document pipeline: appends the crop stage's pictures (one, or one per document found)
// after watermark, colour and shadow stages. Returns 1 and leaves the list alone when the
// source is empty, else 0. The crop is cut out of `companion` (the preview picture with the
// picture-in-picture view), or out of the source when the companion is empty. Pictures whose
// watermark cannot be prepared are dropped.
int ProcessDocument(const cv::Mat& source, std::vector<cv::Mat>& out, const cv::Mat& companion,
                    const DocumentPipeline& pipeline);

// The companion pipeline for portrait and additional-device pictures: colour stage (ratio
// 0.4) then the watermark when it can be prepared. Never shadow-corrected, never dropped.
cv::Mat ProcessCompanion(const cv::Mat& image, int colour, int noiseSize,
                         const WatermarkStage& watermark);

// Composition types: three channels or one.
inline constexpr int kComposeColour = CV_8UC3;  // 16
inline constexpr int kComposeGray = CV_8UC1;    // 0

// `upper` above `lower`, both left-aligned on white; the width of the wider. Inputs are
// converted to the type's channel count. Empty when either is empty.
cv::Mat StackImages(const cv::Mat& lower, const cv::Mat& upper, int type);

// `left` and `right` side by side in a top band (bottom-aligned), `main` below; white
// elsewhere. Empty when any input is empty.
cv::Mat ArrangeThree(const cv::Mat& main, const cv::Mat& left, const cv::Mat& right, int type);

}  // namespace lumigrab
