/*
 * Measures the document camera's resolution from one picture and tells the user when that fails.
 * Measure picks a still or a preview frame by StillCapture, scales it with ScaleForCalibration and
 * passes it to MeasureCardResolution. CalibrateDocumentCamera returns that result unchanged.
 */
#include "app/DpiCalibrationCommand.h"

#include "imaging/DpiCalibration.h"

namespace lumigrab {
namespace {

std::optional<double> Measure(ICaptureSource* document, const SystemSettings& settings) {
    if (!document)
        return std::nullopt;
    const bool still = settings.StillCapture;
    const cv::Mat picture = still ? document->CaptureStill() : document->GetFrame();
    if (picture.empty())
        return std::nullopt;
    // A still has no stream width, so 0 is passed; a preview frame passes the stream's current
    // width.
    const int streamWidth = still ? 0 : document->GetResolution().width;
    return MeasureCardResolution(
        ScaleForCalibration(picture, still, streamWidth, settings.documentDevice.captureWidth));
}

}  // namespace

const char* DpiCalibrationFailureText() {
    return "DPI校准失败，请重试";
}

std::optional<double> CalibrateDocumentCamera(ICaptureSource* document,
                                              const SystemSettings& settings, IUiPort& ui,
                                              const std::string& applicationName) {
    const std::optional<double> resolution = Measure(document, settings);
    if (!resolution)
        ui.ShowMessage(DpiCalibrationFailureText(), applicationName, MessageIcon::None);
    return resolution;
}

}  // namespace lumigrab
