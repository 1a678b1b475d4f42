// The main window: the live preview on the left of a control panel, the logo box and the
// thumbnail strip at the left edge. It shows the controller's state and forwards every user
// action to it; it decides nothing itself.
//
// Layout, left to right: logo box over the four thumbnail slots; the preview area (one display
// widget per camera role, placed by the device mode); the panel with the camera group, the
// naming group, the crop and image-type groups, the output check boxes, the big command
// buttons, the settings / camera / exit buttons and the owner line.
//
// Accelerators: Space and Ctrl+E capture; Ctrl+Q and O capture as PDF; P and Ctrl+W the
// device key; Esc closes. The single letters never fire while a text field has the focus.
//
// Thread rule: a widget on the user-interface thread, like the controller it drives.
#pragma once

#include "app/DeviceModes.h"
#include "app/UiPort.h"

#include <QWidget>

#include <array>
#include <memory>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;

namespace lumigrab {

class CMyComboBox;
class CCollectorHost;
class CObjectContainer;
class LogoBox;
class MainController;
class ThumbnailStripView;

class CLumigrabDlg : public QWidget {
    Q_OBJECT

public:
    // Hands the controller its preview displays and the preview area; call Start on the
    // controller afterwards, then ShowBranding.
    CLumigrabDlg(MainController& controller, IUiPort& ui, QWidget* parent = nullptr);
    ~CLumigrabDlg() override;

    // Title, logo and owner line from the controller's branding record.
    void ShowBranding();
    // Draws the controller's state, layout and thumbnails afresh.
    void Refresh();

    CObjectContainer* Display(DeviceRole role) const;
    ThumbnailStripView* Thumbnails() const { return thumbnails_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildCameraGroup();
    QWidget* BuildNamingGroup();
    QWidget* BuildCropGroup();
    QWidget* BuildImageTypeGroup();
    QWidget* BuildOutputChecks();
    QWidget* BuildCommandButtons();
    QWidget* BuildPanelButtons();
    void BuildAccelerators();
    // The settings dialog; its OK installs the record and re-applies it.
    void OpenSettings();
    void ConnectController();
    // Connects a control's signal to a controller action, then draws the state again.
    template <typename Sender, typename Signal, typename Action>
    void Forward(Sender* sender, Signal signal, Action action);

    void ApplyTexts(int language);
    void ShowState();
    void ShowLayout();
    void ShowThumbnails();
    void EditPrefixList();
    // The property dialogs of the current role's cameras, one after the other.
    void ShowCameraProperties();
    void ChoosePrefix(const std::string& prefix);
    // True while a text field has the keyboard focus (single-letter accelerators are typing).
    bool TextFieldHasFocus() const;

    MainController& controller_;
    IUiPort& ui_;
    int language_ = -1;
    std::unique_ptr<CCollectorHost> collectors_;

    LogoBox* logo_ = nullptr;
    ThumbnailStripView* thumbnails_ = nullptr;
    QWidget* previewArea_ = nullptr;
    std::array<CObjectContainer*, kRoleCount> displays_{};

    QSlider* exposureSlider_ = nullptr;
    QLineEdit* exposureEdit_ = nullptr;
    QCheckBox* autoExposure_ = nullptr;
    QButtonGroup* namingRules_ = nullptr;
    CMyComboBox* prefixCombo_ = nullptr;
    QLineEdit* indexEdit_ = nullptr;
    QButtonGroup* cropModes_ = nullptr;
    QButtonGroup* colourModes_ = nullptr;
    std::array<QCheckBox*, 3> outputChecks_{};
    QCheckBox* barcodeCheck_ = nullptr;
    QPushButton* captureButton_ = nullptr;
    QPushButton* capturePdfButton_ = nullptr;
    QLabel* ownerLine_ = nullptr;
};

}  // namespace lumigrab
