// The checks a typed file name or a prefix list must pass, with the texts the user sees when
// they fail. Names come from outside (a dialog, Sys.ini, the command line), so beyond the
// characters file systems refuse, a name that is only dots is refused too: together with
// the ban on "/" and "\" no name can lead out of the storage folder.
#pragma once

#include "app/UiPort.h"

#include <string>
#include <string_view>
#include <vector>

namespace lumigrab {

// Texts by language index (0 simplified Chinese, 1 traditional Chinese, 2 English); any other
// index gives the first.
const char* IllegalNameCharactersText(int language);
const char* EmptyNameText(int language);
const char* FileExistsText(int language);
const char* IllegalPrefixText(int language);

// True when the name contains one of \ / : * ? < > | or is nothing but dots.
bool HasIllegalNameCharacters(std::string_view name);

// True when the text can stand as one file-name component inside the storage folder: no path
// separator, no NUL, not "." or "..".
bool IsContainedName(std::string_view name);

// The items of a prefix list split at every "|"; an empty list when any item, the last one
// included, is empty or cannot stand as a file-name component.
std::vector<std::string> SplitPrefixList(std::string_view text);

enum class FreeNameVerdict {
    Accept,      // close the dialog with this name
    Stay,        // keep the dialog open with the text as typed
    StayCleared  // keep the dialog open and clear the edit
};

// The free-name dialog's OK button: refuses illegal characters and empty names with their
// texts and, with the existence test on, asks before accepting the name of an existing file.
FreeNameVerdict CheckFreeNameEntry(const FreeNameRequest& request, const std::string& typed,
                                   IUiPort& ui);

}  // namespace lumigrab
