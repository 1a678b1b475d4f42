// The settings dialog: four pages (image, watermark, device, advanced) on a copy of the settings
// record. OK lets every page write into the copy and closes only when all accept; a page that
// refuses a value keeps the dialog open on that value's field. Cancel discards the copy. The
// defaults button resets the pages, not the copy.
//
// Thread rule: thread-bound to the user-interface thread.
#pragma once

#include "app/SettingsRules.h"
#include "app/SystemSettings.h"
#include "app/UiPort.h"
#include "ui/AdvancedSettingDialog.h"

#include <QDialog>

#include <array>
#include <functional>
#include <string>

class QTabWidget;

namespace lumigrab {

class CSettingsPage;

struct SettingsDialogServices {
    IUiPort* ui = nullptr;
    ICaptureSizeCatalogue* sizes = nullptr;  // none: no capture size is offered
    std::function<void()> calibrate;         // the main window's DPI calibration
    CAdvancedSettingDialog::ChooseFolder chooseFolder = &CAdvancedSettingDialog::BrowseForFolder;
    std::string applicationName;
};

class CSystemInfoDialog : public QDialog {
public:
    enum Page { kImagePage, kWatermarkPage, kDevicePage, kAdvancedPage };

    // Opens on the record's settings page with every page filled from it.
    CSystemInfoDialog(const SystemSettings& record, SettingsDialogServices services,
                      QWidget* parent = nullptr);

    // The copy, as the pages wrote it at OK (with the page shown then as its settings page).
    const SystemSettings& Record() const { return record_; }
    CSettingsPage& PageAt(Page page) const { return *pages_[page]; }
    QTabWidget& Tabs() const { return *tabs_; }

    void accept() override;
    void RestoreDefaults();

private:
    void SetLanguageTexts(int language);

    SystemSettings record_;
    QTabWidget* tabs_;
    std::array<CSettingsPage*, 4> pages_;
};

}  // namespace lumigrab
