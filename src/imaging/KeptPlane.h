// A full-size 8-bit working plane kept between calls, for the page stages that would spend
// more on fresh memory (page faults on a 13 MB plane) than on the arithmetic done on it.
//
// Users hold it thread_local. A call never re-enters on its own thread: OpenCV runs a
// parallel loop started inside another one serially, so no thread takes up a second call
// while it waits inside one.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace lumigrab {

class KeptPlane {
public:
    // The plane as a one-channel image of that size, valid until the next call on it.
    cv::Mat Of(cv::Size size) {
        storage_.resize(static_cast<size_t>(size.area()));
        return cv::Mat(size, CV_8UC1, storage_.data());
    }

private:
    std::vector<uchar> storage_;
};

}  // namespace lumigrab
