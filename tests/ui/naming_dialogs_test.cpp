// The free-name dialog, the prefix list editor and the prefix combo box, driven through their
// buttons with the UI port replaced by the recorder.
#include "app/NameRules.h"
#include "app/RecordingUiPort.h"
#include "ui/CustomFileNameDlg.h"
#include "ui/DialogFileName.h"
#include "ui/PrefixComboBox.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>

using namespace lumigrab;

namespace {

// This clicks the OK button of the dialog's first QDialogButtonBox. Whether the dialog closes is
// read afterwards from result().
void PressOk(QDialog& dialog) {
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

QStringList Items(const QComboBox& combo) {
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items;
}

}  // namespace

// Each dialog gets its own RecordingUiPort, so message and question counts start at zero in every
// test.
class NamingDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void freeNameWithARefusedCharacterClearsTheEditAndStays() {
        RecordingUiPort ui;
        // The third field matches the argument given to the expected message texts: 0 here and 2
        // in the next test.
        CCustomFileNameDlg dialog({"/tmp", "jpg", 0, true}, ui);
        dialog.Edit()->setText("a?b");

        PressOk(dialog);

        // The refused name leaves result() at Rejected because the dialog was never closed. The
        // edit is emptied, and one error names the refused characters.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.Edit()->text(), QString());
        QCOMPARE(ui.messages.size(), std::size_t(1));
        QCOMPARE(ui.messages[0].text, std::string(IllegalNameCharactersText(0)));
        QCOMPARE(ui.messages[0].icon, MessageIcon::Error);

        // A name without refused characters is accepted on the same open dialog, so a refusal does
        // not block later attempts.
        dialog.Edit()->setText("scan");
        PressOk(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.Name(), std::string("scan"));
    }

    void freeNameOfAnExistingFileNeedsTheUsersYes() {
        QTemporaryDir folder;
        std::ofstream(folder.filePath("scan.jpg").toStdString()) << "x";
        RecordingUiPort ui;
        // The recorder answers its questions in the order scripted: no first, then yes.
        ui.ScriptAnswer(false);
        ui.ScriptAnswer(true);
        CCustomFileNameDlg dialog({folder.path().toStdString(), "jpg", 2, true}, ui);
        dialog.Edit()->setText("scan");

        // The answer no keeps the dialog open and keeps the name, so the user can press OK again.
        PressOk(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.Edit()->text(), QString("scan"));

        PressOk(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Both presses asked the same question, so each OK on an existing file asks again.
        QCOMPARE(ui.questions, std::vector<std::string>(2, FileExistsText(2)));
    }

    void prefixListEditorChecksEveryItem_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("accepted");
        // An item left empty at any position refuses the whole list, and then Prefixes is empty.
        QTest::newRow("empty middle item refused") << "A||B" << QStringList();
        QTest::newRow("empty last item refused") << "A|B|" << QStringList();
        QTest::newRow("one item accepted") << "A" << QStringList{"A"};
        QTest::newRow("two items accepted") << "IMG|DOC" << QStringList{"IMG", "DOC"};
    }
    void prefixListEditorChecksEveryItem() {
        QFETCH(QString, typed);
        QFETCH(QStringList, accepted);
        RecordingUiPort ui;
        // The editor starts from the |-separated text it is given, shown unchanged.
        CDialogFileName editor("IMG|TXT|JPG", 0, ui);
        QCOMPARE(editor.Edit()->toPlainText(), QString("IMG|TXT|JPG"));
        editor.Edit()->setPlainText(typed);

        PressOk(editor);

        QCOMPARE(editor.result() == QDialog::Accepted, !accepted.isEmpty());
        QStringList items;
        for (const std::string& item : editor.Prefixes())
            items << QString::fromStdString(item);
        QCOMPARE(items, accepted);
        if (accepted.isEmpty()) {
            QCOMPARE(ui.messages.size(), std::size_t(1));
            QCOMPARE(ui.messages[0].text, std::string(IllegalPrefixText(0)));
        } else {
            // An accepted list comes back in the same |-separated form it was typed in.
            QCOMPARE(editor.PrefixList(), typed.toStdString());
        }
    }

    void prefixComboOpensTheEditorFromItsLastItemAndKeepsTheChoice() {
        CMyComboBox combo;
        // SetPrefixes appends the "..." edit item and selects the given prefix by its text.
        combo.SetPrefixes({"IMG", "TXT"}, "TXT");
        QCOMPARE(Items(combo), (QStringList{"IMG", "TXT", "..."}));
        QCOMPARE(combo.currentText(), QString("TXT"));
        QSignalSpy edits(&combo, &CMyComboBox::editRequested);
        QSignalSpy chosen(&combo, &CMyComboBox::prefixChosen);

        // Activating the edit item asks for the editor and puts the selection back on TXT, so
        // "..." never stays chosen.
        combo.setCurrentIndex(2);
        emit combo.activated(2);
        QCOMPARE(edits.count(), 1);
        QCOMPARE(combo.currentText(), QString("TXT"));

        // Choosing a real prefix emits prefixChosen once, with the prefix text as a std::string.
        combo.setCurrentIndex(0);
        emit combo.activated(0);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen[0][0].value<std::string>(), std::string("IMG"));

        // The remembered item 0 is still a prefix item after the editor's OK.
        QCOMPARE(combo.ReplacePrefixes({"A", "B"}), std::string("A"));
        QCOMPARE(Items(combo), (QStringList{"A", "B", "..."}));
    }

    void prefixComboFallsBackToTheFirstItemWhenTheChoiceIsGone() {
        CMyComboBox combo;
        combo.SetPrefixes({"IMG", "TXT", "JPG"}, "JPG");
        // JPG was at index 2, and the new list has only A and "...", so there is no prefix at that
        // position and the first item is chosen instead.
        QCOMPARE(combo.ReplacePrefixes({"A"}), std::string("A"));
        QCOMPARE(combo.currentIndex(), 0);
    }
};

QTEST_MAIN(NamingDialogsTest)
#include "naming_dialogs_test.moc"
