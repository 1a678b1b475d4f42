#include "util/RandomEx.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <random>
#include <string>

namespace lumigrab {

int nRandomEx = 0;

int fnRandomEx() {
    return 42;
}

namespace {

// One 64-bit generator for the process, seeded once from the system's entropy source. Every
// draw also mixes in the caller's seed and the clock, as the callers expect, without making
// draws repeat when the same seed comes twice in one millisecond.
std::uint64_t Draw(unsigned seed) {
    static std::mutex lock;
    static std::mt19937_64 engine = [] {
        std::random_device device;
        std::seed_seq sequence{device(), device(), device(), device()};
        return std::mt19937_64(sequence);
    }();
    const auto ticks =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::uint64_t value = 0;
    {
        std::lock_guard guard(lock);
        value = engine();
    }
    // Mixing independent values into a uniform draw keeps it uniform.
    std::seed_seq mix{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(ticks)};
    std::uint32_t salt[2];
    mix.generate(std::begin(salt), std::end(salt));
    return value ^ (std::uint64_t{salt[0]} << 32 | salt[1]);
}

// Uniform, unbiased integer in [minimum, maximum] (0 <= minimum <= maximum).
std::int64_t DrawBetween(std::int64_t minimum, std::int64_t maximum, unsigned seed) {
    // Reject the top partial range so every value is equally likely.
    const std::uint64_t count = static_cast<std::uint64_t>(maximum - minimum) + 1;
    const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() -
                                std::numeric_limits<std::uint64_t>::max() % count;
    std::uint64_t value = Draw(seed);
    while (value >= limit) {
        value = Draw(seed);
    }
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(minimum) + value % count);
}

// The characters of the classes selected in `type`, in class order and ascending codes.
std::string Candidates(unsigned type) {
    std::string candidates;
    auto addRange = [&](char first, char last) {
        for (char c = first; c <= last; ++c) {
            candidates += c;
        }
    };
    if (type & kRandomUpperCase) {
        addRange('A', 'Z');
    }
    if (type & kRandomLowerCase) {
        addRange('a', 'z');
    }
    if (type & kRandomDigits) {
        addRange('0', '9');
    }
    if (type & kRandomPunctuation) {
        addRange(33, 47);
        addRange(58, 64);
        addRange(91, 96);
        addRange(123, 126);
    }
    return candidates;
}

char PickFrom(const std::string& candidates, unsigned seed) {
    if (candidates.size() == 1) {
        return candidates.front();
    }
    const auto last = static_cast<std::int64_t>(candidates.size()) - 1;
    return candidates[static_cast<std::size_t>(DrawBetween(0, last, seed))];
}

template <typename Char>
int FillRandom(std::size_t length, unsigned type, Char* buffer, bool repeatsAllowed) {
    std::string candidates = Candidates(type);
    if (length > 0 && buffer == nullptr) {
        return 1;
    }
    // Without repeats an exhausted list just leaves the remaining positions untouched, and an
    // empty one is exhausted from the start.
    if (candidates.empty()) {
        return repeatsAllowed ? 1 : 0;
    }
    for (std::size_t i = 0; i < length && !candidates.empty(); ++i) {
        // Each position's seed follows from the one before it.
        const unsigned seed =
            i == 0 ? 0 : static_cast<unsigned>(i) + static_cast<unsigned char>(buffer[i - 1]);
        const char picked = PickFrom(candidates, seed);
        buffer[i] = static_cast<Char>(static_cast<unsigned char>(picked));
        if (!repeatsAllowed) {
            candidates.erase(candidates.find(picked), 1);
        }
    }
    return 0;
}

}  // namespace

int CRandomEx::MakeRandomIntNumber(int minimum, int maximum, int& out, unsigned seed) {
    if (maximum < minimum || minimum < 0) {
        return 1;
    }
    out = static_cast<int>(minimum == maximum ? minimum : DrawBetween(minimum, maximum, seed));
    return 0;
}

int CRandomEx::MakeRandomDoubleNumber(int decimals, double& out, double minimum, double maximum,
                                      unsigned seed) {
    constexpr int kMaxDecimals = 10;
    if (std::isnan(minimum) || std::isnan(maximum) || maximum < minimum || minimum < 0 ||
        decimals < 0 || decimals > kMaxDecimals || maximum > 2147483647.0) {
        return 1;
    }
    std::int64_t scale = 1;
    for (int i = 0; i < decimals; ++i) {
        scale *= 10;
    }
    const double factor = static_cast<double>(scale);
    // The largest double below 2^63 that converts to int64 without overflow.
    constexpr double kScaledLimit = 9223372036854774784.0;
    if (maximum * factor > kScaledLimit) {
        return 1;
    }
    // Both bounds are truncated to whole multiples of 1/scale (0.291 and 0.299 with two
    // decimals both become 0.29). The truncation is judged on the doubles returned, so that
    // 0.29 stays 29/100 although 0.29 * 100 is 28.999999999999996.
    const auto truncated = [factor](double bound) {
        auto scaled = static_cast<std::int64_t>(bound * factor);
        if (static_cast<double>(scaled + 1) / factor <= bound) {
            ++scaled;
        } else if (static_cast<double>(scaled) / factor > bound) {
            --scaled;
        }
        return scaled;
    };
    const std::int64_t low = truncated(minimum);
    const std::int64_t high = truncated(maximum);
    out = static_cast<double>(low == high ? low : DrawBetween(low, high, seed)) / factor;
    return 0;
}

int CRandomEx::MakeRandomChar(unsigned type, char& out, unsigned seed) {
    const std::string candidates = Candidates(type);
    if (candidates.empty()) {
        return 1;
    }
    out = PickFrom(candidates, seed);
    return 0;
}

int CRandomEx::MakeRandomString(std::size_t length, unsigned type, char* buffer,
                                bool repeatsAllowed) {
    return FillRandom(length, type, buffer, repeatsAllowed);
}

int CRandomEx::MakeRandomString(std::size_t length, unsigned type, char16_t* buffer,
                                bool repeatsAllowed) {
    return FillRandom(length, type, buffer, repeatsAllowed);
}

}  // namespace lumigrab
