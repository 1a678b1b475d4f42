/*
 * Each TextLog keeps its settings in a State behind one mutex. Start fixes the file, the setters
 * choose the prefixes, and Write formats into a fixed buffer, trims a cut UTF-8 character and
 * appends one line, all under that lock. Write does nothing until Start has set a path.
 */
#include "util/TextLog.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <system_error>

#include "util/TraceLogFolder.h"

namespace lumigrab {
namespace {

// The message buffer's size, terminator included.
constexpr std::size_t kMessageBufferSize = 3000;

// Drops a UTF-8 character cut off at the end of a truncated message.
std::size_t WholeCharacterLength(const char* text, std::size_t length) {
    // Trace for a cut at 2999 bytes ending in E2 82: `start` steps back over 82 to 2998, the lead
    // E2 at 2997 needs 3 bytes but only 2 remain, so 2997 is returned and both bytes are dropped.
    std::size_t start = length;
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) {
        --start;
    }
    // Only continuation bytes: there is no lead to judge by, so the length is kept.
    if (start == 0) {
        return length;
    }
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    const std::size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return length - (start - 1) >= needed ? length : start - 1;
}

}  // namespace

struct TextLog::State {
    std::mutex lock;
    std::filesystem::path filePath;
    std::string name;
    bool timePrefix = false;
    bool namePrefix = false;
};

TextLog::TextLog() : state_(std::make_unique<State>()) {}

TextLog::~TextLog() = default;

void TextLog::Start(const std::filesystem::path& path) {
    std::lock_guard guard(state_->lock);
    // The folder is read once here, so later changes to the environment do not move the log.
    state_->filePath = path.is_relative() ? TraceLogFolder() / path : path;
    std::error_code ignored;
    // symlink_status keeps a link from being followed: a link to a folder is removed itself, while
    // a real folder is kept.
    if (!std::filesystem::is_directory(
            std::filesystem::symlink_status(state_->filePath, ignored))) {
        std::filesystem::remove(state_->filePath, ignored);
    }
}

void TextLog::SetTimePrefix(bool on) {
    std::lock_guard guard(state_->lock);
    state_->timePrefix = on;
}

void TextLog::SetName(std::string name) {
    std::lock_guard guard(state_->lock);
    state_->name = std::move(name);
}

void TextLog::SetNamePrefix(bool on) {
    std::lock_guard guard(state_->lock);
    state_->namePrefix = on;
}

int TextLog::Write(const char* format, ...) {
    std::lock_guard guard(state_->lock);
    if (state_->filePath.empty() || format == nullptr) {
        return 0;
    }
    char message[kMessageBufferSize];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    if (length < 0) {
        message[0] = '\0';
    } else if (static_cast<std::size_t>(length) >= sizeof message) {
        message[WholeCharacterLength(message, sizeof message - 1)] = '\0';
    }

    // The file is opened and closed on each Write, so nothing stays open between lines.
    std::FILE* file = std::fopen(state_->filePath.c_str(), "a");
    if (file == nullptr) {
        return 0;
    }
    if (state_->namePrefix) {
        std::fprintf(file, "%s : ", state_->name.c_str());
    }
    if (state_->timePrefix) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%m/%d/%Y %H:%M:%S", &local);
        std::fprintf(file, "%s : ", stamp);
    }
    std::fprintf(file, "%s\n", message);
    std::fclose(file);
    return 1;
}

std::filesystem::path TextLog::FilePath() const {
    std::lock_guard guard(state_->lock);
    return state_->filePath;
}

}  // namespace lumigrab
