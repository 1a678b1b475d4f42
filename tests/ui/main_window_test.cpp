// The main window over the real controller and the virtual camera, driven through its
// controls and accelerators with the UI port replaced by the recorder.
#include "ui/CameraPropertiesDlg.h"
#include "ui/DialogFileName.h"
#include "ui/DocumentPrinter.h"
#include "ui/PrefixComboBox.h"
#include "ui/ThumbnailStripView.h"
#include "ui/WindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>

using namespace lumigrab;
using namespace lumigrab::testing;

// Each slot is one test function, and each function builds its own WindowFixture, so no settings
// file, output folder or window is shared between tests.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void spaceCapturesUnderTheNamingRuleAndAdvancesTheIndex() {
        WindowFixture f;
        // The saved INDEX of 7 becomes the number in the first file name, so the capture must be
        // written as IMG00007.jpg.
        f.WriteSettings({{"IMAGE", {{"INDEX", "7"}}}});
        QCOMPARE(f.Open(), StartupStatus::Ready);
        QVERIFY(f.WaitForPicture());

        // Capture runs the given action and reports whether a capture finished, so a key that
        // starts no capture fails the QVERIFY.
        QVERIFY(f.Capture([&] { QTest::keyClick(f.window.get(), Qt::Key_Space); }));

        QVERIFY(std::filesystem::exists(f.OutputFolder() / "IMG00007.jpg"));
        // After one capture the index field shows the next number, 7 + 1 = 8.
        QCOMPARE(f.Child<QLineEdit>("indexEdit")->text(), QString("8"));
        QCOMPARE(f.window->Thumbnails()->FileAt(0),
                 QString::fromStdString((f.OutputFolder() / "IMG00007.jpg").string()));
    }

    void thumbnailStripShowsTheLastFourCapturesOldestOnTop() {
        WindowFixture f;
        QCOMPARE(f.Open(), StartupStatus::Ready);
        QVERIFY(f.WaitForPicture());
        auto* capture = f.Child<QPushButton>("captureButton");

        // With no saved INDEX the five captures are IMG00000 to IMG00004.
        for (int i = 0; i < 5; ++i)
            QVERIFY(f.Capture([&] { capture->click(); }));

        QStringList shown;
        // The expected list holds four names, so this comparison only passes while kSlots is four.
        for (int slot = 0; slot < ThumbnailStripView::kSlots; ++slot)
            shown << QString::fromStdString(
                std::filesystem::path(f.window->Thumbnails()->FileAt(slot).toStdString())
                    .filename()
                    .string());
        // The oldest of the five, IMG00000, has dropped out, and the top slot holds the oldest one
        // still shown.
        QCOMPARE(shown,
                 (QStringList{"IMG00001.jpg", "IMG00002.jpg", "IMG00003.jpg", "IMG00004.jpg"}));
    }

    void thumbnailOpensOnAClickAndItsMenuDeletesTheFile() {
        WindowFixture f;
        QCOMPARE(f.Open(), StartupStatus::Ready);
        QVERIFY(f.WaitForPicture());
        QVERIFY(f.Capture([&] { f.Child<QPushButton>("captureButton")->click(); }));
        ThumbnailStripView* strip = f.window->Thumbnails();
        const std::filesystem::path file = strip->FileAt(0).toStdString();
        QVERIFY(std::filesystem::exists(file));
        // Both clicks go to the centre of slot 0, so they hit the same thumbnail at any strip
        // size.
        const QPoint slot = strip->SlotRect(0).center();

        QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, slot);
        // The recorder keeps every path the window asked to open, and a left click must add
        // exactly this one.
        QCOMPARE(f.ui.opened, std::vector<std::filesystem::path>{file});

        // The timer fires once the popup's own event loop runs inside the right press below. It
        // checks for the two-action menu, triggers the first action and closes the menu so that
        // mousePress can return.
        QTimer::singleShot(0, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QCOMPARE(menu->actions().size(), 2);
            menu->actions()[0]->trigger();
            menu->close();
        });
        QTest::mousePress(strip, Qt::RightButton, Qt::NoModifier, slot);

        // Triggering the first menu action removed the file from disk and emptied its slot.
        QVERIFY(!std::filesystem::exists(file));
        QCOMPARE(strip->FileAt(0), QString());
    }

    void multiDocumentStartHoldsTheOutputBoxesAndTicksBarcodes() {
        WindowFixture f;
        // MULTIDOC=TRUE in the IMAGE section starts the window in the multi-document mode checked
        // below.
        f.WriteSettings({{"IMAGE", {{"MULTIDOC", "TRUE"}}}});
        QCOMPARE(f.Open(), StartupStatus::Ready);

        // QVERIFY2 names the box that is still enabled when the check fails.
        for (const char* name : {"mergeCheck", "multiPageTifCheck", "onePdfCheck"})
            QVERIFY2(!f.Child<QCheckBox>(name)->isEnabled(), name);
        // Barcodes stay ticked, and the box is disabled, so the user cannot untick them in this
        // mode.
        QVERIFY(f.Child<QCheckBox>("barcodeCheck")->isChecked());
        QVERIFY(!f.Child<QCheckBox>("barcodeCheck")->isEnabled());
    }

    void exposureSliderMovesOneUnitPerNotification() {
        WindowFixture f;
        // Manual exposure at 10 leaves the slider enabled and starting at a known value.
        f.WriteSettings({{"Camera", {{"AutoExposure", "false"}, {"Exposure", "10"}}}});
        QCOMPARE(f.Open(), StartupStatus::Ready);
        auto* slider = f.Child<QSlider>("exposureSlider");
        QVERIFY(slider->isEnabled());
        QCOMPARE(slider->value(), 10);

        // Asking for 20 moves the slider only one step, from 10 to 11. A second request moves it
        // from 11 to 12, and the text field follows the slider.
        slider->setValue(20);
        QCOMPARE(slider->value(), 11);
        slider->setValue(20);
        QCOMPARE(slider->value(), 12);
        QCOMPARE(f.Child<QLineEdit>("exposureEdit")->text(), QString("12"));
    }

    void cameraPropertiesDialogSetsTheCameraAndTheExposureFollows() {
        WindowFixture f;
        f.WriteSettings({{"Camera", {{"AutoExposure", "false"}, {"Exposure", "10"}}}});
        QCOMPARE(f.Open(), StartupStatus::Ready);
        // The properties dialog is modal, so this zero-delay timer runs inside its event loop
        // after the click below opens it. It moves the exposure slider to -7, then closes the
        // dialog with reject.
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<CCameraPropertiesDlg*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // The slider must start at the main window's exposure of 10, and its range must reach
            // down to -13.
            QSlider* exposure = dialog->Slider(true, ExposureDemoCamera::kExposure);
            QVERIFY(exposure);
            QCOMPARE(exposure->minimum(), -13);
            QCOMPARE(exposure->value(), 10);
            exposure->setValue(-7);
            dialog->reject();
        });

        f.Child<QPushButton>("cameraPropertiesButton")->click();

        // The window shows -7 even though the dialog was closed with reject, so the camera change
        // made in the dialog is not undone.
        QCOMPARE(f.Child<QSlider>("exposureSlider")->value(), -7);
        QCOMPARE(f.Child<QLineEdit>("exposureEdit")->text(), QString("-7"));
    }

    void singleLetterAcceleratorsAreTypingInTextFields() {
        WindowFixture f;
        // KEYFUNC=1 turns on the single-key accelerators.
        f.WriteSettings({{"OTHER", {{"KEYFUNC", "1"}}}});
        QCOMPARE(f.Open(), StartupStatus::Ready);
        // Key clicks reach the focused widget only once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        auto* barcode = f.Child<QCheckBox>("barcodeCheck");
        auto* index = f.Child<QLineEdit>("indexEdit");
        const bool before = barcode->isChecked();

        index->setFocus();
        // A P typed into a line edit is plain text, so the barcode box keeps its state.
        QTest::keyClick(index, Qt::Key_P);
        QCOMPARE(barcode->isChecked(), before);

        auto* button = f.Child<QPushButton>("captureButton");
        button->setFocus();
        // The same key on a focused button works as the accelerator and toggles the barcode box.
        QTest::keyClick(button, Qt::Key_P);
        QCOMPARE(barcode->isChecked(), !before);
    }

    // Copy prints through the print dialog's printer (here a PDF file) and keeps nothing;
    // O captures as PDF.
    void copyPrintsAndKeepsNothingWhileOMakesAPdf() {
        WindowFixture f;
        const std::filesystem::path sheet = f.Folder() / "sheet.pdf";
        // Printing is replaced with a DocumentPrinter whose printer callback sends output to
        // sheet.pdf and returns true, so the print dialog counts as accepted without a person.
        f.print = [&](const SystemSettings& settings, const std::filesystem::path& file) {
            DocumentPrinter printer(settings.Current, f.ui, [&](QPrinter& target) {
                target.setOutputFormat(QPrinter::PdfFormat);
                target.setOutputFileName(QString::fromStdString(sheet.string()));
                return true;
            });
            printer.SetSettings(settings);
            return printer.PrintFile(file);
        };
        QCOMPARE(f.Open(), StartupStatus::Ready);
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        auto* copy = f.Child<QPushButton>("copyButton");
        QVERIFY(copy->isEnabled());
        QVERIFY(f.Capture([&] { copy->click(); }));
        QVERIFY(std::filesystem::file_size(sheet) > 0);
        // A copy leaves nothing in the output folder and keeps the index at 0.
        QVERIFY(std::filesystem::is_empty(f.OutputFolder()));
        QCOMPARE(f.controller->State().index, 0);

        auto* button = f.Child<QPushButton>("captureButton");
        button->setFocus();
        // O captures as a PDF and uses index 0, which Copy did not consume. Only the PDF is
        // written, and the index moves to 1.
        QVERIFY(f.Capture([&] { QTest::keyClick(button, Qt::Key_O); }));
        QVERIFY(std::filesystem::is_regular_file(f.OutputFolder() / "IMG00000.pdf"));
        QVERIFY(!std::filesystem::exists(f.OutputFolder() / "IMG00000.jpg"));
        QCOMPARE(f.controller->State().index, 1);
    }

    void prefixListEditedFromTheComboIsSavedAndStartsTheIndexAfresh() {
        WindowFixture f;
        // INDEX=5 lets the test see the index start afresh at 0. PRECHOOSE holds the prefix list,
        // with its items split by |.
        f.WriteSettings({{"IMAGE", {{"INDEX", "5"}}}, {"FILE", {{"PRECHOOSE", "IMG|TXT"}}}});
        QCOMPARE(f.Open(), StartupStatus::Ready);
        auto* combo = f.Child<CMyComboBox>("prefixCombo");
        QCOMPARE(combo->currentText(), QString("IMG"));
        // The editor is modal and opens from the activation below, so this timer fills it with
        // DOC|IMG and presses OK inside its event loop.
        QTimer::singleShot(0, [] {
            auto* editor = qobject_cast<CDialogFileName*>(QApplication::activeModalWidget());
            QVERIFY(editor);
            editor->Edit()->setPlainText("DOC|IMG");
            editor->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });

        // The last item of the combo box opens the list editor.
        const int edit = combo->count() - 1;
        combo->setCurrentIndex(edit);
        // setCurrentIndex does not emit activated, because Qt emits that signal only on user
        // interaction, so the test emits it by hand.
        emit combo->activated(edit);

        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        // The edit item "..." stays at the end after the new prefixes.
        QCOMPARE(items, (QStringList{"DOC", "IMG", "..."}));
        // The chosen item keeps its place in the list: item 0, now "DOC", a new prefix.
        QCOMPARE(combo->currentText(), QString("DOC"));
        // A new prefix restarts numbering, so the saved index of 5 becomes 0.
        QCOMPARE(f.Child<QLineEdit>("indexEdit")->text(), QString("0"));
        std::ifstream saved(f.Folder() / "Sys.ini");
        const std::string text((std::istreambuf_iterator<char>(saved)), {});
        // The edited list is written to Sys.ini in the fixture folder in the same |-separated
        // form.
        QVERIFY(text.find("PRECHOOSE=DOC|IMG") != std::string::npos);
    }

    void switchWithOnlyAPortraitCameraStaysOnIt() {
        WindowFixture f;
        // "demo" opens with only a portrait camera, and deviceMode 1 is the portrait mode.
        QCOMPARE(f.Open("", "demo"), StartupStatus::Ready);
        QCOMPARE(f.controller->State().deviceMode, 1);

        // With no document camera to switch to, the mode and the visible display stay as they
        // were.
        f.Child<QToolButton>("switchButton")->click();

        QCOMPARE(f.controller->State().deviceMode, 1);
        QVERIFY(f.window->Display(DeviceRole::Portrait)->isVisible());
        QVERIFY(!f.window->Display(DeviceRole::Document)->isVisible());
    }

    void controlTextsFollowTheLanguage_data() {
        // Each row gives a language code for the Language section and the four texts listed in the
        // order of the comment below.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("texts");
        // Camera group, TIF box, crop "auto" radio button, switch button's tooltip.
        QTest::newRow("simplified Chinese")
            << "CN" << QStringList{"视频控制", "保存为多页TIF文件", "校正去边", "切换镜头"};
        QTest::newRow("traditional Chinese")
            << "CNT" << QStringList{"視訊流控制", "保存為多頁TIF檔", "自動切邊", "Change device"};
        QTest::newRow("English") << "EN"
                                 << QStringList{"Image control", "multipage TIF", "Auto",
                                                "Camera Swtich"};
    }
    void controlTextsFollowTheLanguage() {
        QFETCH(QString, code);
        QFETCH(QStringList, texts);
        WindowFixture f;
        // Only the language setting is written, so every other text comes from the defaults of
        // that language.
        f.WriteSettings({{"Language", {{"Current", code.toStdString()}}}});
        QCOMPARE(f.Open(), StartupStatus::Ready);

        const QStringList shown{f.Child<QGroupBox>("cameraGroup")->title(),
                                f.Child<QCheckBox>("multiPageTifCheck")->text(),
                                f.Child<QRadioButton>("autoCropRadio")->text(),
                                f.Child<QToolButton>("switchButton")->toolTip()};
        QCOMPARE(shown, texts);
    }

    void fitsAScreenOf1366By768() {
        WindowFixture f;
        QCOMPARE(f.Open(), StartupStatus::Ready);
        // minimumSizeHint is the smallest size the layout allows, so the window fits if this size
        // does.
        const QSize smallest = f.window->minimumSizeHint();
        // Room left for a title bar and a panel on a 1366 x 768 screen.
        QVERIFY2(smallest.width() <= 1366 && smallest.height() <= 700,
                 qPrintable(QString("%1 x %2").arg(smallest.width()).arg(smallest.height())));
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
