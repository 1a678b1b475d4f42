/*
 * Helpers shared by the settings pages for reading and building digit-only number fields.
 */
#include "ui/SettingsPage.h"

#include "app/SettingsRules.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace lumigrab {

bool CSettingsPage::TakeInteger(QLineEdit& edit, int minimum, int maximum, int& value) {
    const FieldCheck check = CheckIntegerField(edit.text().toStdString(), minimum, maximum, value);
    if (check == FieldCheck::Valid)
        return true;
    // The message depends on the check: the empty-field text for an empty field, the range text
    // otherwise. The field is remembered so the dialog can return to it.
    ui_.ShowMessage(
        check == FieldCheck::Empty ? EmptyIntegerText() : OutOfRangeText(minimum, maximum), "",
        MessageIcon::Warning);
    failedField_ = &edit;
    return false;
}

QLineEdit* CSettingsPage::DigitsEdit(const char* objectName) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    // The validator is parented to the edit and goes with it. The pattern allows an empty text,
    // which TakeInteger reports as empty.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

}  // namespace lumigrab
