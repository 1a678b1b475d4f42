// The free-name dialog: asks for the name of the next file. OK runs the checks every chosen
// name passes (CheckFreeNameEntry): refused characters clear the edit, an empty name stays,
// and with the existence test on an existing file needs the user's yes.
//
// Thread rule: a modal dialog on the user-interface thread.
#pragma once

#include "app/UiPort.h"

#include <QDialog>

#include <string>

class QLineEdit;

namespace lumigrab {

class CCustomFileNameDlg : public QDialog {
    Q_OBJECT

public:
    // Messages of the checks go through ui.
    CCustomFileNameDlg(const FreeNameRequest& request, IUiPort& ui, QWidget* parent = nullptr);

    // The accepted name (valid after the dialog closed with OK).
    std::string Name() const { return name_; }
    QLineEdit* Edit() const { return edit_; }

public slots:
    void accept() override;

private:
    FreeNameRequest request_;
    IUiPort& ui_;
    QLineEdit* edit_;
    std::string name_;
};

}  // namespace lumigrab
