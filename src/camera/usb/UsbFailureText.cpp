/*
 * Turns a set-up or streaming status into one sentence for the user that names the camera and,
 * where one is known, the remedy: the not-found and missing-name statuses are tested first, then
 * the errno carried by the status picks the text.
 */
#include "camera/usb/UsbFailureText.h"

#include "camera/usb/UsbStatus.h"

#include <cerrno>
#include <cstring>

namespace lumigrab {

std::string DescribeUsbFailure(HRESULT status, const std::string& device) {
    if (status == kUsbDeviceNotFound)
        return "no such camera is attached: " + device;
    if (status == E_POINTER)
        return "no camera was named";
    // Zero means the status carries no errno, so only the raw status number is shown.
    switch (const int error = ErrnoOfStatus(status)) {
        case 0:
            return "the camera " + device + " could not be set up (status " +
                   std::to_string(status) + ")";
        case EACCES:
        case EPERM:
            return "no permission to open the camera " + device +
                   ": add your user to the \"video\" group (sudo usermod -aG video $USER) and "
                   "log in again";
        case EBUSY:
            return "the camera " + device + " is in use by another program; close it and retry";
        case ENODEV:
        case ENOENT:
        case ENXIO:
            return "the camera " + device + " was unplugged or is not connected properly";
        case ENOSPC:
            return "the USB bus has no bandwidth left for the camera " + device +
                   "; plug it into another USB port or close the other camera";
        // Any other errno falls back to the library's own text for it.
        default:
            return "the camera " + device + " failed: " + std::strerror(error);
    }
}

}  // namespace lumigrab
