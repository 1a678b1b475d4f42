// Result codes of the USB camera beyond the common ones: a system error carried in a failure
// code the way the platform's result codes carry one (facility 7, the error in the low word),
// so callers can tell "not allowed" from "busy" from "gone".
#pragma once

#include "camera/ResultCodes.h"

namespace lumigrab {

// SetupVideo's result for a device that is not attached.
inline constexpr HRESULT kUsbDeviceNotFound = 1;
// Queries about a device that cannot be bound.
inline constexpr HRESULT kUsbQueryNoDevice = -3;

inline constexpr HRESULT ErrnoStatus(int error) {
    return static_cast<HRESULT>(0x80070000u | (static_cast<unsigned>(error) & 0xFFFFu));
}

// The errno inside a status made by ErrnoStatus; 0 for any other status.
inline constexpr int ErrnoOfStatus(HRESULT status) {
    const auto bits = static_cast<unsigned>(status);
    return (bits & 0xFFFF0000u) == 0x80070000u ? static_cast<int>(bits & 0xFFFFu) : 0;
}

}  // namespace lumigrab
