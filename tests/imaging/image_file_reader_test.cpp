// The image file reader: formats recognised by content, the pixel limit from the header, damaged
// and cut JPEGs, and files that are not regular files.
#include "imaging/ImageFileReader.h"
#include "imaging/ImageHeader.h"
#include "imaging/PixelLimit.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace lumigrab {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A picture with structure in both directions and all three channels.
cv::Mat TestPicture(int width, int height) {
    // Channel values are x·5, y·7 and x+y, each modulo 256, so every channel changes along both
    // axes and a swapped, flipped or turned decode shows up as a difference.
    cv::Mat picture(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.at<cv::Vec3b>(y, x) = cv::Vec3b(x * 5 % 256, y * 7 % 256, (x + y) % 256);
    }
    return picture;
}

Bytes Encode(const std::string& extension, const cv::Mat& picture) {
    Bytes data;
    // The encoded bytes come from OpenCV's own writer for the format the extension names.
    cv::imencode(extension, picture, data);
    return data;
}

// Appends the lowest `bytes` bytes of value, least significant first.
void PutLittle(Bytes& data, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        data.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Appends the lowest `bytes` bytes of value, most significant first.
void PutBig(Bytes& data, std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        data.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutText(Bytes& data, std::string_view text) {
    data.insert(data.end(), text.begin(), text.end());
}

// The explicit length of 26 keeps the embedded NUL bytes, which constructing from the literal
// alone would stop at.
const std::string_view kTgaFooter("\0\0\0\0\0\0\0\0TRUEVISION-XFILE.\0", 26);

// An uncompressed or run-length TGA header; `descriptor` sets the row order and alpha bits.
Bytes TgaHeader(int type, int width, int height, int bits, int descriptor) {
    // Twelve header bytes, of which only the third (the image type) is set; with the width,
    // height, bit depth and descriptor appended the header is 18 bytes.
    Bytes data = {0, 0, static_cast<std::uint8_t>(type), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    PutLittle(data, width, 2);
    PutLittle(data, height, 2);
    data.push_back(static_cast<std::uint8_t>(bits));
    data.push_back(static_cast<std::uint8_t>(descriptor));
    return data;
}

// Headers of each format declaring a picture of width x height, with no pixel data behind them.
struct HeaderCase {
    std::string name;
    std::function<Bytes(int, int)> header;
};

// Each lambda writes only the fields that carry the size, in the byte order its format uses, so a
// reader can learn the size without any pixel data.
const HeaderCase kHeaders[] = {
    {"Jpeg",
     [](int w, int h) {
         // Height is written before width, both as two big-endian bytes.
         Bytes d = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08};
         PutBig(d, h, 2);
         PutBig(d, w, 2);
         d.insert(d.end(), {3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1, 0xFF, 0xD9});
         return d;
     }},
    {"Png",
     [](int w, int h) {
         Bytes d;
         PutText(d, "\x89PNG\r\n\x1A\n");
         PutBig(d, 13, 4);
         PutText(d, "IHDR");
         // Width and height each take four big-endian bytes after the chunk name.
         PutBig(d, w, 4);
         PutBig(d, h, 4);
         d.insert(d.end(), {8, 2, 0, 0, 0, 0, 0, 0, 0});
         return d;
     }},
    {"Tiff",
     [](int w, int h) {
         Bytes d;
         PutText(d, {"II*\0", 4});
         PutLittle(d, 8, 4);
         PutLittle(d, 2, 2);
         // Two directory entries pairing tag 256 with the width and tag 257 with the height, each
         // of type LONG and count 1; the trailing zero offset ends the directory list.
         for (const auto& [tag, value] : {std::pair{256, w}, std::pair{257, h}}) {
             PutLittle(d, tag, 2);
             PutLittle(d, 4, 2);  // LONG
             PutLittle(d, 1, 4);
             PutLittle(d, value, 4);
         }
         PutLittle(d, 0, 4);
         return d;
     }},
    {"Bmp",
     [](int w, int h) {
         Bytes d;
         PutText(d, "BM");
         // Pads the file header to 14 bytes before the 40-byte info header that holds width and
         // height.
         d.resize(14, 0);
         PutLittle(d, 40, 4);
         PutLittle(d, w, 4);
         PutLittle(d, static_cast<std::uint32_t>(-h), 4);  // top-down rows
         // Pads to 54 bytes, the end of the 14-byte file header plus the 40-byte info header.
         d.resize(54, 0);
         return d;
     }},
    {"Gif",
     [](int w, int h) {
         Bytes d;
         PutText(d, "GIF89a");
         // Width and height as two little-endian bytes each, then padding to 13 bytes.
         PutLittle(d, w, 2);
         PutLittle(d, h, 2);
         d.resize(13, 0);
         return d;
     }},
    {"WebP",
     [](int w, int h) {
         Bytes d;
         PutText(d, "RIFF");
         PutLittle(d, 22, 4);
         PutText(d, "WEBPVP8X");
         PutLittle(d, 10, 4);
         PutLittle(d, 0, 4);
         // Width and height are stored less one in three little-endian bytes, so 300 is written as
         // 299.
         PutLittle(d, w - 1, 3);
         PutLittle(d, h - 1, 3);
         return d;
     }},
    {"Pnm",
     [](int w, int h) {
         Bytes d;
         // The comment line means the reader must skip comments before reaching the size.
         PutText(d, "P6\n# comment\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n");
         return d;
     }},
    {"SunRaster",
     [](int w, int h) {
         Bytes d = {0x59, 0xA6, 0x6A, 0x95};
         // Width, height and a depth of 24, each as four big-endian bytes after the four leading
         // bytes, padded to 32 bytes.
         PutBig(d, w, 4);
         PutBig(d, h, 4);
         PutBig(d, 24, 4);
         d.resize(32, 0);
         return d;
     }},
    {"Tga",
     [](int w, int h) {
         // Type 2 at 24 bits with descriptor 0, followed directly by the footer.
         Bytes d = TgaHeader(2, w, h, 24, 0);
         PutText(d, kTgaFooter);
         return d;
     }},
};

class ImageHeaderCases : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(ImageHeaderCases, SizeIsReadFromTheHeader) {
    ImageHeader header;
    std::string reason;
    // The size is read from the header bytes alone; none of these headers carry any pixels.
    ASSERT_TRUE(ReadImageHeader(GetParam().header(300, 200), header, reason)) << reason;
    EXPECT_EQ(header.width, 300);
    EXPECT_EQ(header.height, 200);
    // Exactly at the limit is still within it.
    EXPECT_TRUE(ReadImageHeader(GetParam().header(10000, 10000), header, reason)) << reason;
}

TEST_P(ImageHeaderCases, PicturesBeyondThePixelLimitAreRefusedBeforeDecoding) {
    // 32000 x 32000: a few bytes of header that would take gigabytes to decode.
    for (const auto& [w, h] : {std::pair{32000, 32000}, std::pair{10001, 10000}}) {
        std::string reason;
        // Decoding must fail on the header's size alone, since no pixel data follows it.
        const cv::Mat image = DecodeImageData(GetParam().header(w, h), ImageChannels::Bgr, reason);
        EXPECT_TRUE(image.empty());
        EXPECT_NE(reason.find("larger than the limit of 100000000 pixels"), std::string::npos)
            << reason;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ImageHeaderCases, ::testing::ValuesIn(kHeaders),
                         [](const auto& info) { return info.param.name; });

// Encoded pictures of every format OpenCV writes; the name of the file never matters.
struct FormatCase {
    std::string name;
    std::string extension;
    // Lossy formats are compared with OpenCV's decode because the encoded pixels differ from the
    // picture; all cases allow a difference of at most 1 in any channel.
    bool lossy;  // compared with OpenCV's decode of the same data instead of the picture
    bool grey;
};

class PromisedFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(PromisedFormats, DecodeByContent) {
    const FormatCase& c = GetParam();
    cv::Mat picture = TestPicture(64, 48);
    if (c.grey)
        cv::cvtColor(picture, picture, cv::COLOR_BGR2GRAY);
    const Bytes data = Encode(c.extension, picture);
    std::string reason;
    // Own keeps the file's channel layout, so a grey picture must come back with one channel.
    const cv::Mat own = DecodeImageData(data, ImageChannels::Own, reason);
    ASSERT_FALSE(own.empty()) << reason;
    EXPECT_EQ(own.type(), picture.type());
    const cv::Mat expected = c.lossy ? cv::imdecode(data, cv::IMREAD_UNCHANGED) : picture;
    EXPECT_LE(cv::norm(own, expected, cv::NORM_INF), 1);
    // The same data read as Bgr must give three channels, even for the grey cases.
    const cv::Mat bgr = DecodeImageData(Encode(c.extension, picture), ImageChannels::Bgr, reason);
    EXPECT_EQ(bgr.type(), CV_8UC3);
}

INSTANTIATE_TEST_SUITE_P(Encoded, PromisedFormats,
                         ::testing::Values(FormatCase{"Jpeg", ".jpg", true, false},
                                           FormatCase{"JpegGrey", ".jpg", true, true},
                                           FormatCase{"Png", ".png", false, false},
                                           FormatCase{"Tiff", ".tif", false, false},
                                           FormatCase{"Bmp", ".bmp", false, false},
                                           FormatCase{"WebP", ".webp", true, false},
                                           FormatCase{"Ppm", ".ppm", false, false},
                                           FormatCase{"Pgm", ".pgm", false, true},
                                           FormatCase{"SunRaster", ".ras", false, false}),
                         [](const auto& info) { return info.param.name; });

// Content of no promised format, some of which OpenCV would hand to decoders of its own.
struct ForeignCase {
    std::string name;
    std::string bytes;
};

class ForeignContent : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignContent, IsRefusedWithoutDecoding) {
    // Each of these byte strings must be refused with this exact reason, not with an error from
    // some decoder.
    const std::string& text = GetParam().bytes;
    std::string reason;
    EXPECT_TRUE(
        DecodeImageData(Bytes(text.begin(), text.end()), ImageChannels::Bgr, reason).empty());
    EXPECT_EQ(reason, "not an image file this program reads");
}

INSTANTIATE_TEST_SUITE_P(
    Signatures, ForeignContent,
    ::testing::Values(ForeignCase{"Dicom", std::string(128, '\0') + "DICM"},
                      ForeignCase{"Text", "not an image at all"},
                      ForeignCase{"RadianceHdr", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n"},
                      ForeignCase{"OpenExr", std::string("\x76\x2f\x31\x01\x02\0\0\0", 8)},
                      ForeignCase{"Jpeg2000", std::string("\0\0\0\x0cjP  \r\n\x87\n", 12)},
                      ForeignCase{"Pam", "P7\nWIDTH 2\nHEIGHT 2\nDEPTH 1\nMAXVAL 255\nENDHDR\n"},
                      ForeignCase{"Pfm", "PF\n2 2\n-1\n"}),
    [](const auto& info) { return info.param.name; });

// A JPEG of the test picture, and the same with an EXIF orientation segment after its start.
Bytes Jpeg(int width = 64, int height = 48) {
    return Encode(".jpg", TestPicture(width, height));
}

Bytes WithOrientation(Bytes jpeg, int orientation) {
    // The two length bytes start as zero and are filled in once the segment is complete.
    Bytes exif = {0xFF, 0xE1, 0, 0};
    // The explicit length keeps the embedded NUL bytes; the TIFF-style header that follows points
    // to its first directory at offset 8.
    PutText(exif, {"Exif\0\0II*\0", 10});
    PutLittle(exif, 8, 4);
    PutLittle(exif, 1, 2);
    // A single directory entry with tag 0x0112, type SHORT and count 1, holding the orientation
    // value, then a zero offset ending the list.
    PutLittle(exif, 0x0112, 2);
    PutLittle(exif, 3, 2);  // SHORT
    PutLittle(exif, 1, 4);
    PutLittle(exif, orientation, 4);
    PutLittle(exif, 0, 4);
    // The segment length counts its own two length bytes and the data after them, but not the two
    // marker bytes, and is stored big-endian.
    const std::size_t length = exif.size() - 2;
    exif[2] = static_cast<std::uint8_t>(length >> 8);
    exif[3] = static_cast<std::uint8_t>(length);
    // Inserting at offset 2 places the segment directly after the JPEG's first two bytes.
    jpeg.insert(jpeg.begin() + 2, exif.begin(), exif.end());
    return jpeg;
}

TEST(JpegReading, ExifOrientationTurnsThePictureUpright) {
    std::string reason;
    const cv::Mat stored = DecodeImageData(Jpeg(), ImageChannels::Bgr, reason);
    const cv::Mat turned = DecodeImageData(WithOrientation(Jpeg(), 6), ImageChannels::Bgr, reason);
    // Orientation 6 must turn the 64 x 48 picture into one 48 wide and 64 high.
    ASSERT_EQ(turned.size(), cv::Size(48, 64)) << reason;
    cv::Mat expected;
    cv::rotate(stored, expected, cv::ROTATE_90_CLOCKWISE);
    // The turned decode must equal the stored decode turned clockwise exactly, with no difference
    // allowed.
    EXPECT_EQ(cv::norm(turned, expected, cv::NORM_INF), 0);
}

struct BrokenJpegCase {
    std::string name;
    std::function<Bytes()> data;
    std::string reason;
};

class BrokenJpegs : public ::testing::TestWithParam<BrokenJpegCase> {};

TEST_P(BrokenJpegs, AreFailedInputsWithTheReason) {
    std::string reason;
    EXPECT_TRUE(DecodeImageData(GetParam().data(), ImageChannels::Bgr, reason).empty());
    // The expected text only has to appear somewhere within the reason.
    EXPECT_NE(reason.find(GetParam().reason), std::string::npos) << reason;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenJpegs,
    ::testing::Values(BrokenJpegCase{"FourBytes",
                                     [] {
                                         return Bytes{0xFF, 0xD8, 0xFF, 0xD9};
                                     },
                                     "without a frame header"},
                      BrokenJpegCase{"HeaderOnly",
                                     [] {
                                         const Bytes whole = Jpeg();
                                         // Only the first four bytes of a real JPEG are kept.
                                         return Bytes(whole.begin(), whole.begin() + 4);
                                     },
                                     "truncated JPEG data"},
                      BrokenJpegCase{"CutInTheMiddle",
                                     [] {
                                         // Keeps the first 60 % of the bytes of a 640 x 480 JPEG.
                                         const Bytes whole = Jpeg(640, 480);
                                         return Bytes(whole.begin(),
                                                      whole.begin() + whole.size() * 6 / 10);
                                     },
                                     "truncated JPEG data"},
                      BrokenJpegCase{"WithoutEndMarker",
                                     [] {
                                         const Bytes whole = Jpeg();
                                         // Drops the final two bytes of an otherwise whole JPEG.
                                         return Bytes(whole.begin(), whole.end() - 2);
                                     },
                                     "truncated JPEG data"}),
    [](const auto& info) { return info.param.name; });

// A GIF of `width` x `height` pixels whose pixel at (x, y) has palette index (x + y) % 4.
Bytes Gif(int width, int height, bool interlaced, const std::vector<GifColorType>& colours) {
    Bytes data;
    int error = 0;
    // Encodes into `data` through a write callback instead of a file; the callback appends each
    // block it is handed and reports all of it as written.
    GifFileType* gif = EGifOpen(
        &data,
        [](GifFileType* g, const GifByteType* bytes, int count) {
            auto* out = static_cast<Bytes*>(g->UserData);
            out->insert(out->end(), bytes, bytes + count);
            return count;
        },
        &error);
    // A four-entry palette, so `colours` must hold at least four entries.
    ColorMapObject* map = GifMakeMapObject(4, colours.data());
    EGifPutScreenDesc(gif, width, height, 2, 0, map);
    EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr);
    // Interlaced pictures store their rows pass by pass.
    std::vector<int> rows;
    // For 13 rows the interlaced order is 0, 8, then 4, 12, then 2, 6, 10, then the odd rows 1 to
    // 11: every row exactly once.
    for (const auto& [start, step] :
         interlaced ? std::vector<std::pair<int, int>>{{0, 8}, {4, 8}, {2, 4}, {1, 2}}
                    : std::vector<std::pair<int, int>>{{0, 1}}) {
        for (int y = start; y < height; y += step)
            rows.push_back(y);
    }
    std::vector<GifPixelType> line(width);
    for (const int y : rows) {
        for (int x = 0; x < width; ++x)
            line[x] = static_cast<GifPixelType>((x + y) % 4);
        EGifPutLine(gif, line.data(), width);
    }
    GifFreeMapObject(map);
    EGifCloseFile(gif, &error);
    return data;
}

TEST(GifReading, ColourAndInterlacedPicturesDecodeToTheirPalette) {
    const std::vector<GifColorType> colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
    for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced);
        std::string reason;
        const cv::Mat image =
            DecodeImageData(Gif(21, 13, interlaced, colours), ImageChannels::Own, reason);
        ASSERT_EQ(image.type(), CV_8UC3) << reason;
        ASSERT_EQ(image.size(), cv::Size(21, 13));
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{5, 3}, std::pair{20, 12}}) {
            const GifColorType& c = colours[(x + y) % 4];
            // The decoded picture is BGR, so the palette's red comes last; at (20, 12) the index
            // is 32 % 4 = 0, the red entry.
            EXPECT_EQ(image.at<cv::Vec3b>(y, x), cv::Vec3b(c.Blue, c.Green, c.Red));
        }
    }
}

TEST(GifReading, GreyPaletteGivesOneChannel) {
    const std::vector<GifColorType> greys = {
        {0, 0, 0}, {80, 80, 80}, {160, 160, 160}, {255, 255, 255}};
    std::string reason;
    const cv::Mat image = DecodeImageData(Gif(8, 8, false, greys), ImageChannels::Own, reason);
    ASSERT_EQ(image.type(), CV_8UC1) << reason;
    // At (x 1, y 0) the index is 1, palette grey 80; at (x 1, y 2) it is 3, palette grey 255.
    EXPECT_EQ(image.at<std::uint8_t>(0, 1), 80);
    EXPECT_EQ(image.at<std::uint8_t>(2, 1), 255);
}

TEST(GifReading, CutDataIsAFailure) {
    const Bytes whole = Gif(64, 64, false, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}});
    std::string reason;
    // Keeps only the first half of the encoded bytes.
    EXPECT_TRUE(DecodeImageData(Bytes(whole.begin(), whole.begin() + whole.size() / 2),
                                ImageChannels::Own, reason)
                    .empty());
    EXPECT_NE(reason.find("damaged GIF data"), std::string::npos) << reason;
}

// PNG kinds as OpenCV writes them; each must read as OpenCV's own decoder reads it.
struct PngCase {
    std::string name;
    int type;
    bool biLevel;
};

class PngKinds : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngKinds, ReadAsOpenCvReadsThem) {
    const PngCase& c = GetParam();
    cv::Mat picture(13, 21, c.type);
    // 16-bit values are the 8-bit pattern scaled by 65; the largest, 996 · 65 = 64,740, stays
    // below 65535.
    const double top = CV_MAT_DEPTH(c.type) == CV_16U ? 65535.0 : 255.0;
    for (int y = 0; y < picture.rows; ++y) {
        for (int x = 0; x < picture.cols * picture.channels(); ++x) {
            const double value = c.biLevel ? ((x + y) % 3 == 0) * top : (x * 37 + y * 101) % 997;
            if (CV_MAT_DEPTH(c.type) == CV_16U)
                picture.ptr<std::uint16_t>(y)[x] = static_cast<std::uint16_t>(value * 65);
            else
                picture.ptr<std::uint8_t>(y)[x] = static_cast<std::uint8_t>(value);
        }
    }
    Bytes data;
    ASSERT_TRUE(cv::imencode(
        ".png", picture, data,
        c.biLevel ? std::vector<int>{cv::IMWRITE_PNG_BILEVEL, 1} : std::vector<int>{}));
    // The expected picture is OpenCV's own decode, brought into the channel layout Own gives, so
    // only the reader's pixel decoding is being compared.
    const cv::Mat expected = ToReadChannels(
        cv::imdecode(data, cv::IMREAD_ANYDEPTH | cv::IMREAD_ANYCOLOR), ImageChannels::Own);
    ASSERT_FALSE(expected.empty());
    std::string reason;
    const cv::Mat image = DecodeImageData(data, ImageChannels::Own, reason);
    ASSERT_FALSE(image.empty()) << reason;
    ASSERT_EQ(image.type(), expected.type());
    EXPECT_EQ(cv::norm(image, expected, cv::NORM_INF), 0);

    // Cut inside the pixel data: damaged, as OpenCV finds it.
    const Bytes cut(data.begin(), data.end() - 20);
    EXPECT_TRUE(cv::imdecode(cut, cv::IMREAD_ANYDEPTH | cv::IMREAD_ANYCOLOR).empty());
    EXPECT_TRUE(DecodeImageData(cut, ImageChannels::Own, reason).empty());
    EXPECT_EQ(reason, "damaged PNG data");
}

INSTANTIATE_TEST_SUITE_P(Kinds, PngKinds,
                         ::testing::Values(PngCase{"Grey", CV_8UC1, false},
                                           PngCase{"Grey16", CV_16UC1, false},
                                           PngCase{"OneBit", CV_8UC1, true},
                                           PngCase{"Colour", CV_8UC3, false},
                                           PngCase{"Colour16", CV_16UC3, false},
                                           PngCase{"ColourWithAlpha", CV_8UC4, false},
                                           PngCase{"ColourWithAlpha16", CV_16UC4, false}),
                         [](const auto& info) { return info.param.name; });

struct TgaCase {
    std::string name;
    int type;
    int bits;
    int descriptor;
    bool runLength;
};

class TgaKinds : public ::testing::TestWithParam<TgaCase> {};

// A 5 x 3 picture with distinct pixels, stored as the case says, must read back upright.
TEST_P(TgaKinds, ReadBackUpright) {
    const TgaCase& c = GetParam();
    // Bytes per pixel: 1 for grey, 3 for 24 bits and 4 for 32 bits.
    const int bytes = c.bits / 8;
    cv::Mat expected(3, 5, bytes == 1 ? CV_8UC1 : CV_8UC3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5 * expected.channels(); ++x)
            expected.at<std::uint8_t>(y, x) = static_cast<std::uint8_t>(y * 50 + x * 3);
    }
    Bytes data = TgaHeader(c.type, 5, 3, c.bits, c.descriptor);
    // Bit 0x20 of the descriptor marks top-down rows; without it the bottom row (y = 2) is written
    // first.
    const bool topDown = c.descriptor & 0x20;
    for (int row = 0; row < 3; ++row) {
        const int y = topDown ? row : 2 - row;
        Bytes pixels;
        for (int x = 0; x < 5; ++x) {
            // A fourth byte, filled with 0xFF, is written for 32-bit pixels; the expected picture
            // has three channels, so the comparison needs the reader to give three.
            for (int k = 0; k < bytes; ++k)
                pixels.push_back(k < expected.channels()
                                     ? expected.at<std::uint8_t>(y, x * expected.channels() + k)
                                     : 0xFF);
        }
        if (c.runLength) {
            data.push_back(4);  // a raw packet of five pixels
        }
        data.insert(data.end(), pixels.begin(), pixels.end());
    }
    PutText(data, kTgaFooter);
    std::string reason;
    const cv::Mat image = DecodeImageData(data, ImageChannels::Own, reason);
    ASSERT_FALSE(image.empty()) << reason;
    // A zero difference means rows, channel order and any extra byte were all handled exactly.
    EXPECT_EQ(cv::norm(image, expected, cv::NORM_INF), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TgaKinds,
                         ::testing::Values(TgaCase{"ColourBottomUp", 2, 24, 0, false},
                                           TgaCase{"ColourTopDown", 2, 24, 0x20, false},
                                           TgaCase{"ColourWithAlpha", 2, 32, 0x28, false},
                                           TgaCase{"Grey", 3, 8, 0, false},
                                           TgaCase{"RunLengthColour", 10, 24, 0, true},
                                           TgaCase{"RunLengthGrey", 11, 8, 0x20, true}),
                         [](const auto& info) { return info.param.name; });

TEST(TgaReading, RunPacketsRepeatOnePixel) {
    Bytes data = TgaHeader(11, 4, 2, 8, 0x20);
    // With descriptor 0x20 rows run top-down: row 0 is four times 77 and row 1 is 77, 77, 1, 2, so
    // (y 1, x 1) is 77 and (y 1, x 3) is 2.
    data.insert(data.end(), {0x80 | 5, 77, 0x01, 1, 2});  // six times 77, then 1 and 2
    PutText(data, kTgaFooter);
    std::string reason;
    const cv::Mat image = DecodeImageData(data, ImageChannels::Own, reason);
    ASSERT_EQ(image.size(), cv::Size(4, 2)) << reason;
    EXPECT_EQ(image.at<std::uint8_t>(1, 1), 77);
    EXPECT_EQ(image.at<std::uint8_t>(1, 3), 2);
}

TEST(TgaReading, ShortPixelDataIsAFailure) {
    Bytes data = TgaHeader(2, 100, 100, 24, 0);
    // 100 x 100 pixels at three bytes each need 30,000 bytes; only 100 follow the header.
    data.resize(data.size() + 100, 0);
    PutText(data, kTgaFooter);
    std::string reason;
    EXPECT_TRUE(DecodeImageData(data, ImageChannels::Own, reason).empty());
    EXPECT_EQ(reason, "truncated TGA data");
}

class InputFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a folder named after it, removed and recreated first, so anything left by
        // an earlier run (such as the named pipe, which mkfifo would not create over) is gone.
        folder_ = fs::temp_directory_path() / "reader-tests" /
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    std::string Reason(const fs::path& path) {
        std::string reason;
        // Every path handed to Reason must fail to load; only the reason is returned for checking.
        EXPECT_TRUE(LoadImageFile(path, ImageChannels::Bgr, reason).empty());
        return reason;
    }
    fs::path folder_;
};

TEST_F(InputFiles, OnlyRegularFilesAreOpenedAndOthersAreNamedForWhatTheyAre) {
    const fs::path fifo = folder_ / "pipe.jpg";
    // The pipe needs a name ending in .jpg, yet it must still be refused for what it is.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Reading a named pipe with no writer would wait for ever.
    EXPECT_EQ(Reason(fifo), "is a named pipe (FIFO), not an image file");
    EXPECT_EQ(Reason(folder_), "is a folder, not an image file");
    EXPECT_EQ(Reason("/dev/null"), "is a device, not an image file");
    // A missing file gives the system's text for the error.
    EXPECT_EQ(Reason(folder_ / "missing.png"), "No such file or directory");
    // Creates a file of zero bytes.
    std::ofstream(folder_ / "empty.png").close();
    EXPECT_EQ(Reason(folder_ / "empty.png"), "empty file");
}

TEST_F(InputFiles, ErrorOfTheNamingReadersNamesTheFile) {
    const fs::path misnamed = folder_ / "photo.png";
    const Bytes jpeg = Jpeg();
    std::ofstream(misnamed, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()),
               static_cast<std::streamsize>(jpeg.size()));
    std::string error;
    // The file holds JPEG bytes under a .png name and is still read, going by its content.
    EXPECT_EQ(ReadImageFileChannels(misnamed, &error).size(), cv::Size(64, 48));
    EXPECT_TRUE(ReadImageFile(folder_ / "gone.jpg", &error).empty());
    // The error names the file, then a colon and space, then the reason.
    EXPECT_EQ(error, (folder_ / "gone.jpg").string() + ": No such file or directory");
}

}  // namespace
}  // namespace lumigrab
