/*
 * Prepares captured frames for the document station. ComputeCaptureFit derives scale factors from
 * the configured and delivered sizes, optionally times a dpi calibration; ApplyCaptureFit resizes
 * under the pixel limit, and FitCropEdges scales crop boxes by the uncalibrated factors.
 * ProcessDocument crops a source into pictures appended to out, copies any that still share pixels
 * with the inputs, then runs colour mode, shadow removal and watermark in an order set by the
 * colour mode. StackImages and ArrangeThree compose results on a white page.
 */
#include "imaging/ProcessingChain.h"

#include "imaging/Binarize.h"
#include "imaging/ColourModes.h"
#include "imaging/DocumentCut.h"
#include "imaging/DocumentDetection.h"
#include "imaging/ImageProcess.h"
#include "imaging/MultiDocument.h"
#include "imaging/PixelLimit.h"
#include "imaging/ResizeByFactors.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace lumigrab {
namespace {

// A tolerance of 0.1 percent: configured 2000 against delivered 2001 gives 0.9995 and matches;
// against 2004 it gives 0.998 and calls for a rescale.
bool Matches(double ratio) {
    return ratio >= 0.999 && ratio <= 1.001;
}

// A configured size of -1 means "whatever the device delivers", and a device
// that reports no size cannot be compared: both count as matching rather than
// producing a negative or infinite scale.
double Ratio(int configured, int delivered) {
    if (configured <= 0 || delivered <= 0)
        return 1.0;
    return static_cast<double>(configured) / delivered;
}

bool HasCalibration(const CaptureSizeInputs& inputs) {
    return inputs.refdpi > 0.f && inputs.xdpi > 0 && inputs.ydpi > 0;
}

// The document pipeline's detection values.
const DetectionParameters kDocumentDetection{};

// Cut images may share pixels with the source or the companion; later stages
// draw in place, so anything that still aliases the caller's pictures is copied
// first.
void DetachFrom(std::vector<cv::Mat>& images, size_t first, const cv::Mat& a, const cv::Mat& b) {
    // A view cut from a Mat shares its datastart, so equality marks a picture that still aliases a
    // or b; only entries from first on are checked and cloned.
    for (size_t i = first; i < images.size(); ++i) {
        const uchar* start = images[i].datastart;
        if (start != nullptr && (start == a.datastart || start == b.datastart)) {
            images[i] = images[i].clone();
        }
    }
}

// Keeps, in order, only the pictures the watermark stage accepts, moving them forward and erasing
// the tail, so out can shrink; entries before first are untouched.
void WatermarkAll(std::vector<cv::Mat>& images, size_t first, const WatermarkStage& watermark) {
    auto kept = images.begin() + static_cast<std::ptrdiff_t>(first);
    for (auto it = kept; it != images.end(); ++it) {
        if (watermark(*it))
            *kept++ = std::move(*it);
    }
    images.erase(kept, images.end());
}

// Only the channel count is changed; a picture already of the wanted kind is returned sharing its
// pixels, and the depth is left as it is.
cv::Mat ToComposeType(const cv::Mat& image, int type) {
    cv::Mat converted;
    if (type == kComposeGray && image.channels() > 1) {
        cv::cvtColor(image, converted,
                     image.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    } else if (type == kComposeColour && image.channels() == 1) {
        cv::cvtColor(image, converted, cv::COLOR_GRAY2BGR);
    } else if (type == kComposeColour && image.channels() == 4) {
        cv::cvtColor(image, converted, cv::COLOR_BGRA2BGR);
    } else {
        converted = image;
    }
    return converted;
}

// The rectangle must fit inside page; the callers size page from the largest parts.
void Place(const cv::Mat& image, cv::Mat& page, int x, int y) {
    image.copyTo(page(cv::Rect(x, y, image.cols, image.rows)));
}

}  // namespace

CaptureFit ComputeCaptureFit(CaptureFitVariant variant, cv::Size image,
                             const CaptureSizeInputs& inputs) {
    CaptureFit fit;
    bool calibrate = true;
    switch (variant) {
        case CaptureFitVariant::DocumentStill:
        case CaptureFitVariant::DocumentPreview:
        case CaptureFitVariant::SecondBesideOther: {
            // A still is judged by its longer side against the configured width; preview and the
            // second camera beside another use the stream width. One ratio serves both axes:
            // configured 4000 with a 3264 x 2448 still gives 1.2255 for x and y.
            const int delivered = variant == CaptureFitVariant::DocumentStill
                                      ? std::max(image.width, image.height)
                                      : inputs.stream.width;
            const double r = Ratio(inputs.configured.width, delivered);
            fit.rescale = !Matches(r);
            fit.plainFx = fit.plainFy = r;
            calibrate = variant != CaptureFitVariant::SecondBesideOther;
            break;
        }
        case CaptureFitVariant::DocumentPictureInPicture:
        case CaptureFitVariant::SecondWithDocument:
        case CaptureFitVariant::SecondAlone: {
            const double rx = Ratio(inputs.configured.width, inputs.stream.width);
            const double ry = Ratio(inputs.configured.height, inputs.stream.height);
            // Either axis off by more than the tolerance rescales both.
            fit.rescale = !Matches(rx) || !Matches(ry);
            // A turned view (higher than wide) takes the pair the other way round.
            const bool landscape = image.width > image.height;
            // Example: configured 1600 x 1200 and stream 1920 x 1080 give rx 0.833 and ry 1.111; a
            // portrait image takes fx 1.111 and fy 0.833.
            fit.plainFx = landscape ? rx : ry;
            fit.plainFy = landscape ? ry : rx;
            calibrate = variant != CaptureFitVariant::SecondAlone;
            break;
        }
    }
    fit.fx = fit.plainFx;
    fit.fy = fit.plainFy;
    // Calibration scales only fx and fy, keeping plainFx and plainFy for the crop edges: refdpi
    // 300 and xdpi 330 multiply fx by 1.1. rescale was settled from the sizes alone, so when they
    // match, the calibrated factors are not applied.
    if (calibrate && HasCalibration(inputs)) {
        fit.fx *= inputs.xdpi / static_cast<double>(inputs.refdpi);
        fit.fy *= inputs.ydpi / static_cast<double>(inputs.refdpi);
    }
    return fit;
}

cv::Mat ApplyCaptureFit(const cv::Mat& image, const CaptureFit& fit) {
    // Without a rescale the input itself is returned, sharing its pixels.
    if (!fit.rescale || image.empty())
        return image;
    const cv::Size size = ScaledSize(image.size(), fit.fx, fit.fy);
    // Absurd sizes or calibrations must not allocate gigabytes: such a picture is no picture.
    if (!WithinPixelLimit(size.width, size.height))
        return {};
    cv::Mat fitted;
    cv::resize(image, fitted, cv::Size(), fit.fx, fit.fy, cv::INTER_LINEAR);
    return fitted;
}

cv::Mat FitToCaptureSize(const cv::Mat& image, CaptureFitVariant variant,
                         const CaptureSizeInputs& inputs, CaptureFit* applied) {
    const CaptureFit fit = ComputeCaptureFit(variant, image.size(), inputs);
    if (applied != nullptr)
        *applied = fit;
    return ApplyCaptureFit(image, fit);
}

CropEdges ScaleCropEdges(const CropEdges& box, double sx, double sy) {
    // Each edge is truncated toward zero: left 101 at a factor of 0.5 becomes 50.
    return {static_cast<int>(box.left * sx), static_cast<int>(box.top * sy),
            static_cast<int>(box.right * sx), static_cast<int>(box.bottom * sy)};
}

CropEdges FitCropEdges(const CropEdges& streamBox, CaptureFitVariant variant, const CaptureFit& fit,
                       const CaptureSizeInputs& inputs) {
    if (variant == CaptureFitVariant::DocumentStill) {
        // For a still the fit compared the image's longer side, not the stream, so the box is
        // scaled by configured over stream width whether or not the fit rescaled.
        const double r = Ratio(inputs.configured.width, inputs.stream.width);
        return ScaleCropEdges(streamBox, r, r);
    }
    if (!fit.rescale)
        return streamBox;
    return ScaleCropEdges(streamBox, fit.plainFx, fit.plainFy);
}

int ProcessDocument(const cv::Mat& source, std::vector<cv::Mat>& out, const cv::Mat& companion,
                    const DocumentPipeline& pipeline) {
    if (source.empty())
        return 1;
    // Detection always looks at source; the pixels are cut from the companion when one is given.
    const cv::Mat& cutFrom = companion.empty() ? source : companion;
    const size_t first = out.size();

    switch (pipeline.cropMode) {
        case kCropAutomatic:
            if (pipeline.multiDocument) {
                CutDocuments(source, cutFrom, pipeline.deformation, kDocumentDetection, out);
            } else {
                cv::RotatedRect document;
                cv::Mat cut;
                if (DetectDocument(source, kDocumentDetection, document)) {
                    cut = CutDetectedDocument(source, cutFrom, document, pipeline.deformation);
                }
                // When detection or the cut fails, the whole source is kept, not the companion.
                out.push_back(cut.empty() ? source : cut);
            }
            break;
        case kCropCustom: {
            const CropEdges& box = pipeline.customCrop;
            CropCustomBox(cutFrom,
                          cv::Rect(box.left, box.top, box.right - box.left, box.bottom - box.top),
                          out);
            break;
        }
        default:
            out.push_back(cutFrom);
            break;
    }
    // Must run before the in-place stages below, which would otherwise draw into the caller's
    // source or companion.
    DetachFrom(out, first, source, cutFrom);

    const bool watermark = static_cast<bool>(pipeline.watermark);
    const bool blackAndWhite = pipeline.colour == static_cast<int>(ColourMode::BlackAndWhite);
    // In black and white the watermark is binarized with the page; otherwise it
    // keeps its colour on top of the colour stage.
    if (watermark && blackAndWhite) {
        WatermarkAll(out, first, pipeline.watermark);
    }
    for (size_t i = first; i < out.size(); ++i) {
        out[i] =
            ApplyColourMode(out[i], pipeline.colour, pipeline.noiseSize, kBinarizeRatioDocument);
    }
    // Shadow removal runs only in colour or grey mode, writing over each picture in place.
    if (pipeline.shadow && (pipeline.colour == static_cast<int>(ColourMode::Colour) ||
                            pipeline.colour == static_cast<int>(ColourMode::Gray))) {
        const CImageProcess shadowRemoval;
        for (size_t i = first; i < out.size(); ++i)
            shadowRemoval.RemoveShadow(out[i], out[i]);
    }
    if (watermark && !blackAndWhite) {
        WatermarkAll(out, first, pipeline.watermark);
    }
    return 0;
}

cv::Mat ProcessCompanion(const cv::Mat& image, int colour, int noiseSize,
                         const WatermarkStage& watermark) {
    if (image.empty())
        return {};
    cv::Mat result = ApplyColourMode(image, colour, noiseSize, kBinarizeRatioCompanion);
    // The colour stage may hand back the input itself (colour mode); the
    // watermark draws in place and must not reach the caller's picture.
    if (result.datastart == image.datastart)
        result = result.clone();
    if (watermark)
        watermark(result);
    return result;
}

// The upper picture goes at the top left and the lower one below it, the page as wide as the wider
// one and white elsewhere: an upper 800 x 600 and a lower 1000 x 700 (cols x rows) give a 1000 x
// 1300 page with a white strip 200 wide beside the upper.
cv::Mat StackImages(const cv::Mat& lower, const cv::Mat& upper, int type) {
    if (lower.empty() || upper.empty())
        return {};
    const cv::Mat below = ToComposeType(lower, type);
    const cv::Mat above = ToComposeType(upper, type);
    cv::Mat page(below.rows + above.rows, std::max(below.cols, above.cols), type,
                 cv::Scalar::all(255));
    Place(above, page, 0, 0);
    Place(below, page, 0, above.rows);
    return page;
}

cv::Mat ArrangeThree(const cv::Mat& main, const cv::Mat& left, const cv::Mat& right, int type) {
    if (main.empty() || left.empty() || right.empty())
        return {};
    const cv::Mat bottom = ToComposeType(main, type);
    const cv::Mat l = ToComposeType(left, type);
    const cv::Mat r = ToComposeType(right, type);
    // Left and right sit side by side in a top band as high as the taller of them, aligned to its
    // bottom: with left 400 x 300 and right 500 x 200, right starts 100 rows down; main fills the
    // page below the band.
    const int band = std::max(l.rows, r.rows);
    cv::Mat page(bottom.rows + band, std::max(bottom.cols, l.cols + r.cols), type,
                 cv::Scalar::all(255));
    Place(l, page, 0, band - l.rows);
    Place(r, page, l.cols, band - r.rows);
    Place(bottom, page, 0, band);
    return page;
}

}  // namespace lumigrab
