/*
 * Builds the watermark settings page and moves values between its controls and a SystemSettings
 * record. The constructor lays out a content group (date mark, custom text) and a properties group
 * (position, size, colour, transparency) and wires the custom check box to the text edit.
 * InitFromSettings fills the controls from a record, ApplyToSettings checks the input and writes
 * it back, and RestoreDefaults resets the controls. SetLanguageTexts sets the control texts and
 * refills both lists for a language, and it also keeps that language for later error messages.
 */
#include "ui/WaterMarkDialog.h"

#include "app/SettingsRules.h"
#include "ui/SettingsTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <climits>

namespace lumigrab {
namespace {

// A label owned by parent, carrying an object name and an optional fixed text.
QLabel* Label(QWidget* parent, const char* objectName, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    return label;
}

}  // namespace

CWaterMarkDialog::CWaterMarkDialog(IUiPort& ui, QWidget* parent) : CSettingsPage(ui, parent) {
    auto* content = new QGroupBox(this);
    content->setObjectName("contentGroup");
    dateMark_ = new QCheckBox(this);
    dateMark_->setObjectName("dateMarkBox");
    custom_ = new QCheckBox(this);
    custom_->setObjectName("customBox");
    text_ = new QLineEdit(this);
    text_->setObjectName("watermarkTextEdit");
    auto* contentGrid = new QGridLayout(content);
    contentGrid->addWidget(dateMark_, 0, 0);
    contentGrid->addWidget(custom_, 1, 0);
    contentGrid->addWidget(text_, 1, 1);

    auto* properties = new QGroupBox(this);
    properties->setObjectName("propertiesGroup");
    position_ = new QComboBox(this);
    position_->setObjectName("positionList");
    size_ = DigitsEdit("watermarkSizeEdit");
    colour_ = new QComboBox(this);
    colour_->setObjectName("colourList");
    transparency_ = new QSlider(Qt::Horizontal, this);
    transparency_->setObjectName("transparencySlider");
    // The same 0 to 100 range that ApplyToSettings accepts from the mirroring edit.
    transparency_->setRange(0, 100);
    transparencyEdit_ = new QLineEdit(this);
    transparencyEdit_->setObjectName("transparencyEdit");
    // Read-only because it only mirrors the slider; ApplyToSettings reads the transparency from
    // this edit, not from the slider.
    transparencyEdit_->setReadOnly(true);
    auto* grid = new QGridLayout(properties);
    grid->addWidget(Label(this, "positionLabel"), 0, 0);
    grid->addWidget(position_, 0, 1, 1, 3);
    grid->addWidget(Label(this, "watermarkSizeLabel"), 1, 0);
    grid->addWidget(size_, 1, 1, 1, 3);
    grid->addWidget(Label(this, "colourLabel"), 2, 0);
    grid->addWidget(colour_, 2, 1, 1, 3);
    grid->addWidget(Label(this, "transparencyLabel"), 3, 0);
    grid->addWidget(transparency_, 3, 1, 1, 2);
    grid->addWidget(transparencyEdit_, 3, 3);
    grid->addWidget(Label(this, "transparencyLowLabel", QStringLiteral("0")), 4, 1);
    grid->addWidget(Label(this, "transparencyHighLabel", QStringLiteral("100")), 4, 2,
                    Qt::AlignRight);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(content);
    layout->addWidget(properties);
    layout->addStretch();

    // Lists start in language 0 with the first item selected.
    RefillList(*position_, PositionItems(), 0);
    RefillList(*colour_, ColourItems(), 0);
    // The text edit is enabled only while the custom box is checked; the connection below keeps
    // that in step.
    text_->setEnabled(false);
    connect(custom_, &QCheckBox::toggled, text_, &QLineEdit::setEnabled);
    // Refreshed when the slider handle is released.
    connect(transparency_, &QSlider::sliderReleased, this,
            [this] { transparencyEdit_->setText(QString::number(transparency_->value())); });
}

bool CWaterMarkDialog::InitFromSettings(SystemSettings record) {
    // The texts and lists are set for the record's language first, so the position and colour
    // chosen below apply to the refilled lists.
    SetLanguageTexts(record.Current);
    dateMark_->setChecked(record.DateMark);
    custom_->setChecked(record.Custom);
    text_->setEnabled(record.Custom);
    // A position outside 0 to 4 falls back to 4, the default RestoreDefaults uses: 7 gives 4, -1
    // gives 4.
    position_->setCurrentIndex(record.Position >= 0 && record.Position < 5 ? record.Position : 4);
    size_->setText(QString::number(record.Size));
    colour_->setCurrentIndex(WatermarkItemOfColour(record.Color));
    transparency_->setValue(record.Transparency);
    transparencyEdit_->setText(QString::number(record.Transparency));
    text_->setText(QString::fromStdString(record.Name));
    return true;
}

bool CWaterMarkDialog::ApplyToSettings(SystemSettings& record) {
    failedField_ = nullptr;
    // Checked custom text may not be empty; the record stays untouched.
    if (custom_->isChecked() && text_->text().isEmpty()) {
        ui_.ShowMessage(EmptyWatermarkText(language_), "", MessageIcon::Error);
        return false;
    }
    int size = 0, transparency = 0;
    // Size may be any non-negative int and transparency 0 to 100. Both checks come before any
    // write, so a failed apply leaves the record as it was.
    if (!TakeInteger(*size_, 0, INT_MAX, size) ||
        !TakeInteger(*transparencyEdit_, 0, 100, transparency)) {
        return false;
    }
    record.DateMark = dateMark_->isChecked();
    record.Custom = custom_->isChecked();
    // The text is saved even when the custom box is unchecked.
    record.Name = text_->text().toStdString();
    record.Position = position_->currentIndex();
    record.Size = size;
    record.Transparency = transparency;
    record.Color = WatermarkColourOfItem(colour_->currentIndex());
    return true;
}

// The custom text itself is kept; only its edit is disabled.
bool CWaterMarkDialog::RestoreDefaults() {
    dateMark_->setChecked(false);
    custom_->setChecked(false);
    text_->setEnabled(false);
    position_->setCurrentIndex(4);
    size_->setText(QStringLiteral("96"));
    colour_->setCurrentIndex(0);
    transparency_->setValue(50);
    transparencyEdit_->setText(QStringLiteral("50"));
    return true;
}

void CWaterMarkDialog::SetLanguageTexts(int language) {
    // Kept for the language of the error message in ApplyToSettings.
    language_ = language;
    ApplyControlTexts(*this, WatermarkPageTexts(), language);
    RefillList(*position_, PositionItems(), language);
    RefillList(*colour_, ColourItems(), language);
}

}  // namespace lumigrab
