/*
 * Holds the three-language texts shown for refused names, and the one check every chosen name
 * passes. CheckChosenName serves prefixes (with room kept for index digits), each prefix-list item
 * through SplitPrefixList, and the free-name dialog through CheckFreeNameEntry. CheckFreeNameEntry
 * maps each refusal to its text and a dialog verdict. Then, with the existence test on, it asks
 * before accepting the name of an existing file.
 */
#include "app/NameRules.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

namespace lumigrab {
namespace {

using Texts = std::array<const char*, 3>;

const char* Pick(const Texts& texts, int language) {
    // Any index outside 0..2 falls back to entry 0; for example, -1 and 3 both give the first
    // text.
    return texts[language >= 0 && language < 3 ? language : 0];
}

// With these characters banned, and names made only of dots refused, a name cannot reach another
// folder.
constexpr std::string_view kIllegalCharacters = "\\/:*?<>|";

}  // namespace

const char* IllegalNameCharactersText(int language) {
    static const Texts texts = {
        "文件名中不能包含下列任何字符:\n/ \\ : * ? < > |",
        "檔案名中不能包含下列任何字元:\n/ \\ : * ? < > |",
        "File name contains unsupported characters, such as \n/ \\ : * ? < > |"};
    return Pick(texts, language);
}

const char* EmptyNameText(int language) {
    static const Texts texts = {"文件名不能为空！", "檔案名不能為空!", "File name is empty."};
    return Pick(texts, language);
}

const char* FileExistsText(int language) {
    static const Texts texts = {"当前文件已存在，是否覆盖？", "當前文件已存在，請重新輸入？",
                                "File exists, overwrite it ?"};
    return Pick(texts, language);
}

const char* NameTooLongText(int language) {
    static const Texts texts = {"文件名太长！", "檔案名太長！", "File name is too long."};
    return Pick(texts, language);
}

const char* IllegalPrefixText(int language) {
    static const Texts texts = {"文件名前缀格式不正确！", "檔案名首碼格式不正確！",
                                "Illegal file name prefix"};
    return Pick(texts, language);
}

NameCheck CheckChosenName(std::string_view name, std::size_t followingBytes) {
    if (name.empty())
        return NameCheck::Empty;
    // Bytes below 0x20 and DEL count as control characters. The unsigned cast lets UTF-8 bytes of
    // 0x80 and above pass.
    const bool control = std::any_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
    // find_first_not_of('.') returns npos only when every character is a dot, so "." and ".." are
    // refused.
    if (control || name.find_first_of(kIllegalCharacters) != std::string_view::npos ||
        name.find_first_not_of('.') == std::string_view::npos) {
        return NameCheck::IllegalCharacters;
    }
    // A 230-byte prefix gives 230 + 10 + 19 = 259 > 255, so it is TooLong. The longest prefix
    // accepted is 226 bytes.
    if (name.size() + followingBytes + kAppendedNameBytes > kMaxFileNameBytes)
        return NameCheck::TooLong;
    return NameCheck::Accepted;
}

std::vector<std::string> SplitPrefixList(std::string_view text) {
    std::vector<std::string> items;
    for (;;) {
        // Each pass takes the text up to the next bar. "A|B" gives {"A", "B"}. "A||B" and "A|"
        // both contain an empty item, which is refused as Empty, so the whole list comes back
        // empty.
        const size_t bar = text.find('|');
        const std::string_view item = text.substr(0, bar);
        if (CheckChosenName(item, kIndexDigitBytes) != NameCheck::Accepted)
            return {};
        items.emplace_back(item);
        if (bar == std::string_view::npos)
            return items;
        text.remove_prefix(bar + 1);
    }
}

FreeNameVerdict CheckFreeNameEntry(const FreeNameRequest& request, const std::string& typed,
                                   IUiPort& ui) {
    // Zero following bytes, since nothing numbered is added after a typed name.
    switch (CheckChosenName(typed, 0)) {
        case NameCheck::IllegalCharacters:
            ui.ShowMessage(IllegalNameCharactersText(request.language), "", MessageIcon::Error);
            // Only illegal characters clear the edit; an empty or too-long name stays as typed so
            // it can be corrected.
            return FreeNameVerdict::StayCleared;
        case NameCheck::Empty:
            ui.ShowMessage(EmptyNameText(request.language), "", MessageIcon::Error);
            return FreeNameVerdict::Stay;
        case NameCheck::TooLong:
            ui.ShowMessage(NameTooLongText(request.language), "", MessageIcon::Error);
            return FreeNameVerdict::Stay;
        case NameCheck::Accepted:
            break;
    }
    if (request.existenceTest) {
        // The exact name the writer will use; a link there counts as a file too.
        const std::filesystem::path file = request.folder / (typed + "." + request.extension);
        std::error_code error;
        // Answering no keeps the dialog open; answering yes falls through to Accept. A status that
        // cannot be read does not count as existing.
        if (std::filesystem::exists(std::filesystem::symlink_status(file, error)) &&
            !ui.AskYesNo(FileExistsText(request.language), "")) {
            return FreeNameVerdict::Stay;
        }
    }
    return FreeNameVerdict::Accept;
}

}  // namespace lumigrab
