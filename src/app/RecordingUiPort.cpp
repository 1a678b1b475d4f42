/*
 * Records every call in its public vectors and answers from queues filled beforehand. AskYesNo
 * uses up one scripted answer per question. AskFreeName feeds scripted entries through
 * CheckFreeNameEntry until one is accepted, a scripted Cancel arrives or the queue runs dry.
 */
#include "app/RecordingUiPort.h"

#include "app/NameRules.h"

namespace lumigrab {

void RecordingUiPort::ShowMessage(const std::string& text, const std::string& caption,
                                  MessageIcon icon) {
    messages.push_back({text, caption, icon});
}

bool RecordingUiPort::AskYesNo(const std::string& text, const std::string& /*caption*/) {
    questions.push_back(text);
    if (answers_.empty())
        return false;
    const bool yes = answers_.front();
    answers_.pop_front();
    return yes;
}

std::optional<std::string> RecordingUiPort::AskFreeName(const FreeNameRequest& request) {
    freeNameRequests.push_back(request);
    while (!freeNames_.empty()) {
        std::optional<std::string> typed = std::move(freeNames_.front());
        freeNames_.pop_front();
        if (!typed)
            return std::nullopt;
        // The recorder passes itself on as the port, so anything the check shows through the port
        // is recorded here too.
        switch (CheckFreeNameEntry(request, *typed, *this)) {
            case FreeNameVerdict::Accept:
                return typed;
            // A refused entry keeps the dialog open: the loop goes on to the next scripted entry
            // and records the text the edit would keep.
            case FreeNameVerdict::Stay:
                freeNameEditAfterRefusal.push_back(*typed);
                break;
            case FreeNameVerdict::StayCleared:
                freeNameEditAfterRefusal.emplace_back();
                break;
        }
    }
    return std::nullopt;
}

}  // namespace lumigrab
