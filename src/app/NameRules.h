// The checks a chosen file name, a prefix or a prefix list must pass, with the texts the user
// sees when they fail. Names come from outside (a dialog, Sys.ini, the command line, later
// barcodes), so beyond the characters file systems refuse, a name that is only dots is
// refused too: together with the ban on "/" and "\" no name can lead out of the storage
// folder.
#pragma once

#include "app/UiPort.h"

#include <cstddef>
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
const char* NameTooLongText(int language);

// What the program may put after a chosen name in a final file name: "_NN" of several images
// of one capture (up to "_999"), "-N" of the unique-name rule (up to "-2147483647") and the
// extension (".jpg", ".pdf").
inline constexpr std::size_t kAppendedNameBytes = 4 + 11 + 4;
// The index digits after a prefix: at most the ten of the largest index.
inline constexpr std::size_t kIndexDigitBytes = 10;
// The longest file name Linux file systems take.
inline constexpr std::size_t kMaxFileNameBytes = 255;

enum class NameCheck { Accepted, Empty, IllegalCharacters, TooLong };

// The one check for every file name a user or outside input chooses: a prefix (from the
// prefix list, Sys.ini or the command line), a free name, later a barcode name. Refused when
// empty; when it contains one of \ / : * ? < > | or a control character, or is only dots, so
// no name leads out of the storage folder; and when the final name, that is the name,
// `followingBytes` the rule puts after it (kIndexDigitBytes for a prefix) and
// kAppendedNameBytes, could exceed kMaxFileNameBytes.
NameCheck CheckChosenName(std::string_view name, std::size_t followingBytes);

// The items of a prefix list split at every "|"; an empty list when any item, the last one
// included, is empty or refused as a prefix by CheckChosenName.
std::vector<std::string> SplitPrefixList(std::string_view text);

enum class FreeNameVerdict {
    Accept,      // close the dialog with this name
    Stay,        // keep the dialog open with the text as typed
    StayCleared  // keep the dialog open and clear the edit
};

// The free-name dialog's OK button: refuses what CheckChosenName refuses with its text (the
// edit cleared after illegal characters) and, with the existence test on, asks before
// accepting the name of an existing file.
FreeNameVerdict CheckFreeNameEntry(const FreeNameRequest& request, const std::string& typed,
                                   IUiPort& ui);

}  // namespace lumigrab
