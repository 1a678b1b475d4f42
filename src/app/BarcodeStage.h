// The barcode stage of a capture's save: the codes on the captured pages name the saved file,
// open a barcode sub-folder for the following captures (separator sheets), go into a JSON
// text file beside the image, or become candidate names of the merged image, PDF or TIF.
// Every text that comes from a code and names a file or a folder passes the one check of
// chosen names (CheckChosenName): a code can never lead out of the storage folder.
//
// Thread-bound: used by the thread that runs the captures; one object lives as long as the
// program, because the current barcode folder outlives every capture.
#pragma once

#include "app/ImageSaver.h"
#include "app/UiPort.h"

#include <string>

namespace lumigrab {

// The stage's texts by language index (0 simplified Chinese, 1 traditional Chinese, 2
// English); empty for any other index.
const char* BarcodeNotRecognizedText(int language);
const char* BarcodeSavedInText(int language);
const char* BarcodeSpecialCharactersText(int language);
// The separator sheet's folder cannot be made: this text in every language, with the caption
// kBarcodeFolderCaption.
inline constexpr const char* kBarcodeFolderText = "重复的条码或含有特殊字符不能作为目录";
inline constexpr const char* kBarcodeFolderCaption = "提示";

class CBarcodeStage : public IBarcodeStage {
public:
    explicit CBarcodeStage(IUiPort& ui) : ui_(ui) {}

    // See IBarcodeStage; the settings copy decides the use (RECOGNIZE, MULTIDOC,
    // BARCODETOFILE, MERGE, PDFORTIF), the colour mode and the language of the messages.
    bool Run(const SystemSettings& settings, const std::vector<cv::Mat>& images,
             std::filesystem::path& workingPath, std::vector<std::string>& barcodeNames) override;

    // The sub-folder of the effective folder that receives the captures after a separator
    // sheet; empty when there is none.
    const std::string& CurrentFolder() const { return currentFolder_; }

private:
    void OpenBarcodeFolder(const SystemSettings& settings, const std::string& name);
    void WriteBarcodeFile(const SystemSettings& settings, std::filesystem::path& working,
                          const std::string& json);

    IUiPort& ui_;
    std::string currentFolder_;
};

}  // namespace lumigrab
