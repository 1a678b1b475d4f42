// An owning packed BGR frame: width x height x 3 bytes, rows top-down, no row padding. Used to
// hand one frame between threads and to the grab-data sinks of self-decoding sources.
//
// Thread rule: not thread-safe; one owner at a time.
#pragma once

#include <cstddef>
#include <memory>

namespace tmcam {

class CBGR24Data {
public:
    CBGR24Data() = default;
    CBGR24Data(const CBGR24Data&) = delete;
    CBGR24Data& operator=(const CBGR24Data&) = delete;
    CBGR24Data(CBGR24Data&&) noexcept = default;
    CBGR24Data& operator=(CBGR24Data&&) noexcept = default;

    // Copies width x height x 3 bytes from data (or only sizes the buffer when data is null).
    // The buffer is kept when the new size equals the old one or the old one turned by 90
    // degrees, and reallocated otherwise. False, with width and height 0, when a side is not
    // positive or the buffer cannot be allocated.
    bool SetData(const unsigned char* data, int width, int height);

    unsigned char* GetData() { return data_.get(); }
    const unsigned char* GetData() const { return data_.get(); }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    size_t GetSize() const { return static_cast<size_t>(width_) * height_ * 3; }

private:
    std::unique_ptr<unsigned char[]> data_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace tmcam
