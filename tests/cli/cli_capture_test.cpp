// lumigrab-cli capture on the virtual document camera, run as the built program: the page is
// cropped and upright, named by the naming rule of Sys.ini, and the index advances in the file.
#include "CliRunner.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace lumigrab {
namespace {

namespace fs = std::filesystem;
using testing::RunCli;

class CliCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("cli-capture-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        config_ = root_ / "Sys.ini";
        std::ofstream(config_) << "[FILE]\nFOLDPATH=" << (root_ / "store").string()
                               << "\nTypeofImageName=0\nPREFIX=IMG\n"
                               << "[IMAGE]\nINDEX=7\nDATEFOLDER=0\n[SOUND]\nPlay=false\n";
    }
    void TearDown() override { fs::remove_all(root_); }

    testing::CliResult Capture(std::vector<std::string> args) {
        args.insert(args.begin(), {"--config", config_.string(), "capture"});
        return RunCli(args, {"HOME=" + (root_ / "home").string()});
    }

    std::string StoredValue(const std::string& key) const {
        std::ifstream in(config_);
        const std::regex line("^" + key + "=(.*)$", std::regex::icase);
        for (std::string text; std::getline(in, text);) {
            std::smatch match;
            if (std::regex_match(text, match, line))
                return match[1];
        }
        return {};
    }

    fs::path root_;
    fs::path config_;
};

double MeanOf(const cv::Mat& page, const cv::Rect& area) {
    return cv::mean(page(area))[0];
}

TEST_F(CliCaptureTest, DemoCaptureWritesACroppedUprightPageAndAdvancesTheIndex) {
    const auto result = Capture({"--camera", "demo"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const fs::path expected = root_ / "store" / "IMG00007.jpg";
    EXPECT_EQ(result.out, expected.string() + "\n");
    EXPECT_EQ(StoredValue("INDEX"), "8");

    const cv::Mat page = cv::imread(expected.string(), cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(page.empty());
    // The camera delivers a landscape desk scene; the page cut out of it is an upright A4 sheet
    // whose corners are paper, not desk.
    EXPECT_NEAR(static_cast<double>(page.rows) / page.cols, 1.414, 0.08);
    const int w = page.cols / 20, h = page.rows / 20;
    for (const cv::Rect corner :
         {cv::Rect(0, 0, w, h), cv::Rect(page.cols - w, 0, w, h), cv::Rect(0, page.rows - h, w, h),
          cv::Rect(page.cols - w, page.rows - h, w, h)}) {
        EXPECT_GT(MeanOf(page, corner), 150) << corner;
    }
}

TEST_F(CliCaptureTest, CountCapturesInARowWithTheProcessingOptions) {
    const auto result = Capture({"--camera", "demo", "--count", "2", "--color", "bw"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, (root_ / "store" / "IMG00007.tif").string() + "\n" +
                              (root_ / "store" / "IMG00008.tif").string() + "\n");
    EXPECT_EQ(StoredValue("INDEX"), "9");
    EXPECT_EQ(StoredValue("COLOR"), "0");  // options do not change Sys.ini
}

TEST_F(CliCaptureTest, CameraThatCannotBeOpenedIsNamed) {
    const auto result = Capture({"--camera", "file:" + (root_ / "none.jpg").string()});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("none.jpg"), std::string::npos) << result.err;
    EXPECT_EQ(StoredValue("INDEX"), "7");
}

TEST_F(CliCaptureTest, StorageFolderThatCannotBeCreated) {
    std::ofstream(root_ / "store") << "a file";
    const auto result = Capture({"--camera", "demo"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("store"), std::string::npos) << result.err;
    EXPECT_EQ(StoredValue("INDEX"), "7");
}

TEST_F(CliCaptureTest, UsageErrors) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--camera", "nonsense"},
                                                 {"--count", "0"},
                                                 {"extra"},
                                                 {"--crop", "sideways"}}) {
        EXPECT_EQ(Capture(args).exitStatus, 2) << args.front();
    }
    const auto help = Capture({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.out.find("--count N"), std::string::npos);
}

}  // namespace
}  // namespace lumigrab
