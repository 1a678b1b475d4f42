/*
 * Render builds the text of one state: the label, a 30-place bar of '#' and spaces, and
 * done/total. When enabled, a ProgressBar redraws after "\r" on each Advance. It writes nothing
 * when disabled, and it blanks its line on Clear and again at destruction.
 */
#include "cli/ProgressBar.h"

#include <gtest/gtest.h>

#include <sstream>

namespace lumigrab::cli {
namespace {

TEST(ProgressBarTest, RendersFilledShareOfTheBar) {
    // 5 of 10 fills 15 of the 30 places. A total of 0 is drawn as full.
    EXPECT_EQ(ProgressBar::Render("pages", 0, 10), "pages [                              ] 0/10");
    EXPECT_EQ(ProgressBar::Render("pages", 5, 10), "pages [###############               ] 5/10");
    EXPECT_EQ(ProgressBar::Render("pages", 10, 10), "pages [##############################] 10/10");
    EXPECT_EQ(ProgressBar::Render("none", 0, 0), "none [##############################] 0/0");
}

TEST(ProgressBarTest, DisabledBarWritesNothing) {
    std::ostringstream stream;
    {
        ProgressBar bar(stream, "work", 3, false);
        bar.Advance();
        // The count would reach 1 + 5 = 6, but Done never exceeds the total of 3.
        bar.Advance(5);
        EXPECT_EQ(bar.Done(), 3u);
    }
    EXPECT_EQ(stream.str(), "");
}

TEST(ProgressBarTest, EnabledBarRedrawsInPlaceAndClearsAtTheEnd) {
    std::ostringstream stream;
    const std::string half = ProgressBar::Render("work", 1, 2);
    const std::string full = ProgressBar::Render("work", 2, 2);
    {
        ProgressBar bar(stream, "work", 2, true);
        bar.Advance();
        bar.Advance();
        bar.Advance();  // beyond the total: stays full
    }
    const std::string blank(full.size(), ' ');
    // Every draw starts with "\r" to return to the line start. At destruction the full bar is
    // overwritten with spaces and the cursor goes back with a final "\r".
    EXPECT_EQ(stream.str(), "\r" + half + "\r" + full + "\r" + full + "\r" + blank + "\r");
}

TEST(ProgressBarTest, ClearLeavesTheLineFreeForAMessage) {
    std::ostringstream stream;
    ProgressBar bar(stream, "w", 4, true);
    bar.Advance();
    const std::size_t drawn = stream.str().size();
    bar.Clear();
    const std::string cleared = stream.str().substr(drawn);
    EXPECT_EQ(cleared, "\r" + std::string(ProgressBar::Render("w", 1, 4).size(), ' ') + "\r");
    // A second Clear writes nothing, because the line is already blank.
    bar.Clear();
    EXPECT_EQ(stream.str().size(), drawn + cleared.size());
}

}  // namespace
}  // namespace lumigrab::cli
