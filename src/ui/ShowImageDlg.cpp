/*
 * Shows the two most recent captures in a pair of slots and lets the user rearrange, print or
 * merge them. The dialog owns a MergePair that holds the slot files, the arrangement and the
 * order; every button and slot menu changes the pair first and then redraws through ShowSlot and
 * Layout. OK merges into the output base and may remove the pair's files, Print merges a temporary
 * copy and deletes it afterwards, and Finish makes sure the Finished callback runs once, whichever
 * way the window closes.
 */
#include "ui/ShowImageDlg.h"

#include "app/CollectorTexts.h"
#include "ui/MenuLabel.h"
#include "ui/SettingsTexts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>

#include <unistd.h>

namespace lumigrab {
namespace {

constexpr LanguageTexts kTitle = {"图像合并", "圖像合併", "Image combination"};
constexpr LanguageTexts kSideBySide = {"左右合并", "左右合併", "Horizontal"};
constexpr LanguageTexts kOneAbove = {"上下合并", "上下合併", "Vertical"};

const ControlText kButtonTexts[] = {
    {"printButton", {"打印", "列印", "Print"}},
    {"swapButton", {"交换位置", "交換順序", "Swap"}},
    {"cancelButton", {"取消", "取消", "Cancel"}},
    {"okButton", {"确定", "確認", "OK"}},
};

// Menu texts of a slot, the same in every language.
constexpr const char* kDeleteFile = "删除文件";
constexpr const char* kOpenFile = "浏览文件";

// Goes through TextLanguage, so a language outside 0..2 still picks one of the three entries and
// never indexes past the array.
QString Text(const LanguageTexts& texts, int language) {
    return QString::fromUtf8(texts[TextLanguage(language)]);
}

}  // namespace

CShowImageDlg::CShowImageDlg(int language, const SystemSettings& settings,
                             std::filesystem::path outputBase, IUiPort& ui, Finished finished,
                             DocumentPrinter::ChoosePrinter choosePrinter, QWidget* parent)
    : QDialog(parent),
      language_(language),
      settings_(settings),
      outputBase_(std::move(outputBase)),
      ui_(ui),
      finished_(std::move(finished)),
      choosePrinter_(std::move(choosePrinter)) {
    setObjectName("showImageDialog");
    setWindowTitle(Text(kTitle, language));
    auto* buttons = new QHBoxLayout;
    // Each call adds the next button to the row, so the calls below set the buttons' left-to-right
    // order.
    const auto button = [&](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* print = button("printButton");
    // No entry in kButtonTexts names this button: its text depends on the current arrangement and
    // is set by Layout.
    arrangement_ = button("arrangementButton");
    QPushButton* swap = button("swapButton");
    QPushButton* cancel = button("cancelButton");
    QPushButton* ok = button("okButton");
    ok->setDefault(true);
    buttons->addStretch();
    // Finds the buttons by objectName, so it must run after they have been created and named.
    ApplyControlTexts(*this, kButtonTexts, language);
    for (int slot = 0; slot < 2; ++slot) {
        // The label's callback gets the press position and hands it to SlotMenu together with the
        // slot index captured here.
        slots_[slot] = new MenuLabel([this, slot](const QPoint& at) { SlotMenu(slot, at); }, this);
        slots_[slot]->setObjectName(QStringLiteral("slot%1").arg(slot));
        slots_[slot]->setAlignment(Qt::AlignCenter);
        slots_[slot]->setFrameShape(QFrame::Box);
    }
    slotGrid_ = new QGridLayout;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(slotGrid_);
    connect(print, &QPushButton::clicked, this, [this] { Print(); });
    connect(arrangement_, &QPushButton::clicked, this, [this] {
        pair_.ToggleArrangement();
        Layout();
    });
    connect(swap, &QPushButton::clicked, this, [this] {
        pair_.Swap();
        Layout();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // The first Layout sets the arrangement button's text and places both slots in the grid.
    Layout();
}

void CShowImageDlg::AddImage(const std::filesystem::path& file) {
    // When the pair does not take the file, the window is left exactly as it was.
    if (!pair_.AddImage(file))
        return;
    // Both slots are redrawn because the slot size and the contents of each slot come from the
    // pair.
    for (int slot = 0; slot < 2; ++slot)
        ShowSlot(slot);
    Layout();
}

void CShowImageDlg::ShowSlot(int slot) {
    // Every slot gets the pair's fixed size, empty or not, so the grid keeps its shape while a
    // slot is empty.
    const cv::Size size = pair_.SlotSize();
    slots_[slot]->setFixedSize(size.width, size.height);
    const std::filesystem::path& file = pair_.Slot(slot);
    if (file.empty()) {
        slots_[slot]->clear();
        return;
    }
    const QPixmap picture(QString::fromStdString(file.string()));
    // The picture is scaled to fit the slot with its aspect ratio kept.
    slots_[slot]->setPixmap(picture.scaled(size.width, size.height, Qt::KeepAspectRatio));
}

void CShowImageDlg::Layout() {
    // The button names the arrangement it switches to.
    arrangement_->setText(Text(pair_.Vertical() ? kSideBySide : kOneAbove, language_));
    const int first = pair_.FirstSlot();
    // Both labels leave the grid before either is placed again, so a swap or a change of
    // arrangement never leaves one widget in two cells.
    slotGrid_->removeWidget(slots_[0]);
    slotGrid_->removeWidget(slots_[1]);
    slotGrid_->addWidget(slots_[first], 0, 0);
    // For example, with FirstSlot 1 side by side, slots_[1] goes to cell (0,0) and slots_[0] to
    // cell (0,1); one above the other, slots_[0] goes to (1,0).
    slotGrid_->addWidget(slots_[1 - first], pair_.Vertical() ? 1 : 0, pair_.Vertical() ? 0 : 1);
    // Lets the window shrink or grow to the new arrangement of the fixed-size slots.
    adjustSize();
}

void CShowImageDlg::SlotMenu(int slot, const QPoint& at) {
    QMenu menu(this);
    QAction* remove = menu.addAction(QString::fromUtf8(kDeleteFile));
    QAction* open = menu.addAction(QString::fromUtf8(kOpenFile));
    // exec returns null when the menu is dismissed, which matches neither action, so nothing
    // happens.
    QAction* chosen = menu.exec(at);
    if (chosen == remove) {
        pair_.EmptySlot(slot);  // the file itself stays
        ShowSlot(slot);
    } else if (chosen == open && !pair_.Slot(slot).empty()) {
        ui_.OpenPath(pair_.Slot(slot));
    }
}

void CShowImageDlg::accept() {
    if (!pair_.Complete()) {
        ui_.ShowMessage(MergeNeedsTwoPicturesText(language_), "", MessageIcon::Warning);
        return;
    }
    if (outputBase_.empty())
        return;
    // Gap 0: the two pictures are joined without space between them.
    const MergeResult merged = pair_.Merge(outputBase_, settings_, 0);
    if (merged.written.empty()) {
        // Nothing lost: the two captures stay for another try.
        ui_.ShowMessage(merged.error, "", MessageIcon::Error);
    } else if (!settings_.SRC) {
        // Only after a successful write, and only when SRC is off, are the two captured files
        // removed.
        pair_.RemoveSlotFiles();
    }
    // Finish runs before QDialog::accept, so the callback has the merged path, or an empty one
    // after a failed merge, before the window closes.
    Finish(merged.written);
    QDialog::accept();
}

void CShowImageDlg::reject() {
    Finish({});
    QDialog::reject();
}

void CShowImageDlg::Finish(const std::filesystem::path& result) {
    // reject can follow accept, for instance when the window is closed, and this flag keeps
    // finished_ from being called twice.
    if (done_)
        return;
    done_ = true;
    if (finished_)
        finished_(result);
}

void CShowImageDlg::Print() {
    if (!pair_.Complete()) {
        ui_.ShowMessage(MergeNeedsTwoPicturesText(language_), "", MessageIcon::Warning);
        return;
    }
    // A colour page of quality 80 with a 10-pixel gap, on a copy: a later OK still writes the
    // pair with the collector's own settings.
    SystemSettings printing = settings_;
    printing.COLOR = 0;
    printing.JPGQuality = 80;
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / ("PTmp-" + std::to_string(::getpid()) + "-merge");
    // The 10 passed here is the gap in pixels between the two pictures on the printed page.
    const MergeResult page = pair_.Merge(base, printing, 10);
    if (page.written.empty()) {
        ui_.ShowMessage(page.error, "", MessageIcon::Error);
        return;
    }
    // The printer takes the language and settings from the collector's own record, not from the
    // changed printing copy.
    DocumentPrinter printer(settings_.Current, ui_, choosePrinter_);
    printer.SetSettings(settings_);
    printer.PrintFile(page.written);
    std::error_code ignored;
    // The error_code overload means a file that cannot be removed neither throws nor shows a
    // message.
    std::filesystem::remove(page.written, ignored);
}

}  // namespace lumigrab
