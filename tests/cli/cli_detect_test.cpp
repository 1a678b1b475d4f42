// lumigrab-cli detect: one line per document with its corners in the picture as shown.
#include "cli/CliRunner.h"
#include "cli/Program.h"
#include "imaging/OutlineGeometry.h"
#include "imaging/detect_fixtures.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace lumigrab {
namespace {

namespace fs = std::filesystem;
using fixtures::DrawPage;
using fixtures::Plate;

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Runs the detect command in-process through RunProgram with fresh string streams, so each call
// starts with empty output. The vector is taken by value, so inserting the command name leaves the
// caller's list unchanged.
CliRun Detect(std::vector<std::string> args) {
    args.insert(args.begin(), "detect");
    std::ostringstream out, err;
    const int status = cli::RunProgram(args, out, err);
    return {status, out.str(), err.str()};
}

// "INPUT<TAB>x1,y1 x2,y2 x3,y3 x4,y4" -> the four corners; fails the test on another form.
std::array<cv::Point2f, 4> Corners(const std::string& line, const std::string& input) {
    std::array<cv::Point2f, 4> corners{};
    // The line must begin with the exact input path followed by a tab. Comparing input.size()+1
    // characters catches both a different path and a missing separator.
    EXPECT_EQ(line.substr(0, input.size() + 1), input + "\t") << line;
    std::istringstream in(line.substr(input.size() + 1));
    for (cv::Point2f& p : corners) {
        // comma starts at 0, so a read that stops before the separator leaves it unequal to ','
        // and the failure message shows the line.
        char comma = 0;
        in >> p.x >> comma >> p.y;
        EXPECT_EQ(comma, ',') << line;
    }
    // A failed stream means one of the eight numbers was missing or unreadable. Text after the
    // fourth corner is not checked.
    EXPECT_FALSE(in.fail()) << line;
    return corners;
}

// Compares the corners index by index, so order counts: the right four points starting from
// another corner still fail.
void ExpectNear(const std::array<cv::Point2f, 4>& found, const std::array<cv::Point2f, 4>& truth,
                float tolerance) {
    for (size_t i = 0; i < 4; ++i) {
        // cv::norm of the difference is the straight-line distance. With a tolerance of 20, an
        // error of (12, 15) passes at 19.2, but (15, 15) fails at 21.2.
        EXPECT_LT(cv::norm(found[i] - truth[i]), tolerance)
            << "corner " << i << ": " << found[i] << " instead of " << truth[i];
    }
}

// A JPEG whose EXIF orientation says "turn 90 degrees clockwise to show".
void WriteJpegTurnedClockwise(const fs::path& path, const cv::Mat& stored) {
    std::vector<uchar> jpeg;
    // Quality 95 keeps the drawn page edges sharp through the lossy encoding.
    cv::imencode(".jpg", stored, jpeg, {cv::IMWRITE_JPEG_QUALITY, 95});
    const unsigned char exif[] = {0xFF, 0xE1, 0x00, 0x22, 'E',  'x',  'i',  'f',  0,
                                  0,    'M',  'M',  0x00, 0x2A, 0x00, 0x00, 0x00, 0x08,
                                  0x00, 0x01, 0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00,
                                  0x01, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // Offset 2 places the segment right after the two-byte start-of-image marker, ahead of every
    // segment the encoder wrote.
    jpeg.insert(jpeg.begin() + 2, std::begin(exif), std::end(exif));
    // The temporary stream is destroyed at the end of this statement, so the file is closed and
    // complete before the program reads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()),
               static_cast<std::streamsize>(jpeg.size()));
}

class CliDetect : public ::testing::Test {
protected:
    void SetUp() override {
        // ctest runs the tests of this program side by side: one folder each.
        dir_ = fs::temp_directory_path() /
               ("cli_detect_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clearing first removes whatever an interrupted earlier run of the same test left in the
        // folder.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // cv::imwrite picks the format from the name's extension. The full path is returned because it
    // is both what the program gets and what it echoes at the start of each line.
    std::string Write(const std::string& name, const cv::Mat& picture) {
        const fs::path path = dir_ / name;
        cv::imwrite(path.string(), picture);
        return path.string();
    }

    fs::path dir_;
};

TEST_F(CliDetect, PrintsCornersClockwiseFromTopLeft) {
    cv::Mat scene = Plate({1600, 1200});
    // A 900 x 640 rectangle centred in the 1600 x 1200 plate and turned by 10 degrees.
    const cv::RotatedRect page({800, 600}, {900, 640}, 10);
    DrawPage(scene, page);
    const std::string input = Write("page.png", scene);

    const CliRun run = Detect({input});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = testing::OutputLines(run.out);
    // ASSERT ends the test here, so lines[0] is never read from an empty list.
    ASSERT_EQ(lines.size(), 1u);
    // Turned by +10 degrees, the page's own first corner is its top-left one.
    ExpectNear(Corners(lines[0], input), RotatedRectCornerPoints(page), 20);
}

TEST_F(CliDetect, ReadsThePictureInItsExifOrientation) {
    cv::Mat stored = Plate({1600, 1200});
    // Drawn in the stored pixels: 700 x 500 around (500, 600), spanning x 150..850 and y 350..850.
    DrawPage(stored, cv::RotatedRect({500, 600}, {700, 500}, 0));
    const fs::path path = dir_ / "turned.jpg";
    WriteJpegTurnedClockwise(path, stored);

    const CliRun run = Detect({path.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = testing::OutputLines(run.out);
    ASSERT_EQ(lines.size(), 1u);
    // Shown turned clockwise: 1200 wide, 1600 high; the page lies in the upper part.
    const std::array<cv::Point2f, 4> shown = {{{350, 150}, {850, 150}, {850, 850}, {350, 850}}};
    // A clockwise turn sends stored (x, y) to about (1200 - y, x). The stored y span 350..850
    // becomes x 850..350, and the x span 150..850 becomes y 150..850.
    ExpectNear(Corners(lines[0], path.string()), shown, 20);
}

TEST_F(CliDetect, MultiPrintsOneLinePerDocument) {
    cv::Mat scene = Plate({1600, 1200});
    // Two 540 x 340 cards whose centres are 760 apart, turned in opposite directions.
    DrawPage(scene, cv::RotatedRect({420, 600}, {540, 340}, 5));
    DrawPage(scene, cv::RotatedRect({1180, 600}, {540, 340}, -8));
    const std::string input = Write("cards.png", scene);

    // Without --multi, only one of the two cards is reported.
    EXPECT_EQ(testing::OutputLines(Detect({input}).out).size(), 1u);
    const CliRun run = Detect({"--multi", input});
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(testing::OutputLines(run.out).size(), 2u);
    // Each line is parsed only for its form; which card each line describes is not checked.
    for (const std::string& line : testing::OutputLines(run.out))
        Corners(line, input);
}

TEST_F(CliDetect, DeformationPrintsTheRefinedCorners) {
    cv::Mat scene = Plate({1600, 1200});
    // A page seen at a slant: its far side is shorter.
    const std::array<cv::Point2f, 4> page = {{{330, 262}, {1272, 250}, {1300, 960}, {300, 970}}};
    DrawPage(scene, page);
    const std::string input = Write("slanted.png", scene);

    const CliRun plain = Detect({input});
    const CliRun refined = Detect({"--deformation", input});
    EXPECT_EQ(refined.status, 0);
    ASSERT_EQ(testing::OutputLines(refined.out).size(), 1u);
    // The tolerance of 15 is tighter than the 20 used for plain detection.
    ExpectNear(Corners(testing::OutputLines(refined.out)[0], input), page, 15);
    // Differing text shows that --deformation changed the printed corners rather than repeating
    // the plain result.
    EXPECT_NE(plain.out, refined.out);
}

// Seen at a steeper angle the slanted sides leave the bands around the rectangle's sides: the
// printed corners are still the page's own, not the rectangle's.
TEST_F(CliDetect, DeformationPrintsTheCornersOfAPageAtAnAngle) {
    cv::Mat scene = Plate({1600, 1200});
    const std::array<cv::Point2f, 4> page = {{{420, 250}, {1180, 240}, {1350, 980}, {250, 990}}};
    DrawPage(scene, page);
    const std::string input = Write("angled.png", scene);

    const CliRun refined = Detect({"--deformation", input});
    EXPECT_EQ(refined.status, 0);
    ASSERT_EQ(testing::OutputLines(refined.out).size(), 1u);
    ExpectNear(Corners(testing::OutputLines(refined.out)[0], input), page, 15);
}

TEST_F(CliDetect, PictureWithoutDocumentPrintsNone) {
    const std::string input = Write("plate.png", Plate({800, 600}));
    const CliRun run = Detect({"--multi", input});
    EXPECT_EQ(run.status, 0);
    // The whole output is the path, a tab and "none". With --multi a picture without a document
    // still gets exactly one line.
    EXPECT_EQ(run.out, input + "\tnone\n");
}

TEST_F(CliDetect, UnreadableInputsAreNamedAndTheRestDone) {
    const std::string good = Write("plate.png", Plate({800, 600}));
    const std::string missing = (dir_ / "missing.jpg").string();
    const std::string garbage = (dir_ / "garbage.jpg").string();
    // Plain text under a .jpg name, so only the content makes it unreadable.
    std::ofstream(garbage) << "not a picture";

    // The readable input lies between the two failures, so the run shows that work goes on past a
    // failed input.
    const CliRun run = Detect({missing, good, garbage});
    // Status 1 reports failed inputs, distinct from the status 2 of the usage errors below.
    EXPECT_EQ(run.status, 1);
    // Failed inputs add nothing to standard output; only the readable one gets its line.
    EXPECT_EQ(run.out, good + "\tnone\n");
    EXPECT_NE(run.err.find(missing + ": No such file or directory"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(garbage + ": not an image file this program reads"), std::string::npos)
        << run.err;
}

TEST_F(CliDetect, UsageErrors) {
    // Status 2 for no input at all, for an option with no input, and for an unknown option.
    EXPECT_EQ(Detect({}).status, 2);
    EXPECT_EQ(Detect({"--multi"}).status, 2);
    const CliRun unknown = Detect({"--bogus", "x.jpg"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.out.empty());
}

}  // namespace
}  // namespace lumigrab
