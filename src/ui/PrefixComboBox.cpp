/*
 * Keeps the prefix list with "..." as its last item. remembered_ holds the index of the last
 * chosen prefix item, or -1 for none. Activating the last item restores that selection and asks
 * for the editor, instead of becoming the choice.
 */
#include "ui/PrefixComboBox.h"

namespace lumigrab {

CMyComboBox::CMyComboBox(QWidget* parent) : QComboBox(parent) {
    setObjectName("prefixCombo");
    connect(this, &QComboBox::activated, this, &CMyComboBox::OnActivated);
}

void CMyComboBox::SetPrefixes(const std::vector<std::string>& prefixes,
                              const std::string& current) {
    // Signals are blocked so refilling emits nothing. A prefix equal to "..." is left out, so only
    // the last item is the edit item.
    QSignalBlocker quiet(this);
    clear();
    for (const std::string& prefix : prefixes) {
        if (prefix != kEditItem)
            addItem(QString::fromStdString(prefix));
    }
    addItem(kEditItem);
    remembered_ = findText(QString::fromStdString(current), Qt::MatchExactly);
    // A current text matching "..." counts as no match.
    if (remembered_ == count() - 1)
        remembered_ = -1;
    setCurrentIndex(remembered_);
}

std::string CMyComboBox::ReplacePrefixes(const std::vector<std::string>& prefixes) {
    const int remembered = remembered_;
    SetPrefixes(prefixes, "");
    // For example, a remembered index of 2 with two new prefixes (count 3) fails the check, so
    // item 0 is taken.
    remembered_ = remembered >= 0 && remembered < count() - 1 ? remembered : 0;
    QSignalBlocker quiet(this);
    setCurrentIndex(remembered_);
    return currentText().toStdString();
}

void CMyComboBox::OnActivated(int index) {
    if (index == count() - 1) {
        {
            QSignalBlocker quiet(this);
            setCurrentIndex(remembered_);
        }
        emit editRequested();
        return;
    }
    remembered_ = index;
    emit prefixChosen(itemText(index).toStdString());
}

}  // namespace lumigrab
