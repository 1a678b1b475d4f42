/*
 * Reads one capture's pictures and turns them into processed pages. GrabAndProcess builds a Grab
 * that copies the live settings, and Run hands off to one helper per device mode. Each helper
 * reads its devices through a single FrameWait, fits each picture to its capture size, and writes
 * the mapped crop box into the copy. It then pushes the copy into the saver and runs the document
 * or companion pipeline. Companion pictures are afterwards stacked onto, or arranged with, each
 * document page. Only the picture-in-picture path writes back into the live record.
 */
#include "app/GrabAndProcess.h"

#include "app/ImageSaver.h"
#include "imaging/ProcessingChain.h"

#include <thread>

namespace lumigrab {
namespace {

using Clock = std::chrono::steady_clock;

// Asks a device again until it delivers or the capture's wait runs out, so a capture right
// after the camera started does not fail on an empty preview.
class FrameWait {
public:
    // The deadline is fixed once here, so every Until of one grab shares the same budget; a wait
    // that starts after it makes just one attempt, as does every wait with a zero firstFrameWait.
    explicit FrameWait(std::chrono::milliseconds wait) : deadline_(Clock::now() + wait) {}

    // Works with any result that has empty(), here cv::Mat and std::vector<cv::Mat>, and returns
    // the last result even when it is empty. With 100 ms left and nothing delivered, it tries
    // about every 20 ms, roughly six times.
    template <typename Grab>
    auto Until(Grab grab) -> decltype(grab()) {
        for (;;) {
            auto result = grab();
            if (!result.empty() || Clock::now() >= deadline_)
                return result;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

private:
    Clock::time_point deadline_;
};

// The capture size comes from the device's configured width and height, the stream size from the
// running device, and the DPI values from the settings.
CaptureSizeInputs SizeInputs(const SystemSettings& settings, const DeviceDescriptor& device,
                             cv::Size stream) {
    return {{device.captureWidth, device.captureHeight},
            stream,
            settings.XDPI,
            settings.YDPI,
            settings.REFDPI};
}

EdgeRect ToEdgeRect(const CropEdges& box) {
    return {box.left, box.top, box.right, box.bottom};
}

// Three channels compose as colour; any other channel count composes as grey.
int ComposeType(const cv::Mat& image) {
    return image.channels() == 3 ? kComposeColour : kComposeGray;
}

// One grab: the live record, its copy for this call, the saver and the devices.
class Grab {
public:
    // copy_ is taken here, so later changes to the live record are not seen, and live_ must
    // outlive the Grab. The saver starts with language index 0.
    Grab(SystemSettings& live, const CaptureDevices& devices, const GrabOptions& options)
        : live_(live), copy_(live), devices_(devices), wait_(options.firstFrameWait), saver_(0) {}

    std::vector<cv::Mat> Run() {
        std::vector<cv::Mat> images;
        // The mode is read from live_, which still matches copy_ here. An unknown mode, or a
        // missing device, leaves the list empty.
        switch (live_.deviceMode) {
            case 0:
                if (devices_.document)
                    DocumentPages(images);
                break;
            case 1:
                Alone(devices_.portrait, copy_.portraitDevice, images);
                break;
            case 2:
                Alone(devices_.additional, copy_.additionalDevice, images);
                break;
            case 3:
                WithSecond(devices_.portrait, copy_.portraitDevice, images);
                break;
            case 4:
                WithSecond(devices_.additional, copy_.additionalDevice, images);
                break;
            case 5:
                PortraitAndAdditional(images);
                break;
            case 6:
                AllThree(images);
                break;
            default:
                break;
        }
        return images;
    }

private:
    // Document picture (still pin or preview frame), fitted, with the crop box carried over;
    // then the document pipeline.
    bool DocumentPages(std::vector<cv::Mat>& images) {
        ICaptureSource& document = *devices_.document;
        const bool still = copy_.StillCapture;
        // A still is taken once without waiting; only the preview frame is retried until the
        // deadline.
        const cv::Mat frame =
            still ? document.CaptureStill() : wait_.Until([&] { return document.GetFrame(); });
        if (frame.empty())
            return false;
        const CaptureSizeInputs inputs =
            SizeInputs(copy_, copy_.documentDevice, document.GetResolution());
        const CaptureFitVariant variant =
            still ? CaptureFitVariant::DocumentStill : CaptureFitVariant::DocumentPreview;
        CaptureFit fit;
        const cv::Mat fitted = FitToCaptureSize(frame, variant, inputs, &fit);
        if (fitted.empty())
            return false;
        // The stream-coordinate crop box is mapped with the same fit and variant as the picture.
        // It must be set before SetSettings copies the record into the saver.
        copy_.customCropRect =
            ToEdgeRect(FitCropEdges(document.GetCropRect(), variant, fit, inputs));
        saver_.SetSettings(copy_);
        saver_.ProcessDocument(fitted, images, cv::Mat());
        return true;
    }

    // The document preview with the second device's view burned in: the page is detected on
    // the plain frame and cut from the combined picture.
    void PictureInPicture(std::vector<cv::Mat>& images) {
        ICaptureSource& document = *devices_.document;
        const cv::Mat frame = wait_.Until([&] { return document.GetFrame(); });
        const cv::Mat combined = wait_.Until([&] { return document.GetFrameAsBitmap(); });
        if (frame.empty() || combined.empty())
            return;
        const CaptureSizeInputs inputs =
            SizeInputs(copy_, copy_.documentDevice, document.GetResolution());
        // Both pictures use the one fit computed from the plain frame's size, so a page found on
        // the frame lies at the same place in the combined picture.
        const CaptureFit fit =
            ComputeCaptureFit(CaptureFitVariant::DocumentPictureInPicture, frame.size(), inputs);
        const cv::Mat fittedFrame = ApplyCaptureFit(frame, fit);
        const cv::Mat fittedCombined = ApplyCaptureFit(combined, fit);
        if (fittedFrame.empty() || fittedCombined.empty())
            return;
        copy_.customCropRect = ToEdgeRect(FitCropEdges(
            document.GetCropRect(), CaptureFitVariant::DocumentPictureInPicture, fit, inputs));
        // Unlike every other path, the mapped box is also stored in the live record.
        live_.customCropRect = copy_.customCropRect;
        saver_.SetSettings(copy_);
        saver_.ProcessDocument(fittedFrame, images, fittedCombined);
    }

    // The first crop region of a portrait or additional device, fitted; empty when the device
    // delivered none.
    cv::Mat SecondPicture(ICaptureSource& device, const DeviceDescriptor& descriptor,
                          CaptureFitVariant variant) {
        const std::vector<cv::Mat> regions = wait_.Until([&] { return device.GetCroppedFrames(); });
        // Only the first crop region is used; any further regions are dropped.
        if (regions.empty() || regions.front().empty())
            return {};
        return FitToCaptureSize(regions.front(), variant,
                                SizeInputs(copy_, descriptor, device.GetResolution()));
    }

    void Alone(ICaptureSource* device, const DeviceDescriptor& descriptor,
               std::vector<cv::Mat>& images) {
        if (device == nullptr)
            return;
        const cv::Mat picture = SecondPicture(*device, descriptor, CaptureFitVariant::SecondAlone);
        saver_.SetSettings(copy_);
        // ProcessCompanion runs even on an empty picture; only a non-empty result is added.
        cv::Mat processed = saver_.ProcessCompanion(picture);
        if (!processed.empty())
            images.push_back(std::move(processed));
    }

    void WithSecond(ICaptureSource* second, const DeviceDescriptor& descriptor,
                    std::vector<cv::Mat>& images) {
        if (devices_.document == nullptr)
            return;
        // Picture-in-picture is checked before the second device, so it runs even when that device
        // is missing: the second view comes from the document's combined picture.
        if (copy_.TwoIMAGEIN1) {
            PictureInPicture(images);
            return;
        }
        if (second == nullptr)
            return;
        if (!DocumentPages(images))
            return;
        const std::vector<cv::Mat> regions =
            wait_.Until([&] { return second->GetCroppedFrames(); });
        // No regions at all discards the document pages already made, whereas a region that fits
        // to nothing keeps them unstacked.
        if (regions.empty()) {
            images.clear();
            return;
        }
        const cv::Mat picture =
            regions.front().empty()
                ? cv::Mat()
                : FitToCaptureSize(regions.front(), CaptureFitVariant::SecondWithDocument,
                                   SizeInputs(copy_, descriptor, second->GetResolution()));
        if (picture.empty())
            return;
        // The same companion picture is stacked onto every document page.
        for (cv::Mat& page : images)
            page = StackImages(page, picture, ComposeType(page));
    }

    void PortraitAndAdditional(std::vector<cv::Mat>& images) {
        if (devices_.portrait == nullptr || devices_.additional == nullptr)
            return;
        const cv::Mat portrait = SecondPicture(*devices_.portrait, copy_.portraitDevice,
                                               CaptureFitVariant::SecondBesideOther);
        const cv::Mat additional = SecondPicture(*devices_.additional, copy_.additionalDevice,
                                                 CaptureFitVariant::SecondBesideOther);
        if (portrait.empty() || additional.empty())
            return;
        const cv::Mat page = StackImages(portrait, additional, kComposeColour);
        // Only the copy changes, so the side-by-side page goes through the pipeline uncropped
        // while the live record keeps its crop type; this must precede SetSettings.
        copy_.CUTPAGETYPE = kCropNone;
        saver_.SetSettings(copy_);
        saver_.ProcessDocument(page, images, cv::Mat());
    }

    void AllThree(std::vector<cv::Mat>& images) {
        if (!devices_.document || !devices_.portrait || !devices_.additional)
            return;
        if (!DocumentPages(images))
            return;
        const cv::Mat portrait = SecondPicture(*devices_.portrait, copy_.portraitDevice,
                                               CaptureFitVariant::SecondWithDocument);
        const cv::Mat additional = SecondPicture(*devices_.additional, copy_.additionalDevice,
                                                 CaptureFitVariant::SecondWithDocument);
        // If either companion is missing, all document pages are discarded, so the mode yields
        // nothing rather than partial pages.
        if (portrait.empty() || additional.empty()) {
            images.clear();
            return;
        }
        for (cv::Mat& page : images) {
            page = ArrangeThree(page, portrait, additional, ComposeType(page));
        }
    }

    SystemSettings& live_;
    SystemSettings copy_;
    CaptureDevices devices_;
    FrameWait wait_;
    CImageSaver saver_;
};

}  // namespace

std::vector<cv::Mat> GrabAndProcess(SystemSettings& live, const CaptureDevices& devices,
                                    const GrabOptions& options) {
    // A fresh Grab per call gives each capture its own settings copy, wait deadline and saver.
    return Grab(live, devices, options).Run();
}

}  // namespace lumigrab
