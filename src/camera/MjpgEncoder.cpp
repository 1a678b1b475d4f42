/*
 * Compresses one 8-bit BGR or gray picture into a standalone JPEG with libjpeg-turbo and returns
 * it in a shared, read-only buffer, so one encoded frame can be held by several owners without
 * copying.
 */
#include "camera/MjpgEncoder.h"

#include <turbojpeg.h>

namespace lumigrab {

std::shared_ptr<const std::vector<unsigned char>> EncodeMjpgFrame(const cv::Mat& picture,
                                                                  int quality) {
    if (picture.empty() || (picture.type() != CV_8UC3 && picture.type() != CV_8UC1)) {
        return nullptr;
    }
    const bool gray = picture.type() == CV_8UC1;
    tjhandle handle = tjInitCompress();
    if (handle == nullptr)
        return nullptr;
    unsigned char* data = nullptr;
    unsigned long size = 0;
    // The row step is passed so that padded rows and submatrix rows are read correctly, and the
    // library allocates the output buffer itself.
    const int status =
        tjCompress2(handle, picture.data, picture.cols, static_cast<int>(picture.step),
                    picture.rows, gray ? TJPF_GRAY : TJPF_BGR, &data, &size,
                    gray ? TJSAMP_GRAY : TJSAMP_420, quality, TJFLAG_FASTDCT);
    std::shared_ptr<const std::vector<unsigned char>> jpeg;
    if (status == 0)
        jpeg = std::make_shared<const std::vector<unsigned char>>(data, data + size);
    // The library buffer is released whether or not compression succeeded; on success its bytes
    // have already been copied into the vector.
    tjFree(data);
    tjDestroy(handle);
    return jpeg;
}

}  // namespace lumigrab
