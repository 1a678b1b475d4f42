// A UI port that answers from a script and remembers everything it was asked: the stand-in
// for the person at the desk in tests. The free-name dialog is played through the same OK
// rules the real dialog applies (CheckFreeNameEntry), one scripted entry per press of OK.
//
// Thread-bound, like every UI port.
#pragma once

#include "app/UiPort.h"

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumigrab {

class RecordingUiPort : public IUiPort {
public:
    struct Message {
        std::string text;
        std::string caption;
        MessageIcon icon;
    };

    // Scripted replies, used in order. A question without a scripted answer is answered No;
    // a free-name dialog that runs out of entries is cancelled.
    void ScriptAnswer(bool yes) { answers_.push_back(yes); }
    // One entry per press of OK; nullopt presses Cancel.
    void ScriptFreeName(std::optional<std::string> typed) {
        freeNames_.push_back(std::move(typed));
    }

    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageIcon icon) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;
    std::optional<std::string> AskFreeName(const FreeNameRequest& request) override;
    void OpenPath(const std::filesystem::path& path) override { opened.push_back(path); }
    void PlaySound(const std::filesystem::path& soundFile) override { sounds.push_back(soundFile); }

    std::vector<Message> messages;
    std::vector<std::string> questions;
    std::vector<FreeNameRequest> freeNameRequests;
    std::vector<std::filesystem::path> opened;
    std::vector<std::filesystem::path> sounds;
    // The dialog's edit text after each refused entry (empty when the dialog cleared it).
    std::vector<std::string> freeNameEditAfterRefusal;

private:
    std::deque<bool> answers_;
    std::deque<std::optional<std::string>> freeNames_;
};

}  // namespace lumigrab
