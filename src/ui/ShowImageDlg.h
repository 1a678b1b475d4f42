// The merge collector window: the two most recent captures side by side or one above the other.
// The user swaps them, switches the arrangement, prints the pair, or presses OK to write one
// merged page (both sides of an identity card on one sheet). Cancel writes nothing. With SRC off
// the two files shown are removed after OK.
//
// Thread rule: thread-bound to the user-interface thread.
#pragma once

#include "app/MergePair.h"
#include "app/SystemSettings.h"
#include "app/UiPort.h"
#include "ui/DocumentPrinter.h"

#include <QDialog>

#include <array>
#include <filesystem>
#include <functional>

class QLabel;
class QPushButton;
class QGridLayout;

namespace lumigrab {

class CShowImageDlg : public QDialog {
public:
    // Called once when the window closes, with the merged file or an empty path.
    using Finished = std::function<void(const std::filesystem::path& result)>;

    CShowImageDlg(int language, const SystemSettings& settings, std::filesystem::path outputBase,
                  IUiPort& ui, Finished finished,
                  DocumentPrinter::ChoosePrinter choosePrinter = &DocumentPrinter::RunPrintDialog,
                  QWidget* parent = nullptr);

    void AddImage(const std::filesystem::path& file);
    const MergePair& Pair() const { return pair_; }

    void accept() override;  // OK
    void reject() override;  // Cancel and closing the window
    void Print();

private:
    void Layout();
    void ShowSlot(int slot);
    void SlotMenu(int slot, const QPoint& at);
    void Finish(const std::filesystem::path& result);

    int language_;
    SystemSettings settings_;
    std::filesystem::path outputBase_;
    IUiPort& ui_;
    Finished finished_;
    DocumentPrinter::ChoosePrinter choosePrinter_;
    MergePair pair_;
    std::array<QLabel*, 2> slots_;
    QPushButton* arrangement_;
    QGridLayout* slotGrid_;
    bool done_ = false;
};

}  // namespace lumigrab
