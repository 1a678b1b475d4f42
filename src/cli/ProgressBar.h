// A one-line progress bar for long work ("label [#####     ] 3/10"), redrawn in place. It is
// drawn only on a terminal, so output piped into a file or a script stays clean.
//
// Thread-bound: one thread advances the bar.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

namespace lumigrab::cli {

class ProgressBar {
public:
    // Draws on stream only when enabled.
    ProgressBar(std::ostream& stream, std::string label, std::size_t total, bool enabled);
    // A bar on standard error, enabled when standard error is a terminal.
    static ProgressBar OnStandardError(std::string label, std::size_t total);
    // Clears the bar.
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Counts finished steps (never beyond the total) and redraws.
    void Advance(std::size_t steps = 1);
    // Erases the bar line, e.g. before printing a message; the next Advance draws it again.
    void Clear();
    std::size_t Done() const { return done_; }

    // The bar's text without the carriage return, e.g. "pages [######              ] 3/10".
    static std::string Render(const std::string& label, std::size_t done, std::size_t total);

private:
    std::ostream* stream_;
    std::string label_;
    std::size_t total_;
    std::size_t done_ = 0;
    bool enabled_;
    std::size_t drawnWidth_ = 0;  // characters on the line now; 0 when nothing is drawn
};

}  // namespace lumigrab::cli
