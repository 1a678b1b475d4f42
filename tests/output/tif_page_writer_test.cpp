/*
 * Tests TifPageWriter, which builds a multi-page TIFF through Create, one AppendPage per page with
 * a TifPageKind, and Close. The file appears under its real name only when Close succeeds, and
 * dropping the writer without Close leaves nothing. ReadPages walks every directory with libtiff
 * to check size, samples, compression, photometric and resolution per page. The tests also check
 * that no page-number or subfile-type tags are written and that calls out of order are refused.
 */
#include "output/TifPageWriter.h"

#include "OutputTestSupport.h"

#include <tiffio.h>

#include <opencv2/imgcodecs.hpp>

namespace lumigrab {
namespace {

namespace fs = std::filesystem;
using test::OutputFolderTest;
using test::TestPage;

// The zero defaults stand when a tag is absent from a page.
struct PageFields {
    std::uint32_t width = 0, height = 0;
    std::uint16_t bits = 0, samples = 0, compression = 0, photometric = 0;
    float xRes = 0, yRes = 0;
    bool hasPageNumber = false, hasSubfileType = false;
};

std::vector<PageFields> ReadPages(const fs::path& path) {
    std::vector<PageFields> pages;
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff)
        return pages;
    do {
        PageFields p;
        // PAGENUMBER takes two 16-bit outputs, so a and b exist only to receive them.
        std::uint16_t a, b;
        std::uint32_t subfile;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &p.width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &p.height);
        TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &p.bits);
        TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &p.samples);
        TIFFGetField(tiff, TIFFTAG_COMPRESSION, &p.compression);
        TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &p.photometric);
        TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &p.xRes);
        TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &p.yRes);
        p.hasPageNumber = TIFFGetField(tiff, TIFFTAG_PAGENUMBER, &a, &b) == 1;
        // A subfile type of zero marks an ordinary page, so only a non-zero value counts as
        // present.
        p.hasSubfileType = TIFFGetField(tiff, TIFFTAG_SUBFILETYPE, &subfile) == 1 && subfile != 0;
        pages.push_back(p);
    } while (TIFFReadDirectory(tiff));
    TIFFClose(tiff);
    return pages;
}

class TifPageWriterTest : public OutputFolderTest {};

TEST_F(TifPageWriterTest, ThreeColourPagesAreJpegDirectoriesAt200Dpi) {
    TifPageWriter writer;
    ASSERT_TRUE(writer.Create(Path("doc.tif")));
    const cv::Size sizes[] = {{320, 240}, {200, 300}, {64, 64}};
    for (const cv::Size& size : sizes) {
        ASSERT_TRUE(writer.AppendPage(TestPage(size.width, size.height), TifPageKind::Colour));
    }
    EXPECT_EQ(writer.PageCount(), 3);
    EXPECT_FALSE(fs::exists(Path("doc.tif")));  // nothing under the real name before Close
    ASSERT_TRUE(writer.Close());

    const auto pages = ReadPages(Path("doc.tif"));
    ASSERT_EQ(pages.size(), 3u);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pages[i].width, static_cast<std::uint32_t>(sizes[i].width));
        EXPECT_EQ(pages[i].height, static_cast<std::uint32_t>(sizes[i].height));
        EXPECT_EQ(pages[i].compression, COMPRESSION_JPEG);
        EXPECT_EQ(pages[i].photometric, PHOTOMETRIC_RGB);
        EXPECT_EQ(pages[i].samples, 3);
        EXPECT_FLOAT_EQ(pages[i].xRes, 200.f);
        EXPECT_FLOAT_EQ(pages[i].yRes, 200.f);
        EXPECT_FALSE(pages[i].hasPageNumber);
        EXPECT_FALSE(pages[i].hasSubfileType);
    }
    // Only doc.tif remains, so any file used before Close has been removed.
    EXPECT_EQ(Names(), std::set<std::string>{"doc.tif"});
}

TEST_F(TifPageWriterTest, ColourPagesKeepTheirColours) {
    cv::Mat page(64, 96, CV_8UC3, cv::Scalar(30, 90, 220));  // orange-red in BGR
    TifPageWriter writer;
    ASSERT_TRUE(writer.Create(Path("doc.tif")));
    ASSERT_TRUE(writer.AppendPage(page, TifPageKind::Colour));
    ASSERT_TRUE(writer.Close());
    const cv::Mat back = cv::imread(Path("doc.tif").string(), cv::IMREAD_COLOR);
    ASSERT_EQ(back.size(), page.size());
    // JPEG compression is lossy, so a small per-channel difference (under 12) is allowed.
    EXPECT_LT(cv::norm(back, page, cv::NORM_INF), 12);
}

TEST_F(TifPageWriterTest, GreyAndBilevelKinds) {
    TifPageWriter writer;
    ASSERT_TRUE(writer.Create(Path("doc.tif")));
    ASSERT_TRUE(writer.AppendPage(TestPage(100, 80), TifPageKind::Grey));
    ASSERT_TRUE(writer.AppendPage(TestPage(101, 80, 1), TifPageKind::Bilevel));
    ASSERT_TRUE(writer.AppendPage(TestPage(50, 40, 1), TifPageKind::Colour));
    ASSERT_TRUE(writer.Close());
    const auto pages = ReadPages(Path("doc.tif"));
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].samples, 1);
    EXPECT_EQ(pages[0].bits, 8);
    EXPECT_EQ(pages[0].compression, COMPRESSION_JPEG);
    EXPECT_EQ(pages[0].photometric, PHOTOMETRIC_MINISBLACK);
    EXPECT_EQ(pages[1].bits, 1);
    // A 101-pixel bilevel row is padded to 104. This page is also the only one stored MINISWHITE
    // with CCITT G4.
    EXPECT_EQ(pages[1].width, 104u);
    EXPECT_EQ(pages[1].compression, COMPRESSION_CCITTFAX4);
    EXPECT_EQ(pages[1].photometric, PHOTOMETRIC_MINISWHITE);
    EXPECT_FLOAT_EQ(pages[1].xRes, 200.f);
    // A one-channel image given the Colour kind is still stored with three samples.
    EXPECT_EQ(pages[2].samples, 3);
}

TEST(TifPageKindTest, WidestPageDecidesTheKind) {
    // Three or four channels give Colour, two give Grey, and one gives Bilevel.
    EXPECT_EQ(TifPageKindForChannels(3), TifPageKind::Colour);
    EXPECT_EQ(TifPageKindForChannels(4), TifPageKind::Colour);
    EXPECT_EQ(TifPageKindForChannels(2), TifPageKind::Grey);
    EXPECT_EQ(TifPageKindForChannels(1), TifPageKind::Bilevel);
}

TEST_F(TifPageWriterTest, WriterWithoutCloseLeavesNothing) {
    {
        TifPageWriter writer;
        ASSERT_TRUE(writer.Create(Path("doc.tif")));
        ASSERT_TRUE(writer.AppendPage(TestPage(40, 30), TifPageKind::Colour));
    }
    // Destroying the writer without Close removes even the unfinished file.
    EXPECT_TRUE(Names().empty());
}

TEST_F(TifPageWriterTest, MisuseIsRefused) {
    TifPageWriter writer;
    std::string error;
    // AppendPage before Create is refused, and Close with nothing created succeeds.
    EXPECT_FALSE(writer.AppendPage(TestPage(8, 8), TifPageKind::Colour, &error));
    EXPECT_TRUE(writer.Close());  // nothing created: nothing to do
    ASSERT_TRUE(writer.Create(Path("doc.tif")));
    // A second Create is refused, naming the file already open.
    EXPECT_FALSE(writer.Create(Path("other.tif"), &error));
    EXPECT_NE(error.find("doc.tif"), std::string::npos) << error;
    // Empty and two-channel images are refused without spoiling the open file, so a valid page
    // still gets written afterwards.
    EXPECT_FALSE(writer.AppendPage(cv::Mat(), TifPageKind::Colour, &error));
    EXPECT_FALSE(writer.AppendPage(cv::Mat(4, 4, CV_8UC2), TifPageKind::Colour, &error));
    ASSERT_TRUE(writer.AppendPage(TestPage(8, 8), TifPageKind::Colour));
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(ReadPages(Path("doc.tif")).size(), 1u);
}

TEST_F(TifPageWriterTest, UncreatableFolderFailsAtCreate) {
    test::WriteBytes(Path("file"), "x");
    TifPageWriter writer;
    std::string error;
    // "file" is a regular file, so the folder cannot be created, and Create reports this
    // immediately.
    EXPECT_FALSE(writer.Create(Path("file/doc.tif"), &error));
    EXPECT_NE(error.find("cannot create folder"), std::string::npos) << error;
}

}  // namespace
}  // namespace lumigrab
