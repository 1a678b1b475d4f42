/*
 * Builds the advanced settings page and moves its values between a SystemSettings record and the
 * controls. The constructor only creates and lays out the widgets. InitFromSettings then fills
 * them from a record, ApplyToSettings checks the noise size and writes every field back, and
 * RestoreDefaults resets the controls without touching a record. The storage folder and the extra
 * information text live in folder_ and extraInfo_ rather than in a control, since the folder edit
 * is read-only and the extra information has only a check box. Folder choice goes through the
 * injected chooseFolder_, so the file dialog can be replaced.
 */
#include "ui/AdvancedSettingDialog.h"

#include "app/DefaultFolder.h"
#include "app/StorageLayout.h"
#include "ui/SettingsTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lumigrab {

std::optional<std::string> CAdvancedSettingDialog::BrowseForFolder(const std::string& start) {
    // QFileDialog returns an empty string when the user cancels, which becomes nullopt; the start
    // folder and the chosen path pass through as UTF-8.
    const QString chosen = QFileDialog::getExistingDirectory(
        nullptr, QString::fromUtf8(ChooseFolderTitle()), QString::fromStdString(start));
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.toStdString();
}

// Each box is parented to the page, so Qt destroys it with the page; the object name is how
// findChild finds a control, as InitFromSettings does for the language label.
QCheckBox* CAdvancedSettingDialog::Box(const char* objectName) {
    auto* box = new QCheckBox(this);
    box->setObjectName(objectName);
    return box;
}

CAdvancedSettingDialog::CAdvancedSettingDialog(IUiPort& ui, ChooseFolder chooseFolder,
                                               QWidget* parent)
    : CSettingsPage(ui, parent), chooseFolder_(std::move(chooseFolder)) {
    auto* storage = new QGroupBox(this);
    storage->setObjectName("storageGroup");
    folderEdit_ = new QLineEdit(this);
    folderEdit_->setObjectName("folderEdit");
    folderEdit_->setReadOnly(true);
    auto* change = new QPushButton(this);
    change->setObjectName("changeFolderButton");
    dateFolder_ = Box("dateFolderBox");
    auto* storageGrid = new QGridLayout(storage);
    storageGrid->addWidget(folderEdit_, 0, 0);
    storageGrid->addWidget(change, 0, 1);
    storageGrid->addWidget(dateFolder_, 1, 0);

    auto* other = new QGroupBox(this);
    other->setObjectName("otherGroup");
    shadow_ = Box("shadowBox");
    deformation_ = Box("deformationBox");
    multiObject_ = Box("multiObjectBox");
    barcodeText_ = Box("barcodeTextBox");
    orientation_ = Box("orientationBox");
    keepImages_ = Box("keepImagesBox");
    barcodeFolder_ = Box("barcodeFolderBox");
    englishOcr_ = Box("englishOcrBox");
    extraInfoBox_ = Box("extraInfoBox");
    secondCut_ = Box("secondCutBox");
    noiseSize_ = DigitsEdit("noiseSizeEdit");
    secondCutEdit_ = new QLineEdit(this);
    secondCutEdit_->setObjectName("secondCutEdit");
    language_ = new QComboBox(this);
    language_->setObjectName("languageList");
    for (const char* item : LanguageItems())
        language_->addItem(QString::fromUtf8(item));
    auto* noiseLabel = new QLabel(this);
    noiseLabel->setObjectName("noiseSizeLabel");
    auto* languageLabel = new QLabel(this);
    languageLabel->setObjectName("languageLabel");
    auto* grid = new QGridLayout(other);
    // Ten check boxes take rows 0 to 9 across both columns, so the second-cut edit lands on row
    // 10, the noise label and edit on row 11 and the language label and list on row 12.
    QCheckBox* boxes[] = {shadow_,     deformation_,   multiObject_, barcodeText_,  orientation_,
                          keepImages_, barcodeFolder_, englishOcr_,  extraInfoBox_, secondCut_};
    int row = 0;
    for (QCheckBox* box : boxes)
        grid->addWidget(box, row++, 0, 1, 2);
    grid->addWidget(secondCutEdit_, row++, 0, 1, 2);
    grid->addWidget(noiseLabel, row, 0);
    grid->addWidget(noiseSize_, row++, 1);
    grid->addWidget(languageLabel, row, 0);
    grid->addWidget(language_, row++, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(storage);
    layout->addWidget(other);
    layout->addStretch();
    // The button is only a local here; its one link to the page is this connection to
    // ChangeFolder.
    connect(change, &QPushButton::clicked, this, [this] { ChangeFolder(); });
}

bool CAdvancedSettingDialog::InitFromSettings(SystemSettings record) {
    // Set only through Sys.ini: hidden, but they carry their values through the dialog.
    for (QWidget* hidden : {static_cast<QWidget*>(findChild<QLabel*>("languageLabel")),
                            static_cast<QWidget*>(language_), static_cast<QWidget*>(englishOcr_),
                            static_cast<QWidget*>(extraInfoBox_), static_cast<QWidget*>(secondCut_),
                            static_cast<QWidget*>(secondCutEdit_)}) {
        hidden->setVisible(false);
    }
    // The read-only edit only displays folder_, while ApplyToSettings reads folder_, so the two
    // are set together.
    folder_ = record.FOLDPATH;
    folderEdit_->setText(QString::fromStdString(folder_));
    dateFolder_->setChecked(record.DATEFOLDER);
    shadow_->setChecked(record.SHADOW);
    deformation_->setChecked(record.DEFORMATION);
    barcodeFolder_->setChecked(record.MULTIDOC);
    multiObject_->setChecked(record.ISMUTICUTPAGE);
    barcodeText_->setChecked(record.BARCODETOFILE);
    orientation_->setChecked(record.DOCCHECK);
    keepImages_->setChecked(record.SRC);
    noiseSize_->setText(QString::number(record.NoiseSize));
    language_->setCurrentIndex(TextLanguage(record.Current));
    englishOcr_->setChecked(record.ENGOCR);
    // The text itself has no control: it is kept here and written back only while the box stays
    // checked, so an empty ExtraInfo starts unchecked.
    extraInfo_ = record.ExtraInfo;
    extraInfoBox_->setChecked(!record.ExtraInfo.empty());
    secondCut_->setChecked(record.SecondCut);
    secondCutEdit_->setText(QString::fromStdString(record.SecondCutPara));
    // Called last so the control texts follow the language stored in the record.
    SetLanguageTexts(record.Current);
    return true;
}

bool CAdvancedSettingDialog::ApplyToSettings(SystemSettings& record) {
    // Cleared first; the noise size is checked against the bounds 1 and 20 before any field is
    // written, so a rejected value returns false with the record unchanged.
    failedField_ = nullptr;
    int noiseSize = 0;
    if (!TakeInteger(*noiseSize_, 1, 20, noiseSize))
        return false;
    // effectiveFolder below is derived from these two fields and the current clock, so they must
    // be assigned first.
    record.DATEFOLDER = dateFolder_->isChecked();
    record.FOLDPATH = folder_;
    // The folder itself is made when the first file goes there.
    record.effectiveFolder =
        EffectiveFolder(record.FOLDPATH, record.DATEFOLDER, NameClock::Now()).string();
    record.SHADOW = shadow_->isChecked();
    record.DEFORMATION = deformation_->isChecked();
    record.MULTIDOC = barcodeFolder_->isChecked();
    record.ISMUTICUTPAGE = multiObject_->isChecked();
    record.BARCODETOFILE = barcodeText_->isChecked();
    record.DOCCHECK = orientation_->isChecked();
    record.SRC = keepImages_->isChecked();
    record.NoiseSize = noiseSize;
    record.Current = language_->currentIndex();
    record.ENGOCR = englishOcr_->isChecked();
    record.SecondCut = secondCut_->isChecked();
    record.SecondCutPara = secondCutEdit_->text().toStdString();
    // An unchecked box clears the stored text; checking it again while the dialog is open brings
    // extraInfo_ back.
    record.ExtraInfo = extraInfoBox_->isChecked() ? extraInfo_ : std::string();
    return true;
}

// The language list keeps its index and the noise size returns to 5; no record changes until
// ApplyToSettings runs.
bool CAdvancedSettingDialog::RestoreDefaults() {
    englishOcr_->setChecked(false);
    dateFolder_->setChecked(false);
    folder_ = DefaultFolder();  // made on disk when missing
    folderEdit_->setText(QString::fromStdString(folder_));
    for (QCheckBox* box : {shadow_, deformation_, barcodeFolder_, multiObject_, barcodeText_,
                           orientation_, keepImages_}) {
        box->setChecked(false);
    }
    noiseSize_->setText(QStringLiteral("5"));
    extraInfo_.clear();
    extraInfoBox_->setChecked(false);
    secondCut_->setChecked(false);
    secondCutEdit_->clear();
    return true;
}

void CAdvancedSettingDialog::SetLanguageTexts(int language) {
    ApplyControlTexts(*this, AdvancedPageTexts(), language);
}

void CAdvancedSettingDialog::ChangeFolder() {
    // Without a chooser, or when the chooser returns nothing, folder_ stays as it was; the edit is
    // rewritten either way.
    if (chooseFolder_) {
        if (const auto chosen = chooseFolder_(folder_))
            folder_ = *chosen;
    }
    folderEdit_->setText(QString::fromStdString(folder_));
}

}  // namespace lumigrab
