/*
 * Derives the roles' still-pin and MJPG flags from the catalogue and trims the stored
 * still-capture and MJPG choices to them. Also picks the document camera's starting resolution
 * from its stored size and model code.
 */
#include "app/DeviceCapabilities.h"

namespace lumigrab {

void AdjustCapabilities(SystemSettings& settings, IDeviceCatalogue* catalogue) {
    DeviceDescriptor& document = settings.documentDevice;
    // Only model code 5 is asked about a still pin; any other model, or no catalogue, gets false.
    document.hasStillPin = catalogue && document.modelCode == 5 && catalogue->HasStillPin(document);
    const bool stillClass = settings.modelClass == 1 || settings.modelClass == 2;
    settings.StillCapture = settings.StillCapture && stillClass && document.hasStillPin;
    for (DeviceDescriptor* device :
         {&settings.documentDevice, &settings.portraitDevice, &settings.additionalDevice}) {
        // A role with model code -1 has no camera, so the catalogue is not asked about it.
        device->streamsMjpg =
            catalogue && device->modelCode != -1 && catalogue->StreamsMjpg(*device);
    }
    if (settings.modelClass == 0 || settings.modelClass == 2)
        settings.MJPGMODE = settings.MJPGMODE && document.streamsMjpg;
}

cv::Size DocumentStartResolution(const SystemSettings& settings, bool stillPicture, bool replug) {
    if (stillPicture)
        return {1280, 960};
    const DeviceDescriptor& document = settings.documentDevice;
    const int width = document.captureWidth;
    const int height = document.captureHeight;
    const int model = document.modelCode;
    // Example: model 5 stored at 4208 x 3136 starts at 4160 x 3120, while a stored 4160 x 3120
    // fails the bounds and is returned as stored.
    if ((model == 5 || model == 10) && width >= 4161 && height >= 3121)
        return {4160, 3120};
    if (!replug) {
        if (model == 11 && width > 3840 && height > 2880)
            return {3840, 2880};
        if (model == 6 && width > 3264 && height > 2448)
            return {3264, 2448};
    }
    return {width, height};
}

}  // namespace lumigrab
