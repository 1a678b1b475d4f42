// The image page of the settings dialog: resolution, JPEG quality, capture size of the running
// camera, trim margins, image and video formats, and the DPI calibration button.
//
// Thread rule: thread-bound to the user-interface thread.
#pragma once

#include "app/SettingsRules.h"
#include "ui/SettingsPage.h"

#include <functional>
#include <string>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QSlider;

namespace lumigrab {

class CImageParaDialog : public CSettingsPage {
public:
    // `sizes` may be null (no size offered); `calibrate` runs the main window's calibration.
    CImageParaDialog(IUiPort& ui, ICaptureSizeCatalogue* sizes, std::function<void()> calibrate,
                     std::string applicationName, QWidget* parent = nullptr);

    bool InitFromSettings(SystemSettings record) override;
    bool ApplyToSettings(SystemSettings& record) override;
    bool RestoreDefaults() override;
    void SetLanguageTexts(int language) override;

private:
    DeviceDescriptor& RunningDevice(SystemSettings& record) const;
    bool DocumentMode() const;
    void SelectSize(const SizeItem& size);
    void SizeChosen();
    void Calibrate();

    ICaptureSizeCatalogue* sizes_;
    std::function<void()> calibrate_;
    std::string applicationName_;
    SystemSettings record_;
    QLineEdit* xDpi_;
    QLineEdit* yDpi_;
    QSlider* quality_;
    QComboBox* sizeList_;
    QLineEdit* cuts_[4];
    QButtonGroup* formats_;
    QButtonGroup* videoFormats_;
};

}  // namespace lumigrab
