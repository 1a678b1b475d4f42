// Plain text log owned by one object (printing keeps one on "log.log"): printf-style messages,
// optionally prefixed by a name and by the local date and time.
//
// Line: ["<name> : "]["MM/DD/YYYY hh:mm:ss : "]<message>"\n". A message is cut to 2999 bytes.
// A relative path is taken inside TraceLogFolder().
//
// Threads: thread-safe (writes are serialised).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "Export.h"

namespace lumigrab {

class LUMIGRAB_UTIL_EXPORT TextLog {
public:
    TextLog();
    ~TextLog();
    TextLog(const TextLog&) = delete;
    TextLog& operator=(const TextLog&) = delete;

    // Enables the log on `path` and deletes a file left there by an earlier run.
    void Start(const std::filesystem::path& path);
    void SetTimePrefix(bool on);
    void SetName(std::string name);
    void SetNamePrefix(bool on);

    // 1 when the line was written; 0 before Start, when `format` is absent or when the file
    // cannot be opened.
    int Write(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The file written to; empty before Start.
    std::filesystem::path FilePath() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace lumigrab
