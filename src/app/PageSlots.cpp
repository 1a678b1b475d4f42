/*
 * Works out which collected pages the kPageSlots slots show. FirstShownPage places the window for
 * a requested start, StepPages moves it for a navigation button, and both return nullopt when the
 * slots should stay as they are.
 */
#include "app/PageSlots.h"

#include <algorithm>

namespace lumigrab {

std::optional<int> FirstShownPage(int start, int pages) {
    if (start < 0)
        return std::max(pages - kPageSlots, 0);
    if (pages < start + 1)
        return std::nullopt;
    return start;
}

std::optional<int> StepPages(PageStep step, int first, int pages) {
    if (pages <= kPageSlots)
        return std::nullopt;
    // The last page on screen, for example first 3 and pages 10 gives min(7, 10) - 1 = 6, so
    // Forward is refused only once this reaches 9.
    const int lastShown = std::min(first + kPageSlots, pages) - 1;
    switch (step) {
        case PageStep::Back:
            return first > 0 ? std::optional(first - 1) : std::nullopt;
        case PageStep::Forward:
            return lastShown != pages - 1 ? std::optional(first + 1) : std::nullopt;
        case PageStep::BackFour:
            return first > 0 ? std::optional(std::max(first - kPageSlots, 0)) : std::nullopt;
        case PageStep::ForwardFour:
            // The jump is clamped so the last window stays full: first 4 and pages 10 gives min(8,
            // 6) = 6, which shows pages 6 to 9.
            return first < pages - kPageSlots
                       ? std::optional(std::min(first + kPageSlots, pages - kPageSlots))
                       : std::nullopt;
    }
    return std::nullopt;
}

}  // namespace lumigrab
