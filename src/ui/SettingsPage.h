// One page of the settings dialog: it shows a part of the settings record in its controls and
// writes them back. Number fields are checked when the page writes: a value outside its range
// (or an empty field) shows the range message, names the field (FailedField) and writes nothing,
// so the dialog stays open on that field.
//
// Thread rule: thread-bound to the user-interface thread.
#pragma once

#include "app/SystemSettings.h"
#include "app/UiPort.h"

#include <QWidget>

class QLineEdit;

namespace lumigrab {

class CSettingsPage : public QWidget {
public:
    explicit CSettingsPage(IUiPort& ui, QWidget* parent = nullptr) : QWidget(parent), ui_(ui) {}

    // Fills the controls from the record and sets the texts of its language.
    virtual bool InitFromSettings(SystemSettings record) = 0;
    // Writes the controls into the record; false keeps the dialog open.
    virtual bool ApplyToSettings(SystemSettings& record) = 0;
    // Puts the page's defaults into its controls (not into the record).
    virtual bool RestoreDefaults() = 0;
    virtual void SetLanguageTexts(int language) = 0;

    // The field whose value stopped the last ApplyToSettings; null when none did.
    QWidget* FailedField() const { return failedField_; }

protected:
    // The integer in `edit` when it lies in minimum..maximum; otherwise shows the range message
    // (or the empty-field message), remembers the field and returns false.
    bool TakeInteger(QLineEdit& edit, int minimum, int maximum, int& value);
    // A line edit that takes digits only, as the resource's number fields do.
    QLineEdit* DigitsEdit(const char* objectName);

    IUiPort& ui_;
    QWidget* failedField_ = nullptr;
};

}  // namespace lumigrab
