// The product's own pictures, drawn rather than stored: the logo of the main window's logo box
// and the splash shown while the cameras start.
#pragma once

#include <opencv2/core.hpp>

namespace lumigrab::tools {

// 258 x 110: twice the logo box, so it stays sharp on high-density screens.
cv::Mat DrawLogo();
// 560 x 300.
cv::Mat DrawSplash();

}  // namespace lumigrab::tools
