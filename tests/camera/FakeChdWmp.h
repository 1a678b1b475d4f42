// The control side of the fake vendor library the vendor source's tests load in place of
// libCHD_WMP.so: what its next polls answer, the frame it serves, and what it was asked.
#pragma once

#include <cstdint>

extern "C" {

// Poll script entries: what each poll answers before the script runs out; afterwards every
// poll reports a frame.
enum FakePollStep : std::int32_t {
    kFakeFrame = 0,
    kFakeTimeout = -2,
    kFakeLost = -6,
    kFakeParametersChanged = 16,
};

struct FakeChdWmpCounts {
    std::int32_t connects;
    std::int32_t disconnects;
    std::int32_t videoEnds;
    std::int32_t requested;  // frame records handed out
    std::int32_t released;   // and given back
    std::int32_t polls;
    std::int32_t resolution;  // last width x 65536 + height set
    std::int32_t exposure;    // control 9's current value
    char connectedName[32];
    char clientText[32];
};

typedef void (*FakeChdWmpReset)(std::int32_t connectStatus, const char* scannedName);
typedef void (*FakeChdWmpScript)(const std::int32_t* steps, std::int32_t count);
typedef void (*FakeChdWmpServe)(const unsigned char* jpeg, std::int32_t length);
typedef void (*FakeChdWmpReadCounts)(FakeChdWmpCounts* counts);
}
