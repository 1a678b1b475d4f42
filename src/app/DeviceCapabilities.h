// The capture options a document camera allows, and the resolution each camera starts at.
//
// Thread rule: reentrant.
#pragma once

#include "app/DeviceCatalogue.h"
#include "app/SystemSettings.h"

#include <opencv2/core.hpp>

namespace lumigrab {

// The vendor streaming camera's model code.
inline constexpr int kVendorStreamingModel = 100;

// Sets the still-pin and MJPG flags of the roles from the catalogue (none: no camera offers
// either) and switches off what the document camera cannot do: StillCapture without a still
// pin or outside model classes 1 and 2, MJPGMODE for model classes 0 and 2 without MJPG.
void AdjustCapabilities(SystemSettings& settings, IDeviceCatalogue* catalogue);

// The resolution the document camera starts at: 1280 x 960 for still capture, the stored size
// capped for the models whose largest modes do not stream, else the stored size. The re-plug
// path caps only model codes 5 and 10 (replug true).
cv::Size DocumentStartResolution(const SystemSettings& settings, bool stillPicture, bool replug);

}  // namespace lumigrab
