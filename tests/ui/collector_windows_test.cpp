// The merge and page collector windows driven through their buttons and menus, with the UI port
// replaced by the recorder.
#include "app/RecordingUiPort.h"
#include "ui/MultiPageDlg.h"
#include "ui/ShowImageDlg.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <opencv2/imgcodecs.hpp>

#include <filesystem>

using namespace lumigrab;
namespace fs = std::filesystem;

// Each slot builds its own window on the stack, so the window and its callback end with the test
// function, while the folder and recorder it uses are renewed by init.
class CollectorWindowsTest : public QObject {
    Q_OBJECT

private:
    // Held by pointer so init can swap in a new, empty temporary folder before each test function;
    // the old folder and its files go with the old object.
    std::unique_ptr<QTemporaryDir> folder_;
    RecordingUiPort ui_;

    fs::path Folder() const { return folder_->path().toStdString(); }

    // Writes a solid picture of the given size and BGR colour into the test folder as JPEG at
    // quality 95 and returns its path; the tests tell pictures apart by which channel is above
    // 200.
    fs::path Picture(const std::string& name, cv::Size size, cv::Scalar colour) const {
        const fs::path file = Folder() / name;
        cv::imwrite(file.string(), cv::Mat(size, CV_8UC3, colour), {cv::IMWRITE_JPEG_QUALITY, 95});
        return file;
    }

    static void Click(QWidget& window, const char* button) {
        window.findChild<QPushButton*>(button)->click();
    }

    // Only SRC and JPGQuality are set; the tests show SRC true keeps the source pictures after
    // merging, combining or cancelling, and false removes them.
    SystemSettings Settings(bool keep) const {
        SystemSettings settings;
        settings.SRC = keep;
        settings.JPGQuality = 95;
        return settings;
    }

private slots:
    // Qt Test runs this before every test function, so no files and no recorded messages carry
    // over from one test to the next.
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        ui_ = RecordingUiPort();
    }

    void twoLandscapeCapturesMergeOneAboveTheOther() {
        fs::path result;
        CShowImageDlg window(2, Settings(false), Folder() / "card", ui_,
                             [&result](const fs::path& written) { result = written; });
        const fs::path a = Picture("a.jpg", {160, 120}, {0, 0, 255});
        const fs::path b = Picture("b.jpg", {160, 120}, {255, 0, 0});
        window.AddImage(a);
        window.AddImage(b);
        QCOMPARE(window.findChild<QPushButton*>("arrangementButton")->text(),
                 QString("Horizontal"));
        Click(window, "okButton");
        // The window appends ".jpg" to the stem it was given and hands the written path to the
        // callback.
        QCOMPARE(result, Folder() / "card.jpg");
        const cv::Mat page = cv::imread(result.string());
        // Stacked, the width stays 160 and the heights add: 120 + 120 = 240.
        QCOMPARE(page.size(), cv::Size(160, 240));
        // Row 60 lies in the top picture and row 180 in the bottom one; in OpenCV's BGR order
        // channel 2 is red and channel 0 is blue.
        QVERIFY(page.at<cv::Vec3b>(60, 80)[2] > 200);  // the first capture on top
        QVERIFY(page.at<cv::Vec3b>(180, 80)[0] > 200);
        QVERIFY(!fs::exists(a) && !fs::exists(b));  // SRC off
    }

    void sideBySideSwappedPutsTheSecondLeft() {
        fs::path result;
        CShowImageDlg window(0, Settings(true), Folder() / "pair", ui_,
                             [&result](const fs::path& written) { result = written; });
        window.AddImage(Picture("a.jpg", {100, 80}, {0, 0, 255}));
        window.AddImage(Picture("b.jpg", {100, 80}, {255, 0, 0}));
        // One click switches the arrangement, and the button then names the other one; with 0 as
        // the first constructor argument its text differs from the "Horizontal" seen with 2.
        Click(window, "arrangementButton");
        QCOMPARE(window.findChild<QPushButton*>("arrangementButton")->text(), QString("上下合并"));
        Click(window, "swapButton");
        Click(window, "okButton");
        const cv::Mat page = cv::imread(result.string());
        // Side by side the widths add, 100 + 100 = 200, and the height stays 80; column 50 falls
        // inside the left picture.
        QCOMPARE(page.size(), cv::Size(200, 80));
        QVERIFY(page.at<cv::Vec3b>(40, 50)[0] > 200);  // blue, the second capture, on the left
        QVERIFY(fs::exists(Folder() / "a.jpg"));       // SRC on keeps both
    }

    // With fewer than two pictures OK only shows a message and leaves the window open without
    // calling back; Cancel then ends it.
    void okWithOnePictureAsksForTwoAndStaysOpen() {
        bool finished = false;
        CShowImageDlg window(2, Settings(false), Folder() / "card", ui_,
                             [&finished](const fs::path&) { finished = true; });
        window.AddImage(Picture("a.jpg", {100, 80}, {0, 0, 255}));
        Click(window, "okButton");
        QVERIFY(!finished);
        QCOMPARE(ui_.messages.size(), std::size_t(1));
        QCOMPARE(ui_.messages[0].text, std::string("You need 2 pictures for combination"));
        Click(window, "cancelButton");
        // Cancel does call back, and even with SRC off the single picture is not removed.
        QVERIFY(finished);
        QVERIFY(fs::exists(Folder() / "a.jpg"));
    }

    // The pair has two slots: each new picture takes slot 0 and pushes the previous one to slot 1,
    // so the first of three drops out.
    void threeCapturesKeepTheLastTwo() {
        CShowImageDlg window(2, Settings(true), Folder() / "card", ui_, {});
        for (const char* name : {"1.jpg", "2.jpg", "3.jpg"})
            window.AddImage(Picture(name, {100, 80}, {0, 0, 255}));
        QCOMPARE(window.Pair().Slot(0), Folder() / "3.jpg");
        QCOMPARE(window.Pair().Slot(1), Folder() / "2.jpg");
    }

    // The window shows four slots; after six pages it shows the last four, pages 2 to 5. First
    // shows 0 to 3, Last returns to 2, and Next at the end leaves the view where it is.
    void sixPagesNavigateInFours() {
        CMultiPageDlg window(CollectedDocument::Pdf, 2, Settings(true), Folder() / "doc.pdf", ui_,
                             {});
        for (int i = 0; i < 6; ++i)
            window.AddPage(Picture(std::to_string(i) + ".jpg", {60, 80}, {0, 0, 255}));
        // A path already collected is not added again, so the count stays six.
        window.AddPage(Folder() / "5.jpg");  // the same path again keeps one page
        QCOMPARE(window.Pages().Pages().size(), std::size_t(6));
        QCOMPARE(window.PageInSlot(0), 2);
        QCOMPARE(window.PageInSlot(3), 5);
        Click(window, "firstPagesButton");
        QCOMPARE(window.PageInSlot(0), 0);
        Click(window, "lastPagesButton");
        QCOMPARE(window.PageInSlot(0), 2);
        Click(window, "nextPageButton");
        QCOMPARE(window.PageInSlot(0), 2);
        QCOMPARE(window.findChild<QPushButton*>("nextPageButton")->toolTip(), QString("Next One"));
    }

    void insertBeforeMovesThePage() {
        CMultiPageDlg window(CollectedDocument::Tif, 0, Settings(true), Folder() / "doc.tif", ui_,
                             {});
        for (int i = 0; i < 5; ++i)
            window.AddPage(Picture(std::to_string(i) + ".jpg", {60, 80}, {0, 0, 255}));
        Click(window, "firstPagesButton");
        QCOMPARE(window.PageInSlot(0), 0);
        // Moving page 0 before page 3 gives the order 1, 2, 0, 3, 4, which puts 0.jpg at index 2.
        window.InsertBefore(0, 3);  // "3之前" on the first page
        QCOMPARE(window.Pages().Pages()[2], Folder() / "0.jpg");
        // Deleting through slot 0 removes whichever page that slot shows now, leaving four of the
        // five.
        window.DeletePageIn(0);
        QCOMPARE(window.Pages().Pages().size(), std::size_t(4));
    }

    void cancelRemovesThePagesUnlessKept_data() {
        QTest::addColumn<bool>("keep");
        QTest::newRow("SRC off") << false;
        QTest::newRow("SRC on") << true;
    }

    void cancelRemovesThePagesUnlessKept() {
        QFETCH(bool, keep);
        // Starts non-empty so the comparison below proves Cancel called back with an empty path
        // rather than not calling at all.
        fs::path document = "not called";
        CMultiPageDlg window(CollectedDocument::Pdf, 0, Settings(keep), Folder() / "doc.pdf", ui_,
                             [&document](const fs::path& written) { document = written; });
        const fs::path page = Picture("p.jpg", {60, 80}, {0, 0, 255});
        window.AddPage(page);
        Click(window, "cancelButton");
        QCOMPARE(document, fs::path());
        QCOMPARE(fs::exists(page), keep);
        // Cancel writes no document file.
        QVERIFY(!fs::exists(Folder() / "doc.pdf"));
    }

    void combineWritesTheDocumentAndKeepsTheSurvivors() {
        fs::path document;
        CMultiPageDlg window(CollectedDocument::Tif, 2, Settings(false), Folder() / "doc.tif", ui_,
                             [&document](const fs::path& written) { document = written; });
        for (int i = 0; i < 3; ++i)
            window.AddPage(Picture(std::to_string(i) + ".jpg", {60, 80}, {0, 0, 255}));
        // Combining skips the vanished page: the TIF gets the two remaining pages and one message
        // names the missing file.
        fs::remove(Folder() / "1.jpg");  // a page file deleted before combining
        Click(window, "combineButton");
        QCOMPARE(document, Folder() / "doc.tif");
        std::vector<cv::Mat> pages;
        cv::imreadmulti(document.string(), pages);
        QCOMPARE(pages.size(), std::size_t(2));
        QCOMPARE(ui_.messages.size(), std::size_t(1));
        QVERIFY(ui_.messages[0].text.find("1.jpg") != std::string::npos);
        // With SRC off the pages that went into the document are removed.
        QVERIFY(!fs::exists(Folder() / "0.jpg"));
    }
};

QTEST_MAIN(CollectorWindowsTest)
#include "collector_windows_test.moc"
