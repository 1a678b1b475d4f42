// The attached cameras as a user checks a new one: for each capture node its USB ids (as the
// camera sources take them), card name, USB port, MJPG and YUYV sizes, frame rates, the
// snapshot button and every image and camera property with range, default, current value and
// automatic or manual mode. Reentrant.
#pragma once

#include "camera/usb/VideoSystem.h"

#include <ostream>

namespace lumigrab {

struct CameraReportCount {
    int listed = 0;  // capture nodes reported
    int failed = 0;  // of them, nodes that could not be opened (the reason is in the report)
};

CameraReportCount WriteCameraReport(IVideoSystem& system, std::ostream& out);

}  // namespace lumigrab
