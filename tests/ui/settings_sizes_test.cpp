// The settings dialog opened from the main window over simulated USB cameras: the size list
// comes from the device catalogue (for a camera it does not know, from the camera's own list),
// and choosing a size rewrites the resolution from the model's defaults. The format chosen in the
// camera's format dialog is the stream of the next start.
#include "FakeVideoSystem.h"
#include "WindowFixture.h"
#include "app/UsbDeviceCatalogue.h"
#include "camera/LumigrabClass.h"
#include "camera/usb/UsbCamra.h"
#include "ui/CameraPropertiesDlg.h"
#include "ui/StreamFormatDlg.h"
#include "ui/SystemInfoDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <fstream>

using namespace lumigrab;
using namespace lumigrab::testing;
using test::FakeCameraSpec;
using test::FakeVideoSystem;

namespace {

struct UsbWindow {
    WindowFixture f;
    std::shared_ptr<FakeVideoSystem> system = std::make_shared<FakeVideoSystem>();
    std::unique_ptr<UsbDeviceCatalogue> catalogue;

    // A window whose document camera is the simulated camera `spec`, running at 640 x 480.
    StartupStatus Open(const FakeCameraSpec& spec) {
        system->AddCamera(spec);
        f.WriteSettings({{"IMAGE",
                          {{"DocCamWidth", "640"},
                           {"DocCamHeight", "480"},
                           {"XDPI", "200"},
                           {"YDPI", "200"}}}});
        catalogue = std::make_unique<UsbDeviceCatalogue>("", "", f.Folder(), system);
        f.catalogue = catalogue.get();
        f.captureSizes = catalogue.get();
        f.usbSources = [system = system](int) { return std::make_unique<CUSBCamra>(system); };
        return f.Open("");
    }

    // Opens the settings dialog from the window's button; `use` runs while it is shown.
    void WithSettingsDialog(const std::function<void(CSystemInfoDialog&)>& use) {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<CSystemInfoDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shown = true;
            use(*dialog);
            if (dialog->isVisible())
                dialog->reject();  // a failed check above left it open
        });
        f.Child<QPushButton>("settingsButton")->click();
        QVERIFY(shown);
    }
};

QStringList Items(const QComboBox& list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.itemText(i);
    return items;
}

void Choose(QComboBox& list, const QString& item) {
    const int index = list.findText(item);
    QVERIFY(index >= 0);
    list.setCurrentIndex(index);
    emit list.activated(index);
}

}  // namespace

class SettingsSizesTest : public QObject {
    Q_OBJECT

private slots:
    // A catalogued document camera (its model's default 2592 x 1944 at 215 dpi) offers every
    // size it lists; the defaults are the model's; choosing 1600 x 1200 sets
    // 215 x 1600 / 2592 = 132 dpi.
    void cataloguedCameraOffersItsSizesAndASizeRewritesTheResolution() {
        UsbWindow w;
        std::ofstream(w.f.Folder() / "VideoDevices.txt") << "DOC-05 1D6B 0102\n";
        FakeCameraSpec spec;
        spec.vid = "1d6b";
        spec.pid = "0102";
        spec.formats = {{V4L2_PIX_FMT_MJPEG, 2592, 1944},
                        {V4L2_PIX_FMT_MJPEG, 1600, 1200},
                        {V4L2_PIX_FMT_MJPEG, 640, 480},
                        {V4L2_PIX_FMT_YUYV, 640, 480}};
        QCOMPARE(w.Open(spec), StartupStatus::Ready);
        QVERIFY(w.f.controller->Settings().documentDevice.modelCode >= 0);

        w.WithSettingsDialog([](CSystemInfoDialog& dialog) {
            auto* sizes = dialog.findChild<QComboBox*>("sizeList");
            QCOMPARE(Items(*sizes), (QStringList{"2592*1944", "1600*1200", "640*480"}));
            QCOMPARE(sizes->currentText(), QString("640*480"));
            // The defaults are the model's: its size and resolution.
            dialog.findChild<QPushButton*>("defaultsButton")->click();
            QCOMPARE(sizes->currentText(), QString("2592*1944"));
            QCOMPARE(dialog.findChild<QLineEdit*>("xDpiEdit")->text(), QString("215"));
            Choose(*sizes, "1600*1200");
            QCOMPARE(dialog.findChild<QLineEdit*>("xDpiEdit")->text(), QString("132"));
            QCOMPARE(dialog.findChild<QLineEdit*>("yDpiEdit")->text(), QString("132"));
            dialog.accept();
        });

        const SystemSettings& stored = w.f.controller->Settings();
        QCOMPARE(stored.documentDevice.captureWidth, 1600);
        QCOMPARE(stored.documentDevice.captureHeight, 1200);
        QCOMPARE(stored.XDPI, 132);
        QCOMPARE(stored.YDPI, 132);
    }

    // A UVC camera the catalogue does not know offers the sizes it lists for the stream it
    // runs (uncompressed); without model defaults a chosen size leaves the resolution alone.
    void unknownCameraOffersItsOwnListAndKeepsTheResolution() {
        UsbWindow w;
        FakeCameraSpec spec;
        spec.formats = {{V4L2_PIX_FMT_MJPEG, 1920, 1080},
                        {V4L2_PIX_FMT_YUYV, 1280, 720},
                        {V4L2_PIX_FMT_YUYV, 640, 480}};
        QCOMPARE(w.Open(spec), StartupStatus::Ready);
        QCOMPARE(w.f.controller->Settings().documentDevice.modelCode, -1);
        QCOMPARE(w.f.controller->Settings().documentDevice.vendorId, std::string("0C45"));

        w.WithSettingsDialog([](CSystemInfoDialog& dialog) {
            auto* sizes = dialog.findChild<QComboBox*>("sizeList");
            QCOMPARE(Items(*sizes), (QStringList{"1280*720", "640*480"}));
            Choose(*sizes, "1280*720");
            QCOMPARE(dialog.findChild<QLineEdit*>("xDpiEdit")->text(), QString("200"));
            dialog.accept();
        });

        QCOMPARE(w.f.controller->Settings().documentDevice.captureWidth, 1280);
        QCOMPARE(w.f.controller->Settings().XDPI, 200);
    }

    void formatChosenForTheCameraIsTheStreamOfTheNextStart() {
        UsbWindow w;
        FakeCameraSpec spec;  // MJPG 1280 x 720 and 640 x 480, YUYV 640 x 480
        QCOMPARE(w.Open(spec), StartupStatus::Ready);
        bool chosen = false;
        QTimer::singleShot(0, [&] {
            auto* properties =
                dynamic_cast<CCameraPropertiesDlg*>(QApplication::activeModalWidget());
            if (!properties)
                return;
            QTimer::singleShot(0, [&] {
                auto* format = dynamic_cast<CStreamFormatDlg*>(QApplication::activeModalWidget());
                if (!format)
                    return;
                format->findChild<QComboBox*>("formatCombo")->setCurrentText("MJPG");
                format->findChild<QComboBox*>("sizeCombo")->setCurrentText("1280 x 720");
                format->accept();
                chosen = true;
            });
            properties->findChild<QPushButton*>("formatButton")->click();
            properties->reject();
        });
        w.f.Child<QPushButton>("cameraPropertiesButton")->click();
        QVERIFY(chosen);
        QCOMPARE(w.f.controller->Settings().documentDevice.captureWidth, 1280);
        QVERIFY(w.f.controller->Settings().MJPGMODE);

        // The next start, from what Sys.ini holds now.
        w.f.window.reset();
        w.f.controller.reset();
        QCOMPARE(w.f.Open(""), StartupStatus::Ready);
        int width = 0, height = 0;
        w.f.controller->Facade(DeviceRole::Document)->GetResolution(width, height);
        QCOMPARE(width, 1280);
        QCOMPARE(height, 720);
    }
};

QTEST_MAIN(SettingsSizesTest)
#include "settings_sizes_test.moc"
