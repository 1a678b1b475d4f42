// A small seeded generator for the virtual camera. Its sequence is fixed by the seed alone
// (splitmix64), unlike the standard distributions, whose output differs between libraries, so
// a seed gives the same scene everywhere.
#pragma once

#include <cstdint>

namespace lumigrab {

class SceneRandom {
public:
    // Mixes any number of keys (seed, page, purpose, frame) into one stream.
    explicit SceneRandom(std::uint64_t key) : state_(key) {}
    SceneRandom(std::uint64_t key, std::uint64_t subKey) : state_(Mix(key) ^ subKey) {}
    SceneRandom(std::uint64_t key, std::uint64_t subKey, std::uint64_t third)
        : state_(Mix(Mix(key) ^ subKey) ^ third) {}

    std::uint64_t Next() { return Mix(state_ += 0x9E3779B97F4A7C15ull); }
    // Uniform in [low, high).
    double Uniform(double low, double high) {
        return low + (high - low) * static_cast<double>(Next() >> 11) * 0x1.0p-53;
    }
    // Uniform in [0, count).
    int Index(int count) { return static_cast<int>(Next() % static_cast<std::uint64_t>(count)); }

private:
    static std::uint64_t Mix(std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    std::uint64_t state_;
};

}  // namespace lumigrab
