/*
 * Builds the main window: a thumbnail strip under the logo, a preview area with one display per
 * device role, and a right-hand control panel, all wired to MainController. User actions become
 * controller calls. The window redraws from the controller through ShowState, ShowLayout and
 * ShowThumbnails, after forwarded actions and on the controller's change signals. Object names
 * link widgets to the style sheet, the text tables and the findChild lookups, so they must agree.
 * Both closeEvent and the destructor call Shutdown.
 */
#include "ui/LumigrabDlg.h"

#include "app/CameraCaptureSizes.h"
#include "app/MainController.h"
#include "camera/LumigrabClass.h"
#include "ui/CameraPropertiesDlg.h"
#include "ui/CollectorHost.h"
#include "ui/ControlTexts.h"
#include "ui/DialogFileName.h"
#include "ui/Icons.h"
#include "ui/LogoBox.h"
#include "ui/MatImage.h"
#include "ui/ObjectContainer.h"
#include "ui/PrefixComboBox.h"
#include "ui/SystemInfoDialog.h"
#include "ui/ThumbnailStripView.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSlider>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <opencv2/imgproc.hpp>

#include <climits>
#include <type_traits>

namespace lumigrab {

namespace {

// A calm, light look: the product's grey background (243, 243, 243), white controls, one
// accent colour for the capture button and the highlights.
constexpr const char* kStyle = R"(
#mainWindow { background: #f3f3f3; }
QGroupBox { border: 1px solid #d5d9df; border-radius: 6px; margin-top: 9px; background: #fafafa;
            padding: 6px 6px 4px 6px; font-weight: 600; color: #3a4656; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 4px; }
QRadioButton, QCheckBox, QLabel { font-weight: normal; color: #2f3b4c; }
QPushButton { border: 1px solid #c9ced6; border-radius: 5px; background: #ffffff;
              padding: 5px 8px; color: #2f3b4c; }
QPushButton:hover { background: #eef3fb; border-color: #2d6cdf; }
QPushButton:pressed { background: #dde7f8; }
QPushButton:disabled { color: #a0a6ae; background: #f5f6f7; border-color: #e0e3e8; }
#captureButton { background: #2d6cdf; color: #ffffff; border: none; font-size: 15px;
                 font-weight: 600; padding: 8px; }
#captureButton:hover { background: #245bc0; }
#captureButton:pressed { background: #1d4b9f; }
QToolButton { border: 1px solid #c9ced6; border-radius: 5px; background: #ffffff; padding: 3px; }
QToolButton:hover { background: #eef3fb; border-color: #2d6cdf; }
QToolButton:pressed { background: #dde7f8; }
QToolButton:disabled { background: #f5f6f7; border-color: #e0e3e8; }
QLineEdit, QComboBox { border: 1px solid #c9ced6; border-radius: 4px; background: #ffffff;
                       padding: 2px 4px; min-height: 20px; }
QLineEdit:read-only { background: #f5f6f7; }
#previewArea { background: #ffffff; border: 1px solid #d5d9df; }
#ownerLine { color: #6b7685; }
)";

// Fixed widths for the control panel and the thumbnail strip; the preview area takes all remaining
// width.
constexpr int kPanelWidth = 268;
constexpr int kStripWidth = 130;

// Indexes a three-name table by role number, so only 0, 1 and 2 are valid.
const char* DisplayName(int role) {
    static constexpr const char* kNames[] = {"documentDisplay", "portraitDisplay",
                                             "additionalDisplay"};
    return kNames[role];
}

// The id given here is the value idClicked reports and TickOnly selects by.
QRadioButton* Radio(const char* name, QButtonGroup* group, int id, QWidget* parent) {
    auto* radio = new QRadioButton(parent);
    radio->setObjectName(name);
    group->addButton(radio, id);
    return radio;
}

QCheckBox* Check(const char* name, QWidget* parent) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(name);
    return box;
}

// TabFocus makes the button reachable by Tab but not focused by a click, so clicking leaves the
// keyboard focus where it was.
QToolButton* CameraButton(const char* name, IconKind icon, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(MakeIcon(icon));
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(40, 34);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// The default ink matches the text colour in kStyle; the capture button passes white for its
// accent background.
QPushButton* CommandButton(const char* name, IconKind icon, QWidget* parent,
                           const QColor& ink = QColor(0x2f, 0x3b, 0x4c)) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setIcon(MakeIcon(icon, ink));
    button->setIconSize(QSize(18, 18));
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// Ticks the button with `id` in an exclusive group, or none for an id it does not have.
void TickOnly(QButtonGroup* group, int id) {
    // Blocks the group's own signals while ticking. A known id is ticked directly and exclusivity
    // unticks the rest; an unknown one, such as -1, clears all buttons.
    QSignalBlocker quiet(group);
    if (QAbstractButton* button = group->button(id)) {
        button->setChecked(true);
        return;
    }
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons())
        button->setChecked(false);
    group->setExclusive(true);
}

// An empty picture gives a null image and 8-bit three-channel data passes unchanged. One channel
// is converted from grey, and anything else is converted as four-channel BGRA.
QImage ThumbnailImage(const cv::Mat& picture) {
    if (picture.empty())
        return {};
    if (picture.type() == CV_8UC3)
        return ImageOfBgr(picture);
    cv::Mat bgr;
    cv::cvtColor(picture, bgr, picture.channels() == 1 ? cv::COLOR_GRAY2BGR : cv::COLOR_BGRA2BGR);
    return ImageOfBgr(bgr);
}

}  // namespace

CLumigrabDlg::CLumigrabDlg(MainController& controller, IUiPort& ui, QWidget* parent)
    : QWidget(parent), controller_(controller), ui_(ui) {
    setObjectName("mainWindow");
    setWindowTitle("Lumigrab");
    setWindowIcon(MakeIcon(IconKind::Program));
    // Without this attribute, a plain QWidget would not paint the style sheet's background.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(kStyle);

    auto* strip = new QWidget(this);
    strip->setFixedWidth(kStripWidth);
    auto* stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(10);
    logo_ = new LogoBox(strip);
    thumbnails_ = new ThumbnailStripView(strip);
    stripLayout->addWidget(logo_);
    stripLayout->addWidget(thumbnails_, 1);

    previewArea_ = new QWidget(this);
    previewArea_->setObjectName("previewArea");
    previewArea_->setAttribute(Qt::WA_StyledBackground);
    previewArea_->setMinimumSize(480, 360);
    previewArea_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Resizes of the preview area reach eventFilter, which reports the new size to the controller.
    previewArea_->installEventFilter(this);
    for (int role = 0; role < kRoleCount; ++role) {
        auto* display = new CObjectContainer(previewArea_);
        display->setObjectName(DisplayName(role));
        display->hide();
        // The facade is looked up on every call, so a display shows whichever camera fills its
        // role at that moment, or nothing when there is none.
        display->SetPreviewSource([&controller, role]() -> CShowVideoPro* {
            CLumigrabClass* facade = controller.Facade(static_cast<DeviceRole>(role));
            return facade ? facade->Preview() : nullptr;
        });
        // The controller keeps the display pointers; previewArea_ owns the widgets.
        controller_.SetPreviewDisplay(static_cast<DeviceRole>(role), display);
        displays_[role] = display;
    }

    auto* panel = new QWidget(this);
    panel->setFixedWidth(kPanelWidth);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(6);
    panelLayout->addWidget(BuildCameraGroup());
    panelLayout->addWidget(BuildNamingGroup());
    panelLayout->addWidget(BuildCropGroup());
    panelLayout->addWidget(BuildImageTypeGroup());
    panelLayout->addWidget(BuildOutputChecks());
    panelLayout->addStretch(1);
    panelLayout->addWidget(BuildCommandButtons());
    panelLayout->addWidget(BuildPanelButtons());
    ownerLine_ = new QLabel(panel);
    ownerLine_->setObjectName("ownerLine");
    ownerLine_->setAlignment(Qt::AlignCenter);
    ownerLine_->setWordWrap(true);
    ownerLine_->hide();
    panelLayout->addWidget(ownerLine_);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->addWidget(strip);
    layout->addWidget(previewArea_, 1);
    layout->addWidget(panel);

    BuildAccelerators();
    ConnectController();
    // Texts start in language 0; ShowState switches them once the controller's state names another
    // language.
    ApplyTexts(0);
    resize(1240, 700);
    // The controller places the previews from the start, before the window is first shown.
    this->layout()->activate();
    controller_.SetPreviewArea(cv::Rect(0, 0, previewArea_->width(), previewArea_->height()));
}

// Shutdown runs before the child widgets are deleted, while the displays still exist.
CLumigrabDlg::~CLumigrabDlg() {
    // The previews draw into the display widgets until their cameras are gone.
    controller_.Shutdown();
}

QWidget* CLumigrabDlg::BuildCameraGroup() {
    auto* group = new QGroupBox(this);
    group->setObjectName("cameraGroup");
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    const std::pair<const char*, IconKind> kButtons[] = {
        {"rotateLeftButton", IconKind::RotateLeft},
        {"rotate180Button", IconKind::Rotate180},
        {"rotateRightButton", IconKind::RotateRight},
        {"switchButton", IconKind::SwitchCamera},
        {"focusButton", IconKind::Focus}};
    // These buttons get no member pointers; ConnectController finds them again by object name.
    for (const auto& [name, icon] : kButtons)
        buttons->addWidget(CameraButton(name, icon, group));
    buttons->addStretch(1);

    auto* label = new QLabel(group);
    label->setObjectName("exposureLabel");
    // The range is left unset here; ShowState sets it from the controller's exposure state.
    exposureSlider_ = new QSlider(Qt::Horizontal, group);
    exposureSlider_->setObjectName("exposureSlider");
    exposureSlider_->setFocusPolicy(Qt::TabFocus);
    exposureEdit_ = new QLineEdit(group);
    exposureEdit_->setObjectName("exposureEdit");
    // The edit only displays the slider value: it is read-only and never takes focus.
    exposureEdit_->setReadOnly(true);
    exposureEdit_->setFixedWidth(40);
    exposureEdit_->setAlignment(Qt::AlignCenter);
    exposureEdit_->setFocusPolicy(Qt::NoFocus);
    autoExposure_ = Check("autoExposureBox", group);
    auto* exposure = new QHBoxLayout;
    exposure->addWidget(label);
    exposure->addWidget(exposureSlider_, 1);
    exposure->addWidget(exposureEdit_);
    exposure->addWidget(autoExposure_);

    auto* layout = new QVBoxLayout(group);
    layout->setSpacing(6);
    layout->addLayout(buttons);
    layout->addLayout(exposure);
    return group;
}

QWidget* CLumigrabDlg::BuildNamingGroup() {
    auto* group = new QGroupBox(this);
    group->setObjectName("namingGroup");
    namingRules_ = new QButtonGroup(group);
    auto* rules = new QHBoxLayout;
    rules->addWidget(Radio("prefixRuleRadio", namingRules_, 0, group));
    rules->addWidget(Radio("dateTimeRuleRadio", namingRules_, 1, group));
    rules->addWidget(Radio("freeNameRuleRadio", namingRules_, 2, group));

    auto* prefixLabel = new QLabel(group);
    prefixLabel->setObjectName("prefixLabel");
    prefixCombo_ = new CMyComboBox(group);
    prefixCombo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    prefixCombo_->setMinimumContentsLength(6);
    auto* plus = new QLabel(group);
    plus->setObjectName("indexPlusLabel");
    indexEdit_ = new QLineEdit(group);
    indexEdit_->setObjectName("indexEdit");
    // The validator limits typing to 0 through INT_MAX, but an empty field can still reach the
    // textEdited handler.
    indexEdit_->setValidator(new QIntValidator(0, INT_MAX, indexEdit_));
    indexEdit_->setFixedWidth(72);
    auto* prefix = new QHBoxLayout;
    prefix->addWidget(prefixLabel);
    prefix->addWidget(prefixCombo_, 1);
    prefix->addWidget(plus);
    prefix->addWidget(indexEdit_);

    auto* browse = CommandButton("browseButton", IconKind::Browse, group);
    auto* layout = new QVBoxLayout(group);
    layout->setSpacing(6);
    layout->addLayout(rules);
    layout->addLayout(prefix);
    layout->addWidget(browse);
    return group;
}

QWidget* CLumigrabDlg::BuildCropGroup() {
    auto* group = new QGroupBox(this);
    group->setObjectName("cropGroup");
    cropModes_ = new QButtonGroup(group);
    auto* layout = new QHBoxLayout(group);
    layout->addWidget(Radio("noCropRadio", cropModes_, 0, group));
    layout->addWidget(Radio("autoCropRadio", cropModes_, 1, group));
    layout->addWidget(Radio("customCropRadio", cropModes_, 2, group));
    return group;
}

QWidget* CLumigrabDlg::BuildImageTypeGroup() {
    auto* group = new QGroupBox(this);
    group->setObjectName("imageTypeGroup");
    colourModes_ = new QButtonGroup(group);
    auto* layout = new QHBoxLayout(group);
    layout->addWidget(Radio("colourRadio", colourModes_, 0, group));
    layout->addWidget(Radio("grayRadio", colourModes_, 1, group));
    layout->addWidget(Radio("monoRadio", colourModes_, 2, group));
    layout->addWidget(Radio("invertRadio", colourModes_, 3, group));
    return group;
}

QWidget* CLumigrabDlg::BuildOutputChecks() {
    auto* box = new QWidget(this);
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setVerticalSpacing(4);
    // In the order of OutputCheck: merge, multi-page TIF, one PDF.
    outputChecks_ = {Check("mergeCheck", box), Check("multiPageTifCheck", box),
                     Check("onePdfCheck", box)};
    barcodeCheck_ = Check("barcodeCheck", box);
    // Merge and barcode share row 0; multi-page TIF and one PDF each span both columns below.
    layout->addWidget(outputChecks_[0], 0, 0);
    layout->addWidget(barcodeCheck_, 0, 1);
    layout->addWidget(outputChecks_[1], 1, 0, 1, 2);
    layout->addWidget(outputChecks_[2], 2, 0, 1, 2);
    return box;
}

QWidget* CLumigrabDlg::BuildCommandButtons() {
    auto* box = new QWidget(this);
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // A white icon contrasts with the accent background that kStyle gives #captureButton.
    captureButton_ = CommandButton("captureButton", IconKind::Capture, box, Qt::white);
    captureButton_->setIconSize(QSize(24, 24));
    captureButton_->setMinimumHeight(48);
    layout->addWidget(captureButton_, 0, 0, 1, 2);
    capturePdfButton_ = CommandButton("capturePdfButton", IconKind::CapturePdf, box);
    auto* copy = CommandButton("copyButton", IconKind::Copy, box);
    // PDF capture and Copy go straight to the controller, not through Forward, so no ShowState
    // follows them here.
    connect(capturePdfButton_, &QPushButton::clicked, &controller_, &MainController::CaptureAsPdf);
    connect(copy, &QPushButton::clicked, &controller_, &MainController::Copy);
    layout->addWidget(capturePdfButton_, 1, 0);
    layout->addWidget(copy, 1, 1);
    const std::pair<const char*, IconKind> kLater[] = {{"ocrButton", IconKind::TextRecognition},
                                                       {"recordButton", IconKind::Record},
                                                       {"continuousButton", IconKind::Continuous}};
    for (std::size_t i = 0; i < std::size(kLater); ++i) {
        // These commands arrive with OCR, recording and continuous capture; until then their
        // buttons are shown but cannot be pressed.
        QPushButton* later = CommandButton(kLater[i].first, kLater[i].second, box);
        later->setEnabled(false);
        // Three buttons in two columns: positions (2, 0), (2, 1) and (3, 0).
        layout->addWidget(later, 2 + static_cast<int>(i) / 2, static_cast<int>(i) % 2);
    }
    return box;
}

QWidget* CLumigrabDlg::BuildPanelButtons() {
    auto* box = new QWidget(this);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* settings = CommandButton("settingsButton", IconKind::Settings, box);
    auto* properties = CommandButton("cameraPropertiesButton", IconKind::CameraProperties, box);
    connect(settings, &QPushButton::clicked, this, [this] { OpenSettings(); });
    connect(properties, &QPushButton::clicked, this, &CLumigrabDlg::ShowCameraProperties);
    auto* exit = CommandButton("exitButton", IconKind::Exit, box);
    // Closing runs closeEvent, which shuts the controller down.
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(settings);
    layout->addWidget(properties);
    layout->addWidget(exit);
    return box;
}

// The sizes object and the services pointers live on this stack frame, which outlasts the modal
// dialog's exec. A role with no camera yields a default SizeItem from the fallback.
void CLumigrabDlg::OpenSettings() {
    // The catalogue's sizes for USB cameras; any other camera offers the size it runs at.
    CameraCaptureSizes sizes(controller_.CaptureSizes(), [this](DeviceRole role) {
        SizeItem size;
        if (CLumigrabClass* facade = controller_.Facade(role))
            facade->GetResolution(size.width, size.height);
        return size;
    });
    SettingsDialogServices services;
    services.ui = &ui_;
    services.sizes = &sizes;
    services.calibrate = [this] { controller_.CalibrateDocument(); };
    services.applicationName = windowTitle().toStdString();
    CSystemInfoDialog dialog(controller_.Settings(), services, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Only an accepted dialog reaches the controller; Refresh then redraws state, layout and
    // thumbnails.
    controller_.ConfirmSettings(dialog.Record());
    Refresh();
}

void CLumigrabDlg::BuildAccelerators() {
    // WindowShortcut fires while any widget in this window has focus; the action may be any
    // callable connect accepts.
    const auto bind = [this](QKeySequence keys, auto action) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        // A key held down is one command: captures do not pile up behind its repeats.
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    const auto capture = [this] { controller_.Capture(); };
    // Clicking the button sends the shortcut down the same path as a mouse press on it.
    const auto capturePdf = [this] { capturePdfButton_->click(); };
    const auto deviceKey = [this] {
        controller_.DeviceKey();
        ShowState();
    };
    // Space and Ctrl+E both capture, and the two Ctrl keys duplicate the O and P letters below.
    bind(QKeySequence(Qt::Key_Space), capture);
    bind(QKeySequence(Qt::CTRL | Qt::Key_E), capture);
    bind(QKeySequence(Qt::CTRL | Qt::Key_Q), capturePdf);
    bind(QKeySequence(Qt::CTRL | Qt::Key_W), deviceKey);
    // Single letters are typing while a text field has the focus.
    bind(QKeySequence(Qt::Key_O), [this, capturePdf] {
        if (!TextFieldHasFocus())
            capturePdf();
    });
    bind(QKeySequence(Qt::Key_P), [this, deviceKey] {
        if (!TextFieldHasFocus())
            deviceKey();
    });
    // Escape closes the window the same way as the exit button.
    bind(QKeySequence(Qt::Key_Escape), [this] { close(); });
}

// Read-only line edits, such as the exposure readout, do not count as typing; editable combo boxes
// and both text-edit kinds do.
bool CLumigrabDlg::TextFieldHasFocus() const {
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    if (const auto* line = qobject_cast<const QLineEdit*>(focus))
        return !line->isReadOnly();
    return qobject_cast<const QPlainTextEdit*>(focus) || qobject_cast<const QTextEdit*>(focus) ||
           (qobject_cast<const QComboBox*>(focus) &&
            static_cast<const QComboBox*>(focus)->isEditable());
}

// Every action is followed by drawing the state again: a refused action (an output box the
// controller unticks again) shows as refused even when nothing else changed.
template <typename Sender, typename Signal, typename Action>
void CLumigrabDlg::Forward(Sender* sender, Signal signal, Action action) {
    // Signal arguments are passed on only when the action accepts them. clicked(bool) with a
    // no-argument action calls it bare, while the auto-exposure action receives the bool.
    connect(sender, signal, this, [this, action](const auto&... args) {
        if constexpr (std::is_invocable_v<Action, decltype(args)...>)
            action(args...);
        else
            action();
        // Redraws even when the action changed nothing, so a refused action shows as refused.
        ShowState();
    });
}

void CLumigrabDlg::ConnectController() {
    MainController& c = controller_;
    // Controller-driven changes, such as camera events, redraw through these three slots.
    connect(&c, &MainController::stateChanged, this, &CLumigrabDlg::ShowState);
    connect(&c, &MainController::layoutChanged, this, &CLumigrabDlg::ShowLayout);
    connect(&c, &MainController::thumbnailsChanged, this, &CLumigrabDlg::ShowThumbnails);
    // The collector host takes each capture saved for collection and hands every written file back
    // as a new thumbnail.
    collectors_ = std::make_unique<CCollectorHost>(
        c, ui_, this, [&c](const std::filesystem::path& written) { c.AddThumbnail(written); });
    connect(&c, &MainController::savedForCollection, this,
            [this](const CollectedCapture& capture) { collectors_->Collect(capture); });
    connect(&c, &MainController::collectorToEnd, this,
            [this](CollectorWindow window) { collectors_->End(window); });

    // Looks widgets up by the object names given in the Build methods; a renamed widget makes the
    // lookup return null.
    const auto button = [this](const char* name) { return findChild<QAbstractButton*>(name); };
    Forward(button("rotateLeftButton"), &QAbstractButton::clicked, [&c] { c.RotateLeft(); });
    Forward(button("rotate180Button"), &QAbstractButton::clicked, [&c] { c.Rotate180(); });
    Forward(button("rotateRightButton"), &QAbstractButton::clicked, [&c] { c.RotateRight(); });
    Forward(button("switchButton"), &QAbstractButton::clicked, [&c] { c.Switch(); });
    Forward(button("focusButton"), &QAbstractButton::clicked, [&c] { c.TriggerFocus(); });
    Forward(autoExposure_, &QAbstractButton::clicked, [&c](bool on) { c.SetAutoExposure(on); });
    // valueChanged fires while dragging too. ShowState blocks the slider's signals when it sets
    // range and value, so the redraw does not feed back.
    Forward(exposureSlider_, &QSlider::valueChanged,
            [&c](int position) { c.ExposureSliderMoved(position); });
    Forward(namingRules_, &QButtonGroup::idClicked, [&c](int rule) { c.SetNamingRule(rule); });
    // textEdited fires only for typing, not for setText in ShowState; an empty or non-numeric text
    // is skipped.
    Forward(indexEdit_, &QLineEdit::textEdited, [&c](const QString& text) {
        bool ok = false;
        const int index = text.toInt(&ok);
        if (ok)
            c.SetIndex(index);
    });
    Forward(prefixCombo_, &CMyComboBox::prefixChosen,
            [this](const std::string& prefix) { ChoosePrefix(prefix); });
    // Not forwarded: EditPrefixList draws the state itself once it finishes.
    connect(prefixCombo_, &CMyComboBox::editRequested, this, &CLumigrabDlg::EditPrefixList);
    Forward(button("browseButton"), &QAbstractButton::clicked, [&c] { c.OpenStorageFolder(); });
    Forward(cropModes_, &QButtonGroup::idClicked, [&c](int mode) { c.SetCropMode(mode); });
    Forward(colourModes_, &QButtonGroup::idClicked, [&c](int mode) { c.SetColourMode(mode); });
    // Each box captures its own index i, which names the output option in SetOutputCheck.
    for (int i = 0; i < 3; ++i) {
        Forward(outputChecks_[i], &QAbstractButton::clicked,
                [&c, i](bool ticked) { c.SetOutputCheck(i, ticked); });
    }
    Forward(barcodeCheck_, &QAbstractButton::clicked,
            [&c](bool on) { c.SetBarcodeRecognition(on); });
    Forward(captureButton_, &QAbstractButton::clicked, [&c] { c.Capture(); });
    Forward(thumbnails_, &ThumbnailStripView::openRequested,
            [&c](int position) { c.OpenThumbnail(position); });
    Forward(thumbnails_, &ThumbnailStripView::deleteRequested,
            [&c](int position) { c.DeleteThumbnail(position); });
    // LogoBox emits clicked only when SetLogo was told a link exists.
    connect(logo_, &LogoBox::clicked, this, [this] { ui_.OpenPath(controller_.Branding().link); });
}

void CLumigrabDlg::EditPrefixList() {
    // The editor speaks the first language whatever the settings say, as it always has.
    CDialogFileName editor(controller_.Settings().PRECHOOSE, 0, ui_, this);
    if (editor.exec() != QDialog::Accepted)
        return;
    // The combo box takes the edited prefixes and reports which prefix should now be current.
    const std::string chosen = prefixCombo_->ReplacePrefixes(editor.Prefixes());
    {
        // The combo box already shows the outcome; it is drawn from the state once at the end.
        QSignalBlocker quiet(&controller_);
        // With the controller's signals blocked, the list change and prefix choice cause no
        // redraws between them; the single ShowState after the block draws the result.
        controller_.SetPrefixList(editor.PrefixList());
        ChoosePrefix(chosen);
    }
    ShowState();
}

void CLumigrabDlg::ChoosePrefix(const std::string& prefix) {
    // Another prefix starts its numbering afresh; choosing the same one again changes nothing.
    if (prefix == controller_.State().prefix)
        return;
    // A different prefix restarts at index 0. For example, switching from one prefix to another
    // resets the counter, while choosing the current prefix again returned above with the index
    // untouched.
    controller_.SetPrefix(prefix);
    controller_.SetIndex(0);
}

void CLumigrabDlg::ShowCameraProperties() {
    // One modal dialog per camera, in turn. A chosen stream format is reported for that camera,
    // and CameraPropertiesClosed runs once after all of them.
    for (CLumigrabClass* camera : controller_.PropertyDialogCameras()) {
        CCameraPropertiesDlg dialog(*camera, controller_.State().language, this);
        dialog.exec();
        if (dialog.StreamFormatChosen())
            controller_.StreamFormatChosen(*camera);
    }
    controller_.CameraPropertiesClosed();
    ShowState();
}

void CLumigrabDlg::ShowBranding() {
    const BrandingRecord& branding = controller_.Branding();
    setWindowTitle(QString::fromStdString(controller_.WindowTitle("Lumigrab")));
    // The logo goes through the same conversion as thumbnails; a non-empty link makes it
    // clickable.
    logo_->SetLogo(ThumbnailImage(branding.logo), !branding.link.empty());
    ownerLine_->setText(QString::fromStdString(branding.ownerLine));
    // The owner line shows only when the branding enables it and the text is not empty.
    ownerLine_->setVisible(branding.showOwnerLine && !branding.ownerLine.empty());
}

void CLumigrabDlg::Refresh() {
    ShowState();
    ShowLayout();
    ShowThumbnails();
}

CObjectContainer* CLumigrabDlg::Display(DeviceRole role) const {
    return displays_[static_cast<int>(role)];
}

void CLumigrabDlg::ApplyTexts(int language) {
    // Stored first, so ShowState can tell whether the language changed. A name with no matching
    // widget gives null, which every cast below skips.
    language_ = language;
    for (const ControlText& entry : MainWindowControlTexts()) {
        QWidget* widget = findChild<QWidget*>(entry.objectName);
        const QString text = QString::fromUtf8(entry.In(language));
        if (auto* group = qobject_cast<QGroupBox*>(widget))
            group->setTitle(text);
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            button->setText(text);
        else if (auto* label = qobject_cast<QLabel*>(widget))
            label->setText(text);
    }
    // Each tooltip also becomes the widget's accessible name, which matters for the icon-only
    // camera buttons.
    for (const ControlText& entry : MainWindowToolTips()) {
        if (QWidget* widget = findChild<QWidget*>(entry.objectName)) {
            const QString tip = QString::fromUtf8(entry.In(language));
            widget->setToolTip(tip);
            widget->setAccessibleName(tip);
        }
    }
}

void CLumigrabDlg::ShowState() {
    const MainWindowState& state = controller_.State();
    // Texts are reapplied only when the language actually changes.
    if (state.language != language_)
        ApplyTexts(state.language);

    {
        // setRange may clamp the value, and setValue changes it; both would emit valueChanged into
        // ExposureSliderMoved without the blocker.
        QSignalBlocker quiet(exposureSlider_);
        exposureSlider_->setRange(state.exposure.minimum, state.exposure.maximum);
        exposureSlider_->setValue(state.exposure.value);
        exposureSlider_->setEnabled(state.exposure.sliderEnabled);
    }
    exposureEdit_->setText(QString::number(state.exposure.value));
    autoExposure_->setChecked(state.exposure.automatic);
    autoExposure_->setEnabled(state.exposure.autoBoxEnabled);

    TickOnly(cropModes_, state.cropTicked);
    // The ids 0 to 2 were all created in BuildCropGroup, so button(i) finds each one.
    for (int i = 0; i < 3; ++i)
        cropModes_->button(i)->setEnabled(state.cropEnabled[i]);
    TickOnly(colourModes_, state.colourMode);
    TickOnly(namingRules_, state.namingRule);

    std::vector<std::string> shown;
    // The last combo item is left out of the comparison with prefixChoices.
    for (int i = 0; i + 1 < prefixCombo_->count(); ++i)
        shown.push_back(prefixCombo_->itemText(i).toStdString());
    // The combo box is rebuilt only when its prefixes or its current text differ, so an unchanged
    // state does not reset it.
    if (shown != state.prefixChoices || prefixCombo_->currentText().toStdString() != state.prefix)
        prefixCombo_->SetPrefixes(state.prefixChoices, state.prefix);
    prefixCombo_->setEnabled(state.prefixEnabled);
    indexEdit_->setEnabled(state.prefixEnabled);
    const QString index = QString::number(state.index);
    // A focused field the user has just cleared stays empty, so the stored number does not
    // reappear while a new one is typed.
    if (indexEdit_->text() != index && !(indexEdit_->hasFocus() && indexEdit_->text().isEmpty()))
        indexEdit_->setText(index);

    for (int i = 0; i < 3; ++i) {
        // setChecked does not emit clicked, so redrawing the boxes does not call SetOutputCheck
        // again.
        outputChecks_[i]->setChecked(state.outputTicked[i]);
        outputChecks_[i]->setEnabled(state.outputEnabled);
    }
    barcodeCheck_->setChecked(state.barcodeTicked);
    barcodeCheck_->setEnabled(state.barcodeEnabled);
}

void CLumigrabDlg::ShowLayout() {
    const PreviewLayout& layout = controller_.Layout();
    for (int role = 0; role < kRoleCount; ++role) {
        const RolePlacement& place = layout.roles[role];
        CObjectContainer* display = displays_[role];
        // The controller computes the rects in preview-area coordinates, matching the cv::Rect it
        // was given from (0, 0).
        if (place.shown) {
            display->setGeometry(place.rect.x, place.rect.y, place.rect.width, place.rect.height);
            display->show();
        } else {
            display->hide();
        }
    }
}

void CLumigrabDlg::ShowThumbnails() {
    // Every slot is rewritten on each call, empty ones included.
    for (int position = 0; position < ThumbnailStripView::kSlots; ++position) {
        const ThumbnailSlot& slot = controller_.Thumbnail(position);
        thumbnails_->SetSlot(position, QString::fromStdString(slot.file.string()),
                             ThumbnailImage(slot.picture));
    }
}

bool CLumigrabDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == previewArea_ && event->type() == QEvent::Resize) {
        // The new size goes to the controller first, so ShowLayout reads placements computed for
        // it; the event still continues to the base filter.
        controller_.SetPreviewArea(cv::Rect(0, 0, previewArea_->width(), previewArea_->height()));
        ShowLayout();
    }
    return QWidget::eventFilter(watched, event);
}

void CLumigrabDlg::closeEvent(QCloseEvent* event) {
    // The close is always accepted once the controller has shut down; the destructor calls
    // Shutdown again later.
    controller_.Shutdown();
    event->accept();
}

}  // namespace lumigrab
