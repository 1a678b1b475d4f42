// The device catalogue's search for the vendor streaming camera: scanning through the vendor
// library, up to kScanAttempts times kScanInterval apart, until a device answers.
#pragma once

#include "camera/vendor/ChdWmpLibrary.h"

#include <chrono>
#include <optional>
#include <string>

namespace lumigrab {

inline constexpr int kScanAttempts = 10;
inline constexpr std::chrono::milliseconds kScanInterval{300};

// The first device's name; nullopt when the library or its scan functions are missing or no
// device answered.
std::optional<std::string> ScanVendorDevice(const ChdWmpLibrary& library,
                                            std::chrono::milliseconds interval = kScanInterval);

}  // namespace lumigrab
