// The advanced page of the settings dialog: storage folder and date sub-folders, shadow removal,
// deformation, several documents, barcode text file and folders, orientation detection, keeping
// the single images, noise size. The language, English OCR, extra information and second-cut
// controls are hidden: they carry their values through the dialog unchanged.
//
// Thread rule: thread-bound to the user-interface thread.
#pragma once

#include "ui/SettingsPage.h"

#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace lumigrab {

class CAdvancedSettingDialog : public CSettingsPage {
public:
    // The folder browser: the chosen folder, or nothing when the user closed it.
    using ChooseFolder = std::function<std::optional<std::string>(const std::string& start)>;
    static std::optional<std::string> BrowseForFolder(const std::string& start);

    CAdvancedSettingDialog(IUiPort& ui, ChooseFolder chooseFolder = &BrowseForFolder,
                           QWidget* parent = nullptr);

    bool InitFromSettings(SystemSettings record) override;
    bool ApplyToSettings(SystemSettings& record) override;
    bool RestoreDefaults() override;
    void SetLanguageTexts(int language) override;

private:
    void ChangeFolder();
    QCheckBox* Box(const char* objectName);

    ChooseFolder chooseFolder_;
    std::string folder_;
    std::string extraInfo_;
    QLineEdit* folderEdit_;
    QCheckBox* dateFolder_;
    QCheckBox* shadow_;
    QCheckBox* deformation_;
    QCheckBox* multiObject_;
    QCheckBox* barcodeText_;
    QCheckBox* orientation_;
    QCheckBox* keepImages_;
    QCheckBox* barcodeFolder_;
    QLineEdit* noiseSize_;
    QComboBox* language_;
    QCheckBox* englishOcr_;
    QCheckBox* extraInfoBox_;
    QCheckBox* secondCut_;
    QLineEdit* secondCutEdit_;
};

}  // namespace lumigrab
