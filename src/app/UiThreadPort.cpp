/*
 * Forwards each IUiPort call to the real port, calling it directly on the owner's thread and
 * otherwise queuing it there and blocking until it returns, so answers come back through
 * references captured by the lambdas.
 */
#include "app/UiThreadPort.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace lumigrab {

template <typename Call>
void UiThreadPort::OnOwnerThread(Call&& call) {
    // This check is required, because a blocking queued call made from the owner's own thread
    // would wait on itself forever.
    if (QThread::currentThread() == owner_.thread()) {
        call();
        return;
    }
    QMetaObject::invokeMethod(&owner_, std::forward<Call>(call), Qt::BlockingQueuedConnection);
}

void UiThreadPort::ShowMessage(const std::string& text, const std::string& caption,
                               MessageIcon icon) {
    OnOwnerThread([&] { port_.ShowMessage(text, caption, icon); });
}

bool UiThreadPort::AskYesNo(const std::string& text, const std::string& caption) {
    // The lambda writes the answer into this local, which outlives the call because OnOwnerThread
    // returns only after the call has finished.
    bool yes = false;
    OnOwnerThread([&] { yes = port_.AskYesNo(text, caption); });
    return yes;
}

std::optional<std::string> UiThreadPort::AskFreeName(const FreeNameRequest& request) {
    std::optional<std::string> name;
    OnOwnerThread([&] { name = port_.AskFreeName(request); });
    return name;
}

void UiThreadPort::OpenPath(const std::filesystem::path& path) {
    OnOwnerThread([&] { port_.OpenPath(path); });
}

void UiThreadPort::PlaySound(const std::filesystem::path& soundFile) {
    OnOwnerThread([&] { port_.PlaySound(soundFile); });
}

}  // namespace lumigrab
