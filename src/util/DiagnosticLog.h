// Process-wide diagnostic log: timestamped lines tagged with their source, one file per
// opening session, named after the UTC time it was opened.
//
// Line: "YYYY-MM-DD hh:mm:ss:mmm - Source(line): message\r\n" (UTC, UTF-8, at most 1024
// characters; a longer message is cut). The file is opened and closed for every line. The log
// never creates its folder: while the folder is missing, lines are lost.
//
// Threads: thread-safe.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "Export.h"

namespace lumigrab {

class LUMIGRAB_UTIL_EXPORT DiagnosticLog {
public:
    // The log of the whole process, closed at program end.
    static DiagnosticLog& Instance();

    DiagnosticLog();
    ~DiagnosticLog();
    DiagnosticLog(const DiagnosticLog&) = delete;
    DiagnosticLog& operator=(const DiagnosticLog&) = delete;

    // Counts an opening. The first one chooses the file
    // "<folder>/YYYYMMDDhhmmssmmm.log"; later ones keep it.
    bool Open(const std::filesystem::path& folder);
    // Appends one line; nothing happens while the log is closed.
    void Write(std::string_view source, int line, std::string_view message);
    // Counts a closing (`force`: all of them). When none is left the file name is forgotten,
    // so the next Open starts a new file.
    bool Close(bool force = false);
    // The current file; empty while closed.
    std::filesystem::path FilePath() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace lumigrab
