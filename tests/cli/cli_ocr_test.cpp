// lumigrab-cli ocr: the text of each page as UTF-8, failures named, with a shape template.
#include "cli/Program.h"
#include "recognition/OcrTestTemplates.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace lumigrab {
namespace {

namespace fs = std::filesystem;
using ocr::testing::Shape;

// Result of one in-process run: the exit status plus everything the program wrote to standard
// output and standard error.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Puts the "ocr" command first and runs the program in-process with string streams, so a test can
// check the status and both outputs without starting a child process.
CliRun Ocr(std::vector<std::string> args) {
    args.insert(args.begin(), "ocr");
    std::ostringstream out, err;
    const int status = cli::RunProgram(args, out, err);
    return {status, out.str(), err.str()};
}

class OcrCommand : public ::testing::Test {
protected:
    // Each test gets its own folder named after the test, and TearDown removes it, so no test
    // reads another test's page or template.
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("cli-ocr-" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(folder_);
        template_ = (folder_ / "shapes.tpl").string();
        // Full-width plus, full-width vertical line and the character "mouth" (a box).
        ocr::testing::WriteShapeTemplate(template_, "NEW:MQDF",
                                         {{"\xa3\xab", Shape::Cross},
                                          {"\xa3\xfc", Shape::VerticalBar},
                                          {"\xbf\xda", Shape::Box}},
                                         1e11);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Two rows of shapes on light paper, saved as PNG.
    std::string Page() {
        // The page is 400 px wide and 220 tall, one channel, at grey level 235, so the shapes' ink
        // shows up darker against it.
        cv::Mat page(220, 400, CV_8UC1, cv::Scalar(235));
        const Shape rows[2][3] = {{Shape::Cross, Shape::VerticalBar, Shape::Box},
                                  {Shape::Box, Shape::Cross, Shape::Cross}};
        // Each shape is a 40 px square. Column i starts at x = 30 + 56i (30, 86, 142) and row r at
        // y = 30 + 80r (30, 110), leaving 16 px between shapes and 40 px between rows. The ink is
        // subtracted from the paper, and cv::Mat subtraction saturates at 0.
        for (int r = 0; r < 2; ++r) {
            for (int i = 0; i < 3; ++i)
                page(cv::Rect(30 + 56 * i, 30 + 80 * r, 40, 40)) -=
                    ocr::testing::ShapeInk(rows[r][i], 40);
        }
        const fs::path file = folder_ / "page.png";
        cv::imwrite(file.string(), page);
        return file.string();
    }

    fs::path folder_;
    std::string template_;
};

// The same page is given twice, so its two rows appear twice. Each recognised row ends in a single
// "\n", never "\r\n".
TEST_F(OcrCommand, PrintsEachPageAsUtf8WithUnixLineEnds) {
    const std::string page = Page();
    const CliRun run = Ocr({"--template", template_, page, page});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "＋｜口\n口＋＋\n＋｜口\n口＋＋\n");
}

// The first input has a picture's extension but holds text. The run exits 1 and names that file on
// standard error. The unreadable page still takes one empty line of standard output, and the good
// page's two rows follow it.
TEST_F(OcrCommand, UnreadableInputIsNamedAndTheOthersStillRead) {
    const fs::path bad = folder_ / "notes.png";
    std::ofstream(bad) << "not a picture";
    const CliRun run = Ocr({"--template", template_, bad.string(), Page()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("notes.png"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "\n＋｜口\n口＋＋\n");
}

// A template path that does not exist fails the run with status 1 and names the file. Giving a
// template but no page is a usage error with status 2.
TEST_F(OcrCommand, MissingTemplateFailsAndNoInputIsAUsageError) {
    const CliRun missing = Ocr({"--template", (folder_ / "none.tpl").string(), Page()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("none.tpl"), std::string::npos) << missing.err;
    EXPECT_EQ(Ocr({"--template", template_}).status, 2);
}

}  // namespace
}  // namespace lumigrab
