// Random integers, decimals, characters and strings, exported by liblumigrab_util.
//
// Draws come from one process-wide 64-bit generator seeded from the system's entropy source;
// the caller's seed is mixed into every draw, so equal seeds do not repeat results. Ranges are
// uniform and unbiased over their whole width.
//
// Threads: thread-safe (the generator is guarded by a lock).
#pragma once

#include <cstddef>

#include "Export.h"

namespace lumigrab {

// Character classes of MakeRandomChar and MakeRandomString, combined as bits.
enum RANDOM_STRING_TYPE : unsigned {
    kRandomUpperCase = 1,    // A-Z
    kRandomLowerCase = 2,    // a-z
    kRandomDigits = 4,       // 0-9
    kRandomPunctuation = 8,  // ASCII 33-47, 58-64, 91-96, 123-126
};

// All members return 0 on success and 1 on failure.
class LUMIGRAB_UTIL_EXPORT CRandomEx {
public:
    // Uniform integer in [minimum, maximum]; fails when maximum < minimum or minimum < 0.
    static int MakeRandomIntNumber(int minimum, int maximum, int& out, unsigned seed);
    // Uniform multiple of 10^-decimals between the bounds truncated to that many decimals
    // ((2, 0.291, 0.299) gives 0.29). Fails when maximum < minimum, minimum < 0, decimals is
    // outside 0..10, maximum > 2147483647 or a bound is not a number. Scaled bounds are 64-bit
    // integers, so with 10 decimals the maximum must stay below 922337203.6854775807.
    static int MakeRandomDoubleNumber(int decimals, double& out, double minimum, double maximum,
                                      unsigned seed);
    // One character of the classes in `type`; fails when `type` selects none.
    static int MakeRandomChar(unsigned type, char& out, unsigned seed);
    // Fills `length` characters of `buffer` (no terminator is written). Without repeats every
    // candidate is used at most once; positions beyond the candidates are left untouched (all
    // of them when `type` selects no class). Fails when repeats are allowed and `type` selects
    // no class, or `buffer` is absent while `length` > 0.
    static int MakeRandomString(std::size_t length, unsigned type, char* buffer,
                                bool repeatsAllowed);
    static int MakeRandomString(std::size_t length, unsigned type, char16_t* buffer,
                                bool repeatsAllowed);
};

// Library presence checks kept for programs that link the exported random helpers.
LUMIGRAB_UTIL_EXPORT int fnRandomEx();  // returns 42
LUMIGRAB_UTIL_EXPORT extern int nRandomEx;

}  // namespace lumigrab
