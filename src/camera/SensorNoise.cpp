/*
 * Precomputes one seeded table of rounded, near-normal noise values and adds a slice of it to each
 * row. Each row's starting point comes from a generator keyed by the seed and the frame number, so
 * a frame's grain can be reproduced exactly and still differs from one frame to the next.
 */
#include "camera/SensorNoise.h"

#include "camera/SceneRandom.h"

#include <algorithm>
#include <cmath>

namespace lumigrab {

SensorNoise::SensorNoise(std::uint64_t seed, double sigma)
    : seed_(seed), table_(2 * static_cast<std::size_t>(kMaxRowBytes)) {
    SceneRandom random(seed, 0x6e6f697365ull);
    for (int i = 0; i < kMaxRowBytes; ++i) {
        // The sum of three uniform values is close to normal; its deviation is 1.
        const double value = random.Uniform(-1, 1) + random.Uniform(-1, 1) + random.Uniform(-1, 1);
        // With sigma 4, a sum of 0.5 becomes 2; values are clamped to ±127 so they fit in int8.
        table_[i] = static_cast<std::int8_t>(std::clamp(std::lround(value * sigma), -127L, 127L));
    }
    std::copy_n(table_.begin(), kMaxRowBytes, table_.begin() + kMaxRowBytes);
}

void SensorNoise::Apply(const cv::Mat& picture, std::uint64_t frame, cv::Mat& out) const {
    out.create(picture.size(), picture.type());
    const int rowBytes = picture.cols * static_cast<int>(picture.elemSize());
    SceneRandom random(seed_, frame, 0x6672616d65ull);
    for (int y = 0; y < picture.rows; ++y) {
        const std::uint8_t* in = picture.ptr<std::uint8_t>(y);
        std::uint8_t* to = out.ptr<std::uint8_t>(y);
        if (rowBytes > kMaxRowBytes) {
            std::copy_n(in, rowBytes, to);
            continue;
        }
        // A 1920-pixel BGR row is 5760 bytes; starting at most at 65535, it reads no further than
        // the end of the second copy.
        const std::int8_t* noise = table_.data() + random.Index(kMaxRowBytes);
        for (int i = 0; i < rowBytes; ++i) {
            to[i] = static_cast<std::uint8_t>(std::clamp(in[i] + noise[i], 0, 255));
        }
    }
}

}  // namespace lumigrab
