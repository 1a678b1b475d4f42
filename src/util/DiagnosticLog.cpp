/*
 * A process-wide log that appends timestamped lines to a file named from the UTC time of the first
 * Open. Opens are counted; the name is kept until the count falls back to zero or a forced Close,
 * and Write does nothing while no name is set. Each Write opens the file for appending, writes one
 * line and closes it. One mutex guards Open, Write, Close and FilePath.
 */
#include "util/DiagnosticLog.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace lumigrab {
namespace {

// The limit includes the line end: text is cut to 1022 characters, then "\r\n" is added.
constexpr std::size_t kMaxLineCharacters = 1024;
constexpr std::string_view kLineEnd = "\r\n";

struct UtcStamp {
    std::tm fields;
    int millisecond;
};

UtcStamp NowUtc() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto sinceEpoch = now.time_since_epoch();
    UtcStamp stamp{};
    // gmtime_r gives UTC fields.
    gmtime_r(&seconds, &stamp.fields);
    stamp.millisecond = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000);
    return stamp;
}

template <typename... Args>
std::string Format(const char* format, Args... args) {
    // The first call only measures, and the second writes into the string, using size()+1 for the
    // terminator slot std::string provides. A negative length gives an empty string.
    const int length = std::snprintf(nullptr, 0, format, args...);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    std::snprintf(text.data(), text.size() + 1, format, args...);
    return text;
}

// Keeps at most `characters` UTF-8 characters, never splitting one.
std::string_view CutToCharacters(std::string_view text, std::size_t characters) {
    std::size_t counted = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes (10xxxxxx) start no character. Example: limit 2 and "aé" then "b"
        // (bytes a, C3, A9, b) cut before b, keeping 3 bytes.
        const bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (startsCharacter && counted++ == characters) {
            return text.substr(0, i);
        }
    }
    return text;
}

}  // namespace

struct DiagnosticLog::State {
    mutable std::mutex lock;
    int openCount = 0;
    std::filesystem::path filePath;
};

DiagnosticLog& DiagnosticLog::Instance() {
    static DiagnosticLog instance;
    return instance;
}

DiagnosticLog::DiagnosticLog() : state_(std::make_unique<State>()) {}

DiagnosticLog::~DiagnosticLog() {
    // Forced, so the path is cleared whatever the count.
    Close(true);
}

bool DiagnosticLog::Open(const std::filesystem::path& folder) {
    std::lock_guard guard(state_->lock);
    // Only the first Open names the file, with 17 digits plus ".log"; later Opens keep it even for
    // another folder.
    if (state_->filePath.empty()) {
        const UtcStamp now = NowUtc();
        const auto& t = now.fields;
        state_->filePath =
            folder / Format("%04d%02d%02d%02d%02d%02d%03d.log", t.tm_year + 1900, t.tm_mon + 1,
                            t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, now.millisecond);
    }
    ++state_->openCount;
    return true;
}

void DiagnosticLog::Write(std::string_view source, int line, std::string_view message) {
    std::lock_guard guard(state_->lock);
    if (state_->filePath.empty()) {
        return;  // closed
    }
    const UtcStamp now = NowUtc();
    const auto& t = now.fields;
    std::string text =
        Format("%04d-%02d-%02d %02d:%02d:%02d:%03d - ", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
               t.tm_hour, t.tm_min, t.tm_sec, now.millisecond);
    text.append(source).append("(").append(std::to_string(line)).append("): ").append(message);
    std::string entry(CutToCharacters(text, kMaxLineCharacters - kLineEnd.size()));
    entry += kLineEnd;

    // Opened for each line, so the file is not held open between writes.
    std::FILE* file = std::fopen(state_->filePath.c_str(), "ab");
    if (file == nullptr) {
        return;  // The folder may not exist; the log never creates it.
    }
    std::fwrite(entry.data(), 1, entry.size(), file);
    std::fclose(file);
}

bool DiagnosticLog::Close(bool force) {
    std::lock_guard guard(state_->lock);
    // A close too many leaves the count at 0, so it never owes an Open.
    state_->openCount = force ? 0 : std::max(0, state_->openCount - 1);
    if (state_->openCount == 0) {
        // With no path, Write does nothing and the next Open picks a new name.
        state_->filePath.clear();
    }
    return true;
}

std::filesystem::path DiagnosticLog::FilePath() const {
    std::lock_guard guard(state_->lock);
    // Returns a copy taken under the lock.
    return state_->filePath;
}

}  // namespace lumigrab
