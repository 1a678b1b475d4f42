/*
 * Loads the vendor library with dlopen and fills the function table by looking up each name with
 * dlsym. The chained && stops at the first name the library lacks, so every pointer after it stays
 * null. Callers test one late pointer to learn that all earlier ones exist. The handle is kept
 * until destruction and then closed.
 */
#include "camera/vendor/ChdWmpLibrary.h"

#include <dlfcn.h>

#include <cstdio>

namespace lumigrab {
namespace {

// Resolves the name into target; false (and printed) when the library lacks it.
template <typename Function>
bool Resolve(void* handle, const char* name, Function& target) {
    // A null result means the name is absent; the target is then left as it was.
    void* symbol = ::dlsym(handle, name);
    if (symbol == nullptr) {
        std::printf("%s not found in the vendor library\n", name);
        return false;
    }
    // Converts the object pointer to the function-pointer type in the table.
    target = reinterpret_cast<Function>(symbol);
    return true;
}

}  // namespace

ChdWmpLibrary::ChdWmpLibrary(const std::string& name) {
    // RTLD_NOW resolves all of the library's symbols at load time, so a library with unresolved
    // symbols fails here instead of on a later call.
    handle_ = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    // A library that is not found leaves every pointer null and Loaded() false.
    if (handle_ == nullptr)
        return;
    ChdWmpFunctions& f = functions_;
    void* h = handle_;
    // In the library's table order; && stops at the first missing name.
    Resolve(h, "CHD_WMP_ScanDevice_Init", f.ScanDevice_Init) &&
        Resolve(h, "CHD_WMP_Scan_GetDeviceInfo", f.Scan_GetDeviceInfo) &&
        Resolve(h, "CHD_WMP_ScanDevice_UnInit", f.ScanDevice_UnInit) &&
        Resolve(h, "CHD_WMP_ConnectDevice", f.ConnectDevice) &&
        Resolve(h, "CHD_WMP_Video_Begin", f.Video_Begin) &&
        Resolve(h, "CHD_WMP_Serial_Begin", f.Serial_Begin) && Resolve(h, "CHD_WMP_Poll", f.Poll) &&
        Resolve(h, "CHD_WMP_Video_RequestVideoData", f.Video_RequestVideoData) &&
        Resolve(h, "CHD_WMP_Video_ReleaseVideoData", f.Video_ReleaseVideoData) &&
        Resolve(h, "CHD_WMP_Video_End", f.Video_End) &&
        Resolve(h, "CHD_WMP_Disconnect", f.Disconnect) &&
        Resolve(h, "CHD_WMP_Video_GetAbility", f.Video_GetAbility) &&
        Resolve(h, "CHD_WMP_Video_SetResolu", f.Video_SetResolu) &&
        Resolve(h, "CHD_WMP_Video_GetResolu", f.Video_GetResolu) &&
        Resolve(h, "CHD_WMP_Video_SetVideoCtrl", f.Video_SetVideoCtrl) &&
        Resolve(h, "CHD_WMP_Video_GetVideoCtrl", f.Video_GetVideoCtrl) &&
        Resolve(h, "CHD_WMP_Gpio_SetAll", f.Gpio_SetAll) &&
        Resolve(h, "CHD_WMP_Gpio_GetAll", f.Gpio_GetAll) &&
        Resolve(h, "CHD_WMP_Gpio_SetStatus", f.Gpio_SetStatus) &&
        Resolve(h, "CHD_WMP_GetParamChangeType", f.GetParamChangeType);
}

// Closed only when it was opened.
ChdWmpLibrary::~ChdWmpLibrary() {
    if (handle_ != nullptr)
        ::dlclose(handle_);
}

}  // namespace lumigrab
