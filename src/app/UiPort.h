// The one door through which the capture core and the controller talk to the person at the
// desk: message boxes, yes/no questions, the free-name dialog, opening files and playing
// sounds. The desktop program answers with widgets, the command-line program on the terminal,
// and tests with a recorder that plays back scripted replies, so no code path below the
// widgets ever blocks on a dialog.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace lumigrab {

enum class MessageIcon { None, Error, Warning, Information, Question };

// What the free-name dialog needs to know: where the file goes, the extension its existence
// test looks for, the language of its texts, and whether that test runs at all.
struct FreeNameRequest {
    std::filesystem::path folder;
    std::string extension;
    int language = 0;
    bool existenceTest = true;
};

// Thread-bound: every call comes from the thread that runs the commands (the UI thread of the
// desktop program, the main thread of lumigrab-cli).
class IUiPort {
public:
    virtual ~IUiPort() = default;

    virtual void ShowMessage(const std::string& text, const std::string& caption,
                             MessageIcon icon) = 0;
    // True for Yes.
    virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
    // The name the user confirmed in the free-name dialog (already checked by
    // CheckFreeNameEntry), or nothing when the user cancelled.
    virtual std::optional<std::string> AskFreeName(const FreeNameRequest& request) = 0;
    virtual void OpenPath(const std::filesystem::path& path) = 0;
    virtual void PlaySound(const std::filesystem::path& soundFile) = 0;
};

}  // namespace lumigrab
