// The settings dialog driven through its controls with the UI port replaced by the recorder and
// a scripted size catalogue.
#include "app/RecordingUiPort.h"
#include "ui/SettingsPage.h"
#include "ui/SystemInfoDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace lumigrab;

namespace {

// A document camera offering three sizes, its model's default 3264 x 2448 at 270 dpi.
class ScriptedSizes : public ICaptureSizeCatalogue {
public:
    // The three sizes are listed largest first. The test whose name says an unoffered size selects
    // the largest expects 3264, the first entry.
    std::vector<SizeItem> offered = {{3264, 2448}, {2592, 1944}, {1600, 1200}};
    std::vector<SizeItem> OfferedSizes(DeviceRole, const DeviceDescriptor&) override {
        return offered;
    }
    // The dpi is returned through the reference as 270, together with the 3264 x 2448 size.
    std::optional<SizeItem> DefaultCaptureSize(const DeviceDescriptor&, int& dpi) override {
        dpi = 270;
        return SizeItem{3264, 2448};
    }
    std::optional<SizeItem> PortraitPreviewSize(int) override { return SizeItem{1600, 1200}; }
};

template <typename T>
T& Control(QWidget& dialog, const char* name) {
    // A missing control stops the whole test run through qFatal, so a renamed objectName fails
    // loudly.
    T* control = dialog.findChild<T*>(name);
    if (!control)
        qFatal("no control %s", name);
    return *control;
}

// Everything Sys.ini would store of a record, "SECTION.KEY=VALUE".
std::vector<std::string> Stored(const SystemSettings& record) {
    std::vector<std::string> lines;
    for (const SettingsEntry& entry : record.Entries())
        lines.push_back(std::string(entry.section) + "." + entry.key + "=" + entry.text);
    return lines;
}

void Press(QWidget& dialog, const char* button) {
    Control<QPushButton>(dialog, button).click();
}

}  // namespace

class SettingsDialogTest : public QObject {
    Q_OBJECT

private:
    // The services given to the dialog point at these members, so each test reads the messages and
    // calibrations of the dialog it opened.
    RecordingUiPort ui_;
    ScriptedSizes sizes_;
    int calibrations_ = 0;
    // This folder is set as XDG_PICTURES_DIR in init, so any default folder resolves inside a
    // temporary directory.
    QTemporaryDir home_;

    // Almost every value differs from the defaults asserted below, so a reset or a dropped value
    // shows up in the comparisons.
    SystemSettings Record() const {
        SystemSettings record;
        record.documentDevice.captureWidth = 2592;
        record.documentDevice.captureHeight = 1944;
        record.XDPI = record.YDPI = 200;
        record.JPGQuality = 90;
        record.IMG_FORMAT = 3;
        record.VDO_FORMAT = 2;
        record.DateMark = record.Custom = true;
        record.Name = "Confidential";
        record.Position = 1;
        record.Size = 40;
        record.Color = 0x00FF00;
        record.Transparency = 20;
        record.TYPE = 1;
        record.MJPGMODE = record.StillCapture = true;
        record.KEYFUNC = 1;
        record.Play = true;
        record.SRC = true;
        record.NoiseSize = 9;
        record.FOLDPATH = "/srv/scans";
        record.Current = kEnglish;
        record.ENGOCR = true;
        record.ExtraInfo = "station 4";
        record.SecondCut = true;
        record.SecondCutPara = "0.2";
        return record;
    }

    std::unique_ptr<CSystemInfoDialog> Open(const SystemSettings& record) {
        SettingsDialogServices services;
        services.ui = &ui_;
        services.sizes = &sizes_;
        // Calibration only counts its calls here, and folder choice always returns "/chosen"
        // without showing a dialog.
        services.calibrate = [this] { ++calibrations_; };
        services.chooseFolder = [](const std::string&) { return std::string("/chosen"); };
        services.applicationName = "Lumigrab";
        return std::make_unique<CSystemInfoDialog>(record, services);
    }

private slots:
    void init() {
        // The recorder and the calibration count are reset before each test, because the fixture
        // members outlive single tests.
        ui_ = RecordingUiPort();
        calibrations_ = 0;
        qputenv("XDG_PICTURES_DIR", home_.path().toUtf8());
    }

    void okWithoutChangesKeepsEveryValueAlsoOfHiddenControls() {
        const SystemSettings record = Record();
        auto dialog = Open(record);
        // accept() runs the dialog's own OK handling, so its checks and its copy back into the
        // record both take effect.
        dialog->accept();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        const SystemSettings& out = dialog->Record();
        QCOMPARE(Stored(out), Stored(record));
        QCOMPARE(out.documentDevice, record.documentDevice);
        // The English OCR box and the language list are hidden, yet ENGOCR and Current still come
        // back unchanged.
        QVERIFY(!Control<QCheckBox>(*dialog, "englishOcrBox").isVisibleTo(dialog.get()));
        QVERIFY(!Control<QComboBox>(*dialog, "languageList").isVisibleTo(dialog.get()));
    }

    void defaultsThenOkStoresTheDefaults() {
        SystemSettings record = Record();
        auto dialog = Open(record);
        Press(*dialog, "defaultsButton");
        // The defaults button changes only the controls, and the record changes only on OK.
        QCOMPARE(Stored(dialog->Record()), Stored(record));  // nothing written before OK
        dialog->accept();
        const SystemSettings& out = dialog->Record();
        QCOMPARE(out.IMG_FORMAT, 0);
        QCOMPARE(out.VDO_FORMAT, 0);
        QCOMPARE(out.JPGQuality, 70);
        // The dpi and the capture width come from the catalogue's DefaultCaptureSize: 270 dpi and
        // 3264 wide.
        QCOMPARE(out.XDPI, 270);
        QCOMPARE(out.documentDevice.captureWidth, 3264);
        QCOMPARE(out.CutLeft + out.CutTop + out.CutRight + out.CutBottom, 0);
        QVERIFY(!out.DateMark && !out.Custom);
        QCOMPARE(out.Position, 4);
        QCOMPARE(out.Size, 96);
        QCOMPARE(out.Color, 0x0000FF);
        QCOMPARE(out.Transparency, 50);
        QCOMPARE(out.TYPE, 0);
        QVERIFY(!out.MJPGMODE && !out.StillCapture);
        QVERIFY(out.TwoIMAGEIN1);
        QCOMPARE(out.KEYFUNC, 0);
        QVERIFY(!out.DATEFOLDER);
        QCOMPARE(out.NoiseSize, 5);
        QVERIFY(!out.SRC && !out.ENGOCR && !out.SecondCut);
        QVERIFY(out.ExtraInfo.empty());
        // The defaults leave the shutter sound and the language as they were. Only the folder is
        // asserted to change.
        QVERIFY(out.Play);                // the shutter sound keeps its state
        QCOMPARE(out.Current, kEnglish);  // so does the language
        QVERIFY(out.FOLDPATH != record.FOLDPATH);
    }

    void defaultsThenCancelLeavesTheRecord() {
        const SystemSettings record = Record();
        auto dialog = Open(record);
        Press(*dialog, "defaultsButton");
        Press(*dialog, "cancelButton");
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(Stored(dialog->Record()), Stored(record));
    }

    void highSpeedBoxStoresBothAndShowsEither() {
        SystemSettings record = Record();
        record.MJPGMODE = false;
        record.StillCapture = true;
        // The box only counts as switchable when the document device streams MJPG.
        record.documentDevice.streamsMjpg = true;
        auto dialog = Open(record);
        QCheckBox& box = Control<QCheckBox>(*dialog, "highSpeedBox");
        // The box shows as ticked when either flag is set, here StillCapture only. OK then stores
        // both flags as true.
        QVERIFY(box.isChecked());
        QVERIFY(box.isEnabled());
        dialog->accept();
        QVERIFY(dialog->Record().MJPGMODE && dialog->Record().StillCapture);

        // deviceMode 1 shows the portrait camera, and there the box is disabled.
        record.deviceMode = 1;  // the portrait camera is shown: nothing to switch
        QVERIFY(!Control<QCheckBox>(*Open(record), "highSpeedBox").isEnabled());
    }

    void choosingASizeRewritesTheResolutionInDocumentModesOnly() {
        SystemSettings record = Record();
        auto dialog = Open(record);
        QComboBox& sizes = Control<QComboBox>(*dialog, "sizeList");
        QCOMPARE(sizes.currentText(), QString("2592*1944"));
        // Index 2 is the catalogue's 1600 x 1200. The expected 132 is the default 270 dpi scaled
        // from 3264 to 1600 wide: 270 × 1600 / 3264 = 132.35, cut to 132.
        sizes.setCurrentIndex(2);
        emit sizes.activated(2);
        QCOMPARE(Control<QLineEdit>(*dialog, "xDpiEdit").text(), QString("132"));
        QCOMPARE(Control<QLineEdit>(*dialog, "yDpiEdit").text(), QString("132"));
        dialog->accept();
        QCOMPARE(dialog->Record().documentDevice.captureWidth, 1600);
        QCOMPARE(dialog->Record().documentDevice.captureHeight, 1200);

        // In portrait mode the chosen size goes to portraitDevice, and the dpi fields keep 200.
        record.deviceMode = 1;
        auto portrait = Open(record);
        QComboBox& portraitSizes = Control<QComboBox>(*portrait, "sizeList");
        portraitSizes.setCurrentIndex(2);
        emit portraitSizes.activated(2);
        QCOMPARE(Control<QLineEdit>(*portrait, "xDpiEdit").text(), QString("200"));
        portrait->accept();
        QCOMPARE(portrait->Record().portraitDevice.captureWidth, 1600);
        QCOMPARE(portrait->Record().documentDevice.captureWidth, 2592);
    }

    void sizeTheCameraDoesNotOfferSelectsTheLargest() {
        SystemSettings record = Record();
        // 1234 is not one of the offered widths, so OK stores the largest size offered.
        record.documentDevice.captureWidth = 1234;
        auto dialog = Open(record);
        dialog->accept();
        QCOMPARE(dialog->Record().documentDevice.captureWidth, 3264);
    }

    void emptySizeListNeverStoresASize() {
        // With no sizes offered, the dpi field keeps the record's value and OK leaves
        // documentDevice as it was.
        sizes_.offered.clear();
        const SystemSettings record = Record();
        auto dialog = Open(record);
        QCOMPARE(Control<QLineEdit>(*dialog, "xDpiEdit").text(), QString("200"));
        dialog->accept();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(dialog->Record().documentDevice, record.documentDevice);
        // The catalogue is restored for the tests that follow, because sizes_ is shared.
        sizes_ = ScriptedSizes();
    }

    void unknownWatermarkColourShowsAndStoresRed() {
        SystemSettings record = Record();
        // 0x123456 is not one of the listed colours, so the list shows Red and OK stores 0x0000FF.
        record.Color = 0x123456;
        auto dialog = Open(record);
        QCOMPARE(Control<QComboBox>(*dialog, "colourList").currentText(), QString("Red"));
        dialog->accept();
        QCOMPARE(dialog->Record().Color, 0x0000FF);
    }

    void emptyCustomWatermarkKeepsTheDialogOpenOnItsPage() {
        SystemSettings record = Record();
        // Custom is true from Record(), so an empty Name is refused.
        record.Name.clear();
        auto dialog = Open(record);
        dialog->accept();
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(ui_.messages.size(), std::size_t(1));
        QCOMPARE(ui_.messages[0].text, std::string("Watermark Content is empty!"));
        QCOMPARE(ui_.messages[0].icon, MessageIcon::Error);
        // The refusal switches the tabs to the image page, where the watermark text is edited.
        QCOMPARE(dialog->Tabs().currentIndex(), int(CSystemInfoDialog::kImagePage));
        // Unticking customBox disables the text field, and OK then passes with Custom false.
        Control<QCheckBox>(*dialog, "customBox").setChecked(false);
        QVERIFY(!Control<QLineEdit>(*dialog, "watermarkTextEdit").isEnabled());
        dialog->accept();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(!dialog->Record().Custom);
    }

    void refusedNumbersKeepTheDialogOpenOnTheirField_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("page");
        // Each row names a field, the text typed into it, the one expected error and the tab index
        // the dialog should show afterwards.
        QTest::newRow("dpi too large") << "yDpiEdit"
                                       << "501"
                                       << "Enter an integer between 1 and 500." << 0;
        QTest::newRow("dpi zero") << "xDpiEdit"
                                  << "0"
                                  << "Enter an integer between 1 and 500." << 0;
        // A number too large for an int is refused with the same range message as any other dpi
        // out of range.
        QTest::newRow("dpi huge") << "xDpiEdit"
                                  << "99999999999999999999"
                                  << "Enter an integer between 1 and 500." << 0;
        QTest::newRow("margin empty") << "cutTopEdit"
                                      << ""
                                      << "Enter an integer." << 0;
        QTest::newRow("noise too large") << "noiseSizeEdit"
                                         << "21"
                                         << "Enter an integer between 1 and 20." << 3;
        QTest::newRow("watermark size empty") << "watermarkSizeEdit"
                                              << ""
                                              << "Enter an integer." << 1;
    }

    void refusedNumbersKeepTheDialogOpenOnTheirField() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(int, page);
        const SystemSettings record = Record();
        auto dialog = Open(record);
        // The test starts on the device page, so a refused field on another page must move the
        // tabs to that page.
        dialog->Tabs().setCurrentIndex(CSystemInfoDialog::kDevicePage);
        Control<QLineEdit>(*dialog, field.toUtf8().constData()).setText(typed);
        dialog->accept();
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(ui_.messages.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(ui_.messages[0].text), message);
        QCOMPARE(dialog->Tabs().currentIndex(), page);
        // A refused OK writes nothing back into the record.
        QCOMPARE(Stored(dialog->Record()), Stored(record));
    }

    void lettersCannotBeTypedIntoNumberFields() {
        auto dialog = Open(Record());
        QLineEdit& edit = Control<QLineEdit>(*dialog, "xDpiEdit");
        edit.clear();
        // The number field drops letters as they are typed, so of 1a2b only the digits 12 remain.
        QTest::keyClicks(&edit, "1a2b");
        QCOMPARE(edit.text(), QString("12"));
    }

    void reopensOnThePageShownAtOk() {
        SystemSettings record = Record();
        auto dialog = Open(record);
        QCOMPARE(dialog->Tabs().currentIndex(), 0);
        dialog->Tabs().setCurrentIndex(CSystemInfoDialog::kAdvancedPage);
        dialog->accept();
        // OK stores the visible tab as settingsPage, and a dialog opened from that record starts
        // on the same tab.
        QCOMPARE(dialog->Record().settingsPage, int(CSystemInfoDialog::kAdvancedPage));
        QCOMPARE(Open(dialog->Record())->Tabs().currentIndex(),
                 int(CSystemInfoDialog::kAdvancedPage));
    }

    void textsFollowTheLanguage_data() {
        // The language is the integer Current: 0, 1 and 2 for the three rows below.
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("watermarkTab");
        QTest::addColumn<QString>("keepImages");
        QTest::addColumn<QString>("firstPosition");
        QTest::newRow("simplified") << 0 << "设置系统参数"
                                    << "水印参数"
                                    << "保留生成多页文件的每张图片"
                                    << "左上";
        QTest::newRow("traditional") << 1 << "系統參數設定"
                                     << "浮水印參數"
                                     << "儲存原始檔"
                                     << "左上角";
        QTest::newRow("english") << 2 << "Preference"
                                 << "Watermark"
                                 << "Reserve images for merging"
                                 << "Top left Corner";
    }

    void textsFollowTheLanguage() {
        QFETCH(int, language);
        QFETCH(QString, caption);
        QFETCH(QString, watermarkTab);
        QFETCH(QString, keepImages);
        QFETCH(QString, firstPosition);
        SystemSettings record = Record();
        record.Current = language;
        auto dialog = Open(record);
        QCOMPARE(dialog->windowTitle(), caption);
        QCOMPARE(dialog->Tabs().tabText(1), watermarkTab);
        QCOMPARE(Control<QCheckBox>(*dialog, "keepImagesBox").text(), keepImages);
        QCOMPARE(Control<QComboBox>(*dialog, "positionList").itemText(0), firstPosition);
        // Record() sets Position to 1, so the position list starts on its second item in every
        // language.
        QCOMPARE(Control<QComboBox>(*dialog, "positionList").currentIndex(), 1);
    }

    void calibrationButtonShowsThePromptThenCalibrates() {
        auto dialog = Open(Record());
        // The recorder shows the prompt first. Its caption is the service's applicationName, and
        // then calibrate is called exactly once.
        Press(*dialog, "calibrateButton");
        QCOMPARE(ui_.messages.size(), std::size_t(1));
        QVERIFY(ui_.messages[0].text.starts_with("Please confirm that document device"));
        QCOMPARE(ui_.messages[0].caption, std::string("Lumigrab"));
        QCOMPARE(calibrations_, 1);
        // Calibration does not change the dpi field shown.
        QCOMPARE(Control<QLineEdit>(*dialog, "xDpiEdit").text(), QString("200"));
    }

    void changedFolderAndDateFolderGiveTheEffectiveFolder() {
        auto dialog = Open(Record());
        Press(*dialog, "changeFolderButton");
        QCOMPARE(Control<QLineEdit>(*dialog, "folderEdit").text(), QString("/chosen"));
        // Ticking the date folder adds a dated subfolder under /chosen to effectiveFolder, while
        // FOLDPATH stays /chosen.
        Control<QCheckBox>(*dialog, "dateFolderBox").setChecked(true);
        dialog->accept();
        QCOMPARE(dialog->Record().FOLDPATH, std::string("/chosen"));
        QVERIFY(dialog->Record().effectiveFolder.starts_with("/chosen/20"));
        // Neither OK nor the folder choice creates the folder on disk.
        QVERIFY(!QFileInfo::exists("/chosen"));
    }

    void transparencySliderReachesTheFieldWhenReleased() {
        auto dialog = Open(Record());
        QSlider& slider = Control<QSlider>(*dialog, "transparencySlider");
        // Moving the slider by code does not change the field. Only sliderReleased copies 77 into
        // it, and OK stores that value.
        slider.setValue(77);
        QCOMPARE(Control<QLineEdit>(*dialog, "transparencyEdit").text(), QString("20"));
        emit slider.sliderReleased();
        dialog->accept();
        QCOMPARE(dialog->Record().Transparency, 77);
    }
};

QTEST_MAIN(SettingsDialogTest)
#include "settings_dialog_test.moc"
