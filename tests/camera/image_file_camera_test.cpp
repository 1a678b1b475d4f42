/*
 * Tests CImageFileCamera, which replays a picture file or a folder of pictures as JPEG frames
 * delivered into a FrameSlot. Each test writes pictures and other files into a temporary folder,
 * sets the camera up on a path, attaches the slot and runs it. ShowNextImage moves to the next
 * readable file, and SetResolution fits pictures into a requested size. Bad paths leave the camera
 * not set up, with every operation failing or empty.
 */
#include "camera/ImageFileCamera.h"

#include "SlotReader.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include <fstream>

namespace lumigrab {
namespace {

namespace fs = std::filesystem;

// A folder of pictures with files among them that are no pictures.
class PictureFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is named after the running test so that tests share no files, and it is
        // removed first in case an earlier run left it behind.
        folder_ = fs::temp_directory_path() /
                  ("image-file-camera-" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path Picture(const std::string& name, cv::Size size, cv::Scalar colour) {
        const fs::path path = folder_ / name;
        EXPECT_TRUE(cv::imwrite(path.string(), cv::Mat(size, CV_8UC3, colour)));
        return path;
    }
    fs::path Text(const std::string& name, const std::string& content) {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    fs::path folder_;
};

// Pictures change only on request here, never on the camera's own timer.
ImageFileCameraOptions OnRequestOnly() {
    ImageFileCameraOptions options;
    // A billion frames per picture keeps the camera on its current picture, so only ShowNextImage
    // changes it.
    options.framesPerImage = 1'000'000'000;
    return options;
}

class RunningFileCamera {
public:
    // slot is declared before camera, so the camera is destroyed first, and the destructor
    // detaches the slot before either goes.
    explicit RunningFileCamera(const fs::path& path) : camera(OnRequestOnly()) {
        status = camera.SetupVideo({}, {}, path.string(), {}, false, 0);
        camera.SetFrameSlot(&slot);
        // Run is attempted only after a successful setup; otherwise the test checks the failing
        // status.
        if (status == S_OK) {
            EXPECT_TRUE(camera.Run());
        }
    }
    ~RunningFileCamera() { camera.SetFrameSlot(nullptr); }

    FrameSlot slot;
    CImageFileCamera camera;
    HRESULT status = E_FAIL;
};

TEST_F(PictureFolder, ReplaysThePicturesInTurnSkippingFilesThatDoNotDecode) {
    // The file names set the expected order: a.png, the broken JPEG, c.png, then a text file and a
    // subfolder.
    const fs::path first = Picture("a.png", {320, 240}, {0, 0, 255});
    Text("b-broken.jpg", "\xFF\xD8\xFF\xE0 this is not really a JPEG");
    const fs::path second = Picture("c.png", {200, 100}, {255, 0, 0});
    Text("d-notes.txt", "shopping list");
    fs::create_directory(folder_ / "e-subfolder");

    RunningFileCamera running(folder_);
    ASSERT_EQ(running.status, S_OK);
    EXPECT_EQ(running.camera.CurrentFile(), first);
    // The PNG still arrives as MJPG, so the frame is decoded before its colours are checked.
    const test::SlotFrame frame = test::NextFrame(running.camera, running.slot);
    EXPECT_EQ(frame.subtype, kSubtypeMJPG);
    const cv::Mat red = frame.Decoded();
    ASSERT_EQ(red.size(), cv::Size(320, 240));
    // Colours are given in BGR order, so red lands in channel 2.
    EXPECT_GT(red.at<cv::Vec3b>(120, 160)[2], 240);

    // The file after a.png is b-broken.jpg, which does not decode and is skipped on the way to
    // c.png.
    running.camera.ShowNextImage();
    const cv::Mat blue = test::FrameAfterRequest(running.camera, running.slot).Decoded();
    EXPECT_EQ(running.camera.CurrentFile(), second);
    ASSERT_EQ(blue.size(), cv::Size(200, 100));
    EXPECT_GT(blue.at<cv::Vec3b>(50, 100)[0], 240);

    // After c.png only the text file and the subfolder remain, neither of them a picture, so the
    // camera starts over at a.png.
    running.camera.ShowNextImage();
    test::FrameAfterRequest(running.camera, running.slot);
    EXPECT_EQ(running.camera.CurrentFile(), first) << "the folder starts over";
}

TEST_F(PictureFolder, FitsEveryPictureIntoARequestedSize) {
    Picture("wide.png", {400, 100}, {0, 255, 0});
    RunningFileCamera running(folder_);
    ASSERT_EQ(running.status, S_OK);
    ASSERT_EQ(running.camera.SetResolution(200, 200), S_OK);
    // Fitting 400 x 100 into 200 x 200 while keeping the 4:1 shape gives 200 x 50, with 75 rows
    // left above and below, so row 5 lies in a band and row 100 in the picture.
    const cv::Mat frame = test::FrameAfterRequest(running.camera, running.slot).Decoded();
    ASSERT_EQ(frame.size(), cv::Size(200, 200));
    EXPECT_GT(frame.at<cv::Vec3b>(100, 100)[1], 240) << "the picture in the middle";
    EXPECT_LT(frame.at<cv::Vec3b>(5, 100)[1], 60) << "dark bands above and below";
    int width = 0, height = 0;
    running.camera.GetCurrentResolution(width, height);
    EXPECT_EQ(cv::Size(width, height), cv::Size(200, 200));
}

// Larger than the camera's largest side, and one pixel high: the reduced picture keeps a row.
TEST_F(PictureFolder, StripOnePixelHighIsReducedToOneRow) {
    // Reducing the width from 3 * kMaxSide to kMaxSide divides the height of 1 by 3, and one row
    // must still remain.
    Picture("strip.png", {3 * CImageFileCamera::kMaxSide, 1}, {0, 255, 0});
    RunningFileCamera running(folder_);
    ASSERT_EQ(running.status, S_OK);
    const cv::Mat frame = test::NextFrame(running.camera, running.slot).Decoded();
    ASSERT_EQ(frame.size(), cv::Size(CImageFileCamera::kMaxSide, 1));
    EXPECT_GT(frame.at<cv::Vec3b>(0, CImageFileCamera::kMaxSide / 2)[1], 200);
}

TEST_F(PictureFolder, BadPathsFailClearly) {
    const fs::path notes = Text("notes.txt", "not a picture");
    const fs::path empty = folder_ / "empty";
    fs::create_directory(empty);
    const struct {
        fs::path path;
        HRESULT expected;
    } cases[] = {
        {folder_ / "missing.jpg", CImageFileCamera::kPathNotFound},
        {fs::path(), CImageFileCamera::kPathNotFound},
        {empty, CImageFileCamera::kNoReadableImage},
        {notes, CImageFileCamera::kNoReadableImage},
    };
    for (const auto& c : cases) {
        CImageFileCamera camera;
        // A missing path and an empty path give kPathNotFound; an empty folder and a file that is
        // not a picture give kNoReadableImage.
        EXPECT_EQ(camera.SetupVideo({}, {}, c.path.string(), {}, false, 0), c.expected) << c.path;
        EXPECT_EQ(camera.GetState(), kSourceNotSetUp);
        EXPECT_FALSE(camera.Run());
        EXPECT_EQ(camera.CountResolutions(), 0);
        EXPECT_TRUE(camera.CaptureStill().empty());
    }
}

TEST_F(PictureFolder, RefusesNonPositiveSizes) {
    Picture("one.png", {64, 48}, {9, 9, 9});
    CImageFileCamera camera;
    ASSERT_EQ(camera.SetupVideo({}, {}, folder_.string(), {}, false, 0), S_OK);
    // Each refused size returns E_FAIL, and the picture's own 64 x 48 stays the first listed
    // resolution.
    for (const cv::Size size : {cv::Size(0, 10), cv::Size(10, 0), cv::Size(-1, -1)}) {
        EXPECT_EQ(camera.SetResolution(size.width, size.height), E_FAIL) << size;
    }
    int width = 0, height = 0;
    ASSERT_EQ(camera.GetResolution(0, width, height), 0);
    EXPECT_EQ(cv::Size(width, height), cv::Size(64, 48));
}

TEST(ImageFileCamera, ReplaysARealPhotograph) {
    const fs::path photo = fs::path(LUMIGRAB_TESTDATA) / "documents" / "inner-table.jpg";
    const cv::Mat expected = cv::imread(photo.string(), cv::IMREAD_COLOR);
    ASSERT_FALSE(expected.empty());
    RunningFileCamera running(photo);
    ASSERT_EQ(running.status, S_OK);
    const cv::Mat frame = test::NextFrame(running.camera, running.slot).Decoded();
    ASSERT_EQ(frame.size(), expected.size());
    // The photograph passes through JPEG compression, so a mean difference below 4 is allowed
    // instead of an exact match.
    EXPECT_LT(test::MeanDifference(frame, expected), 4.0);
    EXPECT_EQ(running.camera.CaptureStill().size(), expected.size());
}

}  // namespace
}  // namespace lumigrab
