// Which camera fills one role (document, portrait or additional) and what it can do. The
// device catalogue fills the identity fields at start-up; the capture size is stored in
// Sys.ini; the resolution and the two capability flags are derived from the model.
#pragma once

#include <string>

namespace lumigrab {

struct DeviceDescriptor {
    // Model code of the camera in this role; -1 when the role is empty. For the document role
    // this is the Sys.ini key [Device] Type.
    int modelCode = -1;
    // USB identifiers as four upper-case hex digits each; empty for the vendor streaming camera.
    std::string vendorId;
    std::string productId;
    // Only the vendor streaming camera has a name.
    std::string deviceName;
    // Stored capture size; below 1 means "the device's default size".
    int captureWidth = 0;
    int captureHeight = 0;
    // Dots per inch the catalogue assumes for the capture size.
    int xDpi = 0;
    int yDpi = 0;
    bool streamsMjpg = false;
    bool hasStillPin = false;

    bool operator==(const DeviceDescriptor&) const = default;
};

}  // namespace lumigrab
