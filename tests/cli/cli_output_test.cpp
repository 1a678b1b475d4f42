// lumigrab-cli pdf, tif and merge, run as the built program: documents, exit statuses and
// failures named on standard error.
#include "cli/CliRunner.h"
#include "output/ImageFileWriter.h"
#include "output/OutputTestSupport.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <opencv2/imgcodecs.hpp>

namespace lumigrab {
namespace {

namespace fs = std::filesystem;
using lumigrab::testing::CliResult;
using lumigrab::testing::RunCli;
using test::PdfPageSizes;
using test::TestPage;

class CliOutputTest : public test::OutputFolderTest {
protected:
    void SetUp() override {
        OutputFolderTest::SetUp();
        cv::imwrite(Path("colour.jpg").string(), TestPage(300, 200));
        cv::imwrite(Path("grey.png").string(), TestPage(120, 160, 1));
        ImageFileWriter().WriteBilevelTif(TestPage(200, 100, 1), Path("bw"));
        test::WriteBytes(Path("notes.txt"), "not an image");
    }
    std::string In(const std::string& name) const { return Path(name).string(); }
    CliResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--config", In("Sys.ini")});
        return RunCli(args);
    }
};

// Compression of each page of a TIF.
std::vector<int> TifCompressions(const fs::path& path) {
    std::vector<int> compressions;
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff)
        return compressions;
    do {
        std::uint16_t compression = 0;
        TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
        compressions.push_back(compression);
    } while (TIFFReadDirectory(tiff));
    TIFFClose(tiff);
    return compressions;
}

TEST_F(CliOutputTest, PdfHasOnePagePerInputInOrder) {
    const CliResult r =
        Run({"pdf", "-o", In("out/doc.pdf"), In("grey.png"), In("colour.jpg"), In("bw.tif")});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, In("out/doc.pdf") + "\n");
    EXPECT_EQ(r.err, "");  // no progress bar when standard error is not a terminal
    EXPECT_EQ(PdfPageSizes(Path("out/doc.pdf")),
              (std::vector<std::string>{"120 x 160", "300 x 200", "200 x 100"}));
}

TEST_F(CliOutputTest, PdfLeavesOutBadInputsNamingEachAndWritesTheRest) {
    const CliResult r = Run({"pdf", "-o", In("doc.pdf"), In("colour.jpg"), In("missing.jpg"),
                             In("notes.txt"), In("grey.png")});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.err.find("lumigrab-cli: " + In("missing.jpg") + ": No such file or directory"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("lumigrab-cli: " + In("notes.txt") + ": "), std::string::npos) << r.err;
    EXPECT_EQ(PdfPageSizes(Path("doc.pdf")), (std::vector<std::string>{"300 x 200", "120 x 160"}));
}

TEST_F(CliOutputTest, PdfOfOnlyBadInputsWritesNothing) {
    const CliResult r = Run({"pdf", "-o", In("doc.pdf"), In("notes.txt")});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_FALSE(fs::exists(Path("doc.pdf")));
    EXPECT_NE(r.err.find("nothing written"), std::string::npos) << r.err;
}

TEST_F(CliOutputTest, TifHasOnePagePerInputKeepingBlackAndWhiteOneBit) {
    const CliResult r = Run({"tif", "-o", In("doc.tif"), In("colour.jpg"), In("notes.txt"),
                             In("bw.tif"), In("grey.png")});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, In("doc.tif") + "\n");
    EXPECT_NE(r.err.find(In("notes.txt")), std::string::npos) << r.err;
    EXPECT_EQ(TifCompressions(Path("doc.tif")),
              (std::vector<int>{COMPRESSION_JPEG, COMPRESSION_CCITTFAX4, COMPRESSION_JPEG}));
}

TEST_F(CliOutputTest, TifOfOnlyBadInputsWritesNothing) {
    const CliResult r = Run({"tif", "-o", In("doc.tif"), In("missing.png")});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(Names().count("doc.tif"), 0u);
}

TEST_F(CliOutputTest, MergePrintsTheWrittenPage) {
    struct Case {
        std::vector<std::string> options;
        std::string written;
        cv::Size size;
    };
    const Case cases[] = {
        {{}, "m.jpg", {300, 400}},
        {{"--side-by-side", "--gap", "10"}, "m.jpg", {610, 200}},
        {{"--color", "bw"}, "m.tif", {304, 400}},  // one-bit width rounded up to 8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        std::vector<std::string> args = {"merge", "-o", In("m")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {In("colour.jpg"), In("colour.jpg")});
        const CliResult r = Run(args);
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(r.out, In(c.written) + "\n");
        EXPECT_EQ(cv::imread(In(c.written)).size(), c.size);
    }
}

TEST_F(CliOutputTest, MergeOfAnUnreadableInputFailsNamingIt) {
    const CliResult r = Run({"merge", "-o", In("m"), In("colour.jpg"), In("notes.txt")});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("lumigrab-cli: " + In("notes.txt") + ": "), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(Path("m.jpg")));
}

TEST_F(CliOutputTest, UsageErrors) {
    const std::vector<std::string> cases[] = {
        {"pdf", In("colour.jpg")},
        {"pdf", "-o", In("doc.pdf")},
        {"tif", "-o", In("doc.tif")},
        {"merge", "-o", In("m"), In("colour.jpg")},
        {"merge", In("colour.jpg"), In("colour.jpg")},
        {"merge", "--gap", "-3", "-o", In("m"), In("colour.jpg"), In("colour.jpg")},
        {"merge", "--color", "sepia", "-o", In("m"), In("colour.jpg"), In("colour.jpg")},
        {"pdf", "--bogus", "-o", In("doc.pdf"), In("colour.jpg")},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        const CliResult r = Run(args);
        EXPECT_EQ(r.exitStatus, 2);
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
    }
    EXPECT_EQ(Names().count("doc.pdf") + Names().count("doc.tif") + Names().count("m.jpg"), 0u);
}

}  // namespace
}  // namespace lumigrab
