// The merge written through the real capture writers.
#include "imaging/Merge.h"
#include "output/ImageFileWriter.h"

#include "OutputTestSupport.h"

#include <tiffio.h>

#include <opencv2/imgcodecs.hpp>

namespace lumigrab {
namespace {

using test::OutputFolderTest;
using test::TestPage;

class MergeOutputTest : public OutputFolderTest {};

TEST_F(MergeOutputTest, ColourMergeIsAJpegWithTheCapturesDensity) {
    cv::imwrite(Path("a.jpg").string(), TestPage(160, 120));
    cv::imwrite(Path("b.jpg").string(), TestPage(160, 120));
    const ImageFileWriter writer({80, 300, 300});
    // With the flag true the merge is written as a JPEG, and the extensionless output path gains
    // ".jpg".
    const auto path = MergeImages(Path("a.jpg"), Path("b.jpg"), Path("merged"), true, 0, 0, writer);
    ASSERT_EQ(path, Path("merged.jpg"));
    // The two 160x120 captures are stacked top to bottom: 120 + 120 = 240 rows.
    EXPECT_EQ(cv::imread(path.string()).size(), cv::Size(160, 240));
    const auto bytes = test::ReadBytes(path);
    // JFIF places X density big-endian at bytes 14 and 15, so 300 reads as 0x01 0x2C.
    EXPECT_EQ(bytes[14] << 8 | bytes[15], 300);  // JFIF X density
}

TEST_F(MergeOutputTest, BlackWhiteMergeIsAGroup4TifThatReadsBackAsTwoImages) {
    // A one-bit input (read back as black 0, white 255) and a grey photo.
    cv::Mat bw(50, 64, CV_8UC1, cv::Scalar(255));
    // The left 32 columns are black and the right 32 white, so x=5 and x=40 sample each half.
    bw(cv::Rect(0, 0, 32, 50)).setTo(0);
    const ImageFileWriter writer;
    const auto first = writer.WriteBilevelTif(bw, Path("first"));
    // A one-bit TIF reads back as three-channel 8-bit, with black 0 and white 255 in every
    // channel.
    EXPECT_EQ(ReadImageFile(first).type(), CV_8UC3);
    EXPECT_EQ(ReadImageFile(first).at<cv::Vec3b>(10, 5), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(ReadImageFile(first).at<cv::Vec3b>(10, 40), cv::Vec3b(255, 255, 255));
    cv::imwrite(Path("second.png").string(), TestPage(64, 40, 1));

    // The images sit side by side with an 8-pixel gap: 64 + 8 + 64 = 136 wide, and 50 high from
    // the taller input (40 vs 50).
    const auto path = MergeImages(first, Path("second.png"), Path("merged"), false, 8,
                                  kMergeColorBlackWhite, writer);
    ASSERT_EQ(path, Path("merged.tif"));
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    std::uint16_t compression = 0, bits = 0;
    std::uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFClose(tiff);
    EXPECT_EQ(compression, COMPRESSION_CCITTFAX4);
    EXPECT_EQ(bits, 1);
    EXPECT_EQ(width, 136u);  // 64 + 8 + 64
    EXPECT_EQ(height, 50u);
}

TEST_F(MergeOutputTest, FailedWriteReportsTheOutputFile) {
    cv::imwrite(Path("a.png").string(), TestPage(20, 20));
    // "blocker" is a regular file, so "blocker/merged" cannot be written. The merge returns an
    // empty path and the error names the output.
    test::WriteBytes(Path("blocker"), "x");
    std::string error;
    EXPECT_TRUE(MergeImages(Path("a.png"), Path("a.png"), Path("blocker/merged"), true, 0, 0,
                            ImageFileWriter(), &error)
                    .empty());
    EXPECT_NE(error.find("blocker"), std::string::npos) << error;
}

}  // namespace
}  // namespace lumigrab
