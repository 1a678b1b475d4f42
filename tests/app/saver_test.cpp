// CImageSaver: names and formats of the written files, failures, and the barcode seam.
#include "app/ImageSaver.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <fstream>

namespace lumigrab {
namespace {

namespace fs = std::filesystem;

// Tests CImageSaver by writing real files into a per-test temp folder and reading back their
// names, headers and pixels. The SaverTest fixture copies settings_ into saver_ before every
// SaveImages call, so a test changes settings_ and then calls Save. Head returns up to the
// requested number of leading bytes, and fewer when the file is shorter. Files lists the folder
// sorted, so comparisons don't depend on directory order. RenamingStage plugs into the barcode
// seam to show that it runs before writing, can rename the output and can end the save.
std::string Head(const fs::path& file, size_t bytes) {
    std::ifstream in(file, std::ios::binary);
    std::string head(bytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(bytes));
    head.resize(static_cast<size_t>(in.gcount()));
    return head;
}

class SaverTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("saver-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    std::vector<fs::path> Save(const std::vector<cv::Mat>& images, const fs::path& base) {
        saver_.SetSettings(settings_);
        std::vector<fs::path> saved;
        // A result of 0 is expected even in the failure test, so failures are read from Failures()
        // and not from this result.
        EXPECT_EQ(saver_.SaveImages(images, base, saved), 0);
        return saved;
    }

    std::vector<fs::path> Files() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(root_))
            files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    }

    fs::path root_;
    SystemSettings settings_;
    CImageSaver saver_{2};
    // A 40 by 60 three-channel page of one colour, reused by most tests.
    const cv::Mat page_ = cv::Mat(40, 60, CV_8UC3, cv::Scalar(30, 160, 220));
};

TEST_F(SaverTest, SeveralImagesAreNumberedSingleOneIsNot) {
    settings_.IMG_FORMAT = 3;
    // Several images get _00, _01 and so on after the base, while a single image gets only the
    // extension. Format 3 gives the upper-case PNG.
    const auto three = Save({page_, page_, page_}, root_ / "IMG00001");
    EXPECT_EQ(three, (std::vector<fs::path>{root_ / "IMG00001_00.PNG", root_ / "IMG00001_01.PNG",
                                            root_ / "IMG00001_02.PNG"}));
    EXPECT_EQ(Save({page_}, root_ / "one"), std::vector<fs::path>{root_ / "one.PNG"});
    EXPECT_EQ(Files().size(), 4u);
}

TEST_F(SaverTest, PercentInTheBaseStaysLiteral) {
    // The base is not used as a format pattern: the % and %d pass through unchanged, and the page
    // suffix is added after them.
    const auto saved = Save({page_, page_}, root_ / "100%_%d");
    EXPECT_EQ(saved[1], root_ / "100%_%d_01.jpg");
    EXPECT_TRUE(fs::exists(saved[1]));
}

TEST_F(SaverTest, DefaultFormatFollowsTheColourMode) {
    // With settings_ at its defaults, a colour page becomes jpg. Setting COLOR to 2 switches the
    // default to tif.
    EXPECT_EQ(Save({page_}, root_ / "colour"), std::vector<fs::path>{root_ / "colour.jpg"});
    settings_.COLOR = 2;
    const cv::Mat bilevel(30, 1001, CV_8UC1, cv::Scalar(255));
    EXPECT_EQ(Save({bilevel}, root_ / "bw"), std::vector<fs::path>{root_ / "bw.tif"});
    // The 1001-pixel-wide bilevel image reads back 1008 wide, the next multiple of 8.
    EXPECT_EQ(cv::imread((root_ / "bw.tif").string(), cv::IMREAD_UNCHANGED).cols, 1008);
}

TEST_F(SaverTest, GrayTifFormatGoesThroughTheGenericWriter) {
    settings_.IMG_FORMAT = 4;
    settings_.COLOR = 1;
    const cv::Mat gray(20, 20, CV_8UC1, cv::Scalar(100));
    // Format 4 with COLOR 1 writes an upper-case TIF that keeps one channel and the pixel value
    // 100.
    EXPECT_EQ(Save({gray}, root_ / "g"), std::vector<fs::path>{root_ / "g.TIF"});
    const cv::Mat back = cv::imread((root_ / "g.TIF").string(), cv::IMREAD_UNCHANGED);
    EXPECT_EQ(back.type(), CV_8UC1);
    EXPECT_EQ(back.at<uchar>(5, 5), 100);
}

TEST_F(SaverTest, GifIsARealGif) {
    settings_.IMG_FORMAT = 5;
    EXPECT_EQ(Save({page_}, root_ / "x"), std::vector<fs::path>{root_ / "x.GIF"});
    // GIF8 starts every GIF header, so the file is really a GIF. Files then shows that nothing
    // else was left behind.
    EXPECT_EQ(Head(root_ / "x.GIF", 4), "GIF8");
    EXPECT_EQ(Files(), std::vector<fs::path>{root_ / "x.GIF"});
}

TEST_F(SaverTest, TgaAndRasShowThroughAJpegCopyOutsideTheFolder) {
    for (const auto& [format, extension] : {std::pair{6, ".tga"}, std::pair{7, ".ras"}}) {
        SCOPED_TRACE(extension);
        // Each format gets its own subfolder, so the count of two files at the end covers only
        // that round.
        fs::create_directories(root_ / extension);
        // The user confirmed "page" for the TGA or RAS file; their "page.jpg", the name the
        // copy used to take, is another file and stays untouched.
        std::ofstream(root_ / extension / "page.jpg") << "the user's own";
        settings_.IMG_FORMAT = format;
        fs::path display;
        {
            // The saver lives only in this block, and the check after the block expects the
            // display copy to be gone once the saver is destroyed.
            CImageSaver saver(2);
            saver.SetSettings(settings_);
            saver.SetReplaceConfirmed(true);
            std::vector<fs::path> saved;
            saver.SaveImages({page_}, root_ / extension / "page", saved);
            ASSERT_EQ(saved,
                      std::vector<fs::path>{root_ / extension / ("page" + std::string(extension))});
            // DisplayImageFor maps a written TGA or RAS file to a JPEG copy in another folder, and
            // returns any other path unchanged.
            display = saver.DisplayImageFor(saved[0]);
            EXPECT_NE(display.parent_path(), root_ / extension);
            EXPECT_EQ(Head(display, 2), "\xFF\xD8");
            EXPECT_EQ(saver.DisplayImageFor(root_ / "other.jpg"), root_ / "other.jpg");
        }
        EXPECT_FALSE(fs::exists(display));
        EXPECT_EQ(Head(root_ / extension / "page.jpg", 64), "the user's own");
        // Only the user's page.jpg and the written page file remain.
        EXPECT_EQ(std::distance(fs::directory_iterator(root_ / extension), {}), 2);
    }
}

TEST_F(SaverTest, ExistingFilesAreNeverReplacedUnlessTheNameWasConfirmed) {
    std::ofstream(root_ / "scan.jpg") << "earlier";
    std::ofstream(root_ / "multi_01.jpg") << "earlier page";
    // Without confirmation, an existing scan.jpg makes the saver append -1 to the base.
    EXPECT_EQ(Save({page_}, root_ / "scan"), std::vector<fs::path>{root_ / "scan-1.jpg"});
    // A name with a file of that base name, whatever its number or extension, is not used.
    EXPECT_EQ(Save({page_, page_, page_}, root_ / "multi"),
              (std::vector<fs::path>{root_ / "multi-1_00.jpg", root_ / "multi-1_01.jpg",
                                     root_ / "multi-1_02.jpg"}));
    EXPECT_EQ(Head(root_ / "scan.jpg", 64), "earlier");
    EXPECT_EQ(Head(root_ / "multi_01.jpg", 64), "earlier page");

    // Once confirmed, the single file keeps its base name and overwrites scan.jpg, whose head is
    // then a JPEG start.
    saver_.SetReplaceConfirmed(true);
    EXPECT_EQ(Save({page_}, root_ / "scan"), std::vector<fs::path>{root_ / "scan.jpg"});
    EXPECT_EQ(Head(root_ / "scan.jpg", 2), "\xFF\xD8");
    // The confirmation is for one file of that name, not for numbered pages.
    EXPECT_EQ(Save({page_, page_}, root_ / "multi").at(0), root_ / "multi-2_00.jpg");
}

TEST_F(SaverTest, JpegCarriesQualityAndDensity) {
    settings_.XDPI = settings_.YDPI = 300;
    const std::string head = Head(Save({page_}, root_ / "d").at(0), 20);
    ASSERT_EQ(head.size(), 20u);
    // In the JFIF header, bytes 6 to 9 hold JFIF, byte 13 the density unit, and bytes 14 and 15
    // the horizontal density, big-endian.
    EXPECT_EQ(head.substr(6, 4), "JFIF");
    EXPECT_EQ(static_cast<unsigned char>(head[13]), 1);  // dots per inch
    EXPECT_EQ((static_cast<unsigned char>(head[14]) << 8) | static_cast<unsigned char>(head[15]),
              300);
}

TEST_F(SaverTest, FailuresAreNamedAndTheOthersStillWritten) {
    std::ofstream(root_ / "blocker") << "a file where a folder should be";
    // Writing this two-channel image fails, while the page after it is still written.
    const cv::Mat twoChannels(10, 10, CV_8UC2, cv::Scalar(1, 2));
    // A regular file where a folder should be makes the write fail, and the failure message names
    // that path.
    auto saved = Save({page_}, root_ / "blocker" / "inside");
    EXPECT_TRUE(saved.empty());
    ASSERT_EQ(saver_.Failures().size(), 1u);
    EXPECT_NE(saver_.Failures()[0].message.find("blocker"), std::string::npos);

    CImageSaver saver(2);
    saver.SetSettings(settings_);
    saved.clear();
    saver.SaveImages({twoChannels, page_}, root_ / "mixed", saved);
    // The surviving page keeps its position number _01, so numbering does not close up after a
    // failure.
    EXPECT_EQ(saved, std::vector<fs::path>{root_ / "mixed_01.jpg"});
    EXPECT_EQ(saver.Failures().size(), 1u);
    // No .tmp file is left behind, whether a write failed or succeeded.
    for (const fs::path& file : Files()) {
        EXPECT_EQ(file.filename().string().find(".tmp"), std::string::npos) << file;
    }
}

class RenamingStage : public IBarcodeStage {
public:
    bool endSave = false;
    // Records how many images it saw, renames the file part of the working path to CODE-42 and
    // adds that name to the list. Returning false when endSave is set ends the save.
    bool Run(const SystemSettings&, const std::vector<cv::Mat>& images, fs::path& workingPath,
             std::vector<std::string>& names) override {
        seen = images.size();
        workingPath.replace_filename("CODE-42");
        names.push_back("CODE-42");
        return !endSave;
    }
    size_t seen = 0;
};

TEST_F(SaverTest, BarcodeStageRunsBeforeWriting) {
    RenamingStage stage;
    saver_.SetBarcodeStage(&stage);
    // The stage's name replaces IMG00003 and the extension is added afterwards, so the stage runs
    // before the file name is fixed.
    EXPECT_EQ(Save({page_}, root_ / "IMG00003"), std::vector<fs::path>{root_ / "CODE-42.jpg"});
    EXPECT_EQ(stage.seen, 1u);
    EXPECT_EQ(saver_.BarcodeNames(), std::vector<std::string>{"CODE-42"});

    stage.endSave = true;
    // With the stage returning false nothing is written, and the one file left is CODE-42.jpg from
    // before.
    EXPECT_TRUE(Save({page_}, root_ / "IMG00004").empty());
    EXPECT_EQ(Files().size(), 1u);
}

TEST_F(SaverTest, InvalidWatermarkDropsTheDocumentPage) {
    settings_.DateMark = true;
    settings_.Size = 0;
    saver_.SetSettings(settings_);
    std::vector<cv::Mat> out;
    // A DateMark with Size 0 drops the document page, leaving out empty, yet the call still
    // returns 0 and the companion image is still produced.
    EXPECT_EQ(saver_.ProcessDocument(page_, out, cv::Mat()), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(saver_.ProcessCompanion(page_).empty());
}

TEST_F(SaverTest, WatermarkIsDrawnWithTheSettings) {
    settings_.Custom = true;
    settings_.Name = "ABC";
    settings_.Size = 30;
    settings_.Position = 0;
    settings_.Transparency = 0;
    settings_.Color = 0x000000;
    const cv::Mat white(60, 200, CV_8UC3, cv::Scalar::all(255));
    saver_.SetSettings(settings_);
    std::vector<cv::Mat> out;
    saver_.ProcessDocument(white, out, cv::Mat());
    ASSERT_EQ(out.size(), 1u);
    double darkest = 255;
    // reshape(1) flattens the channels so minMaxLoc finds the darkest single value. Black text at
    // zero transparency must fall below 100, and the white input must stay untouched.
    cv::minMaxLoc(out[0].reshape(1), &darkest);
    EXPECT_LT(darkest, 100);
    EXPECT_EQ(white.at<cv::Vec3b>(10, 10), cv::Vec3b(255, 255, 255));
}

}  // namespace
}  // namespace lumigrab
