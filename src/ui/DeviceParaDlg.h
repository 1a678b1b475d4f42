// The device page of the settings dialog: print scale, shutter sound, high-speed mode,
// picture-in-picture and the function of the device key.
//
// Thread rule: thread-bound to the user-interface thread.
#pragma once

#include "ui/SettingsPage.h"

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace lumigrab {

class CDeviceParaDlg : public CSettingsPage {
public:
    explicit CDeviceParaDlg(IUiPort& ui, QWidget* parent = nullptr);

    bool InitFromSettings(SystemSettings record) override;
    bool ApplyToSettings(SystemSettings& record) override;
    bool RestoreDefaults() override;
    void SetLanguageTexts(int language) override;

private:
    QRadioButton* ownScale_;
    QRadioButton* scaled_;
    QCheckBox* sound_;
    QCheckBox* highSpeed_;
    QCheckBox* pictureInPicture_;
    QComboBox* keyFunction_;
};

}  // namespace lumigrab
