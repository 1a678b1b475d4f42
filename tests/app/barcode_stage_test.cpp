// The barcode stage of the save: the four uses of the codes found, their order, the
// messages, the barcode folder of separator sheets, and refused names; and a capture named
// after its EAN-13 code through the real save path.
#include "FakeCaptureSource.h"
#include "app/BarcodeStage.h"
#include "app/CaptureCommand.h"
#include "app/RecordingUiPort.h"
#include "recognition/CodePictures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace lumigrab {
namespace {

namespace fs = std::filesystem;
using testing::CameraPage;
using testing::DrawCode;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::Symbology;

// The digits drawn on every EAN-13 page; the tests expect them unchanged as the file name, with no
// prefix or index added.
constexpr const char* kEan = "4006381333931";

// A camera page with one code (wide bars), or none for an empty text.
cv::Mat PageWith(Symbology symbology, const std::string& data) {
    // An empty text gives a page with nothing drawn, which is how the tests make a page where the
    // stage finds no code.
    if (data.empty())
        return CameraPage({900, 700}, {});
    // The one code is drawn at scale 4 and paired with the point 150, 120 on the 900 by 700 page.
    return CameraPage({900, 700}, {{DrawCode(symbology, data, 4), {150, 120}}});
}

cv::Mat QrPage(const std::string& data) {
    return PageWith(Symbology::Qr, data);
}

// Reads in binary mode so the text file compares byte for byte; a file that cannot be opened gives
// an empty string.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class BarcodeStageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets its own folder named after the test, and remove_all clears anything an
        // earlier run left there.
        root_ = fs::temp_directory_path() /
                ("barcode-stage-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        folder_ = root_ / "Folivo";
        fs::create_directories(folder_);
        // The folder is set directly rather than worked out from a settings file, so the stage
        // sees exactly this path; English is chosen so the message texts below compare as written.
        settings_.effectiveFolder = folder_.string();
        settings_.RECOGNIZE = true;
        settings_.Current = kEnglish;
    }
    void TearDown() override { fs::remove_all(root_); }

    // Runs the stage on `images` with the base path folder/IMG00007; false when it ended
    // the save.
    bool Run(const std::vector<cv::Mat>& images) {
        // The stage rewrites the base path it is given, so each call starts again from
        // folder/IMG00007; names_ is not cleared here and keeps what earlier calls added.
        working_ = folder_ / "IMG00007";
        return stage_.Run(settings_, images, working_, names_);
    }

    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const auto& message : ui_.messages)
            texts.push_back(message.text);
        return texts;
    }

    fs::path root_;
    fs::path folder_;
    SystemSettings settings_;
    RecordingUiPort ui_;
    // Members are built in the order they are declared, so ui_ exists before the stage that
    // reports to it is made.
    CBarcodeStage stage_{ui_};
    fs::path working_;
    std::vector<std::string> names_;
};

TEST_F(BarcodeStageTest, CodeNamesTheFile) {
    // With no collecting, separator or text-file setting, a single code replaces the base name
    // silently and adds no candidate names.
    EXPECT_TRUE(Run({PageWith(Symbology::Ean13, kEan)}));
    EXPECT_EQ(working_, folder_ / kEan);
    EXPECT_THAT(ui_.messages, IsEmpty());
    EXPECT_THAT(names_, IsEmpty());
}

TEST_F(BarcodeStageTest, FirstCodeOfSeveralImagesNamesTheFile) {
    // The first page has no code, so the second page's code names the file and the third page's
    // code is not used.
    EXPECT_TRUE(Run({QrPage(""), QrPage("second-page"), QrPage("third-page")}));
    EXPECT_EQ(working_, folder_ / "second-page");
}

TEST_F(BarcodeStageTest, NothingFoundIsToldAndTheNameStays) {
    // Finding nothing still lets the save go on, with a plain message that has no caption and no
    // icon.
    EXPECT_TRUE(Run({QrPage("")}));
    EXPECT_EQ(working_, folder_ / "IMG00007");
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, "It does not recognize a barcode/QR-code");
    EXPECT_EQ(ui_.messages[0].caption, "");
    EXPECT_EQ(ui_.messages[0].icon, MessageIcon::None);
}

TEST_F(BarcodeStageTest, RecognitionOffDoesNothingAtAll) {
    settings_.MULTIDOC = true;
    ASSERT_FALSE(Run({QrPage("A")}));  // a separator sheet opens folder A
    // With recognition off, the next page is named as if no barcode folder were open, and no
    // message is shown.
    settings_.RECOGNIZE = false;
    EXPECT_TRUE(Run({QrPage("B")}));
    EXPECT_EQ(working_, folder_ / "IMG00007");
    EXPECT_EQ(ui_.messages.size(), 0u);
}

TEST_F(BarcodeStageTest, TextsFollowTheLanguage) {
    settings_.Current = kSimplifiedChinese;
    Run({QrPage("")});
    settings_.Current = kTraditionalChinese;
    Run({QrPage("")});
    // A language value with no text of its own gets an empty message, as the third expected text
    // shows.
    settings_.Current = 7;
    Run({QrPage("")});
    EXPECT_THAT(MessageTexts(),
                ElementsAre("没有识别出条形码/二维码", "沒有識別出條碼/二維碼", ""));
}

struct RefusedName {
    // Only labels the test case; the text member is what the QR code holds.
    const char* name;
    std::string text;
};

class RefusedBarcodeName : public BarcodeStageTest,
                           public ::testing::WithParamInterface<RefusedName> {};

TEST_P(RefusedBarcodeName, KeepsTheNamingRuleAndShowsTheSpecialCharactersText) {
    EXPECT_TRUE(Run({QrPage(GetParam().text)}));
    EXPECT_EQ(working_, folder_ / "IMG00007");
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text,
              "Barcode/QR-code contains special characters so that can not be used as file name");
    EXPECT_EQ(ui_.messages[0].icon, MessageIcon::Error);
    // Counting the folder's entries shows the refused code created neither a file nor a folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), {}), 0);
}

// The texts cover path separators, other characters not allowed in names, the two dot names,
// control characters and a name of 250 characters; the lambda turns each case's name into the
// test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Names, RefusedBarcodeName,
    ::testing::Values(RefusedName{"Slash", "http://example.org/x"},
                      RefusedName{"Backslash", "C:\\temp"}, RefusedName{"Bar", "a|b"},
                      RefusedName{"Question", "why?"}, RefusedName{"Dot", "."},
                      RefusedName{"DotDot", ".."}, RefusedName{"LineBreak", "two\nlines"},
                      RefusedName{"Tab", "a\tb"}, RefusedName{"TooLong", std::string(250, 'x')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BarcodeStageTest, SeparatorSheetsOpenBarcodeFolders) {
    settings_.MULTIDOC = true;
    // The separator sheet itself is not saved.
    EXPECT_FALSE(Run({QrPage("Box-A")}));
    EXPECT_TRUE(fs::is_directory(folder_ / "Box-A"));
    EXPECT_EQ(stage_.CurrentFolder(), "Box-A");
    // Pages without a code follow into the folder, without a message.
    EXPECT_TRUE(Run({QrPage("")}));
    EXPECT_EQ(working_, folder_ / "Box-A" / "IMG00007");
    EXPECT_THAT(ui_.messages, IsEmpty());
    // A repeated separator is told, and its folder stays the target.
    EXPECT_FALSE(Run({QrPage("Box-A")}));
    ASSERT_EQ(ui_.messages.size(), 1u);
    // The message uses the barcode-folder text and caption; the false return just above means this
    // repeated sheet is not saved either.
    EXPECT_EQ(ui_.messages[0].text, kBarcodeFolderText);
    EXPECT_EQ(ui_.messages[0].caption, kBarcodeFolderCaption);
    EXPECT_TRUE(Run({QrPage("")}));
    EXPECT_EQ(working_, folder_ / "Box-A" / "IMG00007");
    // Another separator switches to its folder.
    EXPECT_FALSE(Run({QrPage("Box-B")}));
    EXPECT_TRUE(Run({QrPage("")}));
    EXPECT_EQ(working_, folder_ / "Box-B" / "IMG00007");
}

TEST_F(BarcodeStageTest, SeparatorThatCannotNameAFolderEndsTheBarcodeFolder) {
    settings_.MULTIDOC = true;
    ASSERT_FALSE(Run({QrPage("Box-A")}));
    // The code would climb out of the save folder; the stage shows the barcode-folder message,
    // closes the open folder and makes nothing outside.
    EXPECT_FALSE(Run({QrPage("../outside")}));
    EXPECT_EQ(ui_.messages.at(0).text, kBarcodeFolderText);
    EXPECT_EQ(stage_.CurrentFolder(), "");
    EXPECT_FALSE(fs::exists(root_ / "outside"));
    EXPECT_TRUE(Run({QrPage("")}));
    EXPECT_EQ(working_, folder_ / "IMG00007");
}

TEST_F(BarcodeStageTest, SeparatorDoesNotFollowALinkOfItsName) {
    settings_.MULTIDOC = true;
    fs::create_directories(root_ / "elsewhere");
    // A link named like the code points outside the save folder; the stage does not take it as the
    // barcode folder.
    fs::create_directory_symlink(root_ / "elsewhere", folder_ / "Box-L");
    EXPECT_FALSE(Run({QrPage("Box-L")}));
    EXPECT_EQ(stage_.CurrentFolder(), "");
}

TEST_F(BarcodeStageTest, CandidateNamesForMergeOrMultiPageFiles) {
    settings_.MERGE = true;
    settings_.MULTIDOC = true;  // no separator sheets while collecting
    // While collecting, each usable code is kept in page order, the one with a bar is dropped
    // without a message, the page without a code adds nothing, and no separator folder opens.
    EXPECT_TRUE(Run({QrPage("good"), QrPage("bad|name"), QrPage(""), QrPage("also-good")}));
    EXPECT_THAT(names_, ElementsAre("good", "also-good"));
    EXPECT_EQ(working_, folder_ / "IMG00007");
    EXPECT_THAT(ui_.messages, IsEmpty());
    EXPECT_TRUE(stage_.CurrentFolder().empty());

    settings_.MERGE = false;
    // With MERGE off, PDFORTIF 2 also collects names; names_ is cleared first because Run adds to
    // it.
    settings_.PDFORTIF = 2;
    names_.clear();
    EXPECT_TRUE(Run({QrPage("pdf-name")}));
    EXPECT_THAT(names_, ElementsAre("pdf-name"));
}

TEST_F(BarcodeStageTest, TextFileHoldsTheCodesOfEveryImageInOrder) {
    settings_.BARCODETOFILE = true;
    settings_.MULTIDOC = true;  // the text file wins over separator sheets
    // With the text file on, no folder opens for the first code and the base name stays as it was.
    EXPECT_TRUE(Run({QrPage("first \"one\""), PageWith(Symbology::Code128, "C:\\second")}));
    EXPECT_EQ(working_, folder_ / "IMG00007");
    const fs::path file = folder_ / "IMG00007.txt";
    // The codes are written as JSON keyed by each symbology's label: the quotes of the QR text
    // become \" and the one backslash of the CODE-128 text becomes two.
    EXPECT_EQ(ReadFile(file),
              R"({"Code":[{"QR-Code":"first \"one\""},{"CODE-128":"C:\\second"}]})");
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, "Barcode/QR-code saved in " + file.string() + " !");
    EXPECT_EQ(ui_.messages[0].icon, MessageIcon::Information);
    EXPECT_TRUE(stage_.CurrentFolder().empty());
    // Exactly one entry, the text file, shows the stage wrote nothing else into the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), {}), 1);
}

TEST_F(BarcodeStageTest, TextFileNeverReplacesAFileThatIsThere) {
    settings_.BARCODETOFILE = true;
    // An existing text file under the base name is left alone; the stage moves to the next free
    // name, IMG00007-1, writes its text file there and sets the base path to match.
    std::ofstream(folder_ / "IMG00007.txt") << "kept";
    EXPECT_TRUE(Run({QrPage("code")}));
    EXPECT_EQ(ReadFile(folder_ / "IMG00007.txt"), "kept");
    EXPECT_EQ(working_, folder_ / "IMG00007-1");
    EXPECT_EQ(ReadFile(folder_ / "IMG00007-1.txt"), R"({"Code":[{"QR-Code":"code"}]})");
}

// The whole capture: the camera's page with an EAN-13 code is saved under the 13 digits.
TEST(BarcodeCapture, PageWithAnEan13CodeIsSavedUnderItsDigits) {
    // A fixed folder under the temporary directory, emptied first in case an earlier run left
    // files.
    const fs::path root = fs::temp_directory_path() / "barcode-capture-ean13";
    fs::remove_all(root);
    fs::create_directories(root);
    SystemSettings settings;
    ASSERT_TRUE(settings.OpenFile(root / "Sys.ini"));
    settings.Load();
    settings.FOLDPATH = (root / "Folivo").string();
    settings.Play = false;
    settings.RECOGNIZE = true;
    // A fixed clock makes the dated folder the same on every run.
    const NameClock clock{2024, 3, 5, 14, 22, 33};
    // The expected path below is built from effectiveFolder, which this call works out from
    // FOLDPATH and the clock.
    ASSERT_TRUE(SetUpEffectiveFolder(settings, clock));

    FakeCaptureSource camera;
    camera.frame = PageWith(Symbology::Ean13, kEan);
    RecordingUiPort ui;
    CBarcodeStage stage(ui);
    CaptureCommandInputs inputs;
    inputs.devices.document = &camera;
    inputs.ui = &ui;
    // Giving the command a stage is what makes the capture read codes; the clock lambda holds its
    // own copy of the time.
    inputs.barcodeStage = &stage;
    inputs.clock = [clock] { return clock; };
    const CaptureReport report = RunCapture(settings, inputs);

    // The camera's single page gives one saved file named only by the code plus the .jpg
    // extension.
    const fs::path expected = fs::path(settings.effectiveFolder) / (std::string(kEan) + ".jpg");
    EXPECT_EQ(report.saved, std::vector<fs::path>{expected});
    EXPECT_TRUE(fs::is_regular_file(expected));
    // The same code again never replaces the first capture.
    const CaptureReport second = RunCapture(settings, inputs);
    EXPECT_EQ(second.saved, std::vector<fs::path>{fs::path(settings.effectiveFolder) /
                                                  (std::string(kEan) + "-1.jpg")});
    fs::remove_all(root);
}

}  // namespace
}  // namespace lumigrab
