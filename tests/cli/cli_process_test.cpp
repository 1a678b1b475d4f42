// lumigrab-cli process, run in-process (as the built program where a fresh process matters):
// outputs, names, exit statuses and bad inputs.
#include "cli/CliRunner.h"
#include "cli/Program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace lumigrab::cli {
namespace {

namespace fs = std::filesystem;

// The fixture draws, in its own folder, an 800x600 plate at grey 30 with two 260x170 cards at grey
// 235, placed at (80,150) and (460,300). cards_ holds the path of that PNG.
class CliProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("cli-process-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears leftovers from an earlier run that did not reach TearDown before the folder is
        // made again.
        fs::remove_all(root_);
        fs::create_directories(root_ / "in");
        cv::Mat plate(600, 800, CV_8UC3, cv::Scalar::all(30));
        cv::rectangle(plate, cv::Rect(80, 150, 260, 170), cv::Scalar::all(235), cv::FILLED);
        cv::rectangle(plate, cv::Rect(460, 300, 260, 170), cv::Scalar::all(235), cv::FILLED);
        cards_ = (root_ / "in" / "cards.png").string();
        cv::imwrite(cards_, plate);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Puts --config and "process" before the arguments and empties both streams, so Lines and err_
    // reflect only the latest run.
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--config", (root_ / "Sys.ini").string(), "process"});
        out_.str("");
        err_.str("");
        return RunProgram(args, out_, err_);
    }

    std::vector<std::string> Lines() const { return testing::OutputLines(out_.str()); }

    fs::path root_;
    std::string cards_;
    std::ostringstream out_, err_;
};

// --crop multi finds each card. The outputs are numbered _00 and _01 after the input's stem, and
// the first is within 12 px of the card's 260x170.
TEST_F(CliProcessTest, WritesOnePagePerDocumentAndPrintsThePaths) {
    const fs::path out = root_ / "out";
    EXPECT_EQ(Run({"--crop", "multi", "--out", out.string(), cards_}), 0) << err_.str();
    EXPECT_EQ(Lines(), (std::vector<std::string>{(out / "cards_00.jpg").string(),
                                                 (out / "cards_01.jpg").string()}));
    const cv::Mat card = cv::imread((out / "cards_00.jpg").string());
    EXPECT_NEAR(card.cols, 260, 12);
    EXPECT_NEAR(card.rows, 170, 12);
}

TEST_F(CliProcessTest, OptionsChooseFormatAndColour) {
    const fs::path out = root_ / "out";
    EXPECT_EQ(Run({"--color", "bw", "--crop", "none", "--dpi", "300", "-o", out.string(), cards_}),
              0);
    EXPECT_EQ(Lines(), std::vector<std::string>{(out / "cards.tif").string()});
    // Another folder: in this one the name "cards" is taken now.
    const fs::path second = root_ / "second-out";
    EXPECT_EQ(Run({"--format", "png", "--color", "gray", "--crop=box=10,20,30,40", "--out",
                   second.string(), cards_}),
              0);
    const cv::Mat gray = cv::imread((second / "cards.PNG").string(), cv::IMREAD_UNCHANGED);
    EXPECT_EQ(gray.type(), CV_8UC1);
    EXPECT_EQ(gray.size(), cv::Size(30, 40));
}

// The reduced copies of a five-pixel strip keep a pixel, so the page is written and the rest
// of the batch still runs.
TEST_F(CliProcessTest, FivePixelStripIsWrittenInBlackAndWhiteAndWithShadowRemoval) {
    // Each mode starts from an empty output folder. Both copies of cards_ must come out, and the
    // second is read back at the full 300x5 size.
    const fs::path out = root_ / "out";
    for (const char* mode : {"--color=bw", "--shadow"}) {
        fs::remove_all(out);
        EXPECT_EQ(Run({"--crop", "box=0,0,300,5", mode, "--format", "png", "--out", out.string(),
                       cards_, cards_}),
                  0)
            << mode << ": " << err_.str();
        // ASSERT stops the test before Lines()[1] is indexed if fewer than two pages came out.
        ASSERT_EQ(Lines().size(), 2u) << mode;
        EXPECT_EQ(cv::imread(Lines()[1], cv::IMREAD_UNCHANGED).size(), cv::Size(300, 5)) << mode;
    }
}

// The inputs are text with a .jpg name, a missing path, a zero-byte PNG, a JPEG cut short, a
// folder (root_), and finally the good image. Each bad input gets its own reason on standard
// error, the status is 1, and only cards.jpg is written.
TEST_F(CliProcessTest, BadInputsAreNamedAndTheOthersStillProcessed) {
    std::ofstream(root_ / "in" / "text.jpg") << "not a picture";
    std::ofstream(root_ / "in" / "empty.png");
    {
        std::vector<uchar> jpeg;
        cv::imencode(".jpg", cv::imread(cards_), jpeg);
        // Keeping half of a valid JPEG's bytes keeps its start but loses its end, which the
        // program reports as a truncated JPEG.
        std::ofstream(root_ / "in" / "cut.jpg", std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()),
                   static_cast<std::streamsize>(jpeg.size() / 2));
    }
    const fs::path out = root_ / "out";
    const int status =
        Run({"--out", out.string(), (root_ / "in" / "text.jpg").string(),
             (root_ / "in" / "missing.png").string(), (root_ / "in" / "empty.png").string(),
             (root_ / "in" / "cut.jpg").string(), root_.string(), cards_});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(Lines(), std::vector<std::string>{(out / "cards.jpg").string()});
    const std::string errors = err_.str();
    for (const char* named : {"text.jpg: not an image", "missing.png: No such file",
                              "empty.png: empty file", "cut.jpg: truncated JPEG", "is a folder"}) {
        EXPECT_NE(errors.find(named), std::string::npos) << named << "\n" << errors;
    }
    // No partial file from a failed input may be left in the output folder.
    for (const auto& entry : fs::directory_iterator(out)) {
        EXPECT_EQ(entry.path().filename(), "cards.jpg");
    }
}

// Two inputs share the stem "cards" but come from different folders. The second output gets "-1"
// before its extension instead of replacing the first.
TEST_F(CliProcessTest, SameNameFromTwoFoldersDoesNotOverwrite) {
    fs::create_directories(root_ / "second");
    fs::copy_file(cards_, root_ / "second" / "cards.png");
    const fs::path out = root_ / "out";
    EXPECT_EQ(Run({"--out", out.string(), cards_, (root_ / "second" / "cards.png").string()}), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{(out / "cards.jpg").string(),
                                                 (out / "cards-1.jpg").string()}));
}

// The third input's stem, x-1, is already taken by the second output, so it becomes x-1-1. The
// folder must hold exactly three files.
TEST_F(CliProcessTest, InputNamedLikeAnEarlierOutputGetsItsOwnFile) {
    fs::create_directories(root_ / "sub");
    for (const fs::path& input : {root_ / "x.png", root_ / "sub" / "x.png", root_ / "x-1.png"})
        fs::copy_file(cards_, input);
    const fs::path out = root_ / "out";
    EXPECT_EQ(Run({"--out", out.string(), (root_ / "x.png").string(),
                   (root_ / "sub" / "x.png").string(), (root_ / "x-1.png").string()}),
              0)
        << err_.str();
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{(out / "x.jpg").string(), (out / "x-1.jpg").string(),
                                        (out / "x-1-1.jpg").string()}));
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 3);
}

// The output folder is the input's own folder. photo.jpg already exists there, so the output is
// photo-1.jpg, and the input's size and write time stay the same.
TEST_F(CliProcessTest, OutputsNeverReplaceInputsInTheOutputFolder) {
    const fs::path photo = root_ / "in" / "photo.jpg";
    cv::imwrite(photo.string(), cv::imread(cards_));
    const auto before = fs::file_size(photo);
    const auto written = fs::last_write_time(photo);
    EXPECT_EQ(Run({"--crop", "none", "--out", (root_ / "in").string(), photo.string()}), 0);
    EXPECT_EQ(Lines(), std::vector<std::string>{(root_ / "in" / "photo-1.jpg").string()});
    EXPECT_EQ(fs::file_size(photo), before);
    EXPECT_EQ(fs::last_write_time(photo), written);
}

// Each format gets its own output folder, which must then hold only the one requested file.
TEST_F(CliProcessTest, TgaAndRasLeaveOnlyTheRequestedFiles) {
    for (const char* format : {"tga", "ras"}) {
        SCOPED_TRACE(format);
        const fs::path out = root_ / format;
        EXPECT_EQ(Run({"--format", format, "--out", out.string(), cards_}), 0) << err_.str();
        const fs::path expected = out / (std::string("cards.") + format);
        EXPECT_EQ(Lines(), std::vector<std::string>{expected.string()});
        for (const auto& entry : fs::directory_iterator(out))
            EXPECT_EQ(entry.path(), expected);
    }
}

// The first file has no holder and must be deleted. The second is held under an
// open-file-description write lock and must survive the sweep.
TEST_F(CliProcessTest, StaleTemporaryFilesAreSweptWhenTheFolderIsNextWritten) {
    const fs::path out = root_ / "out";
    fs::create_directories(out);
    std::ofstream(out / ".lumigrab-k1lled00.tmp") << "left behind by a killed run";
    // A temporary file that a writer in another process still holds.
    const int held = ::open((out / ".lumigrab-writing0.tmp").c_str(), O_RDWR | O_CREAT, 0644);
    // A zero-filled flock has start 0 and length 0, which covers the whole file, and l_pid 0,
    // which F_OFD_SETLK requires.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    // The lock belongs to the open description behind held. It is released only when held is
    // closed after RunCli returns, so it is held for the whole sweep.
    ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &lock), 0);
    // The real program: the sweep runs once per process and folder.
    const testing::CliResult r = testing::RunCli(
        {"--config", (root_ / "Sys.ini").string(), "process", "--out", out.string(), cards_});
    ::close(held);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_FALSE(fs::exists(out / ".lumigrab-k1lled00.tmp"));
    EXPECT_TRUE(fs::exists(out / ".lumigrab-writing0.tmp"));
}

// A regular file sits where a folder is needed in the path, so the output folder cannot be made
// and the run exits 1.
TEST_F(CliProcessTest, OutputFolderThatCannotBeCreated) {
    std::ofstream(root_ / "file") << "x";
    EXPECT_EQ(Run({"--out", (root_ / "file" / "out").string(), cards_}), 1);
    EXPECT_NE(err_.str().find("cannot be created"), std::string::npos);
}

// The cases are a missing --out, no input, an unknown colour, an unknown format, a zero-width box,
// quality above 100, three dpi values, and an unknown option. Each must exit 2 with a message, and
// the folder root_/o must not appear. --help exits 0 and describes --out DIR.
TEST_F(CliProcessTest, UsageErrors) {
    const std::vector<std::vector<std::string>> wrong = {
        {cards_},
        {"--out", (root_ / "o").string()},
        {"--color", "sepia", "--out", "o", cards_},
        {"--format", "webp", "--out", "o", cards_},
        {"--crop", "box=1,2,0,4", "--out", "o", cards_},
        {"--quality", "101", "--out", "o", cards_},
        {"--dpi", "300,300,300", "--out", "o", cards_},
        {"--frobnicate", "--out", "o", cards_}};
    for (const auto& args : wrong) {
        EXPECT_EQ(Run(args), 2) << args.front();
        EXPECT_FALSE(err_.str().empty());
    }
    EXPECT_FALSE(fs::exists(root_ / "o"));
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_NE(out_.str().find("--out DIR"), std::string::npos);
}

}  // namespace
}  // namespace lumigrab::cli
