// Printing a picture into a PDF file through the printer: the size and place of the picture on
// the sheet at its own scale and scaled, a cancelled dialog and a printer that fails.
#include "app/RecordingUiPort.h"
#include "ui/DocumentPrinter.h"

#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <filesystem>

using namespace lumigrab;

namespace {

namespace fs = std::filesystem;

// A printer that writes an A4 PDF at 600 dots per inch without margins.
DocumentPrinter::ChoosePrinter PdfPrinter(const fs::path& pdf) {
    // Stands in for the print dialog: it sets up the given QPrinter and returns true as an
    // accepted choice; a chooser returning false, as in the cancel test, means no printer was
    // chosen.
    return [pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        printer.setResolution(600);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        return true;
    };
}

// The dark part of the first page rendered at 60 dots per inch, in rendered pixels, and the
// page's size.
struct Rendered {
    cv::Rect ink;
    cv::Size page;
};

// pdftoppm with -singlefile writes only the first page, to stem plus ".png"; a failed command or
// unreadable image gives an empty Rendered, whose zero sizes fail the callers' checks.
Rendered RenderFirstPage(const fs::path& pdf) {
    const fs::path stem = pdf.parent_path() / "page";
    const std::string command =
        "pdftoppm -r 60 -gray -png -singlefile '" + pdf.string() + "' '" + stem.string() + "'";
    if (std::system(command.c_str()) != 0)
        return {};
    const cv::Mat page = cv::imread(stem.string() + ".png", cv::IMREAD_GRAYSCALE);
    if (page.empty())
        return {};
    // The picture is dark grey (30) on a white sheet, so pixels below 128 mark just the printed
    // picture.
    return {cv::boundingRect(page < 128), page.size()};
}

}  // namespace

class DocumentPrinterTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir folder_;

    fs::path Folder() const { return folder_.path().toStdString(); }

    // A 2400 x 3000 dark picture: 8 x 10 inches at 300 dots per inch.
    fs::path Picture() const {
        const fs::path file = Folder() / "copy.png";
        cv::imwrite(file.string(), cv::Mat(3000, 2400, CV_8UC3, cv::Scalar(30, 30, 30)));
        return file;
    }

    // Any print failure, any recorded message or a vanished picture file yields an empty Rendered,
    // so the geometry checks fail rather than pass on a stale sheet.
    Rendered Print(int type, int xDpi, int yDpi) {
        RecordingUiPort ui;
        const fs::path pdf = Folder() / "sheet.pdf";
        // The first argument picks which failure text is shown; 0, 1 and 2 give three different
        // texts in the tests below.
        DocumentPrinter printer(2, ui, PdfPrinter(pdf));
        SystemSettings settings;
        settings.TYPE = type;
        settings.XDPI = xDpi;
        settings.YDPI = yDpi;
        printer.SetSettings(settings);
        const fs::path picture = Picture();
        if (!printer.PrintFile(picture) || !ui.messages.empty() || !fs::exists(picture))
            return {};
        return RenderFirstPage(pdf);
    }

private slots:
    void ownScaleAt600DpiKeepsEightByTenInchesCentred() {
        const Rendered sheet = Print(0, 300, 300);
        // A4 is about 8.27 x 11.69 inches, which at 60 dots per inch renders to 496 x 702 pixels.
        QCOMPARE(sheet.page, cv::Size(496, 702));
        // At its own scale, 2400 pixels at 300 dpi are 8 inches, 480 rendered pixels; 3000 pixels
        // are 10 inches, 600 rendered pixels.
        QVERIFY2(std::abs(sheet.ink.width - 480) <= 2, std::to_string(sheet.ink.width).c_str());
        QVERIFY2(std::abs(sheet.ink.height - 600) <= 2, std::to_string(sheet.ink.height).c_str());
        // Centred, the margins are (496 - 480) / 2 = 8 across and (702 - 600) / 2 = 51 down.
        QVERIFY(std::abs(sheet.ink.x - (496 - 480) / 2) <= 2);
        QVERIFY(std::abs(sheet.ink.y - (702 - 600) / 2) <= 2);
    }

    void scaledFillsThePageWidth() {
        const Rendered sheet = Print(1, 300, 300);
        QVERIFY(std::abs(sheet.ink.width - 496) <= 2);
        // Filling the width of 496 keeps the 4:5 ratio: 496 * 3000 / 2400 = 620, leaving a top
        // margin of (702 - 620) / 2 = 41.
        QVERIFY(std::abs(sheet.ink.height - 620) <= 2);
        QVERIFY(std::abs(sheet.ink.y - (702 - 620) / 2) <= 2);
    }

    void unsetResolutionPrintsScaled() {
        // Own scale (type 0) with XDPI and YDPI of -1 still fills the page width, as scaled
        // printing does.
        const Rendered sheet = Print(0, -1, -1);
        QVERIFY(std::abs(sheet.ink.width - 496) <= 2);
    }

    void cancelledDialogShowsThePrintFailure() {
        RecordingUiPort ui;
        // PrintFile returns false, one error message is shown and the picture file is left in
        // place.
        DocumentPrinter printer(0, ui, [](QPrinter&) { return false; });
        const fs::path picture = Picture();
        QVERIFY(!printer.PrintFile(picture));
        QCOMPARE(ui.messages.size(), std::size_t(1));
        QCOMPARE(ui.messages[0].text, std::string("打印失败"));
        QCOMPARE(ui.messages[0].icon, MessageIcon::Error);
        QVERIFY(fs::exists(picture));
    }

    void printerThatCannotWriteShowsThePrintFailure() {
        RecordingUiPort ui;
        // The output folder does not exist, so the PDF cannot be written and PrintFile reports the
        // same failure, here in the text chosen by 2.
        DocumentPrinter printer(2, ui, PdfPrinter(Folder() / "no-such-folder" / "sheet.pdf"));
        const fs::path picture = Picture();
        QVERIFY(!printer.PrintFile(picture));
        QCOMPARE(ui.messages.size(), std::size_t(1));
        QCOMPARE(ui.messages[0].text, std::string("Print failure"));
        QVERIFY(fs::exists(picture));
    }

    void unreadablePictureShowsThePrintFailure() {
        RecordingUiPort ui;
        const fs::path pdf = Folder() / "nothing.pdf";
        DocumentPrinter printer(1, ui, PdfPrinter(pdf));
        // A picture that cannot be read fails before any sheet is written, so no PDF appears.
        QVERIFY(!printer.PrintFile(Folder() / "missing.png"));
        QCOMPARE(ui.messages.size(), std::size_t(1));
        QCOMPARE(ui.messages[0].text, std::string("列印失敗"));
        QVERIFY(!fs::exists(pdf));
    }
};

QTEST_MAIN(DocumentPrinterTest)
#include "document_printer_test.moc"
