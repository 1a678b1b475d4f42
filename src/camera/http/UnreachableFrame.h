// The picture a remote camera shows in its preview while its server cannot be reached, so the
// user sees why the picture stands still and that the program keeps trying.
#pragma once

#include <opencv2/core.hpp>

#include <string>

namespace lumigrab {

// A dark BGR picture of the given size saying that the server at address cannot be reached.
cv::Mat RenderUnreachableFrame(cv::Size size, const std::string& address);

}  // namespace lumigrab
