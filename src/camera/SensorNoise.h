// Sensor noise for the virtual camera: every frame gets its own grain over the same scene,
// as a real sensor's frames differ even when nothing moves. Deterministic for a seed and a
// frame number.
//
// Threads: Apply is const and may run on any thread.
#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <vector>

namespace lumigrab {

class SensorNoise {
public:
    // sigma: standard deviation of the added noise in grey levels.
    SensorNoise(std::uint64_t seed, double sigma);

    // out = picture (CV_8UC3 or CV_8UC1) plus the noise of this frame, saturated. Rows wider
    // than kMaxRowBytes are left without noise.
    void Apply(const cv::Mat& picture, std::uint64_t frame, cv::Mat& out) const;

    static constexpr int kMaxRowBytes = 1 << 16;

private:
    std::uint64_t seed_;
    // Two copies of one noise sequence back to back, so a row can start anywhere in the first
    // copy and read on without wrapping.
    std::vector<std::int8_t> table_;
};

}  // namespace lumigrab
