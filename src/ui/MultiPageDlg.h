// The page collector window: the pages collected for one PDF or multi-page TIF in four slots,
// with navigation, a page menu (delete, insert before another position) and "合并图像" to build
// the document. Cancel and closing end the collection without a document. When it ends, the page
// files are removed unless SRC keeps them; a document that could not be written keeps them all.
//
// Thread rule: thread-bound to the user-interface thread.
#pragma once

#include "app/PageCollection.h"
#include "app/SystemSettings.h"
#include "app/UiPort.h"

#include <QDialog>

#include <array>
#include <filesystem>
#include <functional>

class QLabel;

namespace lumigrab {

class CMultiPageDlg : public QDialog {
public:
    // Called once when the collection ends, with the document written or an empty path.
    using Finished = std::function<void(const std::filesystem::path& document)>;

    // `policy`: whether the document may replace a file of its name (see PageCollection).
    CMultiPageDlg(CollectedDocument kind, int language, const SystemSettings& settings,
                  std::filesystem::path output, IUiPort& ui, Finished finished,
                  QWidget* parent = nullptr, ReplacePolicy policy = ReplacePolicy::ClaimNew);

    void AddPage(const std::filesystem::path& page);
    const PageCollection& Pages() const { return pages_; }
    // The page shown in each slot; -1 for an empty slot.
    int PageInSlot(int slot) const { return shown_[slot]; }

    void accept() override;  // combine
    void reject() override;  // cancel and closing the window
    // Ends the collection without a document and keeps every page file whatever SRC says.
    void EndKeepingPages();

    // The page menu's commands on the page in `slot`.
    void DeletePageIn(int slot);
    void InsertBefore(int slot, int position);  // position 1 .. number of pages

private:
    void ShowPages(int start);
    void Step(int step);
    void SlotMenu(int slot, const QPoint& at);
    void Finish(const std::filesystem::path& document,
                const std::vector<std::filesystem::path>& used);

    int language_;
    SystemSettings settings_;
    IUiPort& ui_;
    Finished finished_;
    PageCollection pages_;
    std::array<QLabel*, 4> slots_;
    std::array<int, 4> shown_{-1, -1, -1, -1};
    bool done_ = false;
};

}  // namespace lumigrab
