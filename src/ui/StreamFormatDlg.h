// The USB camera's stream dialog: the pixel format (MJPG or YUY2), the frame size from the
// camera's own list and the frame rate the camera lists for that size. OK sets the camera up
// with the three through its own operations (a running preview is stopped for it and started
// again); Cancel leaves the camera as it was.
//
// Thread rule: a modal dialog on the user-interface thread; the camera stays with its owner.
#pragma once

#include "camera/usb/V4l2Formats.h"

#include <QDialog>

#include <vector>

class QComboBox;

namespace lumigrab {

class CLumigrabClass;
class CUSBCamra;

class CStreamFormatDlg : public QDialog {
    Q_OBJECT

public:
    // Only for a facade that offers the dialog (see IsOffered).
    CStreamFormatDlg(CLumigrabClass& camera, int language, QWidget* parent = nullptr);

    // The facade's main source is a USB camera that is attached and lists formats: other
    // kinds of source, and a USB camera without device, have nothing to choose from.
    static bool IsOffered(CLumigrabClass& camera);
    // The dialog's caption, also the text of the button that opens it.
    static QString Caption(int language);

    void accept() override;

private:
    void FillSizes();
    void FillFrameRates();
    FrameFormat Chosen() const;

    CLumigrabClass& camera_;
    CUSBCamra& usb_;
    std::vector<FrameFormat> offered_;
    QComboBox* formats_;
    QComboBox* sizes_;
    QComboBox* frameRates_;
};

}  // namespace lumigrab
