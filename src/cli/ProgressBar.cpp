/*
 * Draws a single-line text bar in place on a stream, using a carriage return and blanks over any
 * longer earlier text. It remembers the widest line drawn so that Clear and the destructor can
 * erase it. A disabled bar still counts its steps but writes nothing.
 */
#include "cli/ProgressBar.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>

namespace lumigrab::cli {
namespace {

constexpr std::size_t kBarWidth = 30;

}  // namespace

ProgressBar::ProgressBar(std::ostream& stream, std::string label, std::size_t total, bool enabled)
    : stream_(&stream), label_(std::move(label)), total_(total), enabled_(enabled) {}

ProgressBar ProgressBar::OnStandardError(std::string label, std::size_t total) {
    // isatty returns 1 only when the descriptor refers to a terminal, so a bar on a redirected
    // standard error stays disabled.
    return ProgressBar(std::cerr, std::move(label), total, ::isatty(STDERR_FILENO) == 1);
}

ProgressBar::~ProgressBar() {
    // Erases the line when the bar goes out of scope, including on an early return.
    Clear();
}

std::string ProgressBar::Render(const std::string& label, std::size_t done, std::size_t total) {
    // With a zero total the bar is drawn full; otherwise the done count is capped and scaled to 30
    // marks: 3 of 10 gives 9 '#' and 21 blanks.
    const std::size_t filled = total == 0 ? kBarWidth : std::min(done, total) * kBarWidth / total;
    std::string text = label;
    text += " [";
    text.append(filled, '#');
    text.append(kBarWidth - filled, ' ');
    text += "] ";
    text += std::to_string(done) + '/' + std::to_string(total);
    return text;
}

void ProgressBar::Advance(std::size_t steps) {
    // The count is capped at the total, so extra steps are dropped.
    done_ = std::min(total_, done_ + steps);
    if (!enabled_)
        return;
    const std::string text = Render(label_, done_, total_);
    *stream_ << '\r' << text;
    // Blank out what is left of a longer previous line.
    if (drawnWidth_ > text.size())
        *stream_ << std::string(drawnWidth_ - text.size(), ' ');
    *stream_ << std::flush;
    // The width only grows until Clear, so Clear blanks the widest line drawn since.
    drawnWidth_ = std::max(drawnWidth_, text.size());
}

void ProgressBar::Clear() {
    // Nothing is written when nothing is drawn, so a disabled bar never touches its stream.
    if (drawnWidth_ == 0)
        return;
    *stream_ << '\r' << std::string(drawnWidth_, ' ') << '\r' << std::flush;
    drawnWidth_ = 0;
}

}  // namespace lumigrab::cli
