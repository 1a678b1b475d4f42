// lumigrab-cli barcode: one escaped line per code, or the exact JSON text, and the line
// escapes themselves.
#include "cli/BarcodeLine.h"
#include "cli/Program.h"
#include "recognition/CodePictures.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace lumigrab {
namespace {

namespace fs = std::filesystem;
using testing::CameraPage;
using testing::DrawCode;
using testing::Symbology;

// Holds the status and both outputs of one in-process run.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Runs the program's entry point in this process with "barcode" prepended, collecting the output
// in string streams rather than spawning a child.
CliRun Barcode(std::vector<std::string> args) {
    args.insert(args.begin(), "barcode");
    std::ostringstream out, err;
    const int status = cli::RunProgram(args, out, err);
    return {status, out.str(), err.str()};
}

class BarcodeCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets one folder, named after the test, which TearDown deletes.
        folder_ = fs::temp_directory_path() /
                  ("cli-barcode-" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // A camera page with one code, saved as PNG.
    std::string PageWith(const std::string& name, Symbology symbology, const std::string& data) {
        const fs::path file = folder_ / name;
        // The code sits at (200, 150) on a 900 x 700 page.
        cv::imwrite(file.string(),
                    CameraPage({900, 700}, {{DrawCode(symbology, data), {200, 150}}}));
        return file.string();
    }

    fs::path folder_;
};

TEST_F(BarcodeCommand, PrintsOneLinePerCodeInInputOrder) {
    const std::string ean = PageWith("ean.png", Symbology::Ean13, "4006381333931");
    const std::string qr = PageWith("qr.png", Symbology::Qr, "line one\nsecond\tcolumn\\end");
    const CliRun run = Barcode({qr, ean});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "QR-Code\tline one\\nsecond\\tcolumn\\\\end\n"
              "EAN-13\t4006381333931\n");
}

TEST_F(BarcodeCommand, JsonHoldsTheCodesOfAllInputsExactly) {
    const std::string qr = PageWith("qr.png", Symbology::Qr, "say \"hi\"\\");
    const std::string blank = folder_ / "blank.png";
    cv::imwrite(blank, CameraPage({300, 200}, {}));
    // The blank page adds no entry; all codes of all inputs go into one "Code" array, with quote
    // and backslash escaped as in JSON.
    const CliRun run = Barcode({"--json", blank, qr});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "{\"Code\":[{\"QR-Code\":\"say \\\"hi\\\"\\\\\"}]}\n");
    // With no code found the array is empty, not missing.
    EXPECT_EQ(Barcode({"--json", blank}).out, "{\"Code\":[]}\n");
}

TEST_F(BarcodeCommand, PageWithoutCodesPrintsNothing) {
    const std::string blank = folder_ / "blank.png";
    cv::imwrite(blank, CameraPage({300, 200}, {}));
    const CliRun run = Barcode({blank});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
}

TEST_F(BarcodeCommand, UnreadableInputsAreNamedAndTheOthersStillRead) {
    const std::string ean = PageWith("ean.png", Symbology::Ean13, "4006381333931");
    const std::string missing = (folder_ / "missing.png").string();
    // A missing file and a folder both fail, yet the EAN page after them is still read; the status
    // is 1.
    const CliRun run = Barcode({missing, folder_.string(), ean});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "EAN-13\t4006381333931\n");
    EXPECT_NE(run.err.find(missing), std::string::npos) << run.err;
}

TEST_F(BarcodeCommand, CaptureWithRecognitionIsNamedAfterTheCode) {
    const std::string page = PageWith("page.png", Symbology::Ean13, "4006381333931");
    const fs::path config = folder_ / "Sys.ini";
    // RECOGNIZE=TRUE names the saved capture after the decoded code.
    std::ofstream(config) << "[FILE]\nFOLDPATH=" << (folder_ / "store").string()
                          << "\n[OTHER]\nRECOGNIZE=TRUE\n";
    const std::vector<std::string> args = {"--config",     config.string(), "capture", "--camera",
                                           "file:" + page, "--crop",        "none"};
    std::ostringstream out, err;
    const int status = cli::RunProgram(args, out, err);
    EXPECT_EQ(status, 0) << err.str();
    ASSERT_FALSE(out.str().empty());
    // The output is one path ending in a newline, which is cut off here.
    const fs::path saved = out.str().substr(0, out.str().size() - 1);
    EXPECT_EQ(saved.filename(), "4006381333931.jpg");
    EXPECT_TRUE(fs::is_regular_file(saved));
}

TEST_F(BarcodeCommand, NoInputIsAUsageError) {
    // Status 2 marks usage errors: no input at all, or an unknown option.
    EXPECT_EQ(Barcode({}).status, 2);
    EXPECT_EQ(Barcode({"--xml", "a.png"}).status, 2);
}

struct LineCase {
    const char* name;
    std::string text;
    std::string line;
};

class BarcodeLineText : public ::testing::TestWithParam<LineCase> {};

TEST_P(BarcodeLineText, EscapesWhatWouldBreakTheLine) {
    EXPECT_EQ(cli::BarcodeLineText(GetParam().text), GetParam().line);
}

// Control bytes, including NUL and DEL, become \xHH in lowercase hex; valid UTF-8 text is kept as
// it is, and each byte that is not part of valid UTF-8 is escaped on its own.
INSTANTIATE_TEST_SUITE_P(
    Texts, BarcodeLineText,
    ::testing::Values(LineCase{"Plain", "ABC-123 x/y", "ABC-123 x/y"},
                      LineCase{"NewlineTabBackslash", "a\nb\tc\\d", "a\\nb\\tc\\\\d"},
                      LineCase{"OtherControls", std::string("\r\x01\0\x7f", 4),
                               "\\x0d\\x01\\x00\\x7f"},
                      LineCase{"Utf8StaysAsItIs", "文档 é", "文档 é"},
                      LineCase{"BytesOutsideUtf8", "caf\xe9 \xc0\xaf \xed\xa0\x80",
                               "caf\\xe9 \\xc0\\xaf \\xed\\xa0\\x80"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumigrab
