// What the controller asks of the device catalogue: which catalogued camera fills each role and
// what it can do. The USB catalogue implements it; without one no USB camera is found and only
// the cameras named on the command line run.
//
// Thread rule: thread-bound (the user-interface thread).
#pragma once

#include "app/DeviceDescriptor.h"

namespace lumigrab {

class SystemSettings;

class IDeviceCatalogue {
public:
    virtual ~IDeviceCatalogue() = default;
    // Fills model code, identifiers and device name of the document, portrait and additional
    // descriptors for the cameras attached now; a role without camera keeps model code -1.
    virtual void FillDescriptors(SystemSettings& settings) = 0;
    // True when the camera offers a compressed (MJPG) stream.
    virtual bool StreamsMjpg(const DeviceDescriptor& device) = 0;
    // True when the camera has a still-image pin.
    virtual bool HasStillPin(const DeviceDescriptor& device) = 0;
};

}  // namespace lumigrab
