/*
 * Lists the pixel formats, frame sizes and frame rates a USB camera reports and applies the chosen
 * combination to it. The formats combo box drives the sizes box, and the sizes box drives the
 * frame rates box: a change in one refills the boxes below it from the camera's own lists. The
 * constructor first selects the camera's current format, size and rate, then connects the signals,
 * so the initial fill triggers no refill. On OK a running camera is stopped, given the new stream
 * format and rate, and started again.
 */
#include "ui/StreamFormatDlg.h"

#include "camera/LumigrabClass.h"
#include "camera/usb/UsbCamra.h"
#include "ui/ControlTexts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <linux/videodev2.h>

namespace lumigrab {

namespace {

constexpr ControlText kTexts[] = {
    {"caption", {"视频格式", "視訊格式", "Format"}},
    {"formatLabel", {"格式：", "格式：", "Format:"}},
    {"sizeLabel", {"分辨率：", "解析度：", "Size:"}},
    {"frameRateLabel", {"帧率：", "影格速率：", "Frame rate:"}},
};

// index 0 is the caption and 1 to 3 are the row labels, in the order of kTexts.
const char* Text(int index, int language) {
    return kTexts[index].In(language);
}

// Selects the entry whose data equals value; leaves the first one selected when none does.
void SelectData(QComboBox& box, const QVariant& value) {
    // findData returns -1 when no entry matches, in which case the current selection stays as it
    // is.
    const int index = box.findData(value);
    if (index >= 0)
        box.setCurrentIndex(index);
}

QComboBox* NamedCombo(const char* name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setMinimumWidth(160);
    return box;
}

CUSBCamra* UsbCameraOf(CLumigrabClass& camera) {
    // Null when the main source is not a USB camera; the constructor below dereferences it without
    // checking, so IsOffered must have returned true first.
    return dynamic_cast<CUSBCamra*>(camera.MainSource());
}

}  // namespace

bool CStreamFormatDlg::IsOffered(CLumigrabClass& camera) {
    CUSBCamra* usb = UsbCameraOf(camera);
    // A USB camera that lists no formats offers nothing to choose, so the dialog is not offered
    // either.
    return usb != nullptr && !usb->OfferedFormats().empty();
}

QString CStreamFormatDlg::Caption(int language) {
    return QString::fromUtf8(Text(0, language));
}

CStreamFormatDlg::CStreamFormatDlg(CLumigrabClass& camera, int language, QWidget* parent)
    : QDialog(parent),
      camera_(camera),
      usb_(*UsbCameraOf(camera)),
      offered_(usb_.OfferedFormats()),
      formats_(NamedCombo("formatCombo", this)),
      sizes_(NamedCombo("sizeCombo", this)),
      frameRates_(NamedCombo("frameRateCombo", this)) {
    setObjectName("streamFormatDialog");
    setWindowTitle(Caption(language));
    const FrameFormat current = usb_.StreamFormat();
    // Only these two formats are offered, each only when the camera lists at least one size for
    // it; a camera offering neither leaves the box empty and OK disabled.
    for (const auto& [fourcc, name] :
         {std::pair{V4L2_PIX_FMT_MJPEG, "MJPG"}, std::pair{V4L2_PIX_FMT_YUYV, "YUY2"}}) {
        if (!SizesOf(offered_, fourcc).empty())
            formats_->addItem(name, QVariant::fromValue(fourcc));
    }
    SelectData(*formats_, QVariant::fromValue(current.fourcc));
    FillSizes();
    // The saved size is matched by the QSize each entry carries, so a size the new format does not
    // list leaves the first one selected.
    SelectData(*sizes_, QSize(current.width, current.height));
    FillFrameRates();
    SelectData(*frameRates_, usb_.FrameRate());
    connect(formats_, &QComboBox::currentIndexChanged, this, [this] {
        FillSizes();
        FillFrameRates();
    });
    connect(sizes_, &QComboBox::currentIndexChanged, this, &CStreamFormatDlg::FillFrameRates);

    auto* form = new QFormLayout;
    form->addRow(QString::fromUtf8(Text(1, language)), formats_);
    form->addRow(QString::fromUtf8(Text(2, language)), sizes_);
    form->addRow(QString::fromUtf8(Text(3, language)), frameRates_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // With no format to choose, Chosen would have no fourcc, so OK stays disabled.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(formats_->count() > 0);
    connect(buttons, &QDialogButtonBox::accepted, this, &CStreamFormatDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void CStreamFormatDlg::FillSizes() {
    // Blocking the signal keeps clear and the refill from calling FillFrameRates for each change;
    // the callers refill the rates once the sizes are in place.
    const QSignalBlocker quiet(sizes_);
    sizes_->clear();
    for (const FrameFormat& size : SizesOf(offered_, formats_->currentData().toUInt()))
        sizes_->addItem(QString("%1 x %2").arg(size.width).arg(size.height),
                        QSize(size.width, size.height));
}

void CStreamFormatDlg::FillFrameRates() {
    // The previous rate is kept, so switching to a size that offers the same rate does not reset
    // it.
    const QVariant kept = frameRates_->currentData();
    frameRates_->clear();
    // Without a size, Chosen has no valid frame size, so no rates are asked for.
    if (sizes_->count() > 0)
        for (int rate : usb_.OfferedFrameRates(Chosen()))
            frameRates_->addItem(QString::number(rate), rate);
    // A camera that lists no rate for the size streams at its own.
    frameRates_->setEnabled(frameRates_->count() > 0);
    SelectData(*frameRates_, kept);
}

FrameFormat CStreamFormatDlg::Chosen() const {
    const QSize size = sizes_->currentData().toSize();
    // The fourcc is read back from the entry's data, for example V4L2_PIX_FMT_MJPEG when MJPG is
    // selected.
    return {formats_->currentData().toUInt(), size.width(), size.height()};
}

void CStreamFormatDlg::accept() {
    // -1 stands for "no rate" when the camera listed none for the size and the box is disabled.
    const int rate = frameRates_->count() > 0 ? frameRates_->currentData().toInt() : -1;
    const bool running = usb_.GetState() == kSourceRunning;
    // The new format is set between Stop and Run, and only a camera that was running is started
    // again.
    if (running)
        camera_.Stop();
    usb_.SetStreamFormat(Chosen(), rate);
    if (running)
        camera_.Run();
    QDialog::accept();
}

}  // namespace lumigrab
