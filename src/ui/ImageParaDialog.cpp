/*
 * Builds the image settings page and moves values between a SystemSettings record and its
 * controls. InitFromSettings keeps a copy of the record, fills the size list from the catalogue
 * for the current role and shows the record's values. ApplyToSettings checks the edits and writes
 * them back, returning false at the first bad field. RestoreDefaults resets only the controls. In
 * document mode, picking a size recalculates both DPI fields from the catalogue's default size.
 */
#include "ui/ImageParaDialog.h"

#include "ui/SettingsTexts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <climits>

namespace lumigrab {
namespace {

// A label's index is its button id and the value stored in IMG_FORMAT, so the order matters; the
// eight entries are ids 0 to 7.
constexpr const char* kFormatLabels[] = {"默认",  "*.BMP", "*.JPG", "*.PNG",
                                         "*.TIF", "*.GIF", "*.TGA", "*.RAS"};
// Ids 0 to 3, stored in VDO_FORMAT.
constexpr const char* kVideoLabels[] = {"*.ASF", "*.AVI", "*.WMV", "*.MP4"};

// The label gets no text here; it is found and filled by its object name when SetLanguageTexts
// runs.
QLabel* Label(QWidget* parent, const char* objectName) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    return label;
}

// Ticks the button of `id`, or none when there is no such button.
void Tick(QButtonGroup& group, int id) {
    // An exclusive group refuses to untick its checked button, so exclusivity is lifted while
    // every button is set. An id with no button, such as 9, leaves all of them unticked.
    group.setExclusive(false);
    for (QAbstractButton* button : group.buttons())
        button->setChecked(group.id(button) == id);
    group.setExclusive(true);
}

}  // namespace

CImageParaDialog::CImageParaDialog(IUiPort& ui, ICaptureSizeCatalogue* sizes,
                                   std::function<void()> calibrate, std::string applicationName,
                                   QWidget* parent)
    : CSettingsPage(ui, parent),
      sizes_(sizes),
      calibrate_(std::move(calibrate)),
      applicationName_(std::move(applicationName)) {
    auto* imageGroup = new QGroupBox(this);
    imageGroup->setObjectName("imageGroup");
    auto* grid = new QGridLayout(imageGroup);
    xDpi_ = DigitsEdit("xDpiEdit");
    yDpi_ = DigitsEdit("yDpiEdit");
    quality_ = new QSlider(Qt::Horizontal, this);
    quality_->setObjectName("jpegQualitySlider");
    // The slider value goes straight into JPGQuality, so its range is the stored range.
    quality_->setRange(0, 100);
    sizeList_ = new QComboBox(this);
    sizeList_->setObjectName("sizeList");
    grid->addWidget(Label(this, "xDpiLabel"), 0, 0);
    grid->addWidget(xDpi_, 0, 1);
    grid->addWidget(Label(this, "yDpiLabel"), 0, 2);
    grid->addWidget(yDpi_, 0, 3);
    grid->addWidget(Label(this, "jpegQualityLabel"), 1, 0);
    grid->addWidget(quality_, 1, 1, 1, 2);
    grid->addWidget(Label(this, "jpegQualityHighLabel"), 1, 3);
    grid->addWidget(Label(this, "sizeLabel"), 2, 0);
    grid->addWidget(sizeList_, 2, 1, 1, 3);
    const char* cutEdits[] = {"cutLeftEdit", "cutTopEdit", "cutRightEdit", "cutBottomEdit"};
    const char* cutLabels[] = {"cutLeftLabel", "cutTopLabel", "cutRightLabel", "cutBottomLabel"};
    for (int i = 0; i < 4; ++i) {
        cuts_[i] = DigitsEdit(cutEdits[i]);
        // Cuts fill two rows of two pairs: left at (3, 0), top at (3, 2), right at (4, 0), bottom
        // at (4, 2).
        grid->addWidget(Label(this, cutLabels[i]), 3 + i / 2, (i % 2) * 2);
        grid->addWidget(cuts_[i], 3 + i / 2, (i % 2) * 2 + 1);
    }

    auto* formatGroup = new QGroupBox(this);
    formatGroup->setObjectName("formatGroup");
    auto* formatGrid = new QGridLayout(formatGroup);
    formats_ = new QButtonGroup(this);
    videoFormats_ = new QButtonGroup(this);
    formatGrid->addWidget(Label(this, "imageFormatLabel"), 0, 0);
    for (int i = 0; i < 8; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(kFormatLabels[i]), this);
        radio->setObjectName(QStringLiteral("formatRadio%1").arg(i));
        formats_->addButton(radio, i);
        // Two rows of four image formats starting at column 1; row 2 is left for the video
        // formats.
        formatGrid->addWidget(radio, i / 4, 1 + i % 4);
    }
    formatGrid->addWidget(Label(this, "videoFormatLabel"), 2, 0);
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(kVideoLabels[i]), this);
        radio->setObjectName(QStringLiteral("videoRadio%1").arg(i));
        videoFormats_->addButton(radio, i);
        formatGrid->addWidget(radio, 2, 1 + i);
    }
    auto* calibrateButton = new QPushButton(this);
    calibrateButton->setObjectName("calibrateButton");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(imageGroup);
    layout->addWidget(formatGroup);
    layout->addWidget(calibrateButton, 0, Qt::AlignRight);

    // activated fires only on a user's choice, not on the setCurrentIndex calls in
    // InitFromSettings, so loading a record never rewrites the DPI fields.
    connect(sizeList_, &QComboBox::activated, this, [this] { SizeChosen(); });
    connect(calibrateButton, &QPushButton::clicked, this, [this] { Calibrate(); });
}

// Returns a reference into the record passed in, so writes through it change that record; Document
// and any unlisted role both end at documentDevice.
DeviceDescriptor& CImageParaDialog::RunningDevice(SystemSettings& record) const {
    switch (CurrentRole(record.deviceMode)) {
        case DeviceRole::Portrait:
            return record.portraitDevice;
        case DeviceRole::Additional:
            return record.additionalDevice;
        case DeviceRole::Document:
            break;
    }
    return record.documentDevice;
}

bool CImageParaDialog::DocumentMode() const {
    return CurrentRole(record_.deviceMode) == DeviceRole::Document;
}

// The kept copy feeds SizeChosen, RestoreDefaults and Calibrate later on. The result tells whether
// the catalogue offered any size.
bool CImageParaDialog::InitFromSettings(SystemSettings record) {
    record_ = std::move(record);
    const DeviceRole role = CurrentRole(record_.deviceMode);
    DeviceDescriptor& device = RunningDevice(record_);
    // Cleared before refilling, so repeated calls do not pile up entries.
    sizeList_->clear();
    if (sizes_) {
        for (const SizeItem& size : sizes_->OfferedSizes(role, device))
            sizeList_->addItem(QString::fromStdString(SizeItemText(size)));
    }
    // A camera that offers no size still shows the record's other values; its size stays.
    xDpi_->setText(QString::number(record_.XDPI));
    // The DPI, quality and cut fields are filled whether or not any size was offered.
    yDpi_->setText(QString::number(record_.YDPI));
    quality_->setValue(record_.JPGQuality);
    const int cuts[] = {record_.CutLeft, record_.CutTop, record_.CutRight, record_.CutBottom};
    for (int i = 0; i < 4; ++i)
        cuts_[i]->setText(QString::number(cuts[i]));
    // Index 0 comes first, so the first offered size stays shown when SelectSize finds no match.
    sizeList_->setCurrentIndex(0);
    SelectSize({device.captureWidth, device.captureHeight});
    // An IMG_FORMAT outside 0 to 7 falls back to id 0. The video id is passed as it is, so an
    // unknown value ticks no video button.
    Tick(*formats_, record_.IMG_FORMAT >= 0 && record_.IMG_FORMAT <= 7 ? record_.IMG_FORMAT : 0);
    Tick(*videoFormats_, record_.VDO_FORMAT);
    SetLanguageTexts(record_.Current);
    return sizeList_->count() > 0;
}

void CImageParaDialog::SelectSize(const SizeItem& size) {
    // A prefix match is enough, so entries with extra text after the size still match; with no
    // match the current index stays.
    const int found =
        sizeList_->findText(QString::fromStdString(SizeItemText(size)), Qt::MatchStartsWith);
    if (found >= 0)
        sizeList_->setCurrentIndex(found);
}

void CImageParaDialog::SizeChosen() {
    // Only the document device's resolution follows the chosen size, and only when a catalogue
    // exists.
    if (!DocumentMode() || !sizes_)
        return;
    int dpi = 0;
    // Uses the document device as loaded into record_, not as edited on the page; dpi is filled
    // through the out parameter.
    const auto defaults = sizes_->DefaultCaptureSize(record_.documentDevice, dpi);
    const auto chosen = ParseSizeItem(sizeList_->currentText().toStdString());
    if (!defaults || !chosen)
        return;
    // Both fields get the same number when ResolutionForWidth yields one; otherwise the typed
    // values stay.
    if (const auto resolution = ResolutionForWidth(dpi, chosen->width, defaults->width)) {
        xDpi_->setText(QString::number(*resolution));
        yDpi_->setText(QString::number(*resolution));
    }
}

bool CImageParaDialog::ApplyToSettings(SystemSettings& record) {
    failedField_ = nullptr;
    int xDpi = 0, yDpi = 0;
    int cuts[4] = {};
    // DPI must be 1 to 500 and each cut 0 or more. Every check runs before any write, so a failure
    // leaves the record untouched.
    if (!TakeInteger(*xDpi_, 1, 500, xDpi) || !TakeInteger(*yDpi_, 1, 500, yDpi))
        return false;
    for (int i = 0; i < 4; ++i) {
        if (!TakeInteger(*cuts_[i], 0, INT_MAX, cuts[i]))
            return false;
    }
    record.XDPI = xDpi;
    record.YDPI = yDpi;
    record.JPGQuality = quality_->value();
    record.CutLeft = cuts[0];
    record.CutTop = cuts[1];
    record.CutRight = cuts[2];
    record.CutBottom = cuts[3];
    // An empty list never stores a size: the record keeps the one it has.
    if (const auto size = ParseSizeItem(sizeList_->currentText().toStdString())) {
        // The device is picked from the deviceMode of the record being written, not from record_.
        DeviceDescriptor& device = RunningDevice(record);
        device.captureWidth = size->width;
        device.captureHeight = size->height;
    }
    // checkedId is -1 when no button is ticked, and then the record keeps its previous format.
    if (formats_->checkedId() >= 0)
        record.IMG_FORMAT = formats_->checkedId();
    if (videoFormats_->checkedId() >= 0)
        record.VDO_FORMAT = videoFormats_->checkedId();
    return true;
}

bool CImageParaDialog::RestoreDefaults() {
    // A deviceMode outside 0 to 6 refuses the reset and leaves every control as it is.
    if (record_.deviceMode < 0 || record_.deviceMode > 6)
        return false;
    std::optional<SizeItem> size;
    if (DocumentMode()) {
        const DeviceDescriptor& device = record_.documentDevice;
        int dpi = 0;
        size = sizes_ ? sizes_->DefaultCaptureSize(device, dpi) : std::nullopt;
        int xDpi = dpi, yDpi = dpi;
        // Without a catalogue row, the descriptor's own size and DPI stand in.
        if (!size) {  // no catalogue row: the descriptor's own values
            size = SizeItem{device.captureWidth, device.captureHeight};
            xDpi = device.xDpi;
            yDpi = device.yDpi;
        }
        // A descriptor DPI below 1 leaves the typed DPI fields alone.
        if (xDpi >= 1 && yDpi >= 1) {
            xDpi_->setText(QString::number(xDpi));
            yDpi_->setText(QString::number(yDpi));
        }
    } else if (sizes_) {
        // Outside document mode only the size resets, to the model's preview size; the DPI fields
        // keep their text.
        size = sizes_->PortraitPreviewSize(RunningDevice(record_).modelCode);
    }
    // Defaults: quality 70, zero cuts and the first image and video radios; the size is selected
    // only when one was found.
    quality_->setValue(70);
    for (QLineEdit* cut : cuts_)
        cut->setText(QStringLiteral("0"));
    Tick(*formats_, 0);
    Tick(*videoFormats_, 0);
    if (size)
        SelectSize(*size);
    return true;
}

void CImageParaDialog::SetLanguageTexts(int language) {
    ApplyControlTexts(*this, ImagePageTexts(), language);
}

void CImageParaDialog::Calibrate() {
    // The prompt, in the record's language, is shown before the calibration callback; with no
    // callback only the prompt appears.
    ui_.ShowMessage(CalibrationPrompt(record_.Current), applicationName_, MessageIcon::None);
    if (calibrate_)
        calibrate_();
}

}  // namespace lumigrab
