// Collecting from the main window end to end, on the virtual camera: three captures combined
// into a PDF or a multi-page TIF, two captures merged into one page, the output boxes refusing
// or ending a collection, and Copy printing at the picture's own scale and scaled to the sheet.
#include "WindowFixture.h"
#include "app/MainWindowTexts.h"
#include "ui/DocumentPrinter.h"
#include "ui/MultiPageDlg.h"
#include "ui/ShowImageDlg.h"
#include "ui/ThumbnailStripView.h"

#include <QCheckBox>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QtTest>

#include <tiffio.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <sstream>

using namespace lumigrab;
using namespace lumigrab::testing;
namespace fs = std::filesystem;

namespace {

// The open window of a kind, or null.
template <typename Window>
Window* OpenWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = dynamic_cast<Window*>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

std::string CommandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        pclose(pipe);
    }
    return output;
}

// Pages as pdfinfo counts them; 0 for a file it cannot read.
int PdfPages(const fs::path& pdf) {
    std::istringstream lines(CommandOutput("pdfinfo '" + pdf.string() + "' 2>/dev/null"));
    for (std::string line; std::getline(lines, line);) {
        int pages = 0;
        if (std::sscanf(line.c_str(), "Pages: %d", &pages) == 1)
            return pages;
    }
    return 0;
}

// Directories as libtiff counts them; 0 for a file it cannot open.
int TifPages(const fs::path& tif) {
    TIFF* file = TIFFOpen(tif.c_str(), "r");
    if (!file)
        return 0;
    const int pages = TIFFNumberOfDirectories(file);
    TIFFClose(file);
    return pages;
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// A window capturing into its output folder with the single images removed after collecting.
void OpenCollectingWindow(WindowFixture& f) {
    f.WriteSettings({{"OTHER", {{"SRC", "FALSE"}}}, {"IMAGE", {{"CUTPAGETYPE", "0"}}}});
    QCOMPARE(f.Open(), StartupStatus::Ready);
    QVERIFY(f.WaitForPicture());
}

void CaptureTimes(WindowFixture& f, int times) {
    for (int i = 0; i < times; ++i)
        QVERIFY(f.Capture([&] { f.Child<QPushButton>("captureButton")->click(); }));
}

}  // namespace

class CollectingWindowTest : public QObject {
    Q_OBJECT

private slots:
    void threeCapturesCombineIntoOneDocument_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("extension");
        QTest::newRow("pdf") << "onePdfCheck"
                             << ".pdf";
        QTest::newRow("tif") << "multiPageTifCheck"
                             << ".tif";
    }

    void threeCapturesCombineIntoOneDocument() {
        QFETCH(QString, box);
        QFETCH(QString, extension);
        WindowFixture f;
        OpenCollectingWindow(f);
        f.Child<QCheckBox>(box.toUtf8().constData())->click();
        CaptureTimes(f, 3);
        auto* collector = OpenWindow<CMultiPageDlg>();
        QVERIFY(collector);
        QCOMPARE(collector->Pages().Pages().size(), std::size_t(3));

        collector->findChild<QPushButton*>("combineButton")->click();

        const fs::path document = f.OutputFolder() / ("IMG00000" + extension.toStdString());
        QCOMPARE(FilesIn(f.OutputFolder()), std::vector<fs::path>{document});
        QCOMPARE(extension == ".pdf" ? PdfPages(document) : TifPages(document), 3);
        QVERIFY(!OpenWindow<CMultiPageDlg>());
        QCOMPARE(f.window->Thumbnails()->FileAt(0), QString::fromStdString(document.string()));
    }

    // Two captures (the two sides of a card, say) become one page, the first on top.
    void twoCapturesMergeIntoOnePage() {
        WindowFixture f;
        OpenCollectingWindow(f);
        f.Child<QCheckBox>("mergeCheck")->click();
        CaptureTimes(f, 2);
        auto* merge = OpenWindow<CShowImageDlg>();
        QVERIFY(merge);
        QVERIFY(merge->Pair().Complete());
        const cv::Mat top = cv::imread(merge->Pair().Slot(0).string());
        const cv::Mat bottom = cv::imread(merge->Pair().Slot(1).string());

        merge->findChild<QPushButton*>("okButton")->click();

        const fs::path page = f.OutputFolder() / "IMG00000.jpg";
        QCOMPARE(FilesIn(f.OutputFolder()), std::vector<fs::path>{page});
        const cv::Mat merged = cv::imread(page.string());
        QCOMPARE(merged.cols, std::max(top.cols, bottom.cols));
        QCOMPARE(merged.rows, top.rows + bottom.rows);
        cv::Mat difference;
        cv::absdiff(merged(cv::Rect(0, 0, top.cols, top.rows)), top, difference);
        QVERIFY(cv::mean(difference)[0] < 8);  // JPEG noise, not another picture
        QCOMPARE(f.window->Thumbnails()->FileAt(0), QString::fromStdString(page.string()));
    }

    // While pages are collected for a PDF, ticking the TIF or the merge box is refused; unticking
    // the PDF box ends the collection without a document and keeps the captured pages.
    void pdfCollectionRefusesOtherBoxesAndEndsKeepingItsPages() {
        WindowFixture f;
        OpenCollectingWindow(f);
        auto* pdf = f.Child<QCheckBox>("onePdfCheck");
        pdf->click();
        CaptureTimes(f, 2);
        QVERIFY(OpenWindow<CMultiPageDlg>());

        for (const char* other : {"multiPageTifCheck", "mergeCheck"}) {
            f.ui.messages.clear();
            f.Child<QCheckBox>(other)->click();
            QVERIFY(!f.Child<QCheckBox>(other)->isChecked());
            QVERIFY(pdf->isChecked());
            QCOMPARE(f.ui.messages.size(), std::size_t(1));
            QCOMPARE(f.ui.messages[0].text,
                     MainWindowMessage(MainWindowText::MakingPdf, f.controller->State().language));
        }
        QVERIFY(OpenWindow<CMultiPageDlg>());

        pdf->click();

        QVERIFY(!pdf->isChecked());
        QVERIFY(!OpenWindow<CMultiPageDlg>());
        const std::vector<fs::path> kept = FilesIn(f.OutputFolder());
        QCOMPARE(kept.size(), std::size_t(2));
        for (const fs::path& page : kept)
            QCOMPARE(page.extension(), fs::path(".jpg"));
    }

    // Unticking the merge box ends the merge window as Cancel does: nothing merged, the picture
    // stays; the TIF box can then be ticked.
    void mergeBoxEndsItsWindowKeepingThePicture() {
        WindowFixture f;
        OpenCollectingWindow(f);
        auto* merge = f.Child<QCheckBox>("mergeCheck");
        merge->click();
        CaptureTimes(f, 1);
        QVERIFY(OpenWindow<CShowImageDlg>());
        f.Child<QCheckBox>("multiPageTifCheck")->click();
        QVERIFY(!f.Child<QCheckBox>("multiPageTifCheck")->isChecked());
        QCOMPARE(f.ui.messages.back().text,
                 MainWindowMessage(MainWindowText::Combining, f.controller->State().language));

        merge->click();

        QVERIFY(!OpenWindow<CShowImageDlg>());
        QCOMPARE(FilesIn(f.OutputFolder()).size(), std::size_t(1));
        f.Child<QCheckBox>("multiPageTifCheck")->click();
        QVERIFY(f.Child<QCheckBox>("multiPageTifCheck")->isChecked());
    }

    // Copy prints on an A4 sheet at 600 dots per inch: at the picture's own scale the picture
    // is as wide as its pixels at XDPI, scaled it fills the sheet's width; centred both ways.
    void copyPrintsAtOwnScaleAndScaled_data() {
        QTest::addColumn<int>("type");
        QTest::newRow("own scale") << 0;
        QTest::newRow("scaled") << 1;
    }

    void copyPrintsAtOwnScaleAndScaled() {
        QFETCH(int, type);
        WindowFixture f;
        const fs::path sheet = f.Folder() / "sheet.pdf";
        cv::Size printed;
        f.print = [&](const SystemSettings& settings, const fs::path& file) {
            printed = cv::imread(file.string()).size();
            DocumentPrinter printer(settings.Current, f.ui, [&](QPrinter& target) {
                target.setOutputFormat(QPrinter::PdfFormat);
                target.setOutputFileName(QString::fromStdString(sheet.string()));
                target.setResolution(600);
                target.setPageSize(QPageSize(QPageSize::A4));
                target.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
                return true;
            });
            printer.SetSettings(settings);
            return printer.PrintFile(file);
        };
        f.WriteSettings({{"PRINT", {{"TYPE", std::to_string(type)}}},
                         {"IMAGE", {{"XDPI", "200"}, {"YDPI", "200"}, {"CUTPAGETYPE", "0"}}}});
        QCOMPARE(f.Open(), StartupStatus::Ready);
        QVERIFY(f.WaitForPicture());

        QVERIFY(f.Capture([&] { f.Child<QPushButton>("copyButton")->click(); }));
        QVERIFY(printed.width > 0);

        // The sheet rendered at 60 dots per inch; the picture is what is not white.
        const fs::path stem = f.Folder() / "render";
        QCOMPARE(std::system(("pdftoppm -r 60 -gray -png -singlefile '" + sheet.string() + "' '" +
                              stem.string() + "'")
                                 .c_str()),
                 0);
        const cv::Mat page = cv::imread(stem.string() + ".png", cv::IMREAD_GRAYSCALE);
        QVERIFY(!page.empty());
        const cv::Rect ink = cv::boundingRect(page < 250);
        const double width = type == 0 ? printed.width * 60.0 / 200 : page.cols;
        const double height = width * printed.height / printed.width;
        QVERIFY2(std::abs(ink.width - width) <= 3, qPrintable(QString::number(ink.width)));
        QVERIFY2(std::abs(ink.height - height) <= 3, qPrintable(QString::number(ink.height)));
        QVERIFY(std::abs(ink.x + ink.width / 2.0 - page.cols / 2.0) <= 2);
        QVERIFY(std::abs(ink.y + ink.height / 2.0 - page.rows / 2.0) <= 2);
        QVERIFY(fs::is_empty(f.OutputFolder()));
    }
};

QTEST_MAIN(CollectingWindowTest)
#include "collecting_window_test.moc"
