// lumigrab-cli capture on the virtual document camera, run as the built program: the page is
// cropped and upright, named by the naming rule of Sys.ini, and the index advances in the file.
#include "CliRunner.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace lumigrab {
namespace {

namespace fs = std::filesystem;
using testing::RunCli;

// Each test gets a fresh folder holding a Sys.ini that stores into root/store with prefix IMG,
// index 7, no date folder and no sound, so a first capture is named IMG00007.
class CliCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("cli-capture-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clearing the folder first removes what an earlier run of the same test left behind.
        fs::remove_all(root_);
        fs::create_directories(root_);
        config_ = root_ / "Sys.ini";
        std::ofstream(config_) << "[FILE]\nFOLDPATH=" << (root_ / "store").string()
                               << "\nTypeofImageName=0\nPREFIX=IMG\n"
                               << "[IMAGE]\nINDEX=7\nDATEFOLDER=0\n[SOUND]\nPlay=false\n";
    }
    void TearDown() override { fs::remove_all(root_); }

    // Appends lines to Sys.ini; a key given again in a later section of the same name is
    // found there when the first one lacks it.
    void AddSettings(const std::string& lines) { std::ofstream(config_, std::ios::app) << lines; }

    // A 640 x 480 picture of a dark desk with white sheets on it, replayed as the camera.
    std::string DeskCamera(const std::vector<cv::Rect>& sheets) {
        // The desk is dark at around 45 per channel and the sheets are 235, which the crop has to
        // tell apart.
        cv::Mat desk(480, 640, CV_8UC3, cv::Scalar(40, 45, 50));
        for (const cv::Rect& sheet : sheets)
            desk(sheet).setTo(cv::Scalar(235, 235, 235));
        const fs::path picture = root_ / "desk.png";
        cv::imwrite(picture.string(), desk);
        // The file: prefix makes the program replay this picture as its camera.
        return "file:" + picture.string();
    }

    testing::CliResult Capture(std::vector<std::string> args) {
        // Puts --config and the command in front of the caller's arguments.
        args.insert(args.begin(), {"--config", config_.string(), "capture"});
        // HOME points into the test folder, which TearDown removes.
        return RunCli(args, {"HOME=" + (root_ / "home").string()});
    }

    // Returns the value on the first line whose key matches without regard to case and is followed
    // by '='; sections are not told apart, and a missing key yields an empty string.
    std::string StoredValue(const std::string& key) const {
        std::ifstream in(config_);
        const auto sameLetters = [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) ==
                   std::tolower(static_cast<unsigned char>(b));
        };
        for (std::string text; std::getline(in, text);) {
            // The size check keeps text[key.size()] in range; the key "INDEX" matches "index=8"
            // and yields "8", but does not match "INDEXED=1".
            const bool keyMatches = text.size() > key.size() && text[key.size()] == '=' &&
                                    std::equal(key.begin(), key.end(), text.begin(), sameLetters);
            if (keyMatches)
                return text.substr(key.size() + 1);
        }
        return {};
    }

    fs::path root_;
    fs::path config_;
};

double MeanOf(const cv::Mat& page, const cv::Rect& area) {
    // Takes the mean of the first channel over area; the page is read as grayscale, so that mean
    // is its brightness.
    return cv::mean(page(area))[0];
}

TEST_F(CliCaptureTest, DemoCaptureWritesACroppedUprightPageAndAdvancesTheIndex) {
    // With crop mode 1 the capture is the page cut out of the demo scene.
    AddSettings("[IMAGE]\nCUTPAGETYPE=1\n");
    const auto result = Capture({"--camera", "demo"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const fs::path expected = root_ / "store" / "IMG00007.jpg";
    EXPECT_EQ(result.out, expected.string() + "\n");
    // One capture moves the index in Sys.ini from 7 to 8.
    EXPECT_EQ(StoredValue("INDEX"), "8");

    const cv::Mat page = cv::imread(expected.string(), cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(page.empty());
    // The camera delivers a landscape desk scene; the page cut out of it is an upright A4 sheet
    // whose corners are paper, not desk.
    EXPECT_NEAR(static_cast<double>(page.rows) / page.cols, 1.414, 0.08);
    // Each corner patch is a twentieth of the page on each side; a mean above 150 is paper near
    // 235, not desk near 45.
    const int w = page.cols / 20, h = page.rows / 20;
    for (const cv::Rect corner :
         {cv::Rect(0, 0, w, h), cv::Rect(page.cols - w, 0, w, h), cv::Rect(0, page.rows - h, w, h),
          cv::Rect(page.cols - w, page.rows - h, w, h)}) {
        EXPECT_GT(MeanOf(page, corner), 150) << corner;
    }
}

TEST_F(CliCaptureTest, CountCapturesInARowWithTheProcessingOptions) {
    // Two captures take indexes 7 and 8 and leave 9; with --color bw the files are .tif.
    const auto result = Capture({"--camera", "demo", "--count", "2", "--color", "bw"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, (root_ / "store" / "IMG00007.tif").string() + "\n" +
                              (root_ / "store" / "IMG00008.tif").string() + "\n");
    EXPECT_EQ(StoredValue("INDEX"), "9");
    EXPECT_EQ(StoredValue("COLOR"), "0");  // options do not change Sys.ini
}

TEST_F(CliCaptureTest, CameraThatCannotBeOpenedIsNamed) {
    // With a replay file that does not exist, the status is 1, the message names the file and the
    // index stays at 7.
    const auto result = Capture({"--camera", "file:" + (root_ / "none.jpg").string()});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("none.jpg"), std::string::npos) << result.err;
    EXPECT_EQ(StoredValue("INDEX"), "7");
}

TEST_F(CliCaptureTest, StorageFolderThatCannotBeCreated) {
    // A plain file named store makes the storage folder impossible to create.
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
        // An unknown camera, a zero count, a stray positional and an unknown crop are each a usage
        // error with status 2.
        EXPECT_EQ(Capture(args).exitStatus, 2) << args.front();
    }
    // --help succeeds and prints the usage, which lists --count N, to stdout.
    const auto help = Capture({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.out.find("--count N"), std::string::npos);
}

struct CropCase {
    const char* name;
    std::string settings;
    std::vector<cv::Size> pages;  // sizes of the files written; found pages lose a thin border
};

// Lets gtest show a failing case by its name.
void PrintTo(const CropCase& c, std::ostream* os) {
    *os << c.name;
}

class CliCaptureCropTest : public CliCaptureTest, public ::testing::WithParamInterface<CropCase> {};

// Without --crop the capture crops as the capture button of the desktop program would with the
// same Sys.ini.
TEST_P(CliCaptureCropTest, CropModeOfSysIniApplies) {
    const CropCase& c = GetParam();
    AddSettings(c.settings);
    const std::string camera =
        DeskCamera({cv::Rect(60, 60, 200, 300), cv::Rect(360, 100, 220, 280)});
    const auto result = Capture({"--camera", camera});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const std::vector<std::string> lines = testing::OutputLines(result.out);
    ASSERT_EQ(lines.size(), c.pages.size()) << result.out;
    std::vector<cv::Size> sizes;
    for (const std::string& line : lines)
        sizes.push_back(cv::imread(line).size());
    // Sorting by width makes the check independent of print order; each case lists its pages
    // narrowest first.
    std::sort(sizes.begin(), sizes.end(), [](cv::Size a, cv::Size b) { return a.width < b.width; });
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // 12 pixels of slack cover the thin border a found page loses.
        EXPECT_NEAR(sizes[i].width, c.pages[i].width, 12) << i;
        EXPECT_NEAR(sizes[i].height, c.pages[i].height, 12) << i;
    }
}

// Mode 0 keeps the whole 640 x 480 frame; mode 2 cuts the Document box 10,20,110,220 to 100 x 200
// (110 - 10 by 220 - 20); mode 1 with ISMUTICUTPAGE yields each sheet; the unknown mode 7 keeps
// the whole frame.
INSTANTIATE_TEST_SUITE_P(
    Modes, CliCaptureCropTest,
    ::testing::Values(CropCase{"NoCrop", "[IMAGE]\nCUTPAGETYPE=0\n", {{640, 480}}},
                      CropCase{"CropBoxOfTheDocumentView",
                               "[IMAGE]\nCUTPAGETYPE=2\n[POSITION]\nDocument=10,20,110,220\n",
                               {{100, 200}}},
                      CropCase{"EveryDocument",
                               "[IMAGE]\nCUTPAGETYPE=1\nISMUTICUTPAGE=TRUE\n",
                               {{200, 300}, {220, 280}}},
                      CropCase{"UnknownModeIsNoCrop", "[IMAGE]\nCUTPAGETYPE=7\n", {{640, 480}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliCaptureTest, RefusedPrefixIsReportedAsSuch) {
    // Sys.ini is rewritten whole with a prefix holding '/' and English as the language, so the
    // message text can be matched.
    std::ofstream(config_) << "[FILE]\nFOLDPATH=" << (root_ / "store").string()
                           << "\nTypeofImageName=0\nPREFIX=a/b\n[Language]\nCurrent=EN\n"
                           << "[SOUND]\nPlay=false\n[IMAGE]\nDATEFOLDER=0\n";
    const auto result = Capture({"--camera", DeskCamera({})});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("Illegal file name prefix"), std::string::npos) << result.err;
    // The message must name the illegal prefix and must not mention free naming, and nothing is
    // printed.
    EXPECT_EQ(result.err.find("free naming"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
}

TEST_F(CliCaptureTest, UnusableWatermarkAndCaptureSizeValuesFallBackToDefaults) {
    // Sets an out-of-range watermark position and transparency, and capture sizes that cannot be
    // used.
    AddSettings(
        "[WaterMark]\nDateMark=TRUE\nPosition=77\nTransparency=-50\n"
        "[IMAGE]\nCUTPAGETYPE=0\nDocCamWidth=99999\nDocCamHeight=2147483647\n");
    const auto result = Capture({"--camera", DeskCamera({})});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // The capture keeps the camera's 640 x 480 size; the trailing newline is cut from the printed
    // path.
    EXPECT_EQ(cv::imread(result.out.substr(0, result.out.size() - 1)).size(), cv::Size(640, 480));
    // Sys.ini receives defaults in place of the unusable values: position 4, transparency 50 and
    // width -1.
    EXPECT_EQ(StoredValue("Position"), "4");
    EXPECT_EQ(StoredValue("Transparency"), "50");
    EXPECT_EQ(StoredValue("DocCamWidth"), "-1");
}

class CliParallelCaptureTest : public CliCaptureTest, public ::testing::WithParamInterface<int> {};

// Four programs capturing at once on one station, under either automatic naming rule: every
// capture keeps its own page, file and number.
TEST_P(CliParallelCaptureTest, NeverShareANumberOrAFile) {
    // Sys.ini is rewritten whole with index 0, no cropping, and the naming rule from the
    // parameter, 0 or 1 as the suite names show.
    std::ofstream(config_) << "[FILE]\nFOLDPATH=" << (root_ / "store").string()
                           << "\nTypeofImageName=" << GetParam() << "\nPREFIX=P\n"
                           << "[IMAGE]\nINDEX=0\nDATEFOLDER=0\nCUTPAGETYPE=0\n"
                           << "[SOUND]\nPlay=false\n";
    const std::string camera = DeskCamera({});
    // Four programs of five captures each make 20 files; all printed paths must differ, the folder
    // must hold exactly those files, and INDEX must end at 20.
    constexpr int kPrograms = 4, kEach = 5;
    std::vector<testing::CliResult> results(kPrograms);
    {
        // The jthreads join when the block ends, so every run has finished before the checks.
        std::vector<std::jthread> programs;
        for (int i = 0; i < kPrograms; ++i) {
            // Each thread writes only its own slot of results, so no lock is needed.
            programs.emplace_back([&, i] {
                results[i] = Capture({"--camera", camera, "--count", std::to_string(kEach)});
            });
        }
    }
    std::set<std::string> printed;
    for (const testing::CliResult& result : results) {
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        for (const std::string& line : testing::OutputLines(result.out))
            printed.insert(line);
    }
    std::set<std::string> stored;
    for (const auto& entry : fs::directory_iterator(root_ / "store"))
        stored.insert(entry.path().string());
    EXPECT_EQ(printed.size(), static_cast<std::size_t>(kPrograms * kEach));
    // Equal sets mean no file was overwritten and no extra file, temporary or not, stayed in the
    // folder.
    EXPECT_EQ(stored, printed);
    EXPECT_EQ(StoredValue("INDEX"), std::to_string(kPrograms * kEach));
}

INSTANTIATE_TEST_SUITE_P(NamingRules, CliParallelCaptureTest, ::testing::Values(0, 1),
                         [](const auto& info) {
                             return std::string(info.param == 0 ? "FixedPrefix" : "DateAndTime");
                         });

// Runs with a merge or a multi-page file: what the run collected, as printed, and what the
// storage folder holds afterwards.
class CliCollectingCaptureTest : public CliCaptureTest {
protected:
    // printed keeps the print order; stored is the set found in the folder after the run.
    struct Run {
        testing::CliResult result;
        std::vector<std::string> printed;  // file names
        std::set<std::string> stored;      // file names in the storage folder
    };

    Run CaptureRun(const std::string& settings, int count) {
        // Crop mode 0 makes every page the whole 640 x 480 frame.
        AddSettings("[IMAGE]\nCUTPAGETYPE=0\n" + settings);
        Run run;
        run.result = Capture({"--camera", DeskCamera({}), "--count", std::to_string(count)});
        for (const std::string& line : testing::OutputLines(run.result.out))
            run.printed.push_back(fs::path(line).filename().string());
        for (const auto& entry : fs::directory_iterator(root_ / "store"))
            run.stored.insert(entry.path().filename().string());
        return run;
    }

    fs::path Stored(const std::string& name) const { return root_ / "store" / name; }
};

// Collects all stdout of a shell command through popen; if popen fails the result is empty.
std::string CommandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        ::pclose(pipe);
    }
    return output;
}

// Page sizes in points, as pdfinfo reports them.
std::vector<cv::Size> PdfPageSizes(const fs::path& pdf) {
    // Asks for pages 1 to 100 with stderr merged in; the path is single-quoted for the shell.
    std::istringstream lines(CommandOutput("pdfinfo -f 1 -l 100 '" + pdf.string() + "' 2>&1"));
    std::vector<cv::Size> sizes;
    for (std::string line; std::getline(lines, line);) {
        int page = 0;
        double width = 0, height = 0;
        // Only lines of the form "Page N size: W x H" count, with sizes truncated to whole points,
        // so an unreadable file gives no sizes.
        if (std::sscanf(line.c_str(), "Page %d size: %lf x %lf", &page, &width, &height) == 3)
            sizes.emplace_back(static_cast<int>(width), static_cast<int>(height));
    }
    return sizes;
}

int TifPageCount(const fs::path& tif) {
    std::vector<cv::Mat> pages;
    // A file that cannot be read gives 0 pages.
    cv::imreadmulti(tif.string(), pages);
    return static_cast<int>(pages.size());
}

TEST_F(CliCollectingCaptureTest, PdfRunIsOneDocumentOfEveryCaptureAndNoPageFileStays) {
    // PDFORTIF=2 with SRC=FALSE turns three captures into one PDF under the first index, 7, with
    // one 640 x 480 page each; no page file is left and the index ends at 10.
    const Run run = CaptureRun("[IMAGE]\nPDFORTIF=2\n[OTHER]\nSRC=FALSE\n", 3);
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.err;
    EXPECT_EQ(run.printed, std::vector<std::string>{"IMG00007.pdf"});
    EXPECT_EQ(run.stored, std::set<std::string>{"IMG00007.pdf"});
    EXPECT_EQ(PdfPageSizes(Stored("IMG00007.pdf")), std::vector<cv::Size>(3, cv::Size(640, 480)));
    EXPECT_EQ(StoredValue("INDEX"), "10");
}

// Quick captures within one second still keep three page files of their own, which SRC keeps.
TEST_F(CliCollectingCaptureTest, TifRunKeepsItsPageFilesWithSrc) {
    // PDFORTIF=1 makes a TIFF of three pages; with SRC=TRUE the three page files, whose names
    // start with Tmp, stay beside it, four files in all.
    const Run run = CaptureRun("[IMAGE]\nPDFORTIF=1\n[OTHER]\nSRC=TRUE\n", 3);
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.err;
    EXPECT_EQ(run.printed, std::vector<std::string>{"IMG00007.tif"});
    EXPECT_EQ(TifPageCount(Stored("IMG00007.tif")), 3);
    EXPECT_EQ(run.stored.size(), 4u);
    EXPECT_EQ(std::count_if(run.stored.begin(), run.stored.end(),
                            [](const std::string& name) { return name.starts_with("Tmp"); }),
              3);
}

TEST_F(CliCollectingCaptureTest, RunOfOneCaptureIsAOnePageDocument) {
    // A single capture still produces a PDF, with one page.
    const Run run = CaptureRun("[IMAGE]\nPDFORTIF=2\n[OTHER]\nSRC=FALSE\n", 1);
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.err;
    EXPECT_EQ(run.stored, std::set<std::string>{"IMG00007.pdf"});
    EXPECT_EQ(PdfPageSizes(Stored("IMG00007.pdf")).size(), 1u);
}

struct MergeRunCase {
    const char* name;
    int captures;
    // Merged pages by file name and height: pairs are 960 rows (one above the other), a last
    // capture without a partner is written alone (480 rows) with a note.
    std::vector<std::pair<std::string, int>> pages;
    // Tells whether stderr is expected to hold the note about a capture without a partner.
    bool loneNote;
};

class CliMergeRunTest : public CliCollectingCaptureTest,
                        public ::testing::WithParamInterface<MergeRunCase> {};

TEST_P(CliMergeRunTest, PairsAreMergedInCaptureOrder) {
    const MergeRunCase& c = GetParam();
    const Run run =
        CaptureRun("[OTHER]\nMERGE=TRUE\nSRC=FALSE\n[Language]\nCurrent=EN\n", c.captures);
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.err;
    std::vector<std::string> names;
    for (const auto& [name, height] : c.pages) {
        names.push_back(name);
        EXPECT_EQ(cv::imread(Stored(name).string()).size(), cv::Size(640, height)) << name;
    }
    EXPECT_EQ(run.printed, names);
    EXPECT_EQ(run.stored, std::set<std::string>(names.begin(), names.end()));
    EXPECT_EQ(run.result.err.find("You need 2 pictures for combination") != std::string::npos,
              c.loneNote)
        << run.result.err;
}

// With three captures, 7 and 8 merge into IMG00007 of 960 rows, and 9 is written alone as IMG00009
// of 480 rows with the note; a single capture is also written alone.
INSTANTIATE_TEST_SUITE_P(
    Counts, CliMergeRunTest,
    ::testing::Values(
        MergeRunCase{"OneCapture", 1, {{"IMG00007.jpg", 480}}, true},
        MergeRunCase{"TwoCaptures", 2, {{"IMG00007.jpg", 960}}, false},
        MergeRunCase{"ThreeCaptures", 3, {{"IMG00007.jpg", 960}, {"IMG00009.jpg", 480}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// With both the merge and the PDF on, the merged pages are the pages of the document.
TEST_F(CliCollectingCaptureTest, MergeAndPdfGiveOneDocumentOfMergedPages) {
    // Three captures merge into one pair and one lone page, giving a PDF whose first page is 640 x
    // 960 and whose second is 640 x 480.
    const Run run = CaptureRun("[IMAGE]\nPDFORTIF=2\n[OTHER]\nMERGE=TRUE\nSRC=FALSE\n", 3);
    ASSERT_EQ(run.result.exitStatus, 0) << run.result.err;
    EXPECT_EQ(run.printed, std::vector<std::string>{"IMG00007.pdf"});
    EXPECT_EQ(run.stored, std::set<std::string>{"IMG00007.pdf"});
    EXPECT_EQ(PdfPageSizes(Stored("IMG00007.pdf")),
              (std::vector<cv::Size>{{640, 960}, {640, 480}}));
}

// Four stations (each its own Sys.ini, all starting at index 0) collecting into one folder at
// once: each run's result gets its own name, none replaces another, every page is in one, and
// no page file or temporary file stays.
struct ParallelRunCase {
    const char* name;
    const char* settings;
    const char* extension;
};

class CliParallelCollectingTest : public CliCollectingCaptureTest,
                                  public ::testing::WithParamInterface<ParallelRunCase> {};

TEST_P(CliParallelCollectingTest, ResultsNeverShareANameNorLoseAPage) {
    constexpr int kPrograms = 4;
    const std::string camera = DeskCamera({});
    std::vector<testing::CliResult> results(kPrograms);
    {
        std::vector<std::jthread> programs;
        for (int i = 0; i < kPrograms; ++i) {
            // Every station's Sys.ini starts at index 0 with the same store folder, so the names
            // the stations would take from their own index are the same.
            const fs::path config = root_ / ("Sys" + std::to_string(i) + ".ini");
            std::ofstream(config) << "[FILE]\nFOLDPATH=" << (root_ / "store").string()
                                  << "\nTypeofImageName=0\nPREFIX=IMG\n"
                                  << "[IMAGE]\nINDEX=0\nDATEFOLDER=0\nCUTPAGETYPE=0\n"
                                  << "[SOUND]\nPlay=false\n"
                                  << GetParam().settings;
            // config and camera are copied into the thread because config is local to the loop;
            // results is shared, with each thread writing only slot i.
            programs.emplace_back([&results, config, camera, this, i] {
                results[i] = RunCli(
                    {"--config", config.string(), "capture", "--camera", camera, "--count", "2"},
                    {"HOME=" + (root_ / "home").string()});
            });
        }
    }
    std::set<std::string> printed;
    for (const testing::CliResult& result : results) {
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        const std::vector<std::string> lines = testing::OutputLines(result.out);
        // Two captures collect into a single result, so each run prints one line.
        EXPECT_EQ(lines.size(), 1u);
        printed.insert(lines.begin(), lines.end());
    }
    std::set<std::string> stored;
    for (const auto& entry : fs::directory_iterator(root_ / "store"))
        stored.insert(entry.path().string());
    EXPECT_EQ(printed.size(), static_cast<std::size_t>(kPrograms));
    EXPECT_EQ(stored, printed);
    // PDF and TIFF results must hold both pages; a merged JPEG has the two 480-row frames stacked
    // into 960 rows.
    for (const std::string& result : printed) {
        EXPECT_EQ(fs::path(result).extension(), GetParam().extension);
        if (fs::path(result).extension() == ".pdf")
            EXPECT_EQ(PdfPageSizes(result).size(), 2u) << result;
        else if (fs::path(result).extension() == ".tif")
            EXPECT_EQ(TifPageCount(result), 2) << result;
        else
            EXPECT_EQ(cv::imread(result).rows, 960) << result;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CliParallelCollectingTest,
    ::testing::Values(ParallelRunCase{"Pdf", "[IMAGE]\nPDFORTIF=2\n[OTHER]\nSRC=FALSE\n", ".pdf"},
                      ParallelRunCase{"Tif", "[IMAGE]\nPDFORTIF=1\n[OTHER]\nSRC=FALSE\n", ".tif"},
                      ParallelRunCase{"Merge", "[OTHER]\nMERGE=TRUE\nSRC=FALSE\n", ".jpg"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumigrab
