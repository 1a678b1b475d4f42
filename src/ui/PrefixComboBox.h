// The prefix combo box of the naming group: the prefix list followed by "...", which opens the
// prefix list editor instead of being chosen. It remembers the chosen item for the whole
// process, so choosing "..." and cancelling the editor returns to it.
//
// Thread rule: a widget on the user-interface thread.
#pragma once

#include <QComboBox>

#include <string>
#include <vector>

namespace lumigrab {

class CMyComboBox : public QComboBox {
    Q_OBJECT

public:
    static constexpr const char* kEditItem = "...";

    explicit CMyComboBox(QWidget* parent = nullptr);

    // Fills the list with the prefixes and "..." and selects the item equal to `current`
    // (none when no item matches).
    void SetPrefixes(const std::vector<std::string>& prefixes, const std::string& current);
    // After the editor's OK: the new prefixes; the remembered item stays when it is still a
    // prefix item, else the first one is taken. Returns the selected prefix.
    std::string ReplacePrefixes(const std::vector<std::string>& prefixes);

signals:
    // The user chose a prefix item (it may equal the current prefix).
    void prefixChosen(const std::string& prefix);
    // The user chose "...": open the prefix list editor.
    void editRequested();

private:
    void OnActivated(int index);

    int remembered_ = -1;
};

}  // namespace lumigrab
