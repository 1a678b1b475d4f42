// The prefix list editor: the prefixes of the naming rule, separated by "|". OK refuses a list
// with an empty or unusable item (the illegal-prefix text) and otherwise closes with the list.
//
// Thread rule: a modal dialog on the user-interface thread.
#pragma once

#include "app/UiPort.h"

#include <QDialog>

#include <string>
#include <vector>

class QPlainTextEdit;

namespace lumigrab {

class CDialogFileName : public QDialog {
    Q_OBJECT

public:
    CDialogFileName(const std::string& prefixList, int language, IUiPort& ui,
                    QWidget* parent = nullptr);

    // After OK: the list's text and its items.
    std::string PrefixList() const { return text_; }
    const std::vector<std::string>& Prefixes() const { return items_; }
    QPlainTextEdit* Edit() const { return edit_; }

public slots:
    void accept() override;

private:
    int language_;
    IUiPort& ui_;
    QPlainTextEdit* edit_;
    std::string text_;
    std::vector<std::string> items_;
};

}  // namespace lumigrab
