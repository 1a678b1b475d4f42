/*
 * Holds one image as a three-bytes-per-pixel buffer owned by data_, sized width times height times
 * three.
 */
#include "camera/frame/BGR24Data.h"

#include <cstring>
#include <limits>
#include <new>

namespace tmcam {

// The buffer is kept when the new size equals the old or its transpose, which has the same byte
// count, e.g. 640x480 then 480x640. Otherwise width_ and height_ are zeroed first, so a failed
// reallocation leaves an empty object. A null data only sizes the buffer.
bool CBGR24Data::SetData(const unsigned char* data, int width, int height) {
    const bool sameBuffer =
        data_ && ((width == width_ && height == height_) || (width == height_ && height == width_));
    if (!sameBuffer) {
        data_.reset();
        width_ = 0;
        height_ = 0;
        if (width <= 0 || height <= 0 ||
            static_cast<size_t>(width) > std::numeric_limits<size_t>::max() / 3 / height) {
            return false;
        }
        data_.reset(new (std::nothrow) unsigned char[static_cast<size_t>(width) * height * 3]);
        if (!data_)
            return false;
    }
    width_ = width;
    height_ = height;
    if (data)
        std::memcpy(data_.get(), data, GetSize());
    return true;
}

}  // namespace tmcam
