// OpenCV's image codecs (imdecode, imencode, haveImageWriter), loaded when first used.
//
// Debian's libopencv_imgcodecs pulls in about 140 shared libraries (GDAL, GDCM, HDF5 and the
// like, several bound at once): linking it costs every process about 0.07 s of processor time
// and 40 MB before main, whether it decodes a picture or not, while most runs read JPEG through
// libjpeg directly or read no picture at all. Loading it on first use leaves that cost to the
// runs that need it.
//
// Thread rule: reentrant; the first use loads the library once for all threads.
#pragma once

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace lumigrab {

// As cv::imdecode; an empty image when the codecs cannot be loaded. OpenCV's exceptions pass.
cv::Mat DecodeWithOpenCvCodecs(const cv::Mat& buffer, int flags);
// As cv::imencode; false when the codecs cannot be loaded. OpenCV's exceptions pass.
bool EncodeWithOpenCvCodecs(const std::string& dotExtension, const cv::Mat& image,
                            std::vector<uchar>& bytes);
// As cv::haveImageWriter; false when the codecs cannot be loaded.
bool OpenCvCodecsCanWrite(const std::string& dotExtension);

}  // namespace lumigrab
