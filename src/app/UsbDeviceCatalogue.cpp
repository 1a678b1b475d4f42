/*
 * Fills the settings' device descriptors from a device-type table and the video system, and
 * answers size, compression and still-pin questions about a descriptor. The table is read once at
 * construction. Each query then builds a fresh CVideoDevice from that table and the shared video
 * system, so no catalogue state carries over between calls. FillDescriptors applies the
 * command-line camera choices first, then the role choices, and only then fills in missing capture
 * sizes.
 */
#include "app/UsbDeviceCatalogue.h"

#include "app/StandardPaths.h"
#include "app/SystemSettings.h"
#include "camera/CameraSource.h"
#include "camera/VideoDevice.h"
#include "camera/usb/UsbVideoNodes.h"

namespace lumigrab {
namespace {

constexpr const char* kTypesFileName = "VideoDevices.txt";

// The program folder comes first; the executable's folder stands in for it when empty, and the
// data folder is the fallback. The first folder that has the file as a regular file wins, and read
// problems go into a local list that is not passed on.
DeviceTypes LoadTypes(const std::filesystem::path& programFolder) {
    for (const std::filesystem::path& folder :
         {programFolder.empty() ? ExecutableFolder() : programFolder,
          std::filesystem::path(LUMIGRAB_DATA_DIR)}) {
        std::error_code error;
        if (std::filesystem::is_regular_file(folder / kTypesFileName, error)) {
            std::vector<std::string> problems;
            return ReadDeviceTypes(folder / kTypesFileName, problems);
        }
    }
    // Without the file no type has ids: any USB camera still fills the document role.
    return EmptyDeviceTypes();
}

// The role result in the descriptor; a second camera with the same ids is told apart by its
// USB port, which the USB source takes as the instance text.
void Fill(const CatalogueResult& result, IVideoSystem& system, DeviceDescriptor& device) {
    device.modelCode = result.modelCode;
    device.vendorId = result.vid;
    device.productId = result.pid;
    device.deviceName = result.deviceName;
    // An index above 0 marks a further camera with the same ids; without a matching node the
    // catalogue's device name stays.
    if (result.index > 0) {
        const std::vector<UsbVideoNode> nodes = ListCaptureNodes(system);
        if (const UsbVideoNode* node = FindByIds(nodes, result.vid, result.pid, result.index))
            device.deviceName = node->port;
    }
}

}  // namespace

// Only the type table is loaded here; the choices are applied later by FillDescriptors.
UsbDeviceCatalogue::UsbDeviceCatalogue(std::string documentChoice, std::string portraitChoice,
                                       const std::filesystem::path& programFolder,
                                       std::shared_ptr<IVideoSystem> system)
    : documentChoice_(std::move(documentChoice)),
      portraitChoice_(std::move(portraitChoice)),
      system_(std::move(system)),
      types_(LoadTypes(programFolder)) {}

bool UsbDeviceCatalogue::IsUsbCamera(const std::string& source) {
    const std::optional<CameraSource> parsed = ParseCameraSource(source);
    return parsed && parsed->kind == kSourceKindUsb;
}

// A command-line choice replaces the stored camera text only when it parses as a USB source, so
// other choices leave DocCamera and PorCamera as loaded.
void UsbDeviceCatalogue::FillDescriptors(SystemSettings& settings) {
    if (IsUsbCamera(documentChoice_))
        settings.DocCamera = documentChoice_;
    if (IsUsbCamera(portraitChoice_))
        settings.PorCamera = portraitChoice_;
    CVideoDevice catalogue(types_, system_);
    // Both role choices are given to the catalogue before any Find call, since the Find results
    // are read from the same catalogue object.
    catalogue.ChooseDocumentCamera(settings.DocCamera);
    catalogue.ChoosePortraitCamera(settings.PorCamera);
    Fill(catalogue.FindDocumentDevice(), *system_, settings.documentDevice);
    Fill(catalogue.FindPortraitDevice(), *system_, settings.portraitDevice);
    Fill(catalogue.FindAdditionalDevice(), *system_, settings.additionalDevice);

    DeviceDescriptor& document = settings.documentDevice;
    // Only a document size missing from the settings is replaced; a stored size of at least 1x1 is
    // kept as it is.
    if (document.captureWidth < 1 || document.captureHeight < 1) {
        CaptureDefaults defaults;
        if (catalogue.DefaultCaptureSize(document.modelCode, document.vendorId, document.productId,
                                         defaults)) {
            document.captureWidth = defaults.width;
            document.captureHeight = defaults.height;
            document.xDpi = document.yDpi = defaults.dpi;
        } else if (document.modelCode == -1 && !document.vendorId.empty() &&
                   catalogue.StreamsMjpg(document.vendorId, document.productId)) {
            // A camera the catalogue does not know starts at its largest compressed size: the
            // sharpest picture at a frame rate the USB link carries (its first listed size is
            // often a small one).
            const std::vector<OfferedResolution> sizes = catalogue.OfferedResolutions(
                CatalogueRole::Document, -1, document.vendorId, document.productId, 1);
            if (!sizes.empty()) {
                document.captureWidth = sizes.front().width;
                document.captureHeight = sizes.front().height;
                // MJPGMODE is switched on only when a compressed size was actually taken.
                settings.MJPGMODE = true;
            }
        }
    }
    for (DeviceDescriptor* companion : {&settings.portraitDevice, &settings.additionalDevice}) {
        const cv::Size preview = CVideoDevice::PortraitPreviewSize(companion->modelCode);
        // A companion with no stored size takes its model's preview size; models without one
        // (width 0) stay unsized.
        if ((companion->captureWidth < 1 || companion->captureHeight < 1) && preview.width > 0) {
            companion->captureWidth = preview.width;
            companion->captureHeight = preview.height;
        }
    }
}

bool UsbDeviceCatalogue::StreamsMjpg(const DeviceDescriptor& device) {
    // Without a vendor id there is nothing to look up, so the answer is false.
    if (device.vendorId.empty())
        return false;
    CVideoDevice catalogue(types_, system_);
    return catalogue.StreamsMjpg(device.vendorId, device.productId);
}

std::vector<SizeItem> UsbDeviceCatalogue::OfferedSizes(DeviceRole role,
                                                       const DeviceDescriptor& device) {
    if (device.vendorId.empty())
        return {};
    // Portrait and Additional map to their catalogue roles; any other role is treated as Document.
    const CatalogueRole catalogueRole = role == DeviceRole::Portrait     ? CatalogueRole::Portrait
                                        : role == DeviceRole::Additional ? CatalogueRole::Additional
                                                                         : CatalogueRole::Document;
    CVideoDevice catalogue(types_, system_);
    std::vector<SizeItem> sizes;
    for (const OfferedResolution& offered :
         catalogue.OfferedResolutions(catalogueRole, device.modelCode, device.vendorId,
                                      device.productId, device.streamsMjpg ? 1 : 0)) {
        sizes.push_back({offered.width, offered.height});
    }
    return sizes;
}

std::optional<SizeItem> UsbDeviceCatalogue::DefaultCaptureSize(const DeviceDescriptor& device,
                                                               int& dpi) {
    CVideoDevice catalogue(types_, system_);
    CaptureDefaults defaults;
    if (!catalogue.DefaultCaptureSize(device.modelCode, device.vendorId, device.productId,
                                      defaults)) {
        return std::nullopt;
    }
    // dpi is written only on success; on nullopt the caller's value stays as it was.
    dpi = defaults.dpi;
    return SizeItem{defaults.width, defaults.height};
}

std::optional<SizeItem> UsbDeviceCatalogue::PortraitPreviewSize(int modelCode) {
    const cv::Size preview = CVideoDevice::PortraitPreviewSize(modelCode);
    // A preview size below 1 on either side means the model has none.
    if (preview.width < 1 || preview.height < 1)
        return std::nullopt;
    return SizeItem{preview.width, preview.height};
}

bool UsbDeviceCatalogue::HasStillPin(const DeviceDescriptor& device) {
    CVideoDevice catalogue(types_, system_);
    // Answers from the device's ids and model code; unlike StreamsMjpg and OfferedSizes, an empty
    // vendor id is passed on rather than answered here.
    return catalogue.HasStillPin(device.vendorId, device.productId, device.modelCode);
}

}  // namespace lumigrab
