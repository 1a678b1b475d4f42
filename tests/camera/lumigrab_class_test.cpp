/*
 * Tests CLumigrabClass, a facade that creates frame sources through a factory, connects them to a
 * preview, and runs, stops, rotates and crops through them. Scripted FakeSource objects write
 * every setup, run, stop, resolution, rotation and attached slot into a SourceRecord kept by the
 * test, so each test can check what the facade did to each source it made. Other tests use the
 * virtual document camera for real frames, and the last one reads the facade's trace log. Without
 * a source, the facade's operations fail or give empty results.
 */
#include "camera/LumigrabClass.h"

#include "camera/CameraSource.h"
#include "camera/FacadeTrace.h"
#include "camera/VirtualDocumentCamera.h"
#include "preview/ShowVideoPro.h"
#include "util/TraceLogFolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <thread>

namespace lumigrab {
namespace {

// Upper bound for every wait on frames from the virtual camera.
constexpr std::chrono::seconds kBound{60};

// What the facade did to the fake sources it created, in order of creation.
struct SourceRecord {
    // setupResult and runSucceeds are scripted by the test; the other fields are written by the
    // fake source as the facade drives it.
    HRESULT setupResult = S_OK;
    bool runSucceeds = true;
    int state = kSourceNotSetUp;
    int setups = 0;
    int rotation = 0;
    cv::Size resolution;
    FrameSlot* slot = nullptr;
    // Set by the fake's destructor, so a test can see when the facade let the source go.
    bool destroyed = false;
};

class FakeSource : public CVideoBaseClass {
public:
    // Holds a reference into the FakeSources vector, which never grows after construction, so the
    // reference stays valid.
    explicit FakeSource(SourceRecord& record) : record_(record) {}
    ~FakeSource() override { record_.destroyed = true; }

    HRESULT SetupVideo(const std::string&, const std::string&, const std::string&,
                       const StillCaptureNotify&, bool, int) override {
        // A zero or positive result counts as success, so a positive status such as 1 still leaves
        // the source set up.
        ++record_.setups;
        if (record_.setupResult >= 0)
            record_.state = kSourceSetUp;
        return record_.setupResult;
    }
    void SetFrameSlot(FrameSlot* slot) override { record_.slot = slot; }
    // Run fails before a successful setup or when scripted to; Stop puts any set-up source back in
    // the set-up state.
    bool Run() override {
        if (record_.state == kSourceNotSetUp || !record_.runSucceeds)
            return false;
        record_.state = kSourceRunning;
        return true;
    }
    bool Stop() override {
        if (record_.state == kSourceNotSetUp)
            return false;
        record_.state = kSourceSetUp;
        return true;
    }
    int GetState() override { return record_.state; }
    HRESULT SetResolution(int width, int height) override {
        record_.resolution = {width, height};
        return S_OK;
    }
    void SetRotation(int angle) override { record_.rotation = angle; }
    // A fixed 5 x 3 picture marks frames that came from GrabServerImage.
    cv::Mat GrabServerImage() override { return cv::Mat(3, 5, CV_8UC3, cv::Scalar(1, 2, 3)); }

private:
    SourceRecord& record_;
};

// Hands out fake sources whose behaviour the test scripted, one record per source.
class FakeSources {
public:
    explicit FakeSources(std::vector<SourceRecord> script) : records_(std::move(script)) {}
    // Sources that all succeed.
    explicit FakeSources(std::size_t count) : records_(count) {}
    FrameSourceFactory Factory() {
        // The lambda captures this, so FakeSources must outlive the facade; once the script runs
        // out it returns null, as if no source could be made.
        return [this](int) -> std::unique_ptr<CVideoBaseClass> {
            if (created_ >= records_.size())
                return nullptr;
            return std::make_unique<FakeSource>(records_[created_++]);
        };
    }
    SourceRecord& operator[](std::size_t i) { return records_[i]; }

private:
    std::vector<SourceRecord> records_;
    std::size_t created_ = 0;
};

SourceRecord SetUpFailing(HRESULT result) {
    SourceRecord record;
    record.setupResult = result;
    return record;
}

SourceRecord RunFailing() {
    SourceRecord record;
    record.runSucceeds = false;
    return record;
}

// A factory that never makes a source, for checking the facade without one.
const FrameSourceFactory kNoSources = [](int) { return nullptr; };

HRESULT ShowOn(CLumigrabClass& facade) {
    return facade.ShowVideo(nullptr, "1234", "abcd", {}, {0, 0, 640, 480}, false, 0);
}

TEST(LumigrabClass, WithoutSourceEveryOperationIsNeutral) {
    CLumigrabClass facade(false, kSourceKindUsb, kNoSources);
    EXPECT_EQ(ShowOn(facade), E_FAIL);
    EXPECT_FALSE(facade.Run());
    EXPECT_FALSE(facade.Stop());
    EXPECT_EQ(facade.CountDevices("1234", "abcd"), 0);
    EXPECT_EQ(facade.StartPictureInPicture({0, 0, 100, 100}, "1234", "abcd"), E_FAIL);

    long value = 5, flags = 0;
    PropertyRange range;
    EXPECT_EQ(facade.SetImageProperty(1, value), E_FAIL);
    EXPECT_EQ(facade.GetImageProperty(1, value, flags), E_FAIL);
    EXPECT_EQ(facade.GetImagePropertyRange(1, range), E_FAIL);
    EXPECT_EQ(facade.SetCameraProperty(1, 5), E_FAIL);
    EXPECT_EQ(facade.GetCameraProperty(1, value, flags), E_FAIL);
    EXPECT_EQ(facade.GetCameraPropertyRange(1, range), E_FAIL);
    EXPECT_EQ(facade.SetResolution(640, 480), E_FAIL);
    int width = 7, height = 9;
    // Without a source, GetResolution leaves its outputs untouched, while the frame and crop calls
    // below clear theirs.
    facade.GetResolution(width, height);
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 9);

    cv::Mat frame(4, 4, CV_8UC3);
    facade.GetFrame(frame);
    EXPECT_TRUE(frame.empty());
    frame.create(4, 4, CV_8UC3);
    facade.GetFrameAsBitmap(frame);
    EXPECT_TRUE(frame.empty());
    frame.create(4, 4, CV_8UC3);
    facade.CaptureStill(frame);
    EXPECT_TRUE(frame.empty());
    std::vector<cv::Mat> frames(2);
    facade.GetCroppedFrames(frames);
    EXPECT_TRUE(frames.empty());
    cv::Rect crop(1, 2, 3, 4);
    EXPECT_FALSE(facade.GetCropRect(crop));
    EXPECT_TRUE(crop.empty());

    facade.SetDisplayMargins(4, 4, 4, 4);
    facade.SetCustomCrop(true);
    facade.SetOutlineDeformation(true);
    facade.MovePreview();
    facade.ShowPreview(true);
    EXPECT_EQ(facade.Preview(), nullptr);
    EXPECT_EQ(facade.MainSource(), nullptr);
}

TEST(LumigrabClass, FailedSetUpLeavesNoSourceAndRunFails) {
    FakeSources sources({SetUpFailing(-6)});
    CLumigrabClass facade(false, kSourceKindUsb, sources.Factory());
    // A negative setup result is passed back, and the failed source is destroyed, not kept.
    EXPECT_EQ(ShowOn(facade), -6);
    EXPECT_TRUE(sources[0].destroyed);
    EXPECT_EQ(facade.MainSource(), nullptr);
    EXPECT_EQ(facade.Preview(), nullptr);
    EXPECT_FALSE(facade.Run());
}

TEST(LumigrabClass, DeviceNotFoundIsReturnedAsItsPositiveStatus) {
    FakeSources sources({SetUpFailing(1)});
    CLumigrabClass facade(false, kSourceKindUsb, sources.Factory());
    // The positive status is returned as it is, and the source stays as the main source.
    EXPECT_EQ(ShowOn(facade), 1);
    EXPECT_NE(facade.MainSource(), nullptr);
}

TEST(LumigrabClass, ShowVideoAttachesTheMainSlotWithoutRunning) {
    FakeSources sources(1);
    CLumigrabClass facade(true, kSourceKindUsb, sources.Factory());
    ASSERT_EQ(ShowOn(facade), S_OK);
    ASSERT_NE(facade.Preview(), nullptr);
    // ShowVideo attaches the preview's main input slot but leaves the source only set up; Run
    // starts it.
    EXPECT_EQ(sources[0].slot, facade.Preview()->InputSlot(CShowVideoPro::kMainSlot));
    EXPECT_EQ(sources[0].state, kSourceSetUp);
    EXPECT_TRUE(facade.Run());
    EXPECT_EQ(sources[0].state, kSourceRunning);
    EXPECT_TRUE(facade.Stop());
    EXPECT_EQ(sources[0].state, kSourceSetUp);
}

TEST(LumigrabClass, CameraServerFrameIsFreshlyRequestedEvenWithAPreview) {
    FakeSources sources(1);
    CLumigrabClass facade(false, kSourceKindHttp, sources.Factory());
    ASSERT_EQ(ShowOn(facade), S_OK);
    ASSERT_NE(facade.Preview(), nullptr);
    cv::Mat frame;
    // For an HTTP source, GetFrame asks GrabServerImage for a new picture rather than taking the
    // preview's frame, so the size is the fake's 5 x 3.
    facade.GetFrame(frame);
    EXPECT_EQ(frame.size(), cv::Size(5, 3));
}

TEST(LumigrabClass, CountsDevicesWithAThrowAwaySource) {
    CLumigrabClass facade(false, kSourceKindVirtual);
    // The virtual kind counts one device, and the source used for counting is not kept as the main
    // source.
    EXPECT_EQ(facade.CountDevices("0000", "0000"), 1);
    EXPECT_EQ(facade.MainSource(), nullptr);
}

TEST(LumigrabClass, RotationKeepsOnlyQuarterTurns) {
    FakeSources sources(1);
    CLumigrabClass facade(false, kSourceKindUsb, sources.Factory());
    ASSERT_EQ(ShowOn(facade), S_OK);
    const struct {
        int angle;
        int stored;
    } cases[] = {{90, 90}, {45, 90}, {450, 90}, {180, 180}, {-90, 270}, {720, 0}};
    for (const auto& c : cases) {
        facade.SetRotation(c.angle);
        EXPECT_EQ(facade.Rotation(), c.stored) << c.angle;
        EXPECT_EQ(sources[0].rotation, c.stored) << c.angle;
        EXPECT_EQ(facade.Preview()->Rotation(), c.stored) << c.angle;
    }
}

TEST(LumigrabClass, PictureInPictureStartedWhileStoppedRunsWithTheNextRun) {
    FakeSources sources(2);
    CLumigrabClass facade(false, kSourceKindUsb, sources.Factory());
    ASSERT_EQ(ShowOn(facade), S_OK);
    // Drawn from right to left: the facade normalises the rectangle.
    ASSERT_EQ(facade.StartPictureInPicture({300, 10, -200, 150}, "1234", "abcd"), S_OK);
    // The rectangle at x 300 with width -200 normalises to x 100 with width 200, and that 200 x
    // 150 becomes the second source's resolution.
    EXPECT_EQ(sources[1].resolution, cv::Size(200, 150));
    EXPECT_EQ(sources[1].state, kSourceSetUp);
    EXPECT_EQ(sources[1].slot, facade.Preview()->InputSlot(CShowVideoPro::kPictureInPictureSlot));
    cv::Rect box;
    ASSERT_TRUE(facade.Preview()->GetPictureInPictureRect(box));
    EXPECT_EQ(box, cv::Rect(100, 10, 200, 150));

    // One Run starts both sources, because the picture-in-picture source was only set up while the
    // facade was stopped.
    EXPECT_TRUE(facade.Run());
    EXPECT_EQ(sources[0].state, kSourceRunning);
    EXPECT_EQ(sources[1].state, kSourceRunning);

    // Stopping picture-in-picture destroys its source and its box but leaves the main source
    // running.
    facade.StopPictureInPicture();
    EXPECT_TRUE(sources[1].destroyed);
    EXPECT_FALSE(facade.Preview()->GetPictureInPictureRect(box));
    EXPECT_EQ(sources[0].state, kSourceRunning);
}

TEST(LumigrabClass, FailingPictureInPictureNeverStopsTheMainSource) {
    // The second source fails its setup and the third fails to run; both are destroyed while the
    // main source keeps running.
    FakeSources sources({SourceRecord{}, SetUpFailing(E_FAIL), RunFailing()});
    CLumigrabClass facade(false, kSourceKindUsb, sources.Factory());
    ASSERT_EQ(ShowOn(facade), S_OK);
    ASSERT_TRUE(facade.Run());
    EXPECT_EQ(facade.StartPictureInPicture({0, 0, 100, 80}, "1234", "abcd"), E_FAIL);
    EXPECT_TRUE(sources[1].destroyed);
    EXPECT_EQ(facade.StartPictureInPicture({0, 0, 100, 80}, "1234", "abcd"), E_FAIL);
    EXPECT_TRUE(sources[2].destroyed);
    EXPECT_EQ(sources[0].state, kSourceRunning);
}

TEST(LumigrabClass, AutoDetectAndCustomCropExcludeEachOther) {
    FakeSources sources(1);
    CLumigrabClass facade(false, kSourceKindUsb, sources.Factory());
    ASSERT_EQ(ShowOn(facade), S_OK);
    facade.SetAutoDetect(0, true, 0.05f);
    EXPECT_TRUE(facade.IsAutoDetectOn());
    EXPECT_TRUE(facade.Preview()->IsOutlineDetectionOn());
    // Switching custom crop on turns outline detection off in both the facade and the preview.
    facade.SetCustomCrop(true);
    EXPECT_FALSE(facade.IsAutoDetectOn());
    EXPECT_FALSE(facade.Preview()->IsOutlineDetectionOn());
    facade.Preview()->SetCropBox({10, 20, 100, 50}, false);
    cv::Rect crop;
    EXPECT_TRUE(facade.GetCropRect(crop));
    EXPECT_EQ(crop, cv::Rect(10, 20, 100, 50));
    facade.SetAutoDetect(0, true, 0.05f);
    // Switching detection back on removes the crop box set above, so GetCropRect reports none.
    EXPECT_FALSE(facade.GetCropRect(crop)) << "switching detection on removes the crop box";
}

TEST(LumigrabClass, OutlineDeformationReachesThePreviewAndLaterPreviews) {
    FakeSources sources(1);
    CLumigrabClass facade(false, kSourceKindUsb, sources.Factory());
    // Set before any preview exists; the facade keeps the setting and applies it to the preview
    // that ShowVideo creates.
    facade.SetOutlineDeformation(true);
    ASSERT_EQ(ShowOn(facade), S_OK);
    EXPECT_TRUE(facade.Preview()->IsOutlineDeformationOn()) << "remembered for a new preview";
    facade.SetOutlineDeformation(false);
    EXPECT_FALSE(facade.Preview()->IsOutlineDeformationOn());
    facade.SetOutlineDeformation(true);
    EXPECT_TRUE(facade.Preview()->IsOutlineDeformationOn());
    ASSERT_EQ(ShowOn(facade), S_OK);
    EXPECT_TRUE(facade.Preview()->IsOutlineDeformationOn()) << "kept when the preview is remade";
}

TEST(LumigrabClass, MarginsReachThePreviewOnlyWhenAllAreSet) {
    FakeSources sources(1);
    CLumigrabClass facade(false, kSourceKindUsb, sources.Factory());
    ASSERT_EQ(ShowOn(facade), S_OK);
    // With -1 among the four values, the preview's left margin still reads -1, so nothing was
    // passed on.
    facade.SetDisplayMargins(8, -1, 8, 8);
    EXPECT_EQ(facade.Preview()->Margins().left, -1);
    facade.SetDisplayMargins(5, 6, 7, 8);
    EXPECT_EQ(facade.Preview()->Margins().left, 4);
    EXPECT_EQ(facade.Preview()->Margins().top, 8);
}

// Waits, looking every few milliseconds, until the facade's current frame has this size.
bool WaitForFrameSize(CLumigrabClass& facade, cv::Size size) {
    // Checks every 10 milliseconds for up to kBound and returns true as soon as one frame has the
    // wanted size.
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    cv::Mat frame;
    do {
        facade.GetFrame(frame);
        if (frame.size() == size)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

TEST(LumigrabClass, VirtualCameraDeliversFramesThroughTheFacade) {
    CLumigrabClass facade(false, kSourceKindVirtual);
    // SetResolution before ShowVideo already creates the main source, so the virtual camera
    // produces 1280 x 960 frames.
    ASSERT_EQ(facade.SetResolution(1280, 960), S_OK) << "creates the source first";
    ASSERT_EQ(facade.ShowVideo(nullptr, {}, {}, {}, {0, 0, 640, 480}, false, 0), S_OK);
    ASSERT_TRUE(facade.Run());
    ASSERT_TRUE(WaitForCurrentFrame(facade, kBound));

    cv::Mat frame;
    facade.GetFrame(frame);
    EXPECT_EQ(frame.size(), cv::Size(1280, 960));
    EXPECT_EQ(frame.type(), CV_8UC3);
    int width = 0, height = 0;
    facade.GetResolution(width, height);
    EXPECT_EQ(cv::Size(width, height), cv::Size(1280, 960));

    std::vector<cv::Mat> cropped;
    facade.GetCroppedFrames(cropped);
    // With no crop box and no outlines, the cropped frames are the whole frame, once.
    ASSERT_EQ(cropped.size(), 1u) << "no crop box, no outlines: the whole frame";
    EXPECT_EQ(cropped[0].size(), cv::Size(1280, 960));

    facade.SetCustomCrop(true);
    facade.Preview()->SetCropBox({100, 200, 300, 400}, false);
    facade.GetCroppedFrames(cropped);
    ASSERT_EQ(cropped.size(), 1u);
    // The 300 x 400 box at (100, 200) is cut from the frame at exactly that size.
    EXPECT_EQ(cropped[0].size(), cv::Size(300, 400));

    facade.SetRotation(90);
    // A frame taken before the turn may still be current, so the test waits for the swapped 960 x
    // 1280 size instead of checking at once.
    EXPECT_TRUE(WaitForFrameSize(facade, {960, 1280}));
    cv::Mat still;
    facade.CaptureStill(still);
    EXPECT_EQ(still.size(), cv::Size(960, 1280));
    EXPECT_TRUE(facade.Stop());
}

TEST(LumigrabClass, NewPageOnTheVirtualCameraReachesTheCurrentFrame) {
    CLumigrabClass facade(false, kSourceKindVirtual);
    ASSERT_EQ(facade.SetResolution(640, 480), S_OK);
    ASSERT_EQ(facade.ShowVideo(nullptr, {}, {}, {}, {}, false, 0), S_OK);
    ASSERT_TRUE(facade.Run());
    ASSERT_TRUE(WaitForCurrentFrame(facade, kBound));
    cv::Mat before;
    facade.GetFrame(before);

    auto* camera = dynamic_cast<CVirtualDocumentCamera*>(facade.MainSource());
    ASSERT_NE(camera, nullptr);
    camera->ClearPlate();
    // The white page leaves the plate: the frame darkens far beyond what noise does.
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    bool cleared = false;
    while (!cleared && std::chrono::steady_clock::now() < deadline) {
        cv::Mat now;
        facade.GetFrame(now);
        // Compares the mean of the second channel; a drop of more than 30 counts as the page gone.
        cleared = cv::mean(now)[1] + 30 < cv::mean(before)[1];
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(cleared);
}

// "Time: hh:mm:ss.mmm - CLumigrabClass::ShowVideo (LINE), IN" or the same with
// "SetupVideo Failed, OUT" as its event.
bool IsShowVideoTraceLine(const std::string& text) {
    // Each '0' in this shape stands for any digit, so any time stamp matches; every other
    // character must match exactly.
    const std::string shape = "Time: 00:00:00.000 - CLumigrabClass::ShowVideo (";
    if (text.size() < shape.size())
        return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        const bool digitWanted = shape[i] == '0';
        const bool isDigit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (digitWanted ? !isDigit : text[i] != shape[i])
            return false;
    }
    size_t end = shape.size();
    // At least one digit must follow the parenthesis, and the rest of the line must be exactly one
    // of the two events.
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
        ++end;
    if (end == shape.size())
        return false;
    const std::string event = text.substr(end);
    return event == "), IN" || event == "), SetupVideo Failed, OUT";
}

TEST(LumigrabClass, TracesOperationsInTheFacadeLog) {
    // A setup failing with -2 should write both the entry line and the failure line for ShowVideo.
    FakeSources sources({SetUpFailing(-2)});
    CLumigrabClass facade(false, kSourceKindUsb, sources.Factory());
    ShowOn(facade);
    std::ifstream log(TraceLogFolder() / kFacadeTraceFileName);
    ASSERT_TRUE(log.is_open());
    int matches = 0;
    for (std::string text; std::getline(log, text);) {
        if (IsShowVideoTraceLine(text))
            ++matches;
    }
    EXPECT_GE(matches, 2) << "the IN line and the failure line";
}

}  // namespace
}  // namespace lumigrab
