/*
 * Tests PDF building by writing pages into a scratch folder and inspecting the result with the
 * pdfimages, pdfinfo and pdftoppm command-line tools through RunCommand. JPEG pages are shown to
 * be embedded byte for byte. One-bit TIFs become CCITT images, other formats are re-encoded as
 * JPEG, and each unreadable page is skipped and reported in input order. Parameterised suites
 * check that large page files are judged by their whole content and that EXIF orientations become
 * page rotations. PrivateTemporaryFolder redirects TMPDIR so the test can check that no scratch
 * file is left behind.
 */
#include "output/ImageFileWriter.h"
#include "output/PdfBuilder.h"
#include "output/PdfDocument.h"

#include "OutputTestSupport.h"

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace lumigrab {
namespace {

namespace fs = std::filesystem;
using test::OutputFolderTest;
using test::PdfPageSizes;
using test::Quoted;
using test::ReadBytes;
using test::RunCommand;
using test::TestPage;

// One row of `pdfimages -list`, keeping only the columns the tests compare.
struct PdfImage {
    int page;
    int width;
    int height;
    std::string color;
    int bpc;
    std::string encoding;
};

// The rows of `pdfimages -list`.
std::vector<PdfImage> ListImages(const fs::path& pdf) {
    // stderr is merged into the output, so error text arrives as rows that fail to parse and are
    // dropped.
    std::istringstream rows(RunCommand("pdfimages -list " + Quoted(pdf) + " 2>&1"));
    std::vector<PdfImage> images;
    std::string line;
    std::getline(rows, line);  // header
    std::getline(rows, line);  // rule
    while (std::getline(rows, line)) {
        std::istringstream fields(line);
        PdfImage image;
        std::string num, type, comp, interp;
        // The num, type and comp columns are read into throwaway strings to reach the later
        // columns.
        fields >> image.page >> num >> type >> image.width >> image.height >> image.color >> comp >>
            image.bpc >> image.encoding;
        // Only a row whose nine fields all parsed is kept, so the header, rule and error lines
        // never become images.
        if (fields)
            images.push_back(image);
    }
    return images;
}

// Returns -1 when pdfinfo prints no "Pages:" line, for example for an unreadable file.
int PageCount(const fs::path& pdf) {
    std::istringstream lines(RunCommand("pdfinfo " + Quoted(pdf) + " 2>&1"));
    for (std::string line; std::getline(lines, line);) {
        int pages = 0;
        if (std::sscanf(line.c_str(), "Pages: %d", &pages) == 1)
            return pages;
    }
    return -1;
}

// Raw byte substring search, used to prove that a page's JPEG data reached the PDF without
// re-encoding.
bool Contains(const std::vector<unsigned char>& haystack,
              const std::vector<unsigned char>& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
           haystack.end();
}

// Points the temporary folder at a private one for the life of the object, so scratch files can
// be counted while other test programs run.
class PrivateTemporaryFolder {
public:
    // The old TMPDIR is saved so the destructor can put it back after the override.
    explicit PrivateTemporaryFolder(const fs::path& folder) : folder_(folder) {
        fs::create_directories(folder_);
        if (const char* old = std::getenv("TMPDIR"))
            saved_ = old;
        ::setenv("TMPDIR", folder_.c_str(), 1);
    }
    ~PrivateTemporaryFolder() {
        // An unset TMPDIR, and also one that was set to an empty string, ends up unset.
        if (saved_.empty()) {
            ::unsetenv("TMPDIR");
        } else {
            ::setenv("TMPDIR", saved_.c_str(), 1);
        }
    }
    bool Empty() const { return fs::is_empty(folder_); }

private:
    fs::path folder_;
    std::string saved_;
};

class PdfBuilderTest : public OutputFolderTest {
protected:
    fs::path Jpeg(const std::string& name, int width, int height) {
        const fs::path path = Path(name);
        cv::imwrite(path.string(), TestPage(width, height));
        return path;
    }
    // The output is set as doc.tif, but OutputPath() then reports doc.pdf, as the path test shows.
    // The result is copied out only when asked for.
    fs::path Build(const std::vector<fs::path>& pages, PdfBuildResult* out = nullptr) {
        PdfBuilder builder;
        builder.SetOutputPath(Path("doc.tif"));
        const PdfBuildResult result = builder.BuildPdf(pages);
        EXPECT_TRUE(result.written) << result.error;
        if (out)
            *out = result;
        return builder.OutputPath();
    }
};

// Only the file name's last extension is replaced or added: "/a.b/doc" becomes "/a.b/doc.pdf"
// rather than "/a.pdf", and "x.y.jpg" keeps "x.y".
TEST(PdfBuilderPathTest, OutputPathReplacesTheFileNameExtensionOnly) {
    const std::pair<fs::path, fs::path> cases[] = {{"/a/doc.tif", "/a/doc.pdf"},
                                                   {"/a/doc", "/a/doc.pdf"},
                                                   {"/a.b/doc", "/a.b/doc.pdf"},
                                                   {"/a/x.y.jpg", "/a/x.y.pdf"}};
    for (const auto& [given, expected] : cases) {
        PdfBuilder builder;
        EXPECT_TRUE(builder.SetOutputPath(given));
        EXPECT_EQ(builder.OutputPath(), expected);
    }
}

// The limits are 14400 points at most and 3 at least. 28800x7200 is halved to 14400x3600, keeping
// the aspect ratio. 1000x20000 is scaled by 14400/20000 = 0.72 to 720x14400. 1x2 is raised to 3x3,
// so the aspect ratio is not kept.
TEST(PdfPageSizeTest, OnePixelIsOnePointWithinTheFormatsLimits) {
    struct Case {
        int width, height;
        double pageWidth, pageHeight;
    };
    const Case cases[] = {{2592, 1944, 2592, 1944},
                          {14400, 100, 14400, 100},
                          {28800, 7200, 14400, 3600},
                          {1000, 20000, 720, 14400},
                          {1, 2, 3, 3}};
    for (const Case& c : cases) {
        const PdfPageSize size = PageSizeForImage(c.width, c.height);
        EXPECT_DOUBLE_EQ(size.width, c.pageWidth) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(size.height, c.pageHeight) << c.width << "x" << c.height;
    }
}

TEST_F(PdfBuilderTest, JpegPagesAreEmbeddedUnchangedAtOnePointPerPixel) {
    const fs::path big = Jpeg("big.jpg", 2592, 1944);
    const fs::path upper = Jpeg("small.JPG", 300, 400);
    const fs::path pdf = Build({big, upper});
    EXPECT_EQ(PdfPageSizes(pdf), (std::vector<std::string>{"2592 x 1944", "300 x 400"}));
    const auto images = ListImages(pdf);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].encoding, "jpeg");
    EXPECT_EQ(images[1].encoding, "jpeg");
    const auto bytes = ReadBytes(pdf);
    // Finding each source file verbatim inside the PDF shows the JPEG data was copied, not decoded
    // and re-encoded.
    EXPECT_TRUE(Contains(bytes, ReadBytes(big)));
    EXPECT_TRUE(Contains(bytes, ReadBytes(upper)));  // an upper-case name changes nothing
}

TEST_F(PdfBuilderTest, OneBitTifPagesBecomeCcittImages) {
    // The width of 401 is not a multiple of 8. The one-bit TIF writer pads it to 408, and the page
    // size follows the padded width.
    cv::Mat page(300, 401, CV_8UC1, cv::Scalar(255));
    cv::rectangle(page, cv::Rect(20, 20, 200, 30), cv::Scalar(0), cv::FILLED);
    const fs::path tif = ImageFileWriter().WriteBilevelTif(page, Path("bw"));
    const fs::path pdf = Build({tif});
    const auto images = ListImages(pdf);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].encoding, "ccitt");
    EXPECT_EQ(images[0].bpc, 1);
    EXPECT_EQ(images[0].width, 408);  // the file's padded width
    EXPECT_EQ(PdfPageSizes(pdf), std::vector<std::string>{"408 x 300"});

    // Rendered back, black stays black and white stays white.
    RunCommand("pdftoppm -r 72 -gray " + Quoted(pdf) + " " + Quoted(Path("render")));
    const cv::Mat render = cv::imread(Path("render-1.pgm").string(), cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(render.empty());
    EXPECT_LT(render.at<uchar>(35, 100), 60);
    EXPECT_GT(render.at<uchar>(150, 300), 200);
}

TEST_F(PdfBuilderTest, OtherFormatsGoThroughAJpegLeavingNoScratchFile) {
    // The private folder sits inside the test folder, so it shows up as "tmp" in Names() below.
    const PrivateTemporaryFolder scratch(Path("tmp"));
    // A grey TIF and a colour PNG are neither JPEG nor one-bit, so both are re-encoded as JPEG.
    // They keep gray and rgb colour.
    cv::imwrite(Path("grey.TIF").string(), TestPage(120, 90, 1));
    cv::imwrite(Path("colour.png").string(), TestPage(160, 100));
    const fs::path pdf = Build({Path("grey.TIF"), Path("colour.png")});
    const auto images = ListImages(pdf);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].encoding, "jpeg");
    EXPECT_EQ(images[0].color, "gray");
    EXPECT_EQ(images[1].encoding, "jpeg");
    EXPECT_EQ(images[1].color, "rgb");
    EXPECT_EQ(PdfPageSizes(pdf), (std::vector<std::string>{"120 x 90", "160 x 100"}));
    EXPECT_TRUE(scratch.Empty());
    EXPECT_EQ(Names(), (std::set<std::string>{"colour.png", "doc.pdf", "grey.TIF", "tmp"}));
}

TEST_F(PdfBuilderTest, OversizedImageKeepsItsPixelsOnAPageWithinTheLimit) {
    // 16000 exceeds the 14400 limit, so the page is scaled by 0.9 to 14400x36, while the image
    // keeps all 16000x40 pixels.
    cv::imwrite(Path("long.png").string(), TestPage(16000, 40));
    const fs::path pdf = Build({Path("long.png")});
    EXPECT_EQ(PdfPageSizes(pdf), std::vector<std::string>{"14400 x 36"});
    const auto images = ListImages(pdf);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].width, 16000);
    EXPECT_EQ(images[0].height, 40);
}

// Five kinds of bad input: missing, not an image, a bare signature with no data, empty, and a
// folder.
TEST_F(PdfBuilderTest, UnreadablePagesAreSkippedAndNamedTheRestIsWritten) {
    const fs::path good1 = Jpeg("1.jpg", 100, 80);
    const fs::path good2 = Jpeg("2.jpg", 90, 70);
    test::WriteBytes(Path("text.jpg"), "not an image at all");
    test::WriteBytes(Path("truncated.png"), "\x89PNG\r\n\x1a\n");
    test::WriteBytes(Path("empty.bmp"), "");
    fs::create_directory(Path("folder.jpg"));
    const std::vector<fs::path> bad = {Path("missing.jpg"), Path("text.jpg"), Path("truncated.png"),
                                       Path("empty.bmp"), Path("folder.jpg")};
    PdfBuildResult result;
    // The good pages on either side of the bad ones both reach the PDF, and the skipped entries
    // keep input order.
    const fs::path pdf = Build({good1, bad[0], bad[1], bad[2], bad[3], bad[4], good2}, &result);
    EXPECT_EQ(PageCount(pdf), 2);
    EXPECT_EQ(PdfPageSizes(pdf), (std::vector<std::string>{"100 x 80", "90 x 70"}));
    ASSERT_EQ(result.skipped.size(), bad.size());
    for (std::size_t i = 0; i < bad.size(); ++i) {
        EXPECT_EQ(result.skipped[i].file, bad[i]);
        EXPECT_FALSE(result.skipped[i].reason.empty());
    }
}

// Even with no pages, the file has a PDF header, an empty page tree (/Count 0) and an end-of-file
// marker.
TEST_F(PdfBuilderTest, NoPagesGiveAPdfWithoutPages) {
    const auto bytes = ReadBytes(Build({}));
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.rfind("%PDF-", 0), 0u);
    EXPECT_NE(text.find("/Count 0"), std::string::npos);
    EXPECT_NE(text.find("%%EOF"), std::string::npos);
}

// "file" is a regular file, so the folder for doc.pdf cannot exist. The error names it, and no
// partial output is left.
TEST_F(PdfBuilderTest, UnwritableOutputLeavesNothingAndSaysWhy) {
    test::WriteBytes(Path("file"), "x");
    PdfBuilder builder;
    builder.SetOutputPath(Path("file/doc.pdf"));
    const PdfBuildResult result = builder.BuildPdf({Jpeg("p.jpg", 20, 20)});
    EXPECT_FALSE(result.written);
    EXPECT_NE(result.error.find("file"), std::string::npos) << result.error;
    EXPECT_EQ(Names(), (std::set<std::string>{"file", "p.jpg"}));
}

// The PDF is written beside the image, with only the last extension replaced: scan.v1.png becomes
// scan.v1.pdf.
TEST_F(PdfBuilderTest, ImageToPdfWritesOnePageBesideTheImage) {
    cv::imwrite(Path("scan.v1.png").string(), TestPage(200, 150));
    std::string error;
    ASSERT_TRUE(ImageToPdf(Path("scan.v1.png"), &error)) << error;
    EXPECT_EQ(PdfPageSizes(Path("scan.v1.pdf")), std::vector<std::string>{"200 x 150"});
}

// A non-image input fails, the error names the input, and no PDF is created.
TEST_F(PdfBuilderTest, ImageToPdfOfANonImageFailsWithoutAFile) {
    test::WriteBytes(Path("notes.txt"), "hello");
    std::string error;
    EXPECT_FALSE(ImageToPdf(Path("notes.txt"), &error));
    EXPECT_NE(error.find("notes.txt"), std::string::npos) << error;
    EXPECT_EQ(Names(), std::set<std::string>{"notes.txt"});
}

}  // namespace
}  // namespace lumigrab

namespace lumigrab {
namespace {

// Page files larger than the first bytes the builder looks at, each judged as a whole.
struct LargePageCase {
    std::string name;
    std::function<void(const fs::path&)> write;
    // True when the page reaches the PDF. When false, `reason` must equal the skip reason exactly.
    bool embedded;
    std::string reason;  // why the page is refused, when it is
};

class PdfLargePages : public PdfBuilderTest, public ::testing::WithParamInterface<LargePageCase> {};

// Random noise at quality 95 compresses poorly, which keeps this 800x600 JPEG above the 256 KiB
// the test asserts.
std::vector<unsigned char> NoisyJpeg() {
    cv::Mat noise(600, 800, CV_8UC3);
    cv::randu(noise, 0, 255);
    std::vector<unsigned char> jpeg;
    cv::imencode(".jpg", noise, jpeg, {cv::IMWRITE_JPEG_QUALITY, 95});
    return jpeg;
}

void WriteAll(const fs::path& path, const std::vector<unsigned char>& bytes) {
    test::WriteBytes(path, std::string(bytes.begin(), bytes.end()));
}

TEST_P(PdfLargePages, AreJudgedAsAWhole) {
    const fs::path page = Path("page");
    GetParam().write(page);
    // Guards each case's premise that the page file is larger than 256 KiB.
    ASSERT_GT(fs::file_size(page), 256u * 1024u);
    PdfBuildResult result;
    // A small first page makes the PDF exist even when the large page is refused, giving 2 or 1
    // pages.
    const fs::path pdf = Build({Jpeg("first.jpg", 50, 40), page}, &result);
    EXPECT_EQ(PageCount(pdf), GetParam().embedded ? 2 : 1);
    if (GetParam().embedded) {
        EXPECT_TRUE(result.skipped.empty());
    } else {
        ASSERT_EQ(result.skipped.size(), 1u);
        EXPECT_EQ(result.skipped[0].reason, GetParam().reason);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, PdfLargePages,
    ::testing::Values(LargePageCase{"TgaWithItsFooterAtTheEnd",
                                    [](const fs::path& p) {
                                        // The .tga extension makes the writer produce a TGA. The
                                        // rename then removes the extension, so the builder must
                                        // recognise the file by its content.
                                        ImageFileWriter().WriteImageFile(p.string() + ".tga",
                                                                         TestPage(400, 300));
                                        fs::rename(p.string() + ".tga", p);
                                    },
                                    true, ""},
                      LargePageCase{"JpegFollowedByOtherData",
                                    [](const fs::path& p) {
                                        std::vector<unsigned char> jpeg = NoisyJpeg();
                                        // 1000 bytes after the end of the JPEG still leave it
                                        // embeddable.
                                        jpeg.insert(jpeg.end(), 1000, 0x55);
                                        WriteAll(p, jpeg);
                                    },
                                    true, ""},
                      LargePageCase{"JpegCutShort",
                                    [](const fs::path& p) {
                                        std::vector<unsigned char> jpeg = NoisyJpeg();
                                        // Removing the last 1000 bytes must get the page refused
                                        // as truncated, not cut short silently.
                                        jpeg.erase(jpeg.end() - 1000, jpeg.end());
                                        WriteAll(p, jpeg);
                                    },
                                    false, "truncated JPEG data"}),
    [](const auto& info) { return info.param.name; });

// A JPEG page with an EXIF orientation segment right after its start-of-image marker.
std::vector<unsigned char> WithOrientation(std::vector<unsigned char> jpeg, int orientation) {
    // The literal contains NUL bytes, so its length of 28 is given explicitly; otherwise the
    // string would stop at the first NUL.
    const std::string exif(
        "\xFF\xE1\x00\x22"
        "Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0",
        28);
    std::vector<unsigned char> segment(exif.begin(), exif.end());
    // The orientation value and seven zero bytes complete the segment after the fixed 28 bytes.
    segment.insert(segment.end(), {static_cast<unsigned char>(orientation), 0, 0, 0, 0, 0, 0, 0});
    // Offset 2 places the segment immediately after the two-byte start-of-image marker.
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

// Returns -1 when pdfinfo prints no "Page rot:" line.
int PageRotation(const fs::path& pdf) {
    std::istringstream lines(RunCommand("pdfinfo " + Quoted(pdf) + " 2>&1"));
    for (std::string line; std::getline(lines, line);) {
        int rotation = 0;
        if (std::sscanf(line.c_str(), "Page rot: %d", &rotation) == 1)
            return rotation;
    }
    return -1;
}

struct OrientationCase {
    std::string name;
    int orientation;
    int rotation;   // of the page
    bool embedded;  // the JPEG data unchanged in the PDF
};

class PdfJpegOrientation : public PdfBuilderTest,
                           public ::testing::WithParamInterface<OrientationCase> {};

TEST_P(PdfJpegOrientation, PageShowsThePictureUpright) {
    std::vector<unsigned char> jpeg;
    cv::imencode(".jpg", TestPage(120, 80), jpeg);
    const auto page = WithOrientation(jpeg, GetParam().orientation);
    WriteAll(Path("turned.jpg"), page);
    const fs::path pdf = Build({Path("turned.jpg")});
    EXPECT_EQ(PageRotation(pdf), GetParam().rotation);
    EXPECT_EQ(Contains(ReadBytes(pdf), page), GetParam().embedded);
}

// Orientations 3, 6 and 8 become page rotations of 180, 90 and 270, with the JPEG still embedded
// verbatim. Mirroring (2) has no page rotation, so the page is unrotated and the data is not
// copied unchanged.
INSTANTIATE_TEST_SUITE_P(Orientations, PdfJpegOrientation,
                         ::testing::Values(OrientationCase{"AsStored", 1, 0, true},
                                           OrientationCase{"UpsideDown", 3, 180, true},
                                           OrientationCase{"TurnedRight", 6, 90, true},
                                           OrientationCase{"TurnedLeft", 8, 270, true},
                                           OrientationCase{"Mirrored", 2, 0, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(PdfBuilderTest, ManyJpegPagesAllReachThePdf) {
    // More pages than the builder keeps files open for.
    std::vector<fs::path> pages;
    for (int i = 0; i < 300; ++i)
        pages.push_back(Jpeg("p" + std::to_string(i) + ".jpg", 8 + i % 5, 8));
    const fs::path pdf = Build(pages);
    EXPECT_EQ(PageCount(pdf), 300);
    const auto bytes = ReadBytes(pdf);
    // Checking the first and last pages shows that early and late files both got copied.
    EXPECT_TRUE(Contains(bytes, ReadBytes(pages.front())));
    EXPECT_TRUE(Contains(bytes, ReadBytes(pages.back())));
}

TEST_F(PdfBuilderTest, PageFileShrinkingBeforeTheSaveFailsItNamingTheFile) {
    const fs::path page = Jpeg("page.jpg", 300, 200);
    PdfDocument document;
    std::string error;
    ASSERT_TRUE(document.AddImagePage(page, error)) << error;
    // The page is halved after AddImagePage accepted it. Save must then fail, name the file, and
    // leave no doc.pdf.
    fs::resize_file(page, fs::file_size(page) / 2);
    EXPECT_FALSE(document.Save(Path("doc.pdf"), error));
    EXPECT_NE(error.find(page.string()), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(Path("doc.pdf")));
}

}  // namespace
}  // namespace lumigrab
