// The desktop program's UI port: message boxes with empty captions, yes/no questions, the
// free-name dialog, opening files, folders and links with the desktop's default programs, and
// the shutter sound (silent where there is no audio output).
//
// Thread rule: thread-bound to the user-interface thread, like every UI port.
#pragma once

#include "app/UiPort.h"

#include <memory>

class QWidget;
class QSoundEffect;

namespace lumigrab {

class WidgetUiPort : public IUiPort {
public:
    // Dialogs are centred over parent (may be null).
    explicit WidgetUiPort(QWidget* parent = nullptr);
    ~WidgetUiPort() override;

    void SetParent(QWidget* parent) { parent_ = parent; }

    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageIcon icon) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;
    std::optional<std::string> AskFreeName(const FreeNameRequest& request) override;
    // A path or a link ("https://..."); opened by the desktop's default program.
    void OpenPath(const std::filesystem::path& path) override;
    void PlaySound(const std::filesystem::path& soundFile) override;

private:
    QWidget* parent_;
    std::unique_ptr<QSoundEffect> sound_;
};

}  // namespace lumigrab
