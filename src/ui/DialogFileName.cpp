/*
 * A modal editor for the prefix list as plain text. On OK it splits the text with SplitPrefixList
 * and, when that yields no items, shows the illegal-prefix message and stays open. Otherwise it
 * stores both the raw text and the items for PrefixList and Prefixes.
 */
#include "ui/DialogFileName.h"

#include "app/NameRules.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace lumigrab {

CDialogFileName::CDialogFileName(const std::string& prefixList, int language, IUiPort& ui,
                                 QWidget* parent)
    : QDialog(parent), language_(language), ui_(ui), edit_(new QPlainTextEdit(this)) {
    setObjectName("prefixListDialog");
    setWindowTitle("编辑");
    edit_->setObjectName("prefixListEdit");
    edit_->setPlainText(QString::fromStdString(prefixList));
    edit_->setMinimumSize(360, 90);
    auto* note = new QLabel("    文件名前缀之间用 '|' 字符分割。", this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDialogFileName::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDialogFileName::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit_);
    layout->addWidget(note);
    layout->addWidget(buttons);
}

void CDialogFileName::accept() {
    const std::string text = edit_->toPlainText().toStdString();
    std::vector<std::string> items = SplitPrefixList(text);
    // On refusal text_ and items_ keep their earlier values, so callers read them only after
    // exec() returned Accepted.
    if (items.empty()) {
        ui_.ShowMessage(IllegalPrefixText(language_), "", MessageIcon::Error);
        return;
    }
    text_ = text;
    items_ = std::move(items);
    QDialog::accept();
}

}  // namespace lumigrab
