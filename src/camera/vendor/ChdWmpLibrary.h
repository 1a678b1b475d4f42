// The vendor streaming camera library, libCHD_WMP.so, loaded at run time. Its functions are
// resolved by name in a fixed order when it is loaded; resolution stops at the first name the
// library lacks and leaves that one and all later ones unset (the missing name is printed on
// standard output).
//
// Every function returns a 32-bit status, 0 for success. What the callers rely on:
//   - a scan entry holds the device name as a zero-terminated text in the 20 bytes from byte 24;
//   - RequestVideoData hands out a frame record owned by the library, given back with
//     ReleaseVideoData; its 32-bit length at byte 24 counts the JPEG bytes that follow from
//     byte 28;
//   - the ability record is 4 groups of 100 bytes: a 32-bit enable word, then 12 entries of 8
//     bytes whose first 32 bits hold width (high 16 bits) and height (low 16 bits);
//   - a resolution travels as width x 65536 + height.
//
// Threads: the table is filled once; the functions' own thread rules are the library's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace lumigrab {

// A video control record of the library: seven 32-bit fields.
struct ChdVideoControl {
    std::int32_t valValid = 0;
    std::int32_t minimum = 0;
    std::int32_t curval = 0;
    std::int32_t maximum = 0;
    std::int32_t step = 0;
    std::int32_t defaultValue = 0;
    std::int32_t flags = 0;
};

// Poll results and flags.
inline constexpr int kChdTimeout = -2;
inline constexpr int kChdConnectionLost = -6;
inline constexpr int kChdFrameReady = 1 << 0;
inline constexpr int kChdParametersChanged = 1 << 4;
inline constexpr int kChdPollMilliseconds = 500;

inline constexpr std::size_t kChdScanEntryNameOffset = 24;
inline constexpr std::size_t kChdScanEntryNameBytes = 20;
inline constexpr std::size_t kChdFrameLengthOffset = 24;
inline constexpr std::size_t kChdFrameDataOffset = 28;
inline constexpr std::size_t kChdAbilityGroups = 4;
inline constexpr std::size_t kChdAbilityGroupBytes = 100;
inline constexpr std::size_t kChdAbilityEntries = 12;

struct ChdWmpFunctions {
    using Handle = std::int32_t;
    std::int32_t (*ScanDevice_Init)(std::int32_t) = nullptr;
    std::int32_t (*Scan_GetDeviceInfo)(unsigned char* entries, std::int32_t* count) = nullptr;
    std::int32_t (*ScanDevice_UnInit)() = nullptr;
    std::int32_t (*ConnectDevice)(Handle* handle, const char* name, const char* client) = nullptr;
    std::int32_t (*Video_Begin)(Handle) = nullptr;
    std::int32_t (*Serial_Begin)() = nullptr;
    std::int32_t (*Poll)(Handle, std::int32_t* flags, std::int32_t milliseconds) = nullptr;
    std::int32_t (*Video_RequestVideoData)(Handle, unsigned char** record) = nullptr;
    std::int32_t (*Video_ReleaseVideoData)(Handle, unsigned char* record) = nullptr;
    std::int32_t (*Video_End)(Handle) = nullptr;
    std::int32_t (*Disconnect)(Handle) = nullptr;
    std::int32_t (*Video_GetAbility)(Handle, unsigned char* ability) = nullptr;
    std::int32_t (*Video_SetResolu)(Handle, std::int32_t resolution) = nullptr;
    std::int32_t (*Video_GetResolu)(Handle, std::int32_t* resolution) = nullptr;
    std::int32_t (*Video_SetVideoCtrl)(Handle, std::int32_t id, ChdVideoControl* control) = nullptr;
    std::int32_t (*Video_GetVideoCtrl)(Handle, std::int32_t id, ChdVideoControl* control) = nullptr;
    std::int32_t (*Gpio_SetAll)() = nullptr;
    std::int32_t (*Gpio_GetAll)() = nullptr;
    std::int32_t (*Gpio_SetStatus)() = nullptr;
    std::int32_t (*GetParamChangeType)(Handle, std::int32_t* type) = nullptr;
};

class ChdWmpLibrary {
public:
    static constexpr const char* kDefaultName = "libCHD_WMP.so";

    // Loads the library (a name searched as dlopen does, or a path); Loaded() tells whether it
    // was found.
    explicit ChdWmpLibrary(const std::string& name = kDefaultName);
    ~ChdWmpLibrary();
    ChdWmpLibrary(const ChdWmpLibrary&) = delete;
    ChdWmpLibrary& operator=(const ChdWmpLibrary&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    const ChdWmpFunctions& Functions() const { return functions_; }

private:
    void* handle_ = nullptr;
    ChdWmpFunctions functions_;
};

}  // namespace lumigrab
