/*
 * Builds the device settings page from two group boxes. Captions come from DevicePageTexts,
 * matched by objectName. InitFromSettings first sets which controls are enabled and visible from
 * the device descriptor, mode and model class, then loads the values. ApplyToSettings writes the
 * values back, and RestoreDefaults resets everything except the shutter sound.
 */
#include "ui/DeviceParaDlg.h"

#include "ui/SettingsTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lumigrab {

CDeviceParaDlg::CDeviceParaDlg(IUiPort& ui, QWidget* parent) : CSettingsPage(ui, parent) {
    auto* printGroup = new QGroupBox(this);
    printGroup->setObjectName("printGroup");
    ownScale_ = new QRadioButton(this);
    ownScale_->setObjectName("ownScaleRadio");
    scaled_ = new QRadioButton(this);
    scaled_->setObjectName("scaledRadio");
    auto* printLayout = new QVBoxLayout(printGroup);
    printLayout->addWidget(ownScale_);
    printLayout->addWidget(scaled_);

    auto* deviceGroup = new QGroupBox(this);
    deviceGroup->setObjectName("deviceGroup");
    sound_ = new QCheckBox(this);
    sound_->setObjectName("shutterSoundBox");
    highSpeed_ = new QCheckBox(this);
    highSpeed_->setObjectName("highSpeedBox");
    pictureInPicture_ = new QCheckBox(this);
    pictureInPicture_->setObjectName("pictureInPictureBox");
    auto* keyLabel = new QLabel(this);
    keyLabel->setObjectName("keyFunctionLabel");
    keyFunction_ = new QComboBox(this);
    keyFunction_->setObjectName("keyFunctionList");
    auto* deviceLayout = new QVBoxLayout(deviceGroup);
    // The casts give the initializer list one element type, QWidget*.
    for (QWidget* widget : {static_cast<QWidget*>(sound_), static_cast<QWidget*>(highSpeed_),
                            static_cast<QWidget*>(pictureInPicture_),
                            static_cast<QWidget*>(keyLabel), static_cast<QWidget*>(keyFunction_)}) {
        deviceLayout->addWidget(widget);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(printGroup);
    layout->addWidget(deviceGroup);
    layout->addStretch();
    // Fills the key list in language 0 so it has items before InitFromSettings selects one.
    RefillList(*keyFunction_, KeyFunctionItems(), 0);
}

bool CDeviceParaDlg::InitFromSettings(SystemSettings record) {
    const DeviceDescriptor& document = record.documentDevice;
    // Portrait and additional modes run no document camera whose stream could change.
    const bool secondRoleShown =
        record.deviceMode == 1 || record.deviceMode == 2 || record.deviceMode == 5;
    // High speed is offered only when the document device streams MJPG or has a still pin, and
    // only outside modes 1, 2 and 5.
    highSpeed_->setEnabled((document.streamsMjpg || document.hasStillPin) && !secondRoleShown);
    // Model classes 1 and 2 have no second camera to show inside the document's picture; the
    // box still carries its value.
    pictureInPicture_->setVisible(record.modelClass != 1 && record.modelClass != 2);
    // A TYPE other than 0 or 1 leaves both radios unchecked.
    ownScale_->setChecked(record.TYPE == 0);
    scaled_->setChecked(record.TYPE == 1);
    // One box stands for two fields: it is checked if either is set, and ApplyToSettings writes
    // both fields from it.
    highSpeed_->setChecked(record.MJPGMODE || record.StillCapture);
    pictureInPicture_->setChecked(record.TwoIMAGEIN1);
    sound_->setChecked(record.Play);
    SetLanguageTexts(record.Current);
    // Set after SetLanguageTexts has refilled the list. Any KEYFUNC other than 1 selects item 0.
    keyFunction_->setCurrentIndex(record.KEYFUNC == 1 ? 1 : 0);
    return true;
}

bool CDeviceParaDlg::ApplyToSettings(SystemSettings& record) {
    failedField_ = nullptr;
    // With neither radio checked, TYPE keeps its value.
    if (ownScale_->isChecked() || scaled_->isChecked())
        record.TYPE = scaled_->isChecked() ? 1 : 0;
    record.MJPGMODE = highSpeed_->isChecked();
    record.StillCapture = highSpeed_->isChecked();
    record.TwoIMAGEIN1 = pictureInPicture_->isChecked();
    // Stored as the index; an empty list would give -1.
    record.KEYFUNC = keyFunction_->currentIndex();
    record.Play = sound_->isChecked();
    return true;
}

bool CDeviceParaDlg::RestoreDefaults() {
    pictureInPicture_->setChecked(true);
    ownScale_->setChecked(true);
    highSpeed_->setChecked(false);
    keyFunction_->setCurrentIndex(0);
    return true;  // the shutter sound keeps its state
}

void CDeviceParaDlg::SetLanguageTexts(int language) {
    ApplyControlTexts(*this, DevicePageTexts(), language);
    RefillList(*keyFunction_, KeyFunctionItems(), language);
}

}  // namespace lumigrab
