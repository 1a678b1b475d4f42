// What to tell a user whose USB camera could not be opened or started: the cause in plain
// words, the device it concerns and, where there is one, the remedy. Reentrant.
#pragma once

#include "camera/ResultCodes.h"

#include <string>

namespace lumigrab {

// device: the camera as the user named it, or its device path.
std::string DescribeUsbFailure(HRESULT status, const std::string& device);

}  // namespace lumigrab
