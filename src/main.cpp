// lumigrab: the desktop program. The main window over the main controller, with the cameras
// named on the command line or found on the machine.
#include "app/MainController.h"
#include "app/UsbDeviceCatalogue.h"
#include "camera/usb/DeviceChangeMonitor.h"
#include "ui/DocumentPrinter.h"
#include "ui/LumigrabDlg.h"
#include "ui/MatImage.h"
#include "ui/WidgetUiPort.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEventLoop>
#include <QSplashScreen>
#include <QTimer>

using namespace lumigrab;

namespace {

// Shows the branding splash, centred, for the time the cameras need to settle.
void ShowSplash(const MainController& controller) {
    const QImage splash = ImageOfBgr(controller.Branding().splash);
    if (splash.isNull())
        return;
    QSplashScreen screen(QPixmap::fromImage(splash));
    screen.show();
    QEventLoop wait;
    QTimer::singleShot(controller.SplashTime(), &wait, &QEventLoop::quit);
    wait.exec();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("lumigrab");
    QApplication::setApplicationVersion(LUMIGRAB_VERSION);

    QCommandLineParser parser;
    parser.setApplicationDescription("Lumigrab: capture station for document cameras.");
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption camera(
        "camera",
        "The document camera: demo | file:PATH | http://HOST:PORT/INDEX | /dev/videoN | "
        "VID:PID[:INDEX].",
        "SRC");
    const QCommandLineOption portrait("portrait-camera", "The portrait camera (same forms).",
                                      "SRC");
    const QCommandLineOption config("config", "Settings file instead of the per-user Sys.ini.",
                                    "FILE");
    parser.addOptions({camera, portrait, config});
    parser.process(app);

    WidgetUiPort ui;
    ControllerOptions options;
    options.settingsFile = parser.value(config).toStdString();
    options.programFolder = QCoreApplication::applicationDirPath().toStdString();
    // A USB camera named on the command line goes to the device catalogue, which remembers
    // the choice in Sys.ini and lets the camera come and go; other sources stay fixed.
    const std::string documentSource = parser.value(camera).toStdString();
    const std::string portraitSource = parser.value(portrait).toStdString();
    const bool usbDocument = UsbDeviceCatalogue::IsUsbCamera(documentSource);
    const bool usbPortrait = UsbDeviceCatalogue::IsUsbCamera(portraitSource);
    options.documentCamera = usbDocument ? std::string() : documentSource;
    options.portraitCamera = usbPortrait ? std::string() : portraitSource;
    UsbDeviceCatalogue catalogue(usbDocument ? documentSource : std::string(),
                                 usbPortrait ? portraitSource : std::string(),
                                 options.programFolder);
    options.catalogue = &catalogue;
    options.captureSizes = &catalogue;
    options.print = [&ui](const SystemSettings& settings, const std::filesystem::path& file) {
        DocumentPrinter printer(settings.Current, ui);
        printer.SetSettings(settings);
        return printer.PrintFile(file);
    };
    MainController controller(ui, options);
    CLumigrabDlg window(controller, ui);
    ui.SetParent(&window);

    // Anything but Ready: the controller has told the user why.
    if (controller.Start() != StartupStatus::Ready)
        return 1;
    // Cameras plugged in or out: the controller looks for its cameras again, on this thread.
    DeviceChangeMonitor monitor;
    monitor.Start([&controller](const DeviceChange&) {
        QMetaObject::invokeMethod(&controller, &MainController::OnDeviceChange,
                                  Qt::QueuedConnection);
    });
    window.ShowBranding();
    window.Refresh();
    ShowSplash(controller);
    window.show();
    const int code = QApplication::exec();
    monitor.Stop();
    controller.Shutdown();
    return code;
}
