// The USB camera's format dialog on a simulated camera: its lists, OK and Cancel, and the
// camera-properties button that opens it.
#include "FakeVideoSystem.h"
#include "camera/LumigrabClass.h"
#include "camera/usb/UsbCamra.h"
#include "ui/CameraPropertiesDlg.h"
#include "ui/StreamFormatDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <linux/videodev2.h>

#include <memory>

using namespace lumigrab;
using test::FakeVideoSystem;

namespace {

constexpr int kEnglish = 2;

// A camera facade whose USB source talks to a simulated camera: MJPG 1280 x 720 and 640 x 480,
// YUYV 640 x 480, each at 30, 15 and 5 frames per second.
struct UsbRig {
    // Declared ahead of id and camera so that it already exists when AddCamera runs and when the
    // factory lambda copies it; members are built in declaration order, so moving it below them
    // would use an empty pointer.
    std::shared_ptr<FakeVideoSystem> system = std::make_shared<FakeVideoSystem>();
    // The empty spec gives the default camera described above; the id is how the tests query that
    // camera's format, rate and streaming state.
    int id = system->AddCamera({});
    // The factory ignores its int argument and hands each new CUSBCamra a copy of the rig's shared
    // FakeVideoSystem, so what the dialog changes through the camera is what the tests read back
    // from system.
    CLumigrabClass camera{
        false, kSourceKindUsb, [system = system](int) {
            return std::unique_ptr<CVideoBaseClass>(std::make_unique<CUSBCamra>(system));
        }};

    // Opens the simulated device by vendor and product id before any test builds a dialog; the
    // dialogs read their lists from an opened camera.
    UsbRig() { QCOMPARE(camera.ShowVideo(nullptr, "0c45", "6366", {}, {}, false, 0), 0); }
};

// Keeps the item order, so comparing against a QStringList checks order as well as content.
QStringList Items(const QComboBox& box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

// qFatal ends the test process, so a misspelled object name stops the run with the name printed
// instead of going on with a null box.
QComboBox& Combo(const QDialog& dialog, const char* name) {
    auto* box = dialog.findChild<QComboBox*>(name);
    if (box == nullptr)
        qFatal("no %s", name);
    return *box;
}

// findChild with no name takes a QDialogButtonBox among the dialog's children; the click runs the
// dialog's handler at once, without an event loop.
void Press(const QDialog& dialog, QDialogButtonBox::StandardButton which) {
    dialog.findChild<QDialogButtonBox*>()->button(which)->click();
}

}  // namespace

class StreamFormatDialogTest : public QObject {
    Q_OBJECT

private slots:
    // The dialog is never shown; its lists are filled when it is built, and the test expects the
    // size list to be refilled when the format changes.
    void listsShowTheCamerasFormatsSizesAndRates() {
        UsbRig rig;
        CStreamFormatDlg dialog(rig.camera, kEnglish);
        QComboBox& formats = Combo(dialog, "formatCombo");
        // V4L2's YUYV format is listed under the name YUY2.
        QCOMPARE(Items(formats), (QStringList{"MJPG", "YUY2"}));
        // The camera starts uncompressed, at its only YUYV size.
        QCOMPARE(formats.currentText(), QString("YUY2"));
        QCOMPARE(Items(Combo(dialog, "sizeCombo")), QStringList{"640 x 480"});
        QCOMPARE(Items(Combo(dialog, "frameRateCombo")), (QStringList{"30", "15", "5"}));

        formats.setCurrentText("MJPG");
        QCOMPARE(Items(Combo(dialog, "sizeCombo")), (QStringList{"1280 x 720", "640 x 480"}));
    }

    // Run starts the stream before the dialog, so the check after OK shows the stream still
    // running after the device was reconfigured.
    void okReconfiguresTheCameraAndKeepsItStreaming() {
        UsbRig rig;
        QVERIFY(rig.camera.Run());
        CStreamFormatDlg dialog(rig.camera, kEnglish);
        Combo(dialog, "formatCombo").setCurrentText("MJPG");
        Combo(dialog, "sizeCombo").setCurrentText("1280 x 720");
        Combo(dialog, "frameRateCombo").setCurrentText("15");

        Press(dialog, QDialogButtonBox::Ok);

        // result() can be read without exec because the OK click sets it directly.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const FrameFormat format = rig.system->CurrentFormat(rig.id);
        QCOMPARE(format, (FrameFormat{V4L2_PIX_FMT_MJPEG, 1280, 720}));
        QCOMPARE(rig.system->CurrentFrameRate(rig.id), 15);
        QVERIFY(rig.system->IsStreaming(rig.id));
        // Stops the stream before the rig and its camera are destroyed.
        rig.camera.Stop();
    }

    // Combo changes alone must not reach the device; only OK applies them.
    void cancelChangesNothing() {
        UsbRig rig;
        const FrameFormat before = rig.system->CurrentFormat(rig.id);
        const int rateBefore = rig.system->CurrentFrameRate(rig.id);
        CStreamFormatDlg dialog(rig.camera, kEnglish);
        Combo(dialog, "formatCombo").setCurrentText("MJPG");
        Combo(dialog, "frameRateCombo").setCurrentText("5");

        Press(dialog, QDialogButtonBox::Cancel);

        QCOMPARE(rig.system->CurrentFormat(rig.id), before);
        QCOMPARE(rig.system->CurrentFrameRate(rig.id), rateBefore);
    }

    // The single-shot timer fires inside the modal loop the click starts; rejecting the dialog
    // there lets click() return, without it the test would block.
    void cameraPropertiesOfferTheFormatDialogOnlyForAnAttachedUsbCamera() {
        UsbRig rig;
        CCameraPropertiesDlg usbProperties(rig.camera, kEnglish);
        auto* format = usbProperties.findChild<QPushButton*>("formatButton");
        QVERIFY(format);
        QCOMPARE(format->text(), QString("Format"));
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CStreamFormatDlg*>(QApplication::activeModalWidget());
            opened = dialog != nullptr;
            if (dialog)
                dialog->reject();
        });
        format->click();
        QVERIFY(opened);

        // A USB camera with no device set up has nothing to choose from.
        CLumigrabClass noDevice(
            false, kSourceKindUsb, [system = std::make_shared<FakeVideoSystem>()](int) {
                return std::unique_ptr<CVideoBaseClass>(std::make_unique<CUSBCamra>(system));
            });
        // This camera was never opened with ShowVideo, so the properties dialog has no format
        // button to offer.
        CCameraPropertiesDlg otherProperties(noDevice, kEnglish);
        QVERIFY(!otherProperties.findChild<QPushButton*>("formatButton"));
    }
};

// QTEST_MAIN creates the QApplication that the modal-widget lookups need.
QTEST_MAIN(StreamFormatDialogTest)
#include "stream_format_dialog_test.moc"
