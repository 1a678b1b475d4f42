/*
 * Builds a modal dialog with one slider row for each image property (numbers 0 to 9) and camera
 * property (0 to 6) for which the camera reports a usable range and a current value. Moving a
 * slider writes the new position to the camera at once and updates the number beside it. Each row
 * is recorded in controls_ with the camera's default value. The Defaults button moves every slider
 * back to that default, so the same valueChanged path writes the defaults to the camera. Sliders
 * carry names from SliderName, which is how Slider() finds them.
 */
#include "ui/CameraPropertiesDlg.h"

#include "camera/LumigrabClass.h"
#include "ui/ControlTexts.h"
#include "ui/StreamFormatDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace lumigrab {

namespace {

// Image properties 0 to 9 and camera properties 0 to 6, by their numbers.
constexpr ControlText kImageProperties[] = {
    {"brightness", {"亮度", "亮度", "Brightness"}},
    {"contrast", {"对比度", "對比度", "Contrast"}},
    {"hue", {"色调", "色調", "Hue"}},
    {"saturation", {"饱和度", "飽和度", "Saturation"}},
    {"sharpness", {"清晰度", "清晰度", "Sharpness"}},
    {"gamma", {"伽马", "伽瑪", "Gamma"}},
    {"colourEnable", {"彩色", "彩色", "Colour"}},
    {"whiteBalance", {"白平衡", "白平衡", "White balance"}},
    {"backlight", {"逆光对比", "逆光對比", "Backlight compensation"}},
    {"gain", {"增益", "增益", "Gain"}},
};
constexpr ControlText kCameraProperties[] = {
    {"pan", {"全景", "全景", "Pan"}},           {"tilt", {"倾斜", "傾斜", "Tilt"}},
    {"roll", {"滚动", "滾動", "Roll"}},         {"zoom", {"缩放", "縮放", "Zoom"}},
    {"exposure", {"曝光", "曝光", "Exposure"}}, {"iris", {"光圈", "光圈", "Iris"}},
    {"focus", {"焦点", "焦點", "Focus"}},
};
constexpr ControlText kDialogTexts[] = {
    {"caption", {"视频参数", "視訊參數", "Camera properties"}},
    {"defaults", {"默认值", "預設值", "Defaults"}},
};

// Gives names such as "imageProperty3" or "cameraProperty3". The prefix keeps image and camera
// properties with the same number apart. AddControl and Slider must both build names here so the
// lookup matches.
QString SliderName(bool cameraProperty, long property) {
    return QString(cameraProperty ? "cameraProperty%1" : "imageProperty%1").arg(property);
}

}  // namespace

CCameraPropertiesDlg::CCameraPropertiesDlg(CLumigrabClass& camera, int language, QWidget* parent)
    : QDialog(parent), camera_(camera) {
    setObjectName("cameraPropertiesDialog");
    // In() falls back to text 0 for a language outside 0..2.
    setWindowTitle(QString::fromUtf8(kDialogTexts[0].In(language)));
    auto* grid = new QGridLayout;
    // The loop index is the property number passed to the camera, so the table order must follow
    // the camera's numbering.
    for (long i = 0; i < long(std::size(kImageProperties)); ++i)
        AddControl(*grid, false, i, kImageProperties[i].In(language));
    for (long i = 0; i < long(std::size(kCameraProperties)); ++i)
        AddControl(*grid, true, i, kCameraProperties[i].In(language));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* defaults = buttons->addButton(QString::fromUtf8(kDialogTexts[1].In(language)),
                                               QDialogButtonBox::ResetRole);
    // This line must follow both loops, since only they fill controls_. With no offered control
    // the button is disabled.
    defaults->setEnabled(!controls_.empty());
    connect(defaults, &QPushButton::clicked, this, &CCameraPropertiesDlg::RestoreDefaults);
    // Format, size and frame rate have a dialog of their own where the camera offers them.
    if (CStreamFormatDlg::IsOffered(camera)) {
        QPushButton* format =
            buttons->addButton(CStreamFormatDlg::Caption(language), QDialogButtonBox::ActionRole);
        format->setObjectName("formatButton");
        // The format dialog is modal and lives on the stack. An accepted choice sets the flag, and
        // nothing here clears it again.
        connect(format, &QPushButton::clicked, this, [this, language] {
            if (CStreamFormatDlg(camera_, language, this).exec() == QDialog::Accepted)
                streamFormatChosen_ = true;
        });
    }
    // Close has the reject role, so closing always ends exec() with Rejected. Callers learn of a
    // format change through StreamFormatChosen.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

void CCameraPropertiesDlg::AddControl(QGridLayout& grid, bool cameraProperty, long property,
                                      const char* name) {
    PropertyRange range;
    long value = 0, flags = 0;
    // A property is offered only when reading its range returns 0, the range spans more than one
    // value (0..0 is skipped), and reading its value returns 0. Short-circuiting means the value
    // is read only when the range is usable.
    const bool offered = (cameraProperty ? camera_.GetCameraPropertyRange(property, range)
                                         : camera_.GetImagePropertyRange(property, range)) == 0 &&
                         range.maximum > range.minimum &&
                         (cameraProperty ? camera_.GetCameraProperty(property, value, flags)
                                         : camera_.GetImageProperty(property, value, flags)) == 0;
    if (!offered)
        return;
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(SliderName(cameraProperty, property));
    slider->setRange(static_cast<int>(range.minimum), static_cast<int>(range.maximum));
    // A step of 0 or less from the camera becomes 1; for example, step 0 gives a single step of 1.
    slider->setSingleStep(static_cast<int>(std::max(range.step, 1L)));
    // This runs before the valueChanged connections below, so building the dialog writes nothing
    // to the camera. setValue also clamps the value into the range just set.
    slider->setValue(static_cast<int>(value));
    slider->setMinimumWidth(220);
    auto* shown = new QLabel(this);
    shown->setMinimumWidth(36);
    // Shows the slider's clamped value, not the raw camera value.
    shown->setNum(slider->value());
    // Each offered control goes on the row after those already in the grid. Properties that are
    // not offered leave no gap.
    const int row = grid.rowCount();
    grid.addWidget(new QLabel(QString::fromUtf8(name), this), row, 0);
    grid.addWidget(slider, row, 1);
    grid.addWidget(shown, row, 2);
    // Copied by value into the lambda below and into controls_. The slider pointer belongs to the
    // dialog.
    const Control control{cameraProperty, property, range.defaultValue, slider};
    connect(slider, &QSlider::valueChanged, shown, qOverload<int>(&QLabel::setNum));
    // Fires on every position change, including while dragging and when RestoreDefaults moves the
    // slider.
    connect(slider, &QSlider::valueChanged, this,
            [this, control](int position) { Set(control, position); });
    controls_.push_back(control);
}

void CCameraPropertiesDlg::Set(const Control& control, int value) {
    // The int slider position widens to the camera's long value.
    long wanted = value;
    if (control.cameraProperty)
        camera_.SetCameraProperty(control.property, wanted);
    else
        camera_.SetImageProperty(control.property, wanted);
}

void CCameraPropertiesDlg::RestoreDefaults() {
    // setValue clamps the default into the slider's range. It emits valueChanged only when the
    // position actually changes, so a control already at its default is not written again.
    for (const Control& control : controls_)
        control.slider->setValue(static_cast<int>(control.defaultValue));
}

QSlider* CCameraPropertiesDlg::Slider(bool cameraProperty, long property) const {
    // Null when AddControl skipped the property, since no slider with that name exists.
    return findChild<QSlider*>(SliderName(cameraProperty, property));
}

}  // namespace lumigrab
