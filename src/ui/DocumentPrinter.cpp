/*
 * PrintFile first lets the ChoosePrinter callback set up the printer and then reads the file as a
 * BGR picture. It converts the picture to a QImage and has PlacePrint compute a target rectangle
 * from the page size, both resolutions and the settings. Finally it paints the picture there. Each
 * failure is logged, shows the print failure text and returns false. XDPI, YDPI, TYPE and
 * deviceMode come from SetSettings, so that should be called before printing.
 */
#include "ui/DocumentPrinter.h"

#include "imaging/ImageFileReader.h"
#include "output/PrintLayout.h"
#include "ui/MatImage.h"

#include <QApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <array>

namespace lumigrab {

const char* PrintFailureText(int language) {
    static const std::array<const char*, 3> texts = {"打印失败", "列印失敗", "Print failure"};
    // Unlike ControlText::In, an unknown language gives an empty string, not the first text.
    return language >= 0 && language < 3 ? texts[language] : "";
}

bool DocumentPrinter::RunPrintDialog(QPrinter& printer) {
    // Starts the dialog on a one-page range, while setMinMax still lets the user enter pages 1 to
    // 65535.
    printer.setFromTo(1, 1);
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setMinMax(1, 65535);
    return dialog.exec() == QDialog::Accepted;
}

DocumentPrinter::DocumentPrinter(int language, IUiPort& ui, ChoosePrinter choose)
    : language_(language), ui_(ui), choose_(std::move(choose)) {
    log_.Start("log.log");
    log_.SetTimePrefix(true);
}

bool DocumentPrinter::Fail() {
    ui_.ShowMessage(PrintFailureText(language_), "", MessageIcon::Error);
    return false;
}

bool DocumentPrinter::PrintFile(const std::filesystem::path& path) {
    QPrinter printer(QPrinter::HighResolution);
    // An empty callback fails like a cancelled dialog.
    if (!choose_ || !choose_(printer))
        return Fail();

    std::string error;
    // On an unreadable file the reader fills error, which is logged before the failure.
    const cv::Mat picture = ReadImageFile(path, &error);
    if (picture.empty()) {
        log_.Write("%s", error.c_str());
        return Fail();
    }
    log_.Write("Print模块pPpPicture:H=%d,W=%d", picture.rows, picture.cols);
    const QImage image = ImageOfBgr(picture);
    log_.Write("Print模块hBitmap:%X", static_cast<unsigned>(image.cacheKey()));
    log_.Write("Print模块bitmap:H=%d,W=%d", image.height(), image.width());

    // The printable area in device pixels at the printer's resolution.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // Only logged, not used for placement. For example, a page 4800 wide and an image 2400 wide
    // give 2.0, and a 1000-high image is logged as 2000.
    const double widthScale = static_cast<double>(page.width()) / image.width();
    log_.Write("Print模块pPpPicture:dScale=%f,nScaledHeight=%d", widthScale,
               static_cast<int>(image.height() * widthScale));

    PrintInputs inputs;
    inputs.image = {image.width(), image.height()};
    inputs.printable = {page.width(), page.height()};
    inputs.printerDpiX = printer.logicalDpiX();
    inputs.printerDpiY = printer.logicalDpiY();
    inputs.imageDpiX = settings_.XDPI;
    inputs.imageDpiY = settings_.YDPI;
    // Own-size printing needs both TYPE 0 and device mode 0; anything else is scaled to the page.
    inputs.ownScale = settings_.TYPE == 0 && settings_.deviceMode == 0;
    const PrintPlacement placement = PlacePrint(inputs);
    // Printing continues, scaled to the page.
    if (placement.resolutionUnknown)
        log_.Write("XDPI=%d,YDPI=%d: printed scaled to the page", settings_.XDPI, settings_.YDPI);

    printer.setDocName(QString::fromStdString(path.string()));
    QPainter painter;
    const bool started = painter.begin(&printer);
    log_.Write("开始打印任务状态：%d", started ? 1 : 0);
    if (!started) {
        log_.Write("打印任务中断");
        return Fail();
    }
    const cv::Rect& t = placement.target;
    // The target comes from PlacePrint in page pixel coordinates, and drawImage scales the image
    // into it.
    painter.drawImage(QRect(t.x, t.y, t.width, t.height), image);
    // end() reports whether the job could be finished.
    if (!painter.end()) {
        log_.Write("打印任务中断");
        return Fail();
    }
    log_.Write("打印任务结束");
    return true;
}

}  // namespace lumigrab
