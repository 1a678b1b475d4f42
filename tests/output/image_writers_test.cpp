/*
 * Tests how ImageFileWriter turns a picture into JPEG, bilevel Group 4 TIFF, TGA, GIF and the
 * OpenCV-backed formats, each chosen by method or by file extension. Small readers check the
 * written bytes independently of the writer: a JFIF header reader, a JPEG frame-marker scanner, a
 * libtiff field reader, a TGA parser and a giflib decoder. The tests share OutputFolderTest's
 * folder, and after failures they check Names() to prove that no file or temporary file was left.
 * A scoped file-size limit stands in for a full disk, to check that failed writes leave nothing
 * new and keep the file they would have replaced.
 */
#include "output/BilevelPage.h"
#include "output/ImageFileWriter.h"

#include "OutputTestSupport.h"

#include <gif_lib.h>
#include <sys/resource.h>
#include <tiffio.h>

#include <opencv2/imgcodecs.hpp>

#include <csignal>
#include <cstdint>
#include <functional>

namespace lumigrab {
namespace {

using test::OutputFolderTest;
using test::ReadBytes;
using test::TestPage;
namespace fs = std::filesystem;

// -1 marks a header that was not found or not JFIF, so a missing header never matches an expected
// density.
struct JfifHeader {
    int units = -1;
    int xDensity = -1;
    int yDensity = -1;
};

// Assumes APP0 directly follows SOI. Its layout is: marker at offsets 2–3, length at 4–5, "JFIF"
// at 6–9, units at 13, then X and Y density as big-endian 16-bit values at 14–15 and 16–17. For
// example, 300 dpi is stored as 0x01 0x2C. The size check of more than 18 bytes keeps index 17 in
// range.
JfifHeader ReadJfif(const std::vector<unsigned char>& jpeg) {
    JfifHeader header;
    if (jpeg.size() > 18 && jpeg[2] == 0xFF && jpeg[3] == 0xE0 &&
        std::string(jpeg.begin() + 6, jpeg.begin() + 10) == "JFIF") {
        header.units = jpeg[13];
        header.xDensity = jpeg[14] << 8 | jpeg[15];
        header.yDensity = jpeg[16] << 8 | jpeg[17];
    }
    return header;
}

// The start-of-frame marker (0xC0 baseline, 0xC2 progressive, ...) and its component count.
std::pair<int, int> JpegFrame(const std::vector<unsigned char>& jpeg) {
    // Starts after SOI and hops from segment to segment. Each segment's big-endian length counts
    // its own two length bytes but not the marker, so the next segment starts at at + 2 + length.
    // SOF markers are 0xC0–0xCF except 0xC4, 0xC8 and 0xCC. The component count sits 9 bytes after
    // the marker's 0xFF (2 marker + 2 length + 1 precision + 2 height + 2 width). Reaching a
    // non-marker byte or the end returns {-1, -1}.
    std::size_t at = 2;
    while (at + 9 < jpeg.size() && jpeg[at] == 0xFF) {
        const int marker = jpeg[at + 1];
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            return {marker, jpeg[at + 9]};
        }
        at += 2 + (jpeg[at + 2] << 8 | jpeg[at + 3]);
    }
    return {-1, -1};
}

class ImageWriterTest : public OutputFolderTest {};

// Valid densities are recorded as given. A density that is negative, zero or above 65535 (the most
// two bytes can hold) replaces both axes with 96, even when the other axis was valid. Units 1
// means dots per inch. The frame must be baseline (0xC0), and the writer appends ".jpg" to the
// base path.
TEST_F(ImageWriterTest, JpegRecordsDensityAsBaselineJfif) {
    struct Case {
        int xDpi, yDpi, expectedX, expectedY;
    };
    const Case cases[] = {{300, 300, 300, 300},
                          {200, 100, 200, 100},
                          {-1, 300, 96, 96},
                          {300, 0, 96, 96},
                          {70000, 300, 96, 96}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.xDpi) + "x" + std::to_string(c.yDpi));
        const ImageFileWriter writer({80, c.xDpi, c.yDpi});
        const auto path = writer.WriteJpeg(TestPage(64, 48), Path("dpi"));
        ASSERT_EQ(path, Path("dpi.jpg"));
        const auto bytes = ReadBytes(path);
        const JfifHeader jfif = ReadJfif(bytes);
        EXPECT_EQ(jfif.units, 1);
        EXPECT_EQ(jfif.xDensity, c.expectedX);
        EXPECT_EQ(jfif.yDensity, c.expectedY);
        EXPECT_EQ(JpegFrame(bytes).first, 0xC0);
    }
}

// The colour bound is the mean sum of absolute errors over the three channels per pixel. A grey
// page must be stored as one component and read back as single-channel.
TEST_F(ImageWriterTest, JpegKeepsColoursAndGreyness) {
    const cv::Mat colour = TestPage(160, 120);
    const ImageFileWriter writer({95, 96, 96});
    const auto colourPath = writer.WriteJpeg(colour, Path("colour"));
    const cv::Mat decoded = cv::imread(colourPath.string(), cv::IMREAD_UNCHANGED);
    ASSERT_EQ(decoded.type(), CV_8UC3);
    EXPECT_LT(cv::norm(decoded, colour, cv::NORM_L1) / colour.total(), 6.0);
    EXPECT_EQ(JpegFrame(ReadBytes(colourPath)).second, 3);

    const auto greyPath = writer.WriteJpeg(TestPage(160, 120, 1), Path("grey"));
    EXPECT_EQ(JpegFrame(ReadBytes(greyPath)).second, 1);
    EXPECT_EQ(cv::imread(greyPath.string(), cv::IMREAD_UNCHANGED).type(), CV_8UC1);
}

TEST_F(ImageWriterTest, HigherQualityGivesLargerJpeg) {
    const cv::Mat page = TestPage(320, 240);
    const auto low = ImageFileWriter({20, 96, 96}).WriteJpeg(page, Path("low"));
    const auto high = ImageFileWriter({95, 96, 96}).WriteJpeg(page, Path("high"));
    EXPECT_LT(fs::file_size(low), fs::file_size(high));
}

// Two- and four-channel input and an empty picture are refused. The writer returns an empty path
// and an error naming the file or the reason. Names() stays empty, so a refusal leaves no
// temporary file either.
TEST_F(ImageWriterTest, JpegRefusesOtherChannelCountsWithoutLeavingAFile) {
    const ImageFileWriter writer;
    for (int type : {CV_8UC2, CV_8UC4}) {
        std::string error;
        EXPECT_TRUE(
            writer.WriteJpeg(cv::Mat(8, 8, type, cv::Scalar::all(9)), Path("odd"), &error).empty());
        EXPECT_NE(error.find("odd.jpg"), std::string::npos) << error;
    }
    std::string error;
    EXPECT_TRUE(writer.WriteJpeg(cv::Mat(), Path("empty"), &error).empty());
    EXPECT_NE(error.find("empty image"), std::string::npos) << error;
    EXPECT_TRUE(Names().empty());
}

// "%d" is not treated as a format pattern, and ".v2" is not treated as an extension to replace:
// ".jpg" is appended to the whole base name.
TEST_F(ImageWriterTest, BasePathKeepsPercentAndDotsLiterally) {
    const ImageFileWriter writer;
    EXPECT_EQ(writer.WriteJpeg(TestPage(16, 16), Path("100%d.v2")), Path("100%d.v2.jpg"));
    EXPECT_TRUE(fs::exists(Path("100%d.v2.jpg")));
}

// Values below 125 count as dark and become set bits, with the leftmost pixel in the highest bit.
// The 10-pixel rows take 2 bytes, with padding bits left clear (white). Row 0 sets pixels 0 and 7,
// giving 0x81; pixel 8 at 125 is light, giving 0x00. Row 1 sets only pixel 9, which is the second
// bit of byte two: 0x40.
TEST(PackBilevelTest, DarkPixelsAreSetBitsLeftmostFirstPaddingWhite) {
    cv::Mat grey(2, 10, CV_8UC1, cv::Scalar(255));
    grey.at<uchar>(0, 0) = 0;
    grey.at<uchar>(0, 7) = 124;  // still dark
    grey.at<uchar>(0, 8) = 125;  // light: the threshold is exclusive
    grey.at<uchar>(1, 9) = 10;
    const BilevelPage page = PackBilevel(grey);
    EXPECT_EQ(page.bytesPerRow, 2);
    EXPECT_EQ(page.bits, (std::vector<std::uint8_t>{0x81, 0x00, 0x00, 0x40}));
}

// page and pages start at 99 so that a page number of 0 can only come from the file itself.
struct TiffFields {
    std::uint32_t width = 0, height = 0, rowsPerStrip = 0, subfileType = 0;
    std::uint16_t bits = 0, samples = 0, compression = 0, photometric = 0, fillOrder = 0,
                  planar = 0, unit = 0, page = 99, pages = 99;
    float xRes = 0, yRes = 0;
    bool hasPageNumber = false;
    int directories = 0;
};

// Returns all defaults when the file cannot be opened. For tags the file lacks, the fields keep
// their defaults, which is how the OpenCV TIFF test sees no resolution. PAGENUMBER fills two
// values and returns 1 only when present.
TiffFields ReadTiffFields(const fs::path& path) {
    TiffFields f;
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff)
        return f;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &f.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &f.height);
    TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &f.rowsPerStrip);
    TIFFGetField(tiff, TIFFTAG_SUBFILETYPE, &f.subfileType);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &f.bits);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &f.samples);
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &f.compression);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &f.photometric);
    TIFFGetField(tiff, TIFFTAG_FILLORDER, &f.fillOrder);
    TIFFGetField(tiff, TIFFTAG_PLANARCONFIG, &f.planar);
    TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &f.unit);
    TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &f.xRes);
    TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &f.yRes);
    f.hasPageNumber = TIFFGetField(tiff, TIFFTAG_PAGENUMBER, &f.page, &f.pages) == 1;
    f.directories = TIFFNumberOfDirectories(tiff);
    TIFFClose(tiff);
    return f;
}

// A width of 1001 is padded to 1008, the next multiple of 8, which gives 126 bytes per row. All 40
// rows sit in one strip. Resolution comes from the writer's 300 × 200 settings in inches, and the
// file is marked as page 0 of 1 in a single directory.
TEST_F(ImageWriterTest, BilevelTifHasGroup4FieldsAndPaddedWidth) {
    cv::Mat page(40, 1001, CV_8UC1, cv::Scalar(0));  // all black, 1001 wide
    const auto path = ImageFileWriter({80, 300, 200}).WriteBilevelTif(page, Path("bw"));
    ASSERT_EQ(path, Path("bw.tif"));
    const TiffFields f = ReadTiffFields(path);
    EXPECT_EQ(f.width, 1008u);
    EXPECT_EQ(f.height, 40u);
    EXPECT_EQ(f.rowsPerStrip, 40u);
    EXPECT_EQ(f.bits, 1);
    EXPECT_EQ(f.samples, 1);
    EXPECT_EQ(f.compression, COMPRESSION_CCITTFAX4);
    EXPECT_EQ(f.photometric, PHOTOMETRIC_MINISWHITE);
    EXPECT_EQ(f.fillOrder, FILLORDER_MSB2LSB);
    EXPECT_EQ(f.planar, PLANARCONFIG_CONTIG);
    EXPECT_EQ(f.unit, RESUNIT_INCH);
    EXPECT_FLOAT_EQ(f.xRes, 300.f);
    EXPECT_FLOAT_EQ(f.yRes, 200.f);
    EXPECT_EQ(f.subfileType, static_cast<std::uint32_t>(FILETYPE_PAGE));
    ASSERT_TRUE(f.hasPageNumber);
    EXPECT_EQ(f.page, 0);
    EXPECT_EQ(f.pages, 1);
    EXPECT_EQ(f.directories, 1);

    // Decoded rows: 1001 black pixels (set bits), then 7 white padding columns.
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    // Rows are read in order, 0 to 39, because compressed TIFF scanlines are decoded one after
    // another. row therefore ends up holding row 39.
    std::vector<std::uint8_t> row(TIFFScanlineSize(tiff));
    ASSERT_EQ(row.size(), 126u);
    for (std::uint32_t y = 0; y < 40; ++y)
        ASSERT_EQ(TIFFReadScanline(tiff, row.data(), y, 0), 1);
    TIFFClose(tiff);
    // Bytes 0 to 124 cover pixels 0–999, all black. Byte 125 holds pixel 1000 as its top bit, with
    // the 7 padding pixels as clear (white) bits, so it reads 0x80.
    EXPECT_EQ(row[0], 0xFF);
    EXPECT_EQ(row[124], 0xFF);
    EXPECT_EQ(row[125], 0x80);
}

// An invalid x density sends both axes to 96 dpi, as with JPEG. Read back, every pixel must match
// the 125 threshold used by PackBilevel.
TEST_F(ImageWriterTest, BilevelTifFallsBackTo96DpiAndReadsBackAsBlackAndWhite) {
    cv::Mat page = TestPage(200, 100, 1);
    const auto path = ImageFileWriter({80, -1, 300}).WriteBilevelTif(page, Path("bw"));
    const TiffFields f = ReadTiffFields(path);
    EXPECT_FLOAT_EQ(f.xRes, 96.f);
    EXPECT_FLOAT_EQ(f.yRes, 96.f);
    const cv::Mat back = cv::imread(path.string(), cv::IMREAD_GRAYSCALE);
    ASSERT_EQ(back.size(), cv::Size(200, 100));
    cv::Mat expected = page >= 125;  // white 255 where light, black 0 where dark
    EXPECT_EQ(cv::countNonZero(back != expected), 0);
}

// Three-channel input is accepted and still stored with one bit per sample.
TEST_F(ImageWriterTest, BilevelTifConvertsColourInput) {
    const auto path = ImageFileWriter().WriteBilevelTif(TestPage(64, 64), Path("colour-bw"));
    EXPECT_EQ(ReadTiffFields(path).bits, 1);
}

// The TGA 2.0 footer: no extension area, no developer directory, the signature.
const std::string kTgaFooter("\0\0\0\0\0\0\0\0TRUEVISION-XFILE.\0", 26);

// Reads an uncompressed TGA of type 2 (24-bit) or 3 (8-bit grey), ending in the 2.0 footer, into
// top-down rows.
cv::Mat ReadTga(const fs::path& path) {
    // The 18-byte header holds the ID length at byte 0, the type at 2, little-endian width and
    // height at 12–15, bits per pixel at 16 and the top-down flag at bit 5 of byte 17. The size
    // must match exactly: header, ID, rows and the 26-byte footer. A colour map, RLE data or row
    // padding therefore makes the file unreadable here.
    const auto bytes = ReadBytes(path);
    if (bytes.size() < 18 || (bytes[2] != 2 && bytes[2] != 3))
        return {};
    const int width = bytes[12] | bytes[13] << 8, height = bytes[14] | bytes[15] << 8;
    const int channels = bytes[16] / 8;
    const bool topDown = bytes[17] & 0x20;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * channels;
    if (bytes.size() != 18 + bytes[0] + rowBytes * height + kTgaFooter.size() ||
        !std::equal(kTgaFooter.begin(), kTgaFooter.end(), bytes.end() - kTgaFooter.size()))
        return {};
    cv::Mat image(height, width, CV_8UC(channels));
    for (int y = 0; y < height; ++y) {
        // In a bottom-up file, the first stored row is the picture's last.
        const int stored = topDown ? y : height - 1 - y;
        std::copy_n(bytes.data() + 18 + bytes[0] + stored * rowBytes, rowBytes, image.ptr(y));
    }
    return image;
}

// The 37-column page gives rows of 111 and 37 bytes. Any padding or extra data would break
// ReadTga's exact size check. Colour must be stored as type 2 with 24 bits, and grey as type 3
// with 8 bits.
TEST_F(ImageWriterTest, TgaRoundTripsColourAndGrey) {
    const ImageFileWriter writer;
    for (int channels : {3, 1}) {
        SCOPED_TRACE(channels);
        const cv::Mat page = TestPage(37, 23, channels);
        const auto path = Path("page" + std::to_string(channels) + ".tga");
        ASSERT_TRUE(writer.WriteImageFile(path, page));
        const auto bytes = ReadBytes(path);
        EXPECT_EQ(bytes[2], channels == 3 ? 2 : 3);
        EXPECT_EQ(bytes[16], channels * 8);
        EXPECT_EQ(bytes[17] & 0x20, 0);  // bottom-up rows
        const cv::Mat back = ReadTga(path);
        ASSERT_EQ(back.size(), page.size());
        EXPECT_EQ(cv::norm(back, page, cv::NORM_INF), 0);
    }
}

// Returns an empty picture when the file cannot be opened or does not hold exactly one frame. Each
// pixel's index looks up the frame's own colour map, or the global map if the frame has none.
// Pixels are stored in BGR order to compare directly with OpenCV pictures.
cv::Mat ReadGif(const fs::path& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif)
        return {};
    cv::Mat image;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1) {
        const SavedImage& frame = gif->SavedImages[0];
        const ColorMapObject* map =
            frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
        image.create(frame.ImageDesc.Height, frame.ImageDesc.Width, CV_8UC3);
        for (int i = 0; i < frame.ImageDesc.Width * frame.ImageDesc.Height; ++i) {
            const GifColorType c = map->Colors[frame.RasterBits[i]];
            image.at<cv::Vec3b>(i / frame.ImageDesc.Width, i % frame.ImageDesc.Width) =
                cv::Vec3b(c.Blue, c.Green, c.Red);
        }
    }
    DGifCloseFile(gif, &error);
    return image;
}

// The upper-case ".GIF" extension must still select GIF. The check reads the file's own signature
// and decodes it with giflib, not with the writer's code.
TEST_F(ImageWriterTest, GifIsARealGifKeepingGreyExactly) {
    const cv::Mat grey = TestPage(50, 40, 1);
    const auto path = Path("grey.GIF");
    ASSERT_TRUE(ImageFileWriter().WriteImageFile(path, grey));
    const auto bytes = ReadBytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "GIF8");
    cv::Mat back = ReadGif(path), backGrey;
    ASSERT_FALSE(back.empty());
    cv::cvtColor(back, backGrey, cv::COLOR_BGR2GRAY);
    EXPECT_EQ(cv::norm(backGrey, grey, cv::NORM_INF), 0);
}

// The flat picture has three colours, which fit any palette, so each channel may be off by at most
// 2. For the smooth page, the mean absolute error per channel must stay below 4.
TEST_F(ImageWriterTest, GifQuantisesColourClosely) {
    // Few distinct colours: a good quantiser reproduces them exactly.
    cv::Mat flat(60, 90, CV_8UC3, cv::Scalar(240, 240, 240));
    cv::rectangle(flat, cv::Rect(5, 5, 30, 20), cv::Scalar(200, 30, 10), cv::FILLED);
    cv::rectangle(flat, cv::Rect(40, 30, 40, 25), cv::Scalar(10, 160, 250), cv::FILLED);
    ASSERT_TRUE(ImageFileWriter().WriteImageFile(Path("flat.gif"), flat));
    EXPECT_LE(cv::norm(ReadGif(Path("flat.gif")), flat, cv::NORM_INF), 2);

    // A smooth photo-like page: many colours, still close on average.
    const cv::Mat page = TestPage(200, 150);
    ASSERT_TRUE(ImageFileWriter().WriteImageFile(Path("page.gif"), page));
    const cv::Mat back = ReadGif(Path("page.gif"));
    ASSERT_EQ(back.size(), page.size());
    EXPECT_LT(cv::norm(back, page, cv::NORM_L1) / (page.total() * 3), 4.0);
}

// Upper-case extensions must still select the format. Each file is checked by its leading
// signature bytes and must read back exactly.
TEST_F(ImageWriterTest, OpenCvFormatsByExtension) {
    const ImageFileWriter writer;
    struct Case {
        std::string name;
        int channels;
        std::string magic;
    };
    // OpenCV's own Sun raster reader misreads 8-bit files, so the raster case is in colour.
    const Case cases[] = {{"a.BMP", 1, "BM"},
                          {"a.PNG", 3, "\x89PNG"},
                          {"a.TIF", 1, "II*"},
                          {"a.ras", 3, "\x59\xa6\x6a\x95"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const cv::Mat page = TestPage(40, 30, c.channels);
        ASSERT_TRUE(writer.WriteImageFile(Path(c.name), page));
        const auto bytes = ReadBytes(Path(c.name));
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + c.magic.size()), c.magic);
        EXPECT_EQ(
            cv::norm(cv::imread(Path(c.name).string(), cv::IMREAD_UNCHANGED), page, cv::NORM_INF),
            0);
    }
    // OpenCV's TIFF: 8-bit grey, no resolution recorded.
    const TiffFields f = ReadTiffFields(Path("a.TIF"));
    // A resolution of 0 is the default left when the tag is absent.
    EXPECT_EQ(f.bits, 8);
    EXPECT_EQ(f.samples, 1);
    EXPECT_EQ(f.xRes, 0.f);
}

// A missing or unknown extension fails before anything is written. The error names the file, and
// the folder stays empty.
TEST_F(ImageWriterTest, GenericWriterRejectsUnknownOrMissingExtensions) {
    const ImageFileWriter writer;
    for (const char* name : {"noextension", "image.xyz"}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(writer.WriteImageFile(Path(name), TestPage(8, 8), &error));
        EXPECT_NE(error.find(name), std::string::npos) << error;
    }
    EXPECT_TRUE(Names().empty());
}

// Both missing folder levels, "new" and "sub", are created before writing.
TEST_F(ImageWriterTest, MissingFoldersAreCreated) {
    const auto path = ImageFileWriter().WriteJpeg(TestPage(8, 8), Path("new/sub/page"));
    EXPECT_EQ(path, Path("new/sub/page.jpg"));
    EXPECT_TRUE(fs::exists(path));
}

// "plain-file" is a regular file, so it cannot serve as a parent folder. The error must name it
// and say that the folder cannot be created.
TEST_F(ImageWriterTest, FolderThatCannotBeCreatedIsNamedInTheError) {
    test::WriteBytes(Path("plain-file"), "x");
    std::string error;
    EXPECT_TRUE(
        ImageFileWriter().WriteJpeg(TestPage(8, 8), Path("plain-file/page"), &error).empty());
    EXPECT_NE(error.find("plain-file"), std::string::npos) << error;
    EXPECT_NE(error.find("cannot create folder"), std::string::npos) << error;
}

// Lowers the largest file size this process may write, as a full disk would.
class FileSizeLimit {
public:
    // Only the soft limit (rlim_cur) is lowered. SIGXFSZ is ignored so that a write past the limit
    // fails with an error instead of ending the test process. The destructor puts back both the
    // saved limit and the previous handler.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

// Random noise of 160 × 160 × 3 = 76800 raw bytes is expected to exceed the 4096-byte limit in
// every format. Each write must report failure. Afterwards only keep.png may exist, and it must
// still hold its old bytes, so the failed replacement left the original in place.
TEST_F(ImageWriterTest, FullDiskLeavesNoFileAndKeepsTheOldOne) {
    cv::Mat noise(160, 160, CV_8UC3);
    cv::randu(noise, 0, 256);
    const ImageFileWriter writer({95, 96, 96});
    test::WriteBytes(Path("keep.png"), "previous capture");
    struct Case {
        std::string name;
        std::function<bool()> write;
    };
    const Case cases[] = {
        {"full.jpg", [&] { return !writer.WriteJpeg(noise, Path("full")).empty(); }},
        {"full.tif", [&] { return !writer.WriteBilevelTif(noise, Path("full")).empty(); }},
        {"full.tga", [&] { return writer.WriteImageFile(Path("full.tga"), noise); }},
        {"full.gif", [&] { return writer.WriteImageFile(Path("full.gif"), noise); }},
        {"keep.png", [&] { return writer.WriteImageFile(Path("keep.png"), noise); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool written;
        {
            FileSizeLimit limit(4096);
            // The inner block ends the limit before the check and before the next case writes.
            written = c.write();
        }
        EXPECT_FALSE(written);
    }
    EXPECT_EQ(Names(), std::set<std::string>{"keep.png"});
    const auto kept = ReadBytes(Path("keep.png"));
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "previous capture");
}

// The error must name the file and contain "too large" as the reason for the failed write.
TEST_F(ImageWriterTest, FullDiskErrorNamesTheFileAndReason) {
    cv::Mat noise(400, 400, CV_8UC3);
    cv::randu(noise, 0, 256);
    std::string error;
    {
        FileSizeLimit limit(4096);
        ImageFileWriter().WriteImageFile(Path("big.png"), noise, &error);
    }
    EXPECT_NE(error.find("big.png"), std::string::npos) << error;
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
}

}  // namespace
}  // namespace lumigrab
