/*
 * A modal dialog with one line edit. Its accept override runs CheckFreeNameEntry on the typed text
 * and closes only on an Accept verdict, storing the name for Name(). Every other verdict keeps the
 * dialog open.
 */
#include "ui/CustomFileNameDlg.h"

#include "app/NameRules.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace lumigrab {

CCustomFileNameDlg::CCustomFileNameDlg(const FreeNameRequest& request, IUiPort& ui, QWidget* parent)
    : QDialog(parent), request_(request), ui_(ui), edit_(new QLineEdit(this)) {
    setObjectName("customFileNameDialog");
    // Without the existence test the dialog names a watermark instead of a file.
    auto* label = new QLabel(request.existenceTest ? "文件名:" : "水印名:", this);
    label->setObjectName("nameLabel");
    edit_->setObjectName("nameEdit");
    edit_->setMinimumWidth(320);
    label->setBuddy(edit_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCustomFileNameDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CCustomFileNameDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(edit_);
    layout->addWidget(buttons);
    edit_->setFocus();
}

void CCustomFileNameDlg::accept() {
    // toStdString gives the typed text as UTF-8.
    const std::string typed = edit_->text().toStdString();
    // StayCleared empties the edit and Stay keeps the text; in both cases the dialog stays open
    // and name_ keeps its old value.
    switch (CheckFreeNameEntry(request_, typed, ui_)) {
        case FreeNameVerdict::Accept:
            name_ = typed;
            QDialog::accept();
            break;
        case FreeNameVerdict::StayCleared:
            edit_->clear();
            break;
        case FreeNameVerdict::Stay:
            break;
    }
    // Returns focus to the edit in every case, after any message the check showed through ui_.
    edit_->setFocus();
}

}  // namespace lumigrab
