// The device catalogue: at start-up it decides which attached camera fills the document, the
// portrait and the additional role, and what each can do (model code, default capture size and
// resolution, the capture sizes offered, MJPG, still pin).
//
// Catalogued types are found by their USB ids in role priority order. When no catalogued
// document camera is attached, any USB capture camera fills the document role with model code
// -1: an external camera before a laptop's built-in one, the one with the largest size first.
// A camera the user chose (VID:PID[:INDEX] or /dev/videoN) takes its role first.
//
// Construction and destruction are noted in the diagnostics log in $TMPDIR/VideoDeviceLog.
//
// Threads: thread-bound (the user-interface thread).
#pragma once

#include "camera/DeviceTypes.h"
#include "camera/usb/VideoSystem.h"
#include "camera/vendor/ChdWmpLibrary.h"
#include "util/DiagnosticLog.h"

#include <opencv2/core/types.hpp>

#include <memory>
#include <string>
#include <vector>

namespace lumigrab {

// The document role's model code for the vendor streaming camera.
inline constexpr int kVendorStreamingModelCode = 100;

struct CatalogueResult {
    int modelCode = -1;  // -1: no catalogued type (the role may still hold a UVC camera)
    std::string vid;     // empty: the role is empty
    std::string pid;
    int index = 0;           // ordinal among the attached cameras with these ids
    std::string deviceName;  // the vendor streaming camera's name
};

struct OfferedResolution {
    int width = 0;
    int height = 0;
    bool deviceReported = false;  // false: the catalogue adds the size
    long long area = 0;
};

struct CaptureDefaults {
    int width = 0;
    int height = 0;
    int dpi = 0;
};

class CVideoDevice {
public:
    CVideoDevice(DeviceTypes types, std::shared_ptr<IVideoSystem> system = SystemVideoAccess());
    ~CVideoDevice();
    CVideoDevice(const CVideoDevice&) = delete;
    CVideoDevice& operator=(const CVideoDevice&) = delete;

    // The user's choice of camera for a role ("VID:PID[:INDEX]" or "/dev/videoN"); empty for
    // the catalogue's own choice. A choice that is not attached leaves the catalogue's.
    void ChooseDocumentCamera(const std::string& source) { documentChoice_ = source; }
    void ChoosePortraitCamera(const std::string& source) { portraitChoice_ = source; }
    // The vendor library the vendor streaming camera is looked for with (a name or a path).
    void SetVendorLibrary(std::string name) { vendorLibrary_ = std::move(name); }

    CatalogueResult FindDocumentDevice();
    CatalogueResult FindPortraitDevice();
    CatalogueResult FindAdditionalDevice();

    // False (defaults untouched) when the table has no row for the model and type.
    bool DefaultCaptureSize(int modelCode, const std::string& vid, const std::string& pid,
                            CaptureDefaults& defaults);
    // -1 x -1 for codes without a preview size.
    static cv::Size PortraitPreviewSize(int modelCode);
    std::vector<OfferedResolution> OfferedResolutions(CatalogueRole role, int modelCode,
                                                      const std::string& vid,
                                                      const std::string& pid, int compressedMode);
    bool StreamsMjpg(const std::string& vid, const std::string& pid);
    // Linux exposes no UVC still pin: false for every camera.
    bool HasStillPin(const std::string& vid, const std::string& pid, int modelCode);

private:
    struct Present {
        std::string vid;
        std::string pid;
    };
    void BuildPresentList();
    CatalogueResult FindCatalogued(CatalogueRole role);
    // The user's choice for a role when it is attached.
    bool FindChosen(const std::string& choice, CatalogueResult& result);
    // The vendor streaming camera (model code kVendorStreamingModelCode, named by the
    // vendor library's scan); false when the library or a device is missing.
    bool FindVendorCamera(CatalogueResult& result);
    // The best USB capture camera for the document role; false when there is none.
    bool FindAnyCamera(CatalogueResult& result);
    // Default and maximum of the sharpness range; false when they cannot be read.
    bool ReadSharpness(const std::string& vid, const std::string& pid, long& defaultValue,
                       long& maximum, bool* gainReadable = nullptr);
    std::string TypeName(CatalogueRole role, const std::string& vid, const std::string& pid) const;

    const DeviceTypes types_;
    const std::shared_ptr<IVideoSystem> system_;
    std::vector<Present> present_;
    std::string documentChoice_;
    std::string portraitChoice_;
    std::string vendorLibrary_ = ChdWmpLibrary::kDefaultName;
    DiagnosticLog log_;
};

}  // namespace lumigrab
