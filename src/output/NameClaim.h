// Puts a finished temporary file under its final name only when no file of that name exists,
// atomically, so that two processes (or two stations on a shared folder) writing the same name
// at once never replace each other's file: one gets the name, the other learns it is taken.
//
// Three ways, tried in order: a rename that refuses to replace (renameat2 RENAME_NOREPLACE), a
// hard link to the final name (refused when the name exists), and, on file systems that have
// neither (vfat and exFAT sticks, many network shares), creating the final name exclusively
// (O_EXCL) and then renaming over that placeholder of ours.
//
// Thread rule: reentrant.
#pragma once

namespace lumigrab {

enum class ClaimResult {
    Claimed,  // the file is under its final name; the temporary name is gone
    Taken,    // a file (or link, folder, anything) of that name exists; nothing changed
    Failed,   // another error; errno says which, the temporary file is still there
};

// Which of the three ways may be used; all of them in normal use. Tests restrict them to see each
// way work on a file system that has all three.
enum ClaimMethod : unsigned {
    kClaimByNoReplaceRename = 1u << 0,
    kClaimByLink = 1u << 1,
    kClaimByExclusiveCreate = 1u << 2,
    kClaimByAnyMethod = kClaimByNoReplaceRename | kClaimByLink | kClaimByExclusiveCreate,
};

// Moves `temporaryName` to `finalName`, both in the folder open as `folderFd`.
ClaimResult ClaimName(int folderFd, const char* temporaryName, const char* finalName,
                      unsigned methods = kClaimByAnyMethod);

}  // namespace lumigrab
