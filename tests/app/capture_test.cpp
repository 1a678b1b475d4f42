// The capture command on the plain-files route: base path, pictures, save, follow-up, index.
#include "FakeCaptureSource.h"
#include "app/CaptureCommand.h"
#include "app/CollectorTexts.h"
#include "app/RecordingUiPort.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <thread>

namespace lumigrab {
namespace {

namespace fs = std::filesystem;

// Records every thumbnail pair together with whether the display file existed during the call,
// since a temporary display copy may be gone once the capture returns.
class RecordingFollowUp : public ICaptureFollowUp {
public:
    void AddThumbnail(const fs::path& file, const fs::path& display) override {
        thumbnails.push_back({file, display});
        displayExisted.push_back(fs::exists(display));
    }
    void CollectSaved(const CollectedCapture& capture) override {
        // Appends rather than replaces, so collected holds the files of every capture in the test.
        collected.insert(collected.end(), capture.saved.begin(), capture.saved.end());
    }
    std::vector<std::pair<fs::path, fs::path>> thumbnails;
    std::vector<bool> displayExisted;
    std::vector<fs::path> collected;
};

class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a folder named after it; the settings are saved to Sys.ini so StoredIndex
        // can read back what the capture stored.
        root_ = fs::temp_directory_path() /
                ("capture-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        ASSERT_TRUE(settings_.OpenFile(root_ / "Sys.ini"));
        settings_.Load();
        settings_.FOLDPATH = (root_ / "Folivo").string();
        // With DATEFOLDER on and kClock, captures go into the dated folder 20240305, and index 7
        // with prefix IMG names them IMG00007.
        settings_.DATEFOLDER = true;
        settings_.TypeofImageName = kNamingFixedPrefix;
        settings_.PREFIX = "IMG";
        settings_.INDEX = 7;
        settings_.Play = false;
        ASSERT_TRUE(settings_.Save());
        ASSERT_TRUE(SetUpEffectiveFolder(settings_, kClock));
        camera_.frame = cv::Mat(300, 400, CV_8UC3, cv::Scalar(90, 140, 200));
        inputs_.devices.document = &camera_;
        inputs_.ui = &ui_;
        inputs_.followUp = &followUp_;
        // A fixed clock keeps every date folder and time-based name the same across runs.
        inputs_.clock = [] { return kClock; };
    }
    void TearDown() override { fs::remove_all(root_); }

    int StoredIndex() const {
        // A second instance reads the file, so the check sees the stored index rather than the
        // in-memory one.
        SystemSettings reread;
        reread.OpenFile(root_ / "Sys.ini");
        reread.Load();
        return reread.INDEX;
    }

    static constexpr NameClock kClock{2024, 3, 5, 14, 22, 33};
    fs::path root_;
    SystemSettings settings_;
    FakeCaptureSource camera_;
    RecordingUiPort ui_;
    RecordingFollowUp followUp_;
    CaptureCommandInputs inputs_;
};

TEST_F(CaptureTest, FixedPrefixCaptureWritesAndAdvancesTheStoredIndex) {
    const CaptureReport report = RunCapture(settings_, inputs_);
    // Index 7 is padded to five digits after the prefix; afterwards 8 is both in memory and in the
    // file.
    const fs::path expected = root_ / "Folivo" / "20240305" / "IMG00007.jpg";
    EXPECT_EQ(report.outcome, CaptureOutcome::Saved);
    EXPECT_EQ(report.saved, std::vector<fs::path>{expected});
    EXPECT_TRUE(fs::exists(expected));
    EXPECT_EQ(settings_.INDEX, 8);
    EXPECT_TRUE(report.settingsSaved);
    EXPECT_EQ(StoredIndex(), 8);
    ASSERT_EQ(followUp_.thumbnails.size(), 1u);
    EXPECT_EQ(followUp_.thumbnails[0].second, expected);
}

TEST_F(CaptureTest, CancelledFreeNameWritesNothingAndKeepsTheIndex) {
    settings_.TypeofImageName = kNamingFree;
    // nullopt scripts the name dialog as cancelled.
    ui_.ScriptFreeName(std::nullopt);
    EXPECT_EQ(RunCapture(settings_, inputs_).outcome, CaptureOutcome::Cancelled);
    EXPECT_EQ(settings_.INDEX, 7);
    EXPECT_TRUE(fs::is_empty(root_ / "Folivo" / "20240305"));
}

TEST_F(CaptureTest, FreeNameIsRemembered) {
    settings_.TypeofImageName = kNamingFree;
    ui_.ScriptFreeName("receipt");
    const CaptureReport report = RunCapture(settings_, inputs_);
    EXPECT_EQ(report.saved.at(0).filename(), "receipt.jpg");
    EXPECT_EQ(settings_.freeName, "receipt");
}

TEST_F(CaptureTest, NoPictureLeavesTheIndex) {
    // An empty frame means no picture, so neither the in-memory nor the stored index moves.
    camera_.frame.release();
    EXPECT_EQ(RunCapture(settings_, inputs_).outcome, CaptureOutcome::NoImages);
    EXPECT_EQ(settings_.INDEX, 7);
    EXPECT_EQ(StoredIndex(), 7);
}

TEST_F(CaptureTest, NoCameraDoesNothing) {
    // Clearing devices leaves no document camera; the command stops before asking for a free name.
    inputs_.devices = {};
    EXPECT_EQ(RunCapture(settings_, inputs_).outcome, CaptureOutcome::NoDevice);
    EXPECT_TRUE(ui_.freeNameRequests.empty());
}

TEST_F(CaptureTest, TgaThumbnailUsesAJpegCopyOutsideTheFolderWhichIsThenRemoved) {
    // Format 6 saves a .tga; the thumbnail is shown from a JPEG copy in another folder that
    // existed during AddThumbnail and is gone afterwards, leaving only the .tga.
    settings_.IMG_FORMAT = 6;
    const CaptureReport report = RunCapture(settings_, inputs_);
    const fs::path folder = root_ / "Folivo" / "20240305";
    EXPECT_EQ(report.saved, std::vector<fs::path>{folder / "IMG00007.tga"});
    ASSERT_EQ(followUp_.thumbnails.size(), 1u);
    EXPECT_NE(followUp_.thumbnails[0].second.parent_path(), folder);
    EXPECT_TRUE(followUp_.displayExisted[0]);
    EXPECT_FALSE(fs::exists(followUp_.thumbnails[0].second));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1);
}

// Another program takes the capture's name between the naming and the writing.
class RacingSource : public FakeCaptureSource {
public:
    fs::path claimedByOther;
    // The file is created as the frame is taken, after the name was chosen and before writing; the
    // exists check makes it only once.
    cv::Mat GetFrame() override {
        if (!fs::exists(claimedByOther))
            std::ofstream(claimedByOther) << "the other program's capture";
        return FakeCaptureSource::GetFrame();
    }
};

TEST_F(CaptureTest, NameTakenWhileCapturingMovesToTheNextFreeName) {
    const fs::path folder = root_ / "Folivo" / "20240305";
    RacingSource racing;
    racing.frame = camera_.frame;
    racing.claimedByOther = folder / "IMG00007.jpg";
    inputs_.devices.document = &racing;
    // The capture moves to -1 and the other program's file keeps its content.
    EXPECT_EQ(RunCapture(settings_, inputs_).saved,
              std::vector<fs::path>{folder / "IMG00007-1.jpg"});
    std::ifstream other(racing.claimedByOther);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(other), {}),
              "the other program's capture");
}

TEST_F(CaptureTest, RepeatedAutomaticNamesNeverReplaceEarlierCaptures) {
    // Date-and-time naming within one second, and the same temporary name while collecting,
    // give the same base name each time; every capture must still keep its own file.
    struct Case {
        const char* rule;
        int naming;
        bool merge;
        std::vector<const char*> files;
    };
    const std::vector<Case> cases = {
        {"date and time",
         kNamingDateTime,
         false,
         {"20240305142233.jpg", "20240305142233-1.jpg", "20240305142233-2.jpg"}},
        {"collecting",
         kNamingDateTime,
         true,
         {"Tmp20240305142233.jpg", "Tmp20240305142233-1.jpg", "Tmp20240305142233-2.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // The folder is emptied between cases so each starts again with no suffix.
        fs::remove_all(root_ / "Folivo" / "20240305");
        fs::create_directories(root_ / "Folivo" / "20240305");
        settings_.TypeofImageName = c.naming;
        settings_.MERGE = c.merge;
        for (const char* file : c.files) {
            // The fixed clock gives the same name each time, so the second and third captures get
            // -1 and -2; collecting adds the Tmp prefix.
            const CaptureReport report = RunCapture(settings_, inputs_);
            EXPECT_EQ(report.saved, std::vector<fs::path>{root_ / "Folivo" / "20240305" / file});
        }
    }
}

TEST_F(CaptureTest, FixedPrefixSetBackSkipsNamesInUseAndTypedNamesMayReplace) {
    const fs::path folder = root_ / "Folivo" / "20240305";
    // A multi-page file named IMG00007_00 makes IMG00007 count as in use, so the capture takes
    // IMG00007-1.
    std::ofstream(folder / "IMG00007_00.jpg") << "earlier multi-page capture";
    std::ofstream(folder / "receipt.jpg") << "earlier free-named capture";
    EXPECT_EQ(RunCapture(settings_, inputs_).saved,
              std::vector<fs::path>{folder / "IMG00007-1.jpg"});

    settings_.TypeofImageName = kNamingFree;
    ui_.ScriptFreeName("receipt");
    // A typed name that exists is asked about once and, answered yes, is written over.
    ui_.ScriptAnswer(true);
    EXPECT_EQ(RunCapture(settings_, inputs_).saved, std::vector<fs::path>{folder / "receipt.jpg"});
    EXPECT_EQ(ui_.questions.size(), 1u);  // "File exists, overwrite it ?"
}

TEST_F(CaptureTest, CollectingSavesUnderTemporaryNames) {
    settings_.MERGE = true;
    // Collecting saves under Tmp plus the timestamp, hands the file to CollectSaved instead of a
    // thumbnail, and still advances the index.
    const CaptureReport report = RunCapture(settings_, inputs_);
    EXPECT_EQ(report.saved,
              std::vector<fs::path>{root_ / "Folivo" / "20240305" / "Tmp20240305142233.jpg"});
    EXPECT_EQ(followUp_.collected, report.saved);
    EXPECT_TRUE(followUp_.thumbnails.empty());
    EXPECT_EQ(settings_.INDEX, 8);
}

TEST_F(CaptureTest, UnwritableFolderIsReportedAndTheIndexStillMoves) {
    fs::remove_all(root_ / "Folivo" / "20240305");
    // A regular file stands where the dated folder should be; the failure message names the
    // folder, and the index moves anyway.
    std::ofstream(root_ / "Folivo" / "20240305") << "not a folder";
    const CaptureReport report = RunCapture(settings_, inputs_);
    EXPECT_TRUE(report.saved.empty());
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_NE(report.failures[0].message.find("20240305"), std::string::npos);
    EXPECT_EQ(settings_.INDEX, 8);
}

TEST_F(CaptureTest, LargestIndexKeepsItsNumberAndNamesGetTheUniqueSuffix) {
    constexpr int kLargest = std::numeric_limits<int>::max();
    // The largest int is written with all ten digits and not advanced, so the second capture
    // reuses the number with -1.
    settings_.INDEX = kLargest;
    ASSERT_TRUE(settings_.Save());
    const fs::path folder = root_ / "Folivo" / "20240305";
    EXPECT_EQ(RunCapture(settings_, inputs_).saved,
              std::vector<fs::path>{folder / "IMG2147483647.jpg"});
    EXPECT_EQ(RunCapture(settings_, inputs_).saved,
              std::vector<fs::path>{folder / "IMG2147483647-1.jpg"});
    EXPECT_EQ(settings_.INDEX, kLargest);
    EXPECT_EQ(StoredIndex(), kLargest);
}

TEST_F(CaptureTest, IndexAdvancedByAnotherProgramIsNotReused) {
    SystemSettings other;
    ASSERT_TRUE(other.OpenFile(root_ / "Sys.ini"));
    other.Load();
    // The other instance stores 9; the capture uses 9 rather than its in-memory 7 and stores 10.
    other.AdvanceIndex();
    other.AdvanceIndex();
    const CaptureReport report = RunCapture(settings_, inputs_);
    EXPECT_EQ(report.saved, std::vector<fs::path>{root_ / "Folivo" / "20240305" / "IMG00009.jpg"});
    EXPECT_EQ(settings_.INDEX, 10);
    EXPECT_EQ(StoredIndex(), 10);
}

TEST_F(CaptureTest, RefusedPrefixIsReportedAsSuchAndNothingIsTaken) {
    settings_.Current = kEnglish;
    for (const std::string& prefix :
         std::vector<std::string>{"a/b", std::string(300, 'p'), "a\nb"}) {
        settings_.PREFIX = prefix;
        ui_.messages.clear();
        EXPECT_EQ(RunCapture(settings_, inputs_).outcome, CaptureOutcome::PrefixRefused);
        ASSERT_EQ(ui_.messages.size(), 1u);
        EXPECT_EQ(ui_.messages[0].text, "Illegal file name prefix");
    }
    // No refused prefix touched the stored index or the folder.
    EXPECT_EQ(StoredIndex(), 7);
    EXPECT_TRUE(fs::is_empty(root_ / "Folivo" / "20240305"));
}

// The page count pdfinfo reads from a file; 0 when it is not a readable PDF.
int PdfPageCount(const fs::path& pdf) {
    std::string output;
    if (FILE* pipe = popen(("pdfinfo '" + pdf.string() + "' 2>/dev/null").c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        pclose(pipe);
    }
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        int pages = 0;
        if (std::sscanf(line.c_str(), "Pages: %d", &pages) == 1)
            return pages;
    }
    return 0;
}

// Directory order is not fixed, so comparing the whole vector only means something for folders of
// one file.
std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        files.push_back(entry.path());
    return files;
}

TEST_F(CaptureTest, CaptureAsPdfTurnsTheJpegIntoAPdfAndKeepsTheChosenFormat) {
    settings_.IMG_FORMAT = 3;  // PNG
    inputs_.kind = CaptureKind::Pdf;
    const CaptureReport report = RunCapture(settings_, inputs_);
    const fs::path folder = root_ / "Folivo" / "20240305";
    // The report names the JPEG, but the folder ends up holding only the PDF; the thumbnail pairs
    // the PDF with the JPEG shown, which existed during the call.
    const fs::path pdf = folder / "IMG00007.pdf";
    EXPECT_EQ(report.saved, std::vector<fs::path>{folder / "IMG00007.jpg"});
    EXPECT_EQ(FilesIn(folder), std::vector<fs::path>{pdf});
    EXPECT_EQ(PdfPageCount(pdf), 1);
    ASSERT_EQ(followUp_.thumbnails.size(), 1u);
    EXPECT_EQ(followUp_.thumbnails[0], std::make_pair(pdf, folder / "IMG00007.jpg"));
    EXPECT_TRUE(followUp_.displayExisted[0]);
    // The chosen PNG format is still set after the PDF capture.
    EXPECT_EQ(settings_.IMG_FORMAT, 3);
    EXPECT_EQ(settings_.INDEX, 8);
    EXPECT_EQ(StoredIndex(), 8);
}

TEST_F(CaptureTest, CaptureAsPdfWithTheMergeTickedIsRefusedAndTakesNothing) {
    // Merge with PDF is refused before anything is taken, with an error message in the current
    // language.
    settings_.MERGE = true;
    inputs_.kind = CaptureKind::Pdf;
    EXPECT_EQ(RunCapture(settings_, inputs_).outcome, CaptureOutcome::MergeRefused);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, NoPdfForMergeText(settings_.Current));
    EXPECT_EQ(ui_.messages[0].icon, MessageIcon::Error);
    EXPECT_TRUE(fs::is_empty(root_ / "Folivo" / "20240305"));
    EXPECT_EQ(StoredIndex(), 7);
}

// One PDF ticked: the picture joins the page collection; multi-page TIF ticked: it stays under
// its temporary name and joins nothing.
TEST_F(CaptureTest, CaptureAsPdfWhileCollectingKeepsTheTemporaryImage) {
    const fs::path temporary = root_ / "Folivo" / "20240305" / "Tmp20240305142233.jpg";
    inputs_.kind = CaptureKind::Pdf;
    // PDFORTIF 2 hands the temporary JPEG to the collection; 1 keeps it in the folder and hands it
    // to nothing; the two captures advance the index from 7 to 9.
    settings_.PDFORTIF = 2;
    EXPECT_EQ(RunCapture(settings_, inputs_).saved, std::vector<fs::path>{temporary});
    EXPECT_EQ(followUp_.collected, std::vector<fs::path>{temporary});
    fs::remove(temporary);
    followUp_.collected.clear();
    settings_.PDFORTIF = 1;
    EXPECT_EQ(RunCapture(settings_, inputs_).saved, std::vector<fs::path>{temporary});
    EXPECT_TRUE(followUp_.collected.empty());
    EXPECT_EQ(FilesIn(temporary.parent_path()), std::vector<fs::path>{temporary});
    EXPECT_TRUE(followUp_.thumbnails.empty());
    EXPECT_EQ(settings_.INDEX, 9);
}

TEST_F(CaptureTest, CopyPrintsEachPictureAndLeavesNoFileNorIndexChange) {
    std::vector<fs::path> printed;
    std::vector<bool> existed;
    inputs_.kind = CaptureKind::Copy;
    // Records each print file and whether it had content when printed; returning true reports the
    // print as done.
    inputs_.print = [&](const SystemSettings&, const fs::path& file) {
        printed.push_back(file);
        existed.push_back(fs::file_size(file) > 0);
        return true;
    };
    const fs::path folder = root_ / "Folivo" / "20240305";
    EXPECT_EQ(RunCapture(settings_, inputs_).outcome, CaptureOutcome::Printed);
    // Copying prints a Tmp BMP in the dated folder, then leaves the folder empty and the index at
    // 7 both in memory and stored.
    EXPECT_EQ(printed, std::vector<fs::path>{folder / "Tmp20240305142233.bmp"});
    EXPECT_EQ(existed, std::vector<bool>{true});
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_TRUE(followUp_.thumbnails.empty());
    EXPECT_EQ(settings_.INDEX, 7);
    EXPECT_EQ(StoredIndex(), 7);
}

// Stations copying into one folder in the same second: every printer gets its own station's
// picture, and no print file is left behind.
TEST_F(CaptureTest, StationsCopyingAtOnceEachPrintTheirOwnPicture) {
    // 4 stations of 25 copies each give 100 prints.
    constexpr int kStations = 4;
    constexpr int kCopies = 25;
    std::atomic<int> foreign = 0;
    std::atomic<int> printed = 0;
    std::vector<std::thread> stations;
    for (int station = 0; station < kStations; ++station) {
        stations.emplace_back([&, station] {
            // Each thread copies the settings and inputs and swaps in its own camera, UI and
            // follow-up, so no thread shares these with another.
            SystemSettings settings = settings_;
            FakeCaptureSource camera;
            // Each station's picture has its own width, so a printed file tells whose it is.
            camera.frame = cv::Mat(40, 60 + 10 * station, CV_8UC3, cv::Scalar(90, 140, 200));
            RecordingUiPort ui;
            RecordingFollowUp followUp;
            CaptureCommandInputs inputs = inputs_;
            inputs.devices.document = &camera;
            inputs.ui = &ui;
            inputs.followUp = &followUp;
            inputs.kind = CaptureKind::Copy;
            inputs.print = [&, station](const SystemSettings&, const fs::path& file) {
                const cv::Mat picture = cv::imread(file.string());
                // A width other than this station's means it printed another station's file.
                if (picture.cols != 60 + 10 * station)
                    ++foreign;
                ++printed;
                return true;
            };
            for (int copy = 0; copy < kCopies; ++copy)
                RunCapture(settings, inputs);
        });
    }
    for (std::thread& station : stations)
        station.join();
    // Every copy printed its own picture, and the folder is empty once all threads have joined.
    EXPECT_EQ(printed, kStations * kCopies);
    EXPECT_EQ(foreign, 0);
    EXPECT_TRUE(fs::is_empty(root_ / "Folivo" / "20240305"));
}

}  // namespace
}  // namespace lumigrab
