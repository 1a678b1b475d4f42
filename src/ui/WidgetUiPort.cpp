/*
 * Implements the UI port with Qt widgets. Each message or question is a modal QMessageBox over
 * parent_, name requests run CCustomFileNameDlg, paths open via QDesktopServices, and one
 * QSoundEffect is made on first use and reused.
 */
#include "ui/WidgetUiPort.h"

#include "ui/CustomFileNameDlg.h"

#include <QAudioDevice>
#include <QDesktopServices>
#include <QMediaDevices>
#include <QMessageBox>
#include <QSoundEffect>
#include <QUrl>

namespace lumigrab {

namespace {

// MessageIcon::None, and any value without a case, maps to NoIcon.
QMessageBox::Icon BoxIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Error:
            return QMessageBox::Critical;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

WidgetUiPort::WidgetUiPort(QWidget* parent) : parent_(parent) {}

WidgetUiPort::~WidgetUiPort() = default;

void WidgetUiPort::ShowMessage(const std::string& text, const std::string& caption,
                               MessageIcon icon) {
    QMessageBox box(BoxIcon(icon), QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok, parent_);
    // Blocks until the user closes the box.
    box.exec();
}

bool WidgetUiPort::AskYesNo(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::Question, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No, parent_);
    // Only Yes gives true; No or closing the box gives false.
    return box.exec() == QMessageBox::Yes;
}

std::optional<std::string> WidgetUiPort::AskFreeName(const FreeNameRequest& request) {
    CCustomFileNameDlg dialog(request, *this, parent_);
    // A cancelled dialog gives no name.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Name();
}

void WidgetUiPort::OpenPath(const std::filesystem::path& path) {
    const QString text = QString::fromStdString(path.string());
    // Absolute paths become file URLs; other text, such as a link, is read by fromUserInput.
    const QUrl url = path.is_absolute() ? QUrl::fromLocalFile(text) : QUrl::fromUserInput(text);
    QDesktopServices::openUrl(url);
}

void WidgetUiPort::PlaySound(const std::filesystem::path& soundFile) {
    // Without an audio output nothing plays and no sound effect is created.
    if (QMediaDevices::audioOutputs().isEmpty())
        return;
    if (!sound_)
        sound_ = std::make_unique<QSoundEffect>();
    const QUrl source = QUrl::fromLocalFile(QString::fromStdString(soundFile.string()));
    // The source is replaced only for another file, so repeated plays reuse the loaded sound.
    if (sound_->source() != source)
        sound_->setSource(source);
    sound_->play();
}

}  // namespace lumigrab
