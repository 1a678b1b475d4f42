#include "recognition/ZbarScan.h"

#include "recognition/GrayPlane.h"
#include "util/LibrarySymbol.h"

#include <zbar.h>

#include <dlfcn.h>

#include <cstdio>
#include <memory>

namespace lumigrab {
namespace {

// ZBar brings its video and window support and theirs (D-Bus, systemd, gcrypt, V4L, X11):
// linked, every start of the program loaded them, a few milliseconds of each OCR or
// conversion run. The library (Debian's libzbar0) is loaded when the first barcode scan needs
// it and stays loaded; its C functions are found by name, their types as the header declares
// them (naming them in decltype refers to no symbol).
struct Zbar {
    decltype(&zbar::zbar_image_scanner_create) scannerCreate = nullptr;
    decltype(&zbar::zbar_image_scanner_destroy) scannerDestroy = nullptr;
    decltype(&zbar::zbar_image_create) imageCreate = nullptr;
    decltype(&zbar::zbar_image_destroy) imageDestroy = nullptr;
    decltype(&zbar::zbar_image_set_format) setFormat = nullptr;
    decltype(&zbar::zbar_image_set_size) setSize = nullptr;
    decltype(&zbar::zbar_image_set_data) setData = nullptr;
    decltype(&zbar::zbar_scan_image) scanImage = nullptr;
    decltype(&zbar::zbar_image_first_symbol) firstSymbol = nullptr;
    decltype(&zbar::zbar_symbol_next) nextSymbol = nullptr;
    decltype(&zbar::zbar_symbol_get_type) symbolType = nullptr;
    decltype(&zbar::zbar_symbol_get_data) symbolData = nullptr;
    decltype(&zbar::zbar_symbol_get_data_length) symbolDataLength = nullptr;
    decltype(&zbar::zbar_get_symbol_name) symbolName = nullptr;
    decltype(&zbar::zbar_get_addon_name) addonName = nullptr;

    bool Complete() const {
        return scannerCreate && scannerDestroy && imageCreate && imageDestroy && setFormat &&
               setSize && setData && scanImage && firstSymbol && nextSymbol && symbolType &&
               symbolData && symbolDataLength && symbolName && addonName;
    }
};

template <typename Function>
void Find(void* library, const char* name, Function& function) {
    function = LibrarySymbol<Function>(library, name);
}

// All functions, or none without the library.
const Zbar& LoadedZbar() {
    static const Zbar zbar = [] {
        Zbar found;
        void* library = dlopen("libzbar.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return found;
        Find(library, "zbar_image_scanner_create", found.scannerCreate);
        Find(library, "zbar_image_scanner_destroy", found.scannerDestroy);
        Find(library, "zbar_image_create", found.imageCreate);
        Find(library, "zbar_image_destroy", found.imageDestroy);
        Find(library, "zbar_image_set_format", found.setFormat);
        Find(library, "zbar_image_set_size", found.setSize);
        Find(library, "zbar_image_set_data", found.setData);
        Find(library, "zbar_scan_image", found.scanImage);
        Find(library, "zbar_image_first_symbol", found.firstSymbol);
        Find(library, "zbar_symbol_next", found.nextSymbol);
        Find(library, "zbar_symbol_get_type", found.symbolType);
        Find(library, "zbar_symbol_get_data", found.symbolData);
        Find(library, "zbar_symbol_get_data_length", found.symbolDataLength);
        Find(library, "zbar_get_symbol_name", found.symbolName);
        Find(library, "zbar_get_addon_name", found.addonName);
        return found.Complete() ? found : Zbar{};
    }();
    return zbar;
}

struct ScannerDeleter {
    void operator()(zbar::zbar_image_scanner_t* scanner) const {
        LoadedZbar().scannerDestroy(scanner);
    }
};
struct ImageDeleter {
    void operator()(zbar::zbar_image_t* image) const { LoadedZbar().imageDestroy(image); }
};

// The type text: the symbology name immediately followed by the add-on name.
std::string TypeText(const Zbar& zbar, const zbar::zbar_symbol_t* symbol) {
    const zbar::zbar_symbol_type_t type = zbar.symbolType(symbol);
    std::string text = zbar.symbolName(type);
    text += zbar.addonName(type);
    return text;
}

}  // namespace

bool ScanBarcodes(const cv::Mat& image, BarcodeList& list) {
    const Zbar& zbar = LoadedZbar();
    if (!zbar.Complete()) {
        std::fprintf(stderr, "%s", "zbar: the library libzbar.so.0 cannot be loaded\n");
        return false;
    }
    const std::unique_ptr<zbar::zbar_image_scanner_t, ScannerDeleter> scanner(zbar.scannerCreate());
    const std::unique_ptr<zbar::zbar_image_t, ImageDeleter> header(zbar.imageCreate());
    if (!scanner || !header) {
        std::fprintf(stderr, "%s", "zbar: the image scanner cannot be created\n");
        return false;
    }
    const cv::Mat gray = GrayPlane(image);
    if (gray.empty())
        return true;

    zbar.setFormat(header.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar.setSize(header.get(), static_cast<unsigned>(gray.step[0]),
                 static_cast<unsigned>(gray.rows));
    // The header does not own the pixels: no clean-up handler.
    zbar.setData(header.get(), gray.data, gray.step[0] * gray.rows, nullptr);
    zbar.scanImage(scanner.get(), header.get());

    for (const zbar::zbar_symbol_t* symbol = zbar.firstSymbol(header.get()); symbol != nullptr;
         symbol = zbar.nextSymbol(symbol)) {
        if (zbar.symbolType(symbol) == zbar::ZBAR_PARTIAL)
            continue;
        list.push_back(TypeText(zbar, symbol));
        list.emplace_back(zbar.symbolData(symbol), zbar.symbolDataLength(symbol));
    }
    return true;
}

}  // namespace lumigrab
