// File members of CStringAndFilePro: extensions, file types and folders.
#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "util/CodePages.h"
#include "util/StringAndFilePro.h"

namespace lumigrab {
namespace {

// Lowers only A to Z; every other code unit, non-ASCII UTF-16 ones included, passes unchanged.
template <typename Char>
Char AsciiLower(Char c) {
    return c >= Char('A') && c <= Char('Z') ? Char(c - 'A' + 'a') : c;
}

// The extension is taken from the file name only: folders such as ~/.config carry dots too.
template <typename Char>
std::basic_string_view<Char> ExtensionOf(std::basic_string_view<Char> path) {
    // Only '/' separates folders. Traces: "/home/a/.config/app" gives name "app" and no extension;
    // "scan.tar.gz" gives "gz"; ".bashrc" gives "bashrc"; "note." gives an empty view.
    const auto slash = path.rfind(Char('/'));
    const auto name = slash == path.npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind(Char('.'));
    return dot == name.npos ? std::basic_string_view<Char>() : name.substr(dot + 1);
}

// Returns 0 with the lowered extension and its terminator in `out`, or kExtensionTooLong leaving
// `out` untouched; a null path counts as empty and yields "" with 0.
template <typename Char>
int CopyExtension(const Char* path, Char (&out)[CStringAndFilePro::kMaxExtensionLength + 1]) {
    const auto extension = ExtensionOf(path == nullptr ? std::basic_string_view<Char>() : path);
    if (extension.size() > CStringAndFilePro::kMaxExtensionLength) {
        return CStringAndFilePro::kExtensionTooLong;
    }
    std::transform(extension.begin(), extension.end(), out, AsciiLower<Char>);
    // The size is at most kMaxExtensionLength here, so the terminator always fits in the last
    // slot.
    out[extension.size()] = Char{};
    return 0;
}

struct ExtensionType {
    std::string_view extension;
    int type;
};

// Keys are lowercase because lookups use the lowered extension, so "JPG" and "Jpg" both reach
// kFileTypeJpeg.
constexpr std::array<ExtensionType, 23> kExtensionTypes = {{
    {"jpg", CStringAndFilePro::kFileTypeJpeg},    {"jpeg", CStringAndFilePro::kFileTypeJpeg},
    {"bmp", CStringAndFilePro::kFileTypeBmp},     {"png", CStringAndFilePro::kFileTypePng},
    {"gif", CStringAndFilePro::kFileTypeGif},     {"tga", CStringAndFilePro::kFileTypeTga},
    {"ras", CStringAndFilePro::kFileTypeRas},     {"pcx", CStringAndFilePro::kFileTypePcx},
    {"tif", CStringAndFilePro::kFileTypeTiff},    {"tiff", CStringAndFilePro::kFileTypeTiff},
    {"pdf", CStringAndFilePro::kFileTypePdf},     {"asf", CStringAndFilePro::kFileTypeAsf},
    {"avi", CStringAndFilePro::kFileTypeAvi},     {"mp4", CStringAndFilePro::kFileTypeMp4},
    {"wmv", CStringAndFilePro::kFileTypeWmv},     {"txt", CStringAndFilePro::kFileTypeTxt},
    {"doc", CStringAndFilePro::kFileTypeWord},    {"docx", CStringAndFilePro::kFileTypeWord},
    {"xls", CStringAndFilePro::kFileTypeExcel},   {"xlsx", CStringAndFilePro::kFileTypeExcel},
    {"rar", CStringAndFilePro::kFileTypeArchive}, {"zip", CStringAndFilePro::kFileTypeArchive},
    {"exe", CStringAndFilePro::kFileTypeExe},
}};

// An extension that is too long or missing from the table gives kFileTypeUnknown; no extension at
// all gives kFileTypeNone. Example: "scan.TIFF" lowers to "tiff" and returns kFileTypeTiff.
template <typename Char>
int FileTypeOf(const Char* path) {
    Char extension[CStringAndFilePro::kMaxExtensionLength + 1] = {};
    if (CopyExtension(path, extension) != 0) {
        return CStringAndFilePro::kFileTypeUnknown;
    }
    const std::basic_string_view<Char> found(extension);
    if (found.empty()) {
        return CStringAndFilePro::kFileTypeNone;
    }
    for (const auto& entry : kExtensionTypes) {
        // Compares code unit by code unit, so char16_t extensions match the ASCII keys directly.
        if (std::ranges::equal(found, entry.extension)) {
            return entry.type;
        }
    }
    return CStringAndFilePro::kFileTypeUnknown;
}

// True when `path` already is a folder; otherwise everything before the last '/' is taken as the
// folder and created with its parents. "data/out/a.jpg" creates "data/out", "data/out" creates
// only "data", and a name without '/' gives false.
bool MakeFolderOf(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (path.empty()) {
        return false;
    }
    if (fs::is_directory(path, error)) {
        return true;
    }
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return false;
    }
    // A path such as "/a.jpg" leaves nothing before the slash, so the root is used.
    const fs::path folder = slash == 0 ? "/" : path.substr(0, slash);
    fs::create_directories(folder, error);
    return !error && fs::is_directory(folder, error);
}

}  // namespace

int CStringAndFilePro::GetFileExtensionName(const char* path,
                                            char (&extension)[kMaxExtensionLength + 1]) {
    return CopyExtension(path, extension);
}

int CStringAndFilePro::GetFileExtensionName(const char16_t* path,
                                            char16_t (&extension)[kMaxExtensionLength + 1]) {
    return CopyExtension(path, extension);
}

int CStringAndFilePro::CheckFileType(const char* path) {
    return FileTypeOf(path);
}

int CStringAndFilePro::CheckFileType(const char16_t* path) {
    return FileTypeOf(path);
}

bool CStringAndFilePro::CheckPath(const char* path) {
    return path != nullptr && MakeFolderOf(path);
}

bool CStringAndFilePro::CheckPath(const char16_t* path) {
    if (path == nullptr) {
        return false;
    }
    // The wide path is converted to UTF-8 first; a conversion that gives nothing makes the check
    // false.
    const auto narrow = codepage::Utf16ToUtf8(path);
    return narrow && MakeFolderOf(*narrow);
}

}  // namespace lumigrab
