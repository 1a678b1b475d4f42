// The watermark page of the settings dialog: date and custom text, position, size, colour and
// transparency of the watermark.
//
// Thread rule: thread-bound to the user-interface thread.
#pragma once

#include "ui/SettingsPage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSlider;

namespace lumigrab {

class CWaterMarkDialog : public CSettingsPage {
public:
    explicit CWaterMarkDialog(IUiPort& ui, QWidget* parent = nullptr);

    bool InitFromSettings(SystemSettings record) override;
    bool ApplyToSettings(SystemSettings& record) override;
    bool RestoreDefaults() override;
    void SetLanguageTexts(int language) override;

private:
    int language_ = 0;
    QCheckBox* dateMark_;
    QCheckBox* custom_;
    QLineEdit* text_;
    QComboBox* position_;
    QLineEdit* size_;
    QComboBox* colour_;
    QSlider* transparency_;
    QLineEdit* transparencyEdit_;
};

}  // namespace lumigrab
