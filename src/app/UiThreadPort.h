// A UI port for work that runs on a thread of its own (a capture being processed): every call
// is carried to the thread of the real port and the worker waits for the answer, so dialogs
// and sounds stay on the user-interface thread.
//
// Thread rule: thread-safe. Calls made on the owner's thread go straight to the real port.
// The owner's thread must keep processing events while a worker may call.
#pragma once

#include "app/UiPort.h"

class QObject;

namespace lumigrab {

class UiThreadPort : public IUiPort {
public:
    // `owner` lives on the thread the real port belongs to.
    UiThreadPort(IUiPort& port, QObject& owner) : port_(port), owner_(owner) {}

    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageIcon icon) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;
    std::optional<std::string> AskFreeName(const FreeNameRequest& request) override;
    void OpenPath(const std::filesystem::path& path) override;
    void PlaySound(const std::filesystem::path& soundFile) override;

private:
    template <typename Call>
    void OnOwnerThread(Call&& call);

    IUiPort& port_;
    QObject& owner_;
};

}  // namespace lumigrab
