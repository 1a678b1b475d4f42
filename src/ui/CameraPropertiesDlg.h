// The camera's own property dialog: one slider per control the camera offers (the image
// properties brightness to gain, the camera properties pan to focus), each set on the camera
// as it moves, and a button that puts every control back to the camera's default.
// A USB camera adds a button for its format, size and frame rate dialog.
//
// Thread rule: a modal dialog on the user-interface thread; the camera stays with its owner.
#pragma once

#include <QDialog>

#include <vector>

class QGridLayout;
class QSlider;

namespace lumigrab {

class CLumigrabClass;

class CCameraPropertiesDlg : public QDialog {
    Q_OBJECT

public:
    CCameraPropertiesDlg(CLumigrabClass& camera, int language, QWidget* parent = nullptr);

    // The slider of a control ("imageProperty3", "cameraProperty4"), or null when the camera
    // does not offer it.
    QSlider* Slider(bool cameraProperty, long property) const;
    // True once the format dialog opened from here was confirmed: the camera streams another
    // format, size or frame rate.
    bool StreamFormatChosen() const { return streamFormatChosen_; }

private:
    struct Control {
        bool cameraProperty;
        long property;
        long defaultValue;
        QSlider* slider;
    };
    // A row for the control when the camera offers it (a range and a current value).
    void AddControl(QGridLayout& grid, bool cameraProperty, long property, const char* name);
    void Set(const Control& control, int value);
    void RestoreDefaults();

    CLumigrabClass& camera_;
    std::vector<Control> controls_;
    bool streamFormatChosen_ = false;
};

}  // namespace lumigrab
