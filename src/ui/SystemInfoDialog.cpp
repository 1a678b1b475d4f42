/*
 * Builds the four-page settings dialog, puts its texts in the record's language and passes a copy
 * of the record through the pages. Construction fills every page from the copy; OK lets the pages
 * write into a second copy in a fixed order and stores that copy only when all of them accept. The
 * defaults button asks each page in turn to reset its own controls.
 */
#include "ui/SystemInfoDialog.h"

#include "ui/DeviceParaDlg.h"
#include "ui/ImageParaDialog.h"
#include "ui/SettingsTexts.h"
#include "ui/WaterMarkDialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lumigrab {
namespace {

constexpr LanguageTexts kCaption = {"设置系统参数", "系統參數設定", "Preference"};

}  // namespace

CSystemInfoDialog::CSystemInfoDialog(const SystemSettings& record, SettingsDialogServices services,
                                     QWidget* parent)
    : QDialog(parent), record_(record) {
    setObjectName("systemInfoDialog");
    IUiPort& ui = *services.ui;
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("pageTabs");
    // The array's order must match the Page enum, because PageAt and the tab indexes both use the
    // enum values.
    pages_ = {
        new CImageParaDialog(ui, services.sizes, services.calibrate, services.applicationName),
        new CWaterMarkDialog(ui), new CDeviceParaDlg(ui),
        new CAdvancedSettingDialog(ui, services.chooseFolder)};
    for (CSettingsPage* page : pages_)
        tabs_->addTab(page, QString());

    auto* buttons = new QDialogButtonBox(this);
    auto* defaults = buttons->addButton(QString(), QDialogButtonBox::ResetRole);
    defaults->setObjectName("defaultsButton");
    buttons->addButton(QDialogButtonBox::Ok)->setObjectName("okButton");
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName("cancelButton");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(defaults, &QPushButton::clicked, this, [this] { RestoreDefaults(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);

    SetLanguageTexts(record_.Current);
    tabs_->setCurrentIndex(
        record_.settingsPage >= 0 && record_.settingsPage < 4 ? record_.settingsPage : 0);
    for (CSettingsPage* page : pages_)
        page->InitFromSettings(record_);
}

void CSystemInfoDialog::SetLanguageTexts(int language) {
    // An unknown language sets only the tab titles, to the simplified ones.
    if (language >= 0 && language < 3) {
        setWindowTitle(QString::fromUtf8(kCaption[language]));
        ApplyControlTexts(*this, SettingsHostTexts(), language);
    }
    for (int page = 0; page < 4; ++page)
        tabs_->setTabText(page, QString::fromUtf8(TabTitle(page)[TextLanguage(language)]));
}

void CSystemInfoDialog::accept() {
    // The pages write into a copy, so a refusal halfway leaves record_ as it was.
    SystemSettings written = record_;
    // The device page is applied last; the first page that refuses stops the loop, and the pages
    // after it do not write.
    for (Page page : {kImagePage, kWatermarkPage, kAdvancedPage, kDevicePage}) {
        CSettingsPage& at = *pages_[page];
        if (!at.ApplyToSettings(written)) {
            // A refused number: show its field. A missing watermark text: stay where we are.
            if (QWidget* field = at.FailedField()) {
                tabs_->setCurrentIndex(page);
                field->setFocus();
            }
            return;
        }
    }
    // The page shown at OK is stored so that the next opening starts on it.
    written.settingsPage = tabs_->currentIndex();
    record_ = written;
    QDialog::accept();
}

void CSystemInfoDialog::RestoreDefaults() {
    for (Page page : {kImagePage, kWatermarkPage, kAdvancedPage, kDevicePage}) {
        // A page that refuses its reset stops the pages after it from being reset.
        if (!pages_[page]->RestoreDefaults())
            break;
    }
}

}  // namespace lumigrab
