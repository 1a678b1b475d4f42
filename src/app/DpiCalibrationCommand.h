// The DPI calibration command: a picture from the document camera (a still with StillCapture
// on, else the current frame), scaled to the stored capture width, and the ID-1 card on it
// measured. Every failure shows the one failure message; success shows nothing.
//
// Thread-bound: the thread that runs the commands.
#pragma once

#include "app/CaptureSources.h"
#include "app/SystemSettings.h"
#include "app/UiPort.h"

#include <optional>
#include <string>

namespace lumigrab {

// The same text in every language.
const char* DpiCalibrationFailureText();

// The calibrated resolution in dots per inch, or nothing when there is no document camera, no
// picture, no card or no card shape; then the failure message is shown (no icon, the application
// name as caption).
std::optional<double> CalibrateDocumentCamera(ICaptureSource* document,
                                              const SystemSettings& settings, IUiPort& ui,
                                              const std::string& applicationName);

}  // namespace lumigrab
