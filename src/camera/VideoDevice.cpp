/*
 * Decides which attached camera fills each role and what it can capture. FindChosen matches the
 * user's choice against each node's path or ids and wins when it matches. Otherwise FindCatalogued
 * takes the first catalogued type of the role whose ids are in present_, and derives a model code
 * from the sharpness default and maximum the camera reports. For the document role, the vendor
 * library's scan and then the best remaining USB camera follow. DefaultCaptureSize and
 * OfferedResolutions turn a model code and ids into sizes, from kDefaultRows and from the camera's
 * own list merged with the role's AddedSizes table.
 */
#include "camera/VideoDevice.h"

#include "camera/usb/UsbCamra.h"
#include "camera/usb/UsbVideoNodes.h"
#include "camera/vendor/VendorScan.h"
#include "util/TraceLogFolder.h"

#include <algorithm>
#include <initializer_list>
#include <tuple>

namespace lumigrab {
namespace {

// Property ids handed to CUSBCamra::GetImagePropertyRange: the sharpness range supplies the two
// numbers the model codes come from, while gain matters only by whether its range can be read.
constexpr long kSharpness = 4;
constexpr long kGain = 9;

struct Size {
    int width;
    int height;
};

// A row of the default capture sizes: model codes first..last, the types it applies to (none:
// any type of those codes).
struct DefaultRow {
    int first;
    int last;
    std::initializer_list<const char*> types;
    Size size;
    int dpi;
};

// DefaultCaptureSize takes the first row that fits, so within each code range the rows naming
// types must come before the untyped catch-all; e.g. code 2 with type DOC-12 gets 3742x2806 at
// 310, any other type of code 2 gets 2592x1944 at 215.
const DefaultRow kDefaultRows[] = {
    {0, 3, {"DOC-12"}, {3742, 2806}, 310},
    {0, 3, {}, {2592, 1944}, 215},
    {4, 4, {"DOC-08", "DOC-21"}, {3742, 2806}, 310},
    {4, 4, {"DOC-10"}, {4000, 3000}, 332},
    {4, 4, {"DOC-11"}, {4160, 3120}, 348},
    {4, 4, {"DOC-14"}, {4472, 3354}, 370},
    {4, 4, {"DOC-15"}, {4608, 3456}, 382},
    {4, 4, {"DOC-16", "DOC-17"}, {4904, 3678}, 406},
    {4, 4, {}, {3264, 2448}, 270},
    {5, 5, {"DOC-23"}, {4608, 3456}, 382},
    {5, 5, {"DOC-24"}, {4904, 3678}, 407},
    {5, 5, {}, {4160, 3120}, 345},
    {6, 6, {"DOC-02"}, {3742, 2806}, 310},
    {6, 6, {"DOC-23"}, {4608, 3456}, 382},
    {8, 8, {"POR-11"}, {1600, 1200}, 130},
    {9, 9, {"DOC-01", "DOC-19"}, {2592, 1944}, 215},
    {10, 10, {"DOC-26"}, {4208, 3120}, 345},
    {10, 10, {"DOC-27"}, {4608, 3456}, 382},
    {10, 10, {"DOC-28"}, {4904, 3678}, 407},
    {10, 10, {"DOC-29"}, {5160, 3870}, 428},
    {10, 10, {"DOC-30"}, {5288, 3966}, 438},
    {10, 10, {"DOC-31"}, {5648, 4236}, 468},
    {11, 11, {"DOC-32"}, {3840, 2880}, 320},
    {11, 11, {"DOC-33"}, {4160, 3120}, 345},
    {11, 11, {"DOC-34"}, {4608, 3456}, 382},
    {11, 11, {"DOC-35"}, {4760, 3570}, 400},
    {12, 12, {"POR-09"}, {1920, 1080}, 130},
    {15, 15, {"POR-09"}, {1920, 1080}, 130},
};

// Sizes the catalogue offers beside the device's own, for model codes first..last (portrait
// and additional types: any code).
struct AddedSizes {
    int first;
    int last;
    std::initializer_list<const char*> types;
    std::initializer_list<Size> sizes;
};

// Bounds wide enough that any model code falls inside, so the portrait and additional rows match
// on type alone.
constexpr int kAnyFirst = -1000000;
constexpr int kAnyLast = 1000000;

// OfferedResolutions applies every row whose code range and type match, not only the first, so
// overlapping rows add up.
const AddedSizes kDocumentSizes[] = {
    {0, 3, {"DOC-12"}, {{3264, 2448}, {3742, 2806}}},
    {4, 4, {"DOC-08", "DOC-21"}, {{3742, 2806}}},
    {4, 4, {"DOC-10"}, {{3742, 2806}, {4000, 3000}}},
    {4, 4, {"DOC-11"}, {{3742, 2806}, {4160, 3120}}},
    {4, 4, {"DOC-14"}, {{3742, 2806}, {4000, 3000}, {4472, 3354}}},
    {4, 4, {"DOC-15"}, {{3742, 2806}, {4000, 3000}, {4608, 3456}}},
    {4, 4, {"DOC-16", "DOC-17"}, {{3742, 2806}, {4000, 3000}, {4608, 3456}, {4904, 3678}}},
    {5, 5, {"DOC-23"}, {{4608, 3456}}},
    {5, 5, {"DOC-24"}, {{4608, 3456}, {4904, 3678}}},
    {6, 6, {"DOC-02"}, {{3742, 2806}}},
    {6, 6, {"DOC-23"}, {{3742, 2806}, {4160, 3120}, {4608, 3456}}},
    {10, 10, {"DOC-27"}, {{4608, 3456}}},
    {10, 10, {"DOC-28"}, {{4904, 3678}, {4608, 3456}}},
    {10, 10, {"DOC-29"}, {{4608, 3456}, {4904, 3678}, {5160, 3870}}},
    {10, 10, {"DOC-30"}, {{4608, 3456}, {4904, 3678}, {5288, 3966}}},
    {10, 10, {"DOC-31"}, {{4608, 3456}, {4904, 3678}, {5288, 3966}, {5648, 4236}}},
    {11, 11, {"DOC-33"}, {{4160, 3120}}},
    {11, 11, {"DOC-34"}, {{4160, 3120}, {4608, 3456}}},
    {11, 11, {"DOC-35"}, {{4160, 3120}, {4760, 3570}}},
};
const AddedSizes kPortraitSizes[] = {
    {kAnyFirst, kAnyLast, {"POR-03"}, {{2048, 1536}}},
    {kAnyFirst, kAnyLast, {"POR-04"}, {{2304, 1296}, {1600, 1200}}},
    {kAnyFirst, kAnyLast, {"POR-05"}, {{2048, 1536}, {2592, 1944}}},
    {kAnyFirst, kAnyLast, {"POR-07"}, {{3264, 2448}}},
};
const AddedSizes kAdditionalSizes[] = {
    {kAnyFirst, kAnyLast, {"ADD-03"}, {{2048, 1536}}},
    {kAnyFirst, kAnyLast, {"ADD-04"}, {{2304, 1296}, {1600, 1200}}},
    {kAnyFirst, kAnyLast, {"ADD-05"}, {{2048, 1536}, {2592, 1944}}},
    {kAnyFirst, kAnyLast, {"ADD-07"}, {{3264, 2448}}},
};

// Compares by content, since std::string's operator== against a const char* compares characters,
// not pointers.
bool Lists(std::initializer_list<const char*> types, const std::string& name) {
    return std::any_of(types.begin(), types.end(), [&](const char* type) { return name == type; });
}

// Maps the sharpness default d, and for some defaults the maximum m, to a document model code, -1
// meaning unknown; e.g. d=4 with m=15 gives 10, with m=6 gives 4, with any other m gives -1; d=50
// gives 12 when the gain range is readable and 6 when not.
int DocumentModelCode(long d, long m, bool gainReadable) {
    switch (d) {
        case 3:
            return 1;
        case 4:
            return m == 15 ? 10 : m == 6 ? 4 : -1;
        case 5:
            return 11;
        case 7:
            return 9;
        case 10:
            return 5;
        case 28:
            return m == 100 ? 7 : m == 6 ? 8 : -1;
        case 40:
            return 0;
        case 50:
            return gainReadable ? 12 : 6;
        case 98:
            return 12;
        default:
            return -1;
    }
}

// The same mapping for the portrait and additional roles, but an unknown default falls back to 8
// instead of -1, and d=28 gives 7 only for m=100 and 8 otherwise.
int CompanionModelCode(long d, long m) {
    switch (d) {
        case 3:
            return 2;
        case 4:
            return 13;
        case 20:
        case 32:
            return 15;
        case 22:
            return 14;
        case 28:
            return m == 100 ? 7 : 8;
        case 50:
        case 68:
        case 97:
        case 98:
            return 12;
        default:
            return 8;
    }
}

// Counts the nodes before node that share its vid and pid, finding node by address, so node must
// be an element of nodes itself; e.g. for A(1:2), B(3:4), C(1:2), C gets 1. A node not in the
// vector gets the count over the whole list.
int OrdinalAmongSameIds(const std::vector<UsbVideoNode>& nodes, const UsbVideoNode& node) {
    int ordinal = 0;
    for (const UsbVideoNode& other : nodes) {
        if (&other == &node)
            return ordinal;
        ordinal += other.vid == node.vid && other.pid == node.pid ? 1 : 0;
    }
    return ordinal;
}

}  // namespace

CVideoDevice::CVideoDevice(DeviceTypes types, std::shared_ptr<IVideoSystem> system)
    : types_(std::move(types)), system_(std::move(system)) {
    // The error_code overload keeps a failure to create the folder from throwing; the log is
    // opened there regardless.
    const std::filesystem::path folder = TraceLogFolder() / "VideoDeviceLog";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    log_.Open(folder);
    log_.Write("CVideoDevice", __LINE__, "初始化完成");
}

CVideoDevice::~CVideoDevice() {
    log_.Write("CVideoDevice", __LINE__, "析构完成");
    log_.Close(true);
}

// Built once: a non-empty list returns at once, so cameras attached later are not seen by
// FindCatalogued. If no node had a vid the list stays empty and is rebuilt on the next call.
// Duplicate ids are kept.
void CVideoDevice::BuildPresentList() {
    if (!present_.empty())
        return;
    for (const UsbVideoNode& node : ListCaptureNodes(*system_)) {
        if (!node.vid.empty())
            present_.push_back({node.vid, node.pid});
    }
}

std::string CVideoDevice::TypeName(CatalogueRole role, const std::string& vid,
                                   const std::string& pid) const {
    return types_.NameOf(role, vid, pid);
}

// The outputs are written only when the sharpness range is read; on failure they keep the caller's
// values and gainReadable is not touched.
bool CVideoDevice::ReadSharpness(const std::string& vid, const std::string& pid, long& defaultValue,
                                 long& maximum, bool* gainReadable) {
    CUSBCamra camera(system_);
    // The first query about a device binds it into the source for the property reads.
    camera.CountResolutions(vid, pid, 0);
    PropertyRange range;
    if (camera.GetImagePropertyRange(kSharpness, range) != S_OK)
        return false;
    defaultValue = range.defaultValue;
    maximum = range.maximum;
    if (gainReadable != nullptr) {
        PropertyRange gain;
        *gainReadable = camera.GetImagePropertyRange(kGain, gain) == S_OK;
    }
    return true;
}

// Walks the role's types in catalogue order and takes the first whose vid and pid pair is in
// present_, so when two catalogued cameras are attached the earlier type wins. index stays 0 even
// when several cameras share those ids.
CatalogueResult CVideoDevice::FindCatalogued(CatalogueRole role) {
    BuildPresentList();
    CatalogueResult result;
    for (const DeviceType& type : types_.Of(role)) {
        const bool present =
            !type.vid.empty() && std::any_of(present_.begin(), present_.end(), [&](const auto& p) {
                return p.vid == type.vid && p.pid == type.pid;
            });
        if (present) {
            result.vid = type.vid;
            result.pid = type.pid;
            break;
        }
    }
    // Nothing catalogued is attached: vid is empty and modelCode keeps the struct default -1, for
    // every role.
    if (result.vid.empty())
        return result;
    long d = 0, m = 0;
    bool gainReadable = false;
    const bool read = ReadSharpness(result.vid, result.pid, d, m, &gainReadable);
    // A failed read gives -1 for the document role but 8 for the others, matching
    // CompanionModelCode's fallback.
    if (role == CatalogueRole::Document)
        result.modelCode = read ? DocumentModelCode(d, m, gainReadable) : -1;
    else
        result.modelCode = read ? CompanionModelCode(d, m) : 8;
    return result;
}

// A choice matches a node by its exact path, or, after UpperHex, by VID:PID or VID:PID:ORDINAL.
// Plain VID:PID takes the first node in list order with those ids, while e.g. ':1' picks the
// second.
bool CVideoDevice::FindChosen(const std::string& choice, CatalogueResult& result) {
    if (choice.empty())
        return false;
    const std::vector<UsbVideoNode> nodes = ListCaptureNodes(*system_);
    for (const UsbVideoNode& node : nodes) {
        if (node.vid.empty())
            continue;
        const int ordinal = OrdinalAmongSameIds(nodes, node);
        const std::string ids = node.vid + ":" + node.pid;
        if (choice == node.path || UpperHex(choice) == ids ||
            UpperHex(choice) == ids + ":" + std::to_string(ordinal)) {
            // modelCode stays -1: a chosen camera is not looked up in the catalogue, even when its
            // ids are catalogued.
            result = {-1, node.vid, node.pid, ordinal, {}};
            return true;
        }
    }
    return false;
}

// Each candidate is ranked by the tuple (not built in, largest frame area, -number), compared in
// order: an external camera beats a built-in one, then the larger area wins, then the lower
// number. E.g. an external 640x480 beats a built-in 1920x1080. An exactly equal rank keeps the
// earlier node, since only a strictly greater rank replaces it.
bool CVideoDevice::FindAnyCamera(CatalogueResult& result) {
    const std::vector<UsbVideoNode> nodes = ListCaptureNodes(*system_);
    const UsbVideoNode* best = nullptr;
    std::tuple<bool, long long, int> bestRank{};
    for (const UsbVideoNode& node : nodes) {
        // Cameras the catalogue knows for the other roles stay there.
        if (node.vid.empty() || !TypeName(CatalogueRole::Portrait, node.vid, node.pid).empty() ||
            !TypeName(CatalogueRole::Additional, node.vid, node.pid).empty()) {
            continue;
        }
        long long largest = -1;  // a camera we may not open ranks last, but still ranks
        // A camera that fails to open keeps largest at -1, below any real area; an opened
        // descriptor is closed after its formats are listed.
        if (const int fd = system_->Open(node.path); fd >= 0) {
            for (const FrameFormat& format : ListFrameFormats(*system_, fd))
                largest = std::max(largest, static_cast<long long>(format.width) * format.height);
            system_->Close(fd);
        }
        const std::tuple<bool, long long, int> rank{!node.builtIn, largest, -node.number};
        if (best == nullptr || rank > bestRank) {
            best = &node;
            bestRank = rank;
        }
    }
    if (best == nullptr)
        return false;
    result = {-1, best->vid, best->pid, OrdinalAmongSameIds(nodes, *best), {}};
    return true;
}

// Order: the user's choice, the catalogue, the vendor scan, then any USB camera, each later step
// running only while vid is still empty. A vendor result has an empty vid, so callers tell it
// apart by modelCode kVendorStreamingModelCode and deviceName.
CatalogueResult CVideoDevice::FindDocumentDevice() {
    CatalogueResult result;
    if (FindChosen(documentChoice_, result)) {
        log_.Write("CVideoDevice", __LINE__,
                   "document camera chosen by the user: " + result.vid + ":" + result.pid);
        return result;
    }
    result = FindCatalogued(CatalogueRole::Document);
    if (result.vid.empty() && FindVendorCamera(result)) {
        log_.Write("CVideoDevice", __LINE__, "vendor streaming camera " + result.deviceName);
        return result;
    }
    if (result.vid.empty() && FindAnyCamera(result)) {
        log_.Write("CVideoDevice", __LINE__,
                   "document role filled by the USB camera " + result.vid + ":" + result.pid);
    }
    return result;
}

bool CVideoDevice::FindVendorCamera(CatalogueResult& result) {
    const ChdWmpLibrary library(vendorLibrary_);
    const std::optional<std::string> name = ScanVendorDevice(library);
    if (!name)
        return false;
    // Reset first, so only modelCode and deviceName are set; on failure result is left as the
    // caller passed it.
    result = CatalogueResult{};
    result.modelCode = kVendorStreamingModelCode;
    result.deviceName = *name;
    return true;
}

CatalogueResult CVideoDevice::FindPortraitDevice() {
    CatalogueResult result;
    if (FindChosen(portraitChoice_, result))
        return result;
    // No vendor or any-camera fallback here: an empty vid means no portrait camera.
    return FindCatalogued(CatalogueRole::Portrait);
}

CatalogueResult CVideoDevice::FindAdditionalDevice() {
    // The additional role takes no user choice; only the catalogue decides.
    return FindCatalogued(CatalogueRole::Additional);
}

bool CVideoDevice::DefaultCaptureSize(int modelCode, const std::string& vid, const std::string& pid,
                                      CaptureDefaults& defaults) {
    // For codes 301 to 303 the first offered size is used. No document row covers these codes and
    // sorting stops at 300, so this is the camera's first distinct listed size. defaults.dpi keeps
    // the caller's value.
    if (modelCode >= 301 && modelCode <= 303) {
        const std::vector<OfferedResolution> offered =
            OfferedResolutions(CatalogueRole::Document, modelCode, vid, pid, 0);
        if (offered.empty())
            return false;
        defaults.width = offered.front().width;
        defaults.height = offered.front().height;
        return true;
    }
    // Both names are looked up because one table serves document and portrait types, e.g. POR-11
    // for code 8.
    const std::string document = TypeName(CatalogueRole::Document, vid, pid);
    const std::string portrait = TypeName(CatalogueRole::Portrait, vid, pid);
    for (const DefaultRow& row : kDefaultRows) {
        if (modelCode < row.first || modelCode > row.last)
            continue;
        // A row with types matches when either name is listed; an empty list matches any type of
        // its codes.
        if (row.types.size() != 0 && !Lists(row.types, document) && !Lists(row.types, portrait))
            continue;
        defaults = {row.size.width, row.size.height, row.dpi};
        return true;
    }
    return false;
}

cv::Size CVideoDevice::PortraitPreviewSize(int modelCode) {
    switch (modelCode) {
        case 2:
        case 8:
        case 14:
            return {640, 480};
        case 7:
            return {1280, 480};
        case 12:
        case 13:
        case 15:
            return {1280, 720};
        case 400:
        case 401:
            return {320, 240};
        default:
            return {-1, -1};
    }
}

std::vector<OfferedResolution> CVideoDevice::OfferedResolutions(CatalogueRole role, int modelCode,
                                                                const std::string& vid,
                                                                const std::string& pid,
                                                                int compressedMode) {
    std::vector<OfferedResolution> offered;
    CUSBCamra camera(system_);
    // Set before counting, so the count and sizes come from the chosen stream mode.
    camera.SetCompressedStreamMode(compressedMode);
    const int count = camera.CountResolutions(vid, pid, 0);
    // The camera's distinct sizes are kept in reported order; an ordinal that GetResolution fails
    // on is skipped.
    for (int ordinal = 0; ordinal < count; ++ordinal) {
        int width = 0, height = 0;
        if (camera.GetResolution(vid, pid, 0, ordinal, width, height) != 0)
            continue;
        const bool listed = std::any_of(offered.begin(), offered.end(), [&](const auto& r) {
            return r.width == width && r.height == height;
        });
        if (!listed)
            offered.push_back({width, height, true, static_cast<long long>(width) * height});
    }
    // A camera that lists nothing gets no catalogue sizes either.
    if (offered.empty())
        return offered;

    const std::string type = TypeName(role, vid, pid);
    const auto addFrom = [&](const auto& table) {
        for (const AddedSizes& row : table) {
            if (modelCode < row.first || modelCode > row.last || !Lists(row.types, type))
                continue;
            for (const Size& size : row.sizes) {
                const auto it = std::find_if(offered.begin(), offered.end(), [&](const auto& r) {
                    return r.width == size.width && r.height == size.height;
                });
                // A catalogue size the camera also reports is kept once but marked deviceReported
                // false, like a size only the catalogue adds.
                if (it != offered.end())
                    it->deviceReported = false;
                else
                    offered.push_back({size.width, size.height, false,
                                       static_cast<long long>(size.width) * size.height});
            }
        }
    };
    if (role == CatalogueRole::Document)
        addFrom(kDocumentSizes);
    else if (role == CatalogueRole::Portrait)
        addFrom(kPortraitSizes);
    else
        addFrom(kAdditionalSizes);

    // Sorts by area, largest first, and stable so equal areas keep their order, but only up to
    // code 300 for documents or 399 otherwise. Higher codes keep the camera's order followed by
    // the added sizes. E.g. document code 4, type DOC-10, camera sizes 640x480 and 3264x2448 give
    // 4000x3000, 3742x2806, 3264x2448, 640x480.
    const int sortedUpTo = role == CatalogueRole::Document ? 300 : 399;
    if (modelCode <= sortedUpTo) {
        std::stable_sort(offered.begin(), offered.end(),
                         [](const auto& a, const auto& b) { return a.area > b.area; });
    }
    return offered;
}

bool CVideoDevice::StreamsMjpg(const std::string& vid, const std::string& pid) {
    // POR-12 counts as not streaming MJPG whatever its formats; any other camera needs a readable
    // format list containing kStreamMjpg.
    if (TypeName(CatalogueRole::Portrait, vid, pid) == "POR-12")
        return false;
    CUSBCamra camera(system_);
    std::vector<int> formats;
    return camera.ListStreamFormats(vid, pid, 0, formats) &&
           std::find(formats.begin(), formats.end(), kStreamMjpg) != formats.end();
}

bool CVideoDevice::HasStillPin(const std::string&, const std::string&, int) {
    return false;
}

}  // namespace lumigrab
