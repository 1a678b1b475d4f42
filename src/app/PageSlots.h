// Which collected pages the page collector's four slots show, and where its navigation buttons
// move them: always four consecutive pages (or all of them when there are fewer).
//
// Thread rule: reentrant; pure computation.
#pragma once

#include <optional>

namespace lumigrab {

inline constexpr int kPageSlots = 4;

// The page shown in the first slot when the slots are to start at `start` among `pages` pages;
// a start of -1 shows the last pages. Nothing (the slots stay as they are) for a start past the
// last page.
std::optional<int> FirstShownPage(int start, int pages);

enum class PageStep { Back, Forward, BackFour, ForwardFour };  // "<", ">", "<<", ">>"

// The first page after a navigation button, with `first` shown now; nothing when the button does
// nothing (four pages or fewer, or already at that end).
std::optional<int> StepPages(PageStep step, int first, int pages);

}  // namespace lumigrab
