// The merge pair and the page collection behind the collector windows: slots, order,
// arrangement, page list edits and the documents they build.
#include "TempFolder.h"
#include "app/MergePair.h"
#include "app/PageCollection.h"
#include "app/PageSlots.h"

#include <gtest/gtest.h>

#include <tiffio.h>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>

namespace lumigrab {
namespace {

namespace fs = std::filesystem;

// Each test writes its pictures into its own temporary folder.
class CollectorsTest : public ::testing::Test {
protected:
    // A flat picture of one colour, written as a JPEG (quality high enough to tell colours).
    fs::path Picture(const std::string& name, cv::Size size, cv::Scalar colour) {
        const fs::path file = folder_ / name;
        cv::imwrite(file.string(), cv::Mat(size, CV_8UC3, colour), {cv::IMWRITE_JPEG_QUALITY, 95});
        return file;
    }

    testing::TempFolder folder_;
    const cv::Scalar red_{0, 0, 255}, blue_{255, 0, 0};
};

// Every capture goes into slot 0 and moves the previous one to slot 1, so the first capture drops
// out of the pair.
TEST_F(CollectorsTest, ThreeCapturesLeaveTheLastTwoWithTheThirdInSlotZero) {
    MergePair pair;
    const fs::path a = Picture("a.jpg", {160, 120}, red_);
    const fs::path b = Picture("b.jpg", {160, 120}, red_);
    const fs::path c = Picture("c.jpg", {160, 120}, red_);
    for (const fs::path& file : {a, b, c})
        ASSERT_TRUE(pair.AddImage(file));
    EXPECT_EQ(pair.Slot(0), c);
    EXPECT_EQ(pair.Slot(1), b);
    EXPECT_EQ(pair.ImagesAdded(), 3);
    // For 160 x 120 pictures the slot size is 360 x 240. The next test's 120 x 160 pictures give
    // 360 x 320, so the width stays 360 while the height is twice the picture's.
    EXPECT_EQ(pair.SlotSize(), cv::Size(360, 240));
    EXPECT_TRUE(fs::exists(a));  // a replaced file stays on disk
}

TEST_F(CollectorsTest, EmptiedSlotKeepsItsFileAndTakesTheNextCapture) {
    MergePair pair;
    const fs::path a = Picture("a.jpg", {120, 160}, red_);
    const fs::path b = Picture("b.jpg", {120, 160}, red_);
    const fs::path c = Picture("c.jpg", {120, 160}, red_);
    pair.AddImage(a);
    pair.AddImage(b);
    // Emptying a slot makes the pair incomplete but deletes nothing from disk.
    pair.EmptySlot(0);
    EXPECT_FALSE(pair.Complete());
    EXPECT_TRUE(fs::exists(a));
    pair.AddImage(c);
    EXPECT_EQ(pair.Slot(0), c);
    EXPECT_EQ(pair.SlotSize(), cv::Size(360, 320));
}

TEST_F(CollectorsTest, UnreadableFirstFileIsNotCounted) {
    MergePair pair;
    std::ofstream(folder_ / "broken.jpg") << "not a picture";
    // AddImage returns false for an unreadable file and leaves the count and slot 0 untouched.
    EXPECT_FALSE(pair.AddImage(folder_ / "broken.jpg"));
    EXPECT_EQ(pair.ImagesAdded(), 0);
    EXPECT_TRUE(pair.Slot(0).empty());
}

TEST_F(CollectorsTest, SideBySideSwappedPutsTheSecondSlotLeft) {
    MergePair pair;
    pair.AddImage(Picture("a.jpg", {100, 80}, red_));
    pair.AddImage(Picture("b.jpg", {100, 80}, blue_));
    // Toggling gives a side-by-side arrangement, and swapping puts slot 1 on the left.
    pair.ToggleArrangement();
    pair.Swap();
    SystemSettings settings;
    settings.JPGQuality = 95;
    // Merge gets a name without an extension and appends one matching the output kind, here .jpg.
    const MergeResult result = pair.Merge(folder_ / "merged", settings, 0);
    ASSERT_EQ(result.written, folder_ / "merged.jpg") << result.error;
    const cv::Mat page = cv::imread(result.written.string());
    // Two 100 x 80 pictures side by side make 200 x 80.
    ASSERT_EQ(page.size(), cv::Size(200, 80));
    EXPECT_GT(page.at<cv::Vec3b>(40, 50)[0], 200);   // blue on the left
    EXPECT_GT(page.at<cv::Vec3b>(40, 150)[2], 200);  // red on the right
}

TEST_F(CollectorsTest, BlackAndWhiteMergeIsAOneBitTif) {
    MergePair pair;
    pair.AddImage(Picture("a.jpg", {160, 120}, red_));
    pair.AddImage(Picture("b.jpg", {160, 120}, blue_));
    SystemSettings settings;
    // COLOR 2 writes a one-bit TIFF. Its height of 240 is the two 120-row pictures stacked, the
    // default arrangement.
    settings.COLOR = 2;
    const MergeResult result = pair.Merge(folder_ / "card", settings, 0);
    ASSERT_EQ(result.written, folder_ / "card.tif") << result.error;
    TIFF* tiff = TIFFOpen(result.written.c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    uint16_t bits = 0;
    uint32_t height = 0;
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFClose(tiff);
    EXPECT_EQ(bits, 1);
    EXPECT_EQ(height, 240u);
}

// A name another program wrote meanwhile is left alone: the page takes the next unused name.
TEST_F(CollectorsTest, MergedNameIsNeverAnExistingFile) {
    MergePair pair;
    pair.AddImage(Picture("a.jpg", {100, 80}, red_));
    pair.AddImage(Picture("b.jpg", {100, 80}, blue_));
    std::ofstream(folder_ / "merged.jpg") << "someone else's";
    const MergeResult result = pair.Merge(folder_ / "merged", SystemSettings(), 0);
    EXPECT_EQ(result.written, folder_ / "merged-1.jpg");
    // 100 x 160 confirms the default arrangement stacks the two 100 x 80 pictures.
    EXPECT_EQ(cv::imread(result.written.string()).size(), cv::Size(100, 160));
    // The existing file's content must be unchanged.
    EXPECT_EQ(testing::ReadWholeFile(folder_ / "merged.jpg"), "someone else's");
}

// The page files need not exist for AddPage to accept them.
TEST_F(CollectorsTest, PageListKeepsOneEntryPerPathAndMovesBeforeAPosition) {
    PageCollection pages(CollectedDocument::Pdf, folder_ / "out.pdf");
    for (const char* name : {"0", "1", "2", "3", "4"})
        ASSERT_TRUE(pages.AddPage(folder_ / name));
    // A path already in the list is refused.
    EXPECT_FALSE(pages.AddPage(folder_ / "2"));
    // "3之前" on the first of five pages: it goes to index 2 of the list.
    ASSERT_TRUE(pages.MovePage(0, 2));
    EXPECT_EQ(pages.Pages(), (std::vector<fs::path>{folder_ / "1", folder_ / "2", folder_ / "0",
                                                    folder_ / "3", folder_ / "4"}));
    // Before the last position: the page goes to the end.
    ASSERT_TRUE(pages.MovePage(0, 4));
    EXPECT_EQ(pages.Pages().back(), folder_ / "1");
    // Index 5 is past the end of five pages, so the move is refused.
    EXPECT_FALSE(pages.MovePage(5, 0));
}

TEST_F(CollectorsTest, DeletedPageLeavesTheListAndTheDisk) {
    PageCollection pages(CollectedDocument::Tif, folder_ / "out.tif");
    const fs::path a = Picture("a.jpg", {100, 80}, red_);
    const fs::path b = Picture("b.jpg", {100, 80}, red_);
    pages.AddPage(a);
    pages.AddPage(b);
    // DeletePage removes the file from disk as well as from the list.
    ASSERT_TRUE(pages.DeletePage(0));
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(pages.Pages(), std::vector<fs::path>{b});
    // Only one page remains, so index 1 is out of range.
    EXPECT_FALSE(pages.DeletePage(1));
}

// The same test runs once for each document kind.
class PageFileGoneTest : public CollectorsTest,
                         public ::testing::WithParamInterface<CollectedDocument> {};

// A page file deleted before combining is left out; the other pages are in the document.
TEST_P(PageFileGoneTest, OtherPagesSurvive) {
    const fs::path output =
        folder_ / (std::string("out.") + CollectedDocumentExtension(GetParam()));
    PageCollection pages(GetParam(), output);
    const fs::path a = Picture("a.jpg", {100, 80}, red_);
    const fs::path b = Picture("b.jpg", {100, 80}, red_);
    const fs::path c = Picture("c.jpg", {100, 80}, red_);
    for (const fs::path& file : {a, b, c})
        pages.AddPage(file);
    fs::remove(b);
    // Combine skips the missing page, lists the pages it used, and reports one problem that names
    // the missing file.
    const CombineResult result = pages.Combine();
    ASSERT_TRUE(result.written);
    EXPECT_EQ(result.included, (std::vector<fs::path>{a, c}));
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_NE(result.problems[0].find("b.jpg"), std::string::npos) << result.problems[0];
    EXPECT_TRUE(fs::exists(output));
}

INSTANTIATE_TEST_SUITE_P(Documents, PageFileGoneTest,
                         ::testing::Values(CollectedDocument::Pdf, CollectedDocument::Tif),
                         [](const auto& info) {
                             // Each instance is named after its document extension.
                             return std::string(CollectedDocumentExtension(info.param));
                         });

// Reuses the same parameters under a separate suite name.
class DocumentNameTakenTest : public PageFileGoneTest {};

// Another program wrote a file under the document's name after the collection was named: a name
// the program chose takes the next unused one and leaves that file alone; a typed name replaces.
TEST_P(DocumentNameTakenTest, ChosenNameMovesOnTypedNameReplaces) {
    const std::string extension = CollectedDocumentExtension(GetParam());
    const fs::path output = folder_ / ("out." + extension);
    // ClaimNew moves to out-1 and leaves the foreign file alone, while ReplaceRegular writes over
    // it.
    for (const ReplacePolicy policy : {ReplacePolicy::ClaimNew, ReplacePolicy::ReplaceRegular}) {
        PageCollection pages(GetParam(), output, policy);
        pages.AddPage(Picture("a.jpg", {100, 80}, red_));
        // The foreign file appears only after the collection is named.
        std::ofstream(output) << "someone else's";
        const CombineResult result = pages.Combine();
        ASSERT_TRUE(result.written);
        if (policy == ReplacePolicy::ClaimNew) {
            EXPECT_EQ(result.document, folder_ / ("out-1." + extension));
            EXPECT_EQ(testing::ReadWholeFile(output), "someone else's");
            EXPECT_TRUE(result.problems.empty());
        } else {
            EXPECT_EQ(result.document, output);
        }
        // More than 100 bytes shows a real document was written, not the short foreign text.
        EXPECT_GT(fs::file_size(result.document), 100u);
        // Clearing out-1 lets the next policy start clean. fs::remove on a missing file just
        // returns false.
        fs::remove(folder_ / ("out-1." + extension));
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, DocumentNameTakenTest,
                         ::testing::Values(CollectedDocument::Pdf, CollectedDocument::Tif),
                         [](const auto& info) {
                             return std::string(CollectedDocumentExtension(info.param));
                         });

TEST_F(CollectorsTest, TifOfNoReadablePageIsNotWritten) {
    PageCollection pages(CollectedDocument::Tif, folder_ / "out.tif");
    // The only page does not exist.
    pages.AddPage(folder_ / "gone.jpg");
    const CombineResult result = pages.Combine();
    EXPECT_FALSE(result.written);
    EXPECT_FALSE(fs::exists(folder_ / "out.tif"));
    // Two problems are reported, and no file is left behind.
    EXPECT_EQ(result.problems.size(), 2u);
}

// Six pages: the slots show pages 2 to 5; "<<" shows 0 to 3; ">>" from there 2 to 5; ">" at the
// end does nothing.
TEST(PageSlotsTest, NavigationWithSixPages) {
    // With -1 the last four of six pages are shown, starting at 6 - 4 = 2.
    EXPECT_EQ(FirstShownPage(-1, 6), 2);
    EXPECT_EQ(StepPages(PageStep::BackFour, 2, 6), 0);
    EXPECT_EQ(StepPages(PageStep::ForwardFour, 0, 6), 2);
    // Stepping past the last full window of four, or before page 0, gives nullopt rather than a
    // clamped index.
    EXPECT_EQ(StepPages(PageStep::Forward, 2, 6), std::nullopt);
    EXPECT_EQ(StepPages(PageStep::Back, 2, 6), 1);
    EXPECT_EQ(StepPages(PageStep::Forward, 1, 6), 2);
    EXPECT_EQ(StepPages(PageStep::Back, 0, 6), std::nullopt);
    EXPECT_EQ(StepPages(PageStep::BackFour, 0, 6), std::nullopt);
}

TEST(PageSlotsTest, FourPagesOrFewerStayPut) {
    EXPECT_EQ(FirstShownPage(-1, 3), 0);
    EXPECT_EQ(FirstShownPage(-1, 0), 0);
    // With four pages all slots are full, so nothing moves.
    EXPECT_EQ(StepPages(PageStep::Forward, 0, 4), std::nullopt);
    // A requested start inside the list is kept as given, and one at or past the end gives
    // nullopt.
    EXPECT_EQ(FirstShownPage(5, 5), std::nullopt);
    EXPECT_EQ(FirstShownPage(4, 5), 4);
}

}  // namespace
}  // namespace lumigrab
