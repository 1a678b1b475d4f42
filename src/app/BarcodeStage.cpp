#include "app/BarcodeStage.h"

#include "app/NameRules.h"
#include "app/Naming.h"
#include "output/AtomicFile.h"
#include "recognition/BarcodeJson.h"
#include "recognition/RecognizeBarcodes.h"

#include <array>
#include <system_error>

namespace lumigrab {
namespace {

using Texts = std::array<const char*, 3>;

constexpr int kBlackAndWhite = 2;

const char* Pick(const Texts& texts, int language) {
    return language >= 0 && language < 3 ? texts[language] : "";
}

bool CollectsCandidateNames(const SystemSettings& settings) {
    return settings.MERGE || settings.PDFORTIF != 0;
}

// A code's text may name a file or folder when it passes the check of chosen names; the
// allowance for "_NN", "-N" and the extension covers every use.
bool IsUsableName(const std::string& text) {
    return CheckChosenName(text, 0) == NameCheck::Accepted;
}

std::filesystem::path WithTextExtension(const std::filesystem::path& base) {
    std::filesystem::path file = base;
    file += ".txt";
    return file;
}

// Writes a new file under a name nothing has; `taken` tells when another file had it.
bool WriteNewFile(const std::filesystem::path& file, const std::string& bytes, bool& taken) {
    AtomicFile out(file, ReplacePolicy::ClaimNew);
    std::string error;
    if (!out.Open(&error)) {
        taken = out.NameTaken();
        return false;
    }
    return WriteAllBytes(out.Fd(), bytes.data(), bytes.size(), error) && out.Commit(&error);
}

}  // namespace

const char* BarcodeNotRecognizedText(int language) {
    static const Texts texts = {"没有识别出条形码/二维码", "沒有識別出條碼/二維碼",
                                "It does not recognize a barcode/QR-code"};
    return Pick(texts, language);
}

const char* BarcodeSavedInText(int language) {
    static const Texts texts = {"条形码/二维码内容保存在", "條碼/二維碼內容儲存在",
                                "Barcode/QR-code saved in"};
    return Pick(texts, language);
}

const char* BarcodeSpecialCharactersText(int language) {
    static const Texts texts = {
        "条形码/二维码中含有特殊字符，不能作为文件名", "條碼/二維碼中含有特殊字元不能作為檔案名",
        "Barcode/QR-code contains special characters so that can not be used as file name"};
    return Pick(texts, language);
}

bool CBarcodeStage::Run(const SystemSettings& settings, const std::vector<cv::Mat>& images,
                        std::filesystem::path& workingPath,
                        std::vector<std::string>& barcodeNames) {
    const std::filesystem::path effective = settings.effectiveFolder;
    // Pages after a separator sheet go into its folder; this happens before recognition, so
    // a page that turns out to be a separator sheet is redirected too.
    if (settings.MULTIDOC && settings.RECOGNIZE && !CollectsCandidateNames(settings) &&
        !currentFolder_.empty()) {
        const std::filesystem::path inside = workingPath.lexically_relative(effective);
        if (!inside.empty() && *inside.begin() != "..")
            workingPath = effective / currentFolder_ / inside;
    }
    if (!settings.RECOGNIZE)
        return true;

    BarcodeList codes;
    for (const cv::Mat& image : images)
        ReadImageBarcodes(image, settings.COLOR == kBlackAndWhite, codes);
    const int language = settings.Current;

    if (CollectsCandidateNames(settings)) {
        for (size_t code = 0; code < BarcodeCount(codes); ++code) {
            if (IsUsableName(BarcodeData(codes, code)))
                barcodeNames.push_back(BarcodeData(codes, code));
        }
        return true;
    }
    if (codes.empty()) {
        if (!settings.MULTIDOC)
            ui_.ShowMessage(BarcodeNotRecognizedText(language), "", MessageIcon::None);
        return true;
    }
    if (settings.BARCODETOFILE) {
        WriteBarcodeFile(settings, workingPath, *BuildBarcodeJson(codes));
        return true;
    }
    const std::string& name = BarcodeData(codes, 0);
    if (settings.MULTIDOC) {
        // A separator sheet: it opens the folder and is not saved itself.
        OpenBarcodeFolder(settings, name);
        return false;
    }
    if (IsUsableName(name)) {
        workingPath = workingPath.parent_path() / name;
    } else {
        ui_.ShowMessage(BarcodeSpecialCharactersText(language), "", MessageIcon::Error);
    }
    return true;
}

void CBarcodeStage::OpenBarcodeFolder(const SystemSettings& settings, const std::string& name) {
    const bool usable = IsUsableName(name);
    const std::filesystem::path folder = std::filesystem::path(settings.effectiveFolder) / name;
    std::error_code error;
    if (usable && std::filesystem::create_directory(folder, error)) {
        currentFolder_ = name;
        return;
    }
    ui_.ShowMessage(kBarcodeFolderText, kBarcodeFolderCaption, MessageIcon::None);
    // A repeated code finds its folder already there: it stays the target of the following
    // captures. A link of that name is not followed.
    const bool isFolder = std::filesystem::symlink_status(folder, error).type() ==
                          std::filesystem::file_type::directory;
    currentFolder_ = usable && isFolder ? name : "";
}

void CBarcodeStage::WriteBarcodeFile(const SystemSettings& settings, std::filesystem::path& working,
                                     const std::string& json) {
    // The text file's name is chosen by the program, so it never replaces a file that is
    // there: image and text move on together to the next free base name.
    bool taken = false;
    if (!WriteNewFile(WithTextExtension(working), json, taken) && taken) {
        working = UnusedBasePath(working);
        taken = false;
        if (!WriteNewFile(WithTextExtension(working), json, taken))
            return;
    }
    ui_.ShowMessage(std::string(BarcodeSavedInText(settings.Current)) + " " +
                        WithTextExtension(working).string() + " !",
                    "", MessageIcon::Information);
}

}  // namespace lumigrab
