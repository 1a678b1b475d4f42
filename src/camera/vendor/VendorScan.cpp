/*
 * Looks for a vendor camera by repeating the library's scan up to kScanAttempts times, waiting
 * interval before each retry. It returns the name from the first entry of the first scan that
 * reports a device with a non-empty name.
 */
#include "camera/vendor/VendorScan.h"

#include <cstring>
#include <thread>
#include <vector>

namespace lumigrab {
namespace {

// Room for the entries the library writes; the entry size is the library's, only the first
// entry's name is read.
constexpr std::size_t kScanBufferBytes = 65536;

}  // namespace

std::optional<std::string> ScanVendorDevice(const ChdWmpLibrary& library,
                                            std::chrono::milliseconds interval) {
    const ChdWmpFunctions& f = library.Functions();
    if (!library.Loaded() || f.ScanDevice_Init == nullptr || f.Scan_GetDeviceInfo == nullptr ||
        f.ScanDevice_UnInit == nullptr) {
        return std::nullopt;
    }
    std::vector<unsigned char> entries(kScanBufferBytes);
    for (int attempt = 0; attempt < kScanAttempts; ++attempt) {
        // No wait before the first attempt; each later attempt waits first.
        if (attempt > 0)
            std::this_thread::sleep_for(interval);
        if (f.ScanDevice_Init(1) != 0)
            continue;
        // Zeroed on each attempt, so an unterminated or missing name reads as empty instead of as
        // a leftover from an earlier scan.
        std::fill(entries.begin(), entries.end(), 0);
        std::int32_t count = 0;
        if (f.Scan_GetDeviceInfo(entries.data(), &count) != 0 || count < 1)
            continue;
        const char* name = reinterpret_cast<const char*>(entries.data()) + kChdScanEntryNameOffset;
        // strnlen stops at 20 bytes, so a name that fills the whole field still ends inside it.
        std::string found(name, strnlen(name, kChdScanEntryNameBytes));
        f.ScanDevice_UnInit();
        if (!found.empty())
            return found;
    }
    return std::nullopt;
}

}  // namespace lumigrab
