/*
 * Builds the page collector dialog, with four navigation buttons and four picture slots above the
 * Combine and Cancel buttons, all texts chosen by language. Pages live in a PageCollection.
 * ShowPages maps a run of them onto the slots and records each slot's page index in shown_, which
 * Step, the slot menu, DeletePageIn and InsertBefore all read. accept combines the pages and
 * reports problems. accept, reject and EndKeepingPages all end in Finish, whose done_ flag makes
 * file removal and the finished callback happen at most once.
 */
#include "ui/MultiPageDlg.h"

#include "app/PageSlots.h"
#include "ui/MenuLabel.h"
#include "ui/SettingsTexts.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumigrab {
namespace {

constexpr LanguageTexts kTitle = {"存为多页文件", "儲存到多頁文件", "Save in MultiPage File"};

const ControlText kButtonTexts[] = {
    {"combineButton", {"合并图像", "組合圖像", "Combine"}},
    {"cancelButton", {"取消", "取消", "Cancel"}},
};

const ControlText kToolTips[] = {
    {"firstPagesButton", {"前一组", "前四張", "Last Four"}},
    {"previousPageButton", {"前一张", "前一張", "Last One"}},
    {"nextPageButton", {"后一张", "後一張", "Next One"}},
    {"lastPagesButton", {"后一组", "后四張", "Next Four"}},
};

// The page menu's texts, the same in every language.
constexpr const char* kDelete = "删除";
constexpr const char* kInsert = "插入";

}  // namespace

CMultiPageDlg::CMultiPageDlg(CollectedDocument kind, int language, const SystemSettings& settings,
                             std::filesystem::path output, IUiPort& ui, Finished finished,
                             QWidget* parent, ReplacePolicy policy)
    : QDialog(parent),
      language_(language),
      settings_(settings),
      ui_(ui),
      finished_(std::move(finished)),
      pages_(kind, std::move(output), policy) {
    setObjectName("multiPageDialog");
    setWindowTitle(QString::fromUtf8(kTitle[TextLanguage(language)]));
    // Slightly see-through where the desktop composes windows; opaque elsewhere.
    setWindowOpacity(240.0 / 255.0);
    auto* navigation = new QGridLayout;
    const char* names[] = {"firstPagesButton", "previousPageButton", "nextPageButton",
                           "lastPagesButton"};
    const char* labels[] = {"<<", "<", ">", ">>"};
    const PageStep steps[] = {PageStep::BackFour, PageStep::Back, PageStep::Forward,
                              PageStep::ForwardFour};
    // The loop index picks the same entry from names, labels, steps and kToolTips, so these four
    // arrays must stay in the same order.
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(QString::fromUtf8(labels[i]), this);
        button->setObjectName(names[i]);
        const QString tip = QString::fromUtf8(kToolTips[i].text[TextLanguage(language)]);
        button->setToolTip(tip);
        // Without this, a focused arrow button would become the dialog's Enter default.
        button->setAutoDefault(false);
        navigation->addWidget(button, 0, i);
        connect(button, &QPushButton::clicked, this,
                [this, step = steps[i]] { Step(static_cast<int>(step)); });
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(navigation);
    for (int slot = 0; slot < kPageSlots; ++slot) {
        // Each label captures its own slot number, so a right click opens the menu for that slot's
        // page.
        slots_[slot] = new MenuLabel([this, slot](const QPoint& at) { SlotMenu(slot, at); }, this);
        slots_[slot]->setObjectName(QStringLiteral("pageSlot%1").arg(slot));
        slots_[slot]->setFixedSize(129, 146);
        slots_[slot]->setFrameShape(QFrame::Box);
        slots_[slot]->setAlignment(Qt::AlignCenter);
        layout->addWidget(slots_[slot]);
    }
    auto* combine = new QPushButton(this);
    combine->setObjectName("combineButton");
    auto* cancel = new QPushButton(this);
    cancel->setObjectName("cancelButton");
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(combine);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
    // The texts are matched to kButtonTexts by object name, so the names set above must stay in
    // step with that table.
    ApplyControlTexts(*this, kButtonTexts, language);
    connect(combine, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CMultiPageDlg::AddPage(const std::filesystem::path& page) {
    // The slots are redrawn only when the collection accepted the page.
    if (pages_.AddPage(page))
        ShowPages(-1);
}

void CMultiPageDlg::ShowPages(int start) {
    const int count = static_cast<int>(pages_.Pages().size());
    const auto first = FirstShownPage(start, count);
    // When no first page results, the slots keep their previous contents and shown_ is unchanged.
    if (!first)
        return;
    for (int slot = 0; slot < kPageSlots; ++slot) {
        const int page = *first + slot;
        // For example, with 6 pages and a first page of 4, the slots show pages 4, 5, -1 and -1.
        shown_[slot] = page < count ? page : -1;
        slots_[slot]->clear();
        if (shown_[slot] >= 0) {
            // The picture is read from the page file on each redraw and scaled to the slot's fixed
            // 129 by 146 size.
            const QPixmap picture(QString::fromStdString(pages_.Pages()[page].string()));
            slots_[slot]->setPixmap(picture.scaled(129, 146, Qt::KeepAspectRatio));
        }
    }
}

void CMultiPageDlg::Step(int step) {
    const int count = static_cast<int>(pages_.Pages().size());
    // An empty first slot means no page is shown, so there is nothing to step from.
    if (shown_[0] < 0)
        return;
    if (const auto first = StepPages(static_cast<PageStep>(step), shown_[0], count))
        ShowPages(*first);
}

void CMultiPageDlg::SlotMenu(int slot, const QPoint& at) {
    const int count = static_cast<int>(pages_.Pages().size());
    // Empty slots, and slots whose page no longer exists, get no menu.
    if (shown_[slot] < 0 || shown_[slot] > count - 1)
        return;
    QMenu menu(this);
    QAction* remove = menu.addAction(QString::fromUtf8(kDelete));
    QMenu* insert = menu.addMenu(QString::fromUtf8(kInsert));
    // Each position item stores its number as data, which tells it apart from the delete action
    // (no data) and from a dismissed menu (null).
    for (int position = 1; position <= count; ++position) {
        QAction* item = insert->addAction(QStringLiteral("%1之前").arg(position));
        item->setData(position);
    }
    QAction* chosen = menu.exec(at);
    if (chosen == remove)
        DeletePageIn(slot);
    else if (chosen && chosen->data().isValid())
        InsertBefore(slot, chosen->data().toInt());
}

void CMultiPageDlg::DeletePageIn(int slot) {
    if (shown_[slot] >= 0 && pages_.DeletePage(static_cast<std::size_t>(shown_[slot])))
        ShowPages(-1);
}

void CMultiPageDlg::InsertBefore(int slot, int position) {
    const int page = shown_[slot];
    // Moving a page to its own place is skipped; for example, page index 2 with "3之前" gives
    // position 3, and 3 - 1 equals 2.
    if (page < 0 || position - 1 == page)
        return;
    pages_.MovePage(static_cast<std::size_t>(page), static_cast<std::size_t>(position - 1));
    ShowPages(-1);
}

void CMultiPageDlg::accept() {
    // The wait cursor is restored before any message box, so the box does not show a busy cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const CombineResult combined = pages_.Combine();
    QApplication::restoreOverrideCursor();
    if (!combined.problems.empty()) {
        std::string text;
        for (const std::string& problem : combined.problems)
            text += problem + "\n";
        // The icon is Warning when the document was still written despite problems, and Error when
        // it was not.
        ui_.ShowMessage(text, "", combined.written ? MessageIcon::Warning : MessageIcon::Error);
    }
    // A document not written keeps every page file: nothing is lost.
    Finish(combined.written ? combined.document : std::filesystem::path(),
           combined.written ? combined.included : std::vector<std::filesystem::path>());
    QDialog::accept();
}

void CMultiPageDlg::reject() {
    // Cancelling passes every page as used, so all page files are removed unless SRC is set.
    Finish({}, pages_.Pages());
    QDialog::reject();
}

void CMultiPageDlg::EndKeepingPages() {
    // An empty list means no file is removed, whatever SRC is.
    Finish({}, {});
    QDialog::reject();
}

void CMultiPageDlg::Finish(const std::filesystem::path& document,
                           const std::vector<std::filesystem::path>& used) {
    // A second call does nothing, so the files are removed and finished_ is called at most once
    // per dialog.
    if (done_)
        return;
    done_ = true;
    if (!settings_.SRC)
        PageCollection::RemoveFiles(used);
    if (finished_)
        finished_(document);
}

}  // namespace lumigrab
