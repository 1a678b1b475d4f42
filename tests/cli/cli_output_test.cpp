// lumigrab-cli pdf, tif and merge, run as the built program: documents, exit statuses and
// failures named on standard error.
#include "app/FileSizeLimit.h"
#include "cli/CliRunner.h"
#include "output/ImageFileWriter.h"
#include "output/OutputTestSupport.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <sys/stat.h>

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
        // Random noise compresses poorly, so this page makes a document big enough to pass the
        // file size limit in the full-disk test.
        cv::Mat noise(400, 400, CV_8UC3);
        cv::randu(noise, 0, 256);
        cv::imwrite(Path("noise.png").string(), noise);
    }
    std::string In(const std::string& name) const { return Path(name).string(); }
    // Every run names Sys.ini inside the test folder as its configuration, so runs use settings
    // from there rather than from the default location.
    CliResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--config", In("Sys.ini")});
        return RunCli(args);
    }
};

// Compression of each page of a TIF.
std::vector<int> TifCompressions(const fs::path& path) {
    // Returns an empty list when the file cannot be opened, so a missing TIF fails the comparison
    // instead of crashing.
    std::vector<int> compressions;
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff)
        return compressions;
    // TIFFOpen starts on the first page. Each pass reads that page's compression tag (left at 0 if
    // the tag is absent), and TIFFReadDirectory moves to the next page, returning 0 after the
    // last.
    do {
        std::uint16_t compression = 0;
        TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
        compressions.push_back(compression);
    } while (TIFFReadDirectory(tiff));
    TIFFClose(tiff);
    return compressions;
}

// Inputs of three kinds become pages in command-line order, each keeping its pixel size. The
// document's path is the only line on standard output.
TEST_F(CliOutputTest, PdfHasOnePagePerInputInOrder) {
    const CliResult r =
        Run({"pdf", "-o", In("out/doc.pdf"), In("grey.png"), In("colour.jpg"), In("bw.tif")});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, In("out/doc.pdf") + "\n");
    EXPECT_EQ(r.err, "");  // no progress bar when standard error is not a terminal
    EXPECT_EQ(PdfPageSizes(Path("out/doc.pdf")),
              (std::vector<std::string>{"120 x 160", "300 x 200", "200 x 100"}));
}

// The missing file and the non-image are each reported as "lumigrab-cli: PATH: reason" on standard
// error, and the status becomes 1. The two readable inputs still become pages, in their input
// order.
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

// When no input can be read, no PDF is created and standard error says nothing was written.
TEST_F(CliOutputTest, PdfOfOnlyBadInputsWritesNothing) {
    const CliResult r = Run({"pdf", "-o", In("doc.pdf"), In("notes.txt")});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_FALSE(fs::exists(Path("doc.pdf")));
    EXPECT_NE(r.err.find("nothing written"), std::string::npos) << r.err;
}

// Four inputs give three pages. The colour and grey pages are stored with JPEG compression and the
// one-bit page with CCITT Group 4. The document path is printed even though the exit status is 1
// because of the skipped text file.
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

// The output base "m" has no extension, so the command picks .jpg or .tif and prints the path it
// chose. With two 300x200 pages, stacking gives 300x400 and side by side with a 10 px gap gives
// 300 + 10 + 300 = 610 wide by 200. Black and white gives a TIF.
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
        // Reading the file back checks the size of what was actually written, not only the path
        // that was printed.
        EXPECT_EQ(cv::imread(In(c.written)).size(), c.size);
    }
}

// Unlike pdf and tif, which skip bad inputs, merge fails as a whole on one bad input: it prints
// nothing to standard output and writes no m.jpg.
TEST_F(CliOutputTest, MergeOfAnUnreadableInputFailsNamingIt) {
    const CliResult r = Run({"merge", "-o", In("m"), In("colour.jpg"), In("notes.txt")});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("lumigrab-cli: " + In("notes.txt") + ": "), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(Path("m.jpg")));
}

// The cases are a missing -o, no inputs, merge with one input, merge without -o, a negative gap,
// an unknown colour, and an unknown option. Each must exit 2 and point to --help, and none of the
// outputs may exist afterwards.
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
        // Every case has at least two arguments, so args[1] always exists.
        SCOPED_TRACE(args[0] + " " + args[1]);
        const CliResult r = Run(args);
        EXPECT_EQ(r.exitStatus, 2);
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
    }
    EXPECT_EQ(Names().count("doc.pdf") + Names().count("doc.tif") + Names().count("m.jpg"), 0u);
}

// Each case: a command line whose output is one of its inputs. Every argument after the
// command that is no option is a file in the test's folder.
struct OverInputCase {
    const char* name;
    std::vector<std::string> args;
};

class CliOutputOverInputTest : public CliOutputTest,
                               public ::testing::WithParamInterface<OverInputCase> {};

// The symlink alias.jpg and the folder sub let cases name colour.jpg under other spellings. The
// input's bytes must be unchanged after the run, so the refusal must come before any write.
TEST_P(CliOutputOverInputTest, IsRefusedNamingItAndTheInputIsKept) {
    fs::create_symlink(Path("colour.jpg"), Path("alias.jpg"));
    fs::create_directories(Path("sub"));
    const auto before = test::ReadBytes(Path("colour.jpg"));
    std::vector<std::string> args = GetParam().args;
    // Index 0 is the command. Every later argument that does not start with '-' becomes a path in
    // the test folder, so "-o" stays an option while its value becomes a path.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i][0] != '-')
            args[i] = In(args[i]);
    }
    const CliResult r = Run(args);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("is one of the inputs"), std::string::npos) << r.err;
    EXPECT_EQ(test::ReadBytes(Path("colour.jpg")), before);
}

// The cases name an input as the output directly, through a symlink, and through "sub/..". merge's
// -o gives a base name, so "colour" with the .jpg extension lands on colour.jpg.
INSTANTIATE_TEST_SUITE_P(
    Commands, CliOutputOverInputTest,
    ::testing::Values(
        OverInputCase{"PdfOverInput", {"pdf", "-o", "colour.jpg", "grey.png", "colour.jpg"}},
        OverInputCase{"PdfOverInputThroughLink", {"pdf", "-o", "alias.jpg", "colour.jpg"}},
        OverInputCase{"TifOverInputSpelledOtherwise",
                      {"tif", "-o", "sub/../colour.jpg", "colour.jpg"}},
        OverInputCase{"MergeBaseIsFirstInput",
                      {"merge", "-o", "colour", "colour.jpg", "grey.png"}}),
    [](const auto& info) { return std::string(info.param.name); });

// For pdf and tif, a FIFO and /dev/null as the output are each refused with status 1 and an "is a
// ..." message, and the FIFO stays a FIFO. A symlink to a file that does not exist yet is
// followed: the link is kept and its target receives the document.
TEST_F(CliOutputTest, SpecialFilesAreRefusedAndLinksFollowed) {
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
    for (const std::string command : {"pdf", "tif"}) {
        SCOPED_TRACE(command);
        for (const std::string& out : {In("fifo"), std::string("/dev/null")}) {
            const CliResult r = Run({command, "-o", out, In("colour.jpg")});
            EXPECT_EQ(r.exitStatus, 1);
            EXPECT_NE(r.err.find(out + ": is a"), std::string::npos) << r.err;
        }
        EXPECT_EQ(fs::status(Path("fifo")).type(), fs::file_type::fifo);

        const fs::path link = Path("link." + command);
        const fs::path real = Path("real." + command);
        // The link's target is relative, so it resolves next to the link in the test folder.
        fs::create_symlink(real.filename(), link);
        const CliResult r = Run({command, "-o", link.string(), In("colour.jpg")});
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_GT(fs::file_size(real), 0u);
    }
}

// The noise page pushes the document past the 8192-byte file size limit. The message must name the
// document with the system's "File too large" reason, and the partly written document must not
// remain.
TEST_F(CliOutputTest, FullDiskNamesTheDocumentAndTheSystemReason) {
    for (const std::string command : {"pdf", "tif"}) {
        SCOPED_TRACE(command);
        const std::string out = In("doc." + command);
        CliResult r;
        {
            testing::FileSizeLimit limit(8192);
            r = Run({command, "-o", out, In("noise.png"), In("colour.jpg")});
        }
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_NE(r.err.find(out + ": File too large"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("error_no"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("no input could be read"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
    // A failed write must leave no ".tmp" file in the folder.
    for (const std::string& name : Names())
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

// Commands whose results go to standard output, run with it on a full device.
struct PrintingCase {
    const char* name;
    std::vector<std::string> args;  // file names are in the test's folder
};

class CliUnwritableOutputTest : public CliOutputTest,
                                public ::testing::WithParamInterface<PrintingCase> {};

// Standard output is /dev/full here, where every write fails for lack of space, and each printing
// command must then exit 1 and mention standard output. An argument containing a dot is taken as a
// file in the test folder, while "-o", "detect" and "--help" stay as written.
TEST_P(CliUnwritableOutputTest, FailsTheCommand) {
    std::vector<std::string> args = {"--config", In("Sys.ini")};
    for (const std::string& arg : GetParam().args)
        args.push_back(arg.find('.') != std::string::npos ? In(arg) : arg);
    const CliResult r = RunCli(args, {}, "/dev/full");
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.err.find("standard output"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CliUnwritableOutputTest,
    ::testing::Values(PrintingCase{"Detect", {"detect", "colour.jpg"}},
                      PrintingCase{"Pdf", {"pdf", "-o", "doc.pdf", "colour.jpg"}},
                      PrintingCase{"Settings", {"settings"}}, PrintingCase{"Help", {"--help"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumigrab
