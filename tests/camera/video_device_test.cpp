// The device catalogue on simulated cameras: its data file, which camera fills which role,
// model codes from the sharpness range, sizes and capabilities.
#include "UsbTestRig.h"

#include "camera/VideoDevice.h"
#include "util/TraceLogFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace lumigrab {
namespace {

using test::CameraWith;
using test::FakeCameraSpec;
using test::UsbRig;

// Types with ids for the tests: the shipped file has none.
DeviceTypes TestTypes() {
    // The ids are upper case here, while the Camera specs use lower case. Matching must therefore
    // ignore case, and results report upper case. POR-12 shares pid 0012 with DOC-12 but has
    // another vid.
    DeviceTypes types = EmptyDeviceTypes();
    const auto set = [](DeviceType& type, const char* vid, const char* pid) {
        type.vid = vid;
        type.pid = pid;
    };
    set(types.document[1], "AAAA", "0002");   // DOC-02
    set(types.document[11], "AAAA", "0012");  // DOC-12
    set(types.document[28], "AAAA", "0029");  // DOC-29
    set(types.portrait[11], "BBBB", "0012");  // POR-12
    set(types.portrait[4], "BBBB", "0005");   // POR-05
    return types;
}

// Builds a fake camera with the default controls, changing only the sharpness default, current
// value and maximum. The catalogue derives model codes from these.
FakeCameraSpec Camera(const char* vid, const char* pid, const char* port, int sharpnessDefault = 3,
                      int sharpnessMax = 6) {
    FakeCameraSpec spec;
    spec.vid = vid;
    spec.pid = pid;
    spec.port = port;
    spec.controls = test::DefaultControls();
    for (auto& control : spec.controls) {
        if (control.id == V4L2_CID_SHARPNESS) {
            control.defaultValue = control.value = sharpnessDefault;
            control.maximum = sharpnessMax;
        }
    }
    return spec;
}

// Returns an empty string when the file cannot be opened.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The shipped file must parse without problems into 35 document, 13 portrait and 8 additional
// types, with DOC-35 last and no ids anywhere.
TEST(DeviceTypesFile, ShippedFileListsEveryTypeWithoutIds) {
    std::vector<std::string> problems;
    const DeviceTypes types = ReadDeviceTypes(
        std::filesystem::path(LUMIGRAB_TESTDATA) / "../../../data/VideoDevices.txt", problems);
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(types.document.size(), 35u);
    ASSERT_EQ(types.portrait.size(), 13u);
    ASSERT_EQ(types.additional.size(), 8u);
    EXPECT_EQ(types.document[34].name, "DOC-35");
    for (const auto* list : {&types.document, &types.portrait, &types.additional}) {
        for (const DeviceType& type : *list)
            EXPECT_TRUE(type.vid.empty() && type.pid.empty()) << type.name;
    }
}

TEST(DeviceTypesFile, ReadsIdsAndReportsWhatItSkips) {
    const std::filesystem::path file =
        std::filesystem::path(LUMIGRAB_BINARY_DIR) / "test-home/tmp/catalogue-test.txt";
    std::ofstream(file) << "# comment\n"
                           "DOC-03 1b17 0211   # the third\n"
                           "doc-04 1B17 0211\n"
                           "DOC-36 1111 2222\n"
                           "POR-01 1b17 0211\n"
                           "ADD-02 12345 0001\n"
                           "POR-02\n";
    std::vector<std::string> problems;
    const DeviceTypes types = ReadDeviceTypes(file, problems);
    EXPECT_EQ(types.document[2].vid, "1B17");
    EXPECT_EQ(types.document[2].pid, "0211");
    EXPECT_TRUE(types.document[3].vid.empty());  // the pair is DOC-03's already
    EXPECT_EQ(types.portrait[0].vid, "1B17");    // other roles may share it
    EXPECT_TRUE(types.additional[1].vid.empty());
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].rfind("line 3:", 0), 0u);
    EXPECT_EQ(problems[1].rfind("line 4:", 0), 0u);
    EXPECT_EQ(problems[2].rfind("line 6:", 0), 0u);
    // A missing file still yields the full lists of types.
    EXPECT_FALSE(ReadDeviceTypes(file.string() + ".absent", problems).document.empty());
}

// DOC-02 comes before DOC-12 in the type list, so it takes the document role even though DOC-12
// sits on the first port.
TEST(VideoDevice, EarlierTypeWinsWhateverTheOrderOfAttachment) {
    UsbRig rig;
    rig.system->AddCamera(Camera("aaaa", "0012", "1-1"));
    rig.system->AddCamera(Camera("aaaa", "0002", "1-2"));
    CVideoDevice catalogue(TestTypes(), rig.system);
    const CatalogueResult document = catalogue.FindDocumentDevice();
    EXPECT_EQ(document.vid, "AAAA");
    EXPECT_EQ(document.pid, "0002");
}

struct ModelCase {
    const char* name;
    int sharpnessDefault;
    int sharpnessMax;
    bool gain;
    int documentCode;
    int portraitCode;
};

class VideoDeviceModel : public testing::TestWithParam<ModelCase> {};

// One sharpness range can give different codes per role. When no additional camera is catalogued,
// that role answers -1.
TEST_P(VideoDeviceModel, CodeFollowsTheSharpnessRange) {
    const ModelCase& c = GetParam();
    UsbRig rig;
    FakeCameraSpec document = Camera("aaaa", "0002", "1-1", c.sharpnessDefault, c.sharpnessMax);
    FakeCameraSpec portrait = Camera("bbbb", "0005", "1-2", c.sharpnessDefault, c.sharpnessMax);
    if (!c.gain) {
        for (FakeCameraSpec* spec : {&document, &portrait}) {
            // Drops the gain control from both cameras, for the case where gain decides the code.
            std::erase_if(spec->controls, [](const auto& k) { return k.id == V4L2_CID_GAIN; });
        }
    }
    rig.system->AddCamera(document);
    rig.system->AddCamera(portrait);
    CVideoDevice catalogue(TestTypes(), rig.system);
    EXPECT_EQ(catalogue.FindDocumentDevice().modelCode, c.documentCode);
    EXPECT_EQ(catalogue.FindPortraitDevice().modelCode, c.portraitCode);
    EXPECT_EQ(catalogue.FindAdditionalDevice().modelCode, -1);
}

// Worked rows: 4 of 6 gives document 4, but 4 of 10 gives -1 while the portrait code stays 13. 28
// of 100 gives 7 and 28 of 6 gives 8, so the maximum matters too. 50 of 100 gives document 12 with
// gain and 6 without, while portrait stays 12 either way.
INSTANTIATE_TEST_SUITE_P(Ranges, VideoDeviceModel,
                         testing::Values(ModelCase{"Three", 3, 6, true, 1, 2},
                                         ModelCase{"FourOfFifteen", 4, 15, true, 10, 13},
                                         ModelCase{"FourOfSix", 4, 6, true, 4, 13},
                                         ModelCase{"FourOfTen", 4, 10, true, -1, 13},
                                         ModelCase{"TwentyEightOfHundred", 28, 100, true, 7, 7},
                                         ModelCase{"TwentyEightOfSix", 28, 6, true, 8, 8},
                                         ModelCase{"FiftyWithGain", 50, 100, true, 12, 12},
                                         ModelCase{"FiftyWithoutGain", 50, 100, false, 6, 12},
                                         ModelCase{"Unknown", 13, 20, true, -1, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// For model code 10, the catalogue's larger sizes come first, flagged as not reported by the
// device. The device's own sizes follow, flagged as reported, and the whole list runs largest
// first.
TEST(VideoDevice, OfferedSizesJoinTheCatalogueSizesLargestFirst) {
    UsbRig rig;
    rig.system->AddCamera(
        CameraWith({{V4L2_PIX_FMT_MJPEG, 4208, 3120}, {V4L2_PIX_FMT_MJPEG, 1920, 1080}}));
    FakeCameraSpec spec =
        CameraWith({{V4L2_PIX_FMT_MJPEG, 4208, 3120}, {V4L2_PIX_FMT_MJPEG, 1920, 1080}});
    spec.vid = "aaaa";
    spec.pid = "0029";
    spec.port = "1-3";
    rig.system->AddCamera(spec);
    CVideoDevice catalogue(TestTypes(), rig.system);
    const std::vector<OfferedResolution> offered =
        catalogue.OfferedResolutions(CatalogueRole::Document, 10, "AAAA", "0029", 1);
    const std::vector<std::tuple<int, int, bool>> expected{{5160, 3870, false},
                                                           {4904, 3678, false},
                                                           {4608, 3456, false},
                                                           {4208, 3120, true},
                                                           {1920, 1080, true}};
    ASSERT_EQ(offered.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(std::make_tuple(offered[i].width, offered[i].height, offered[i].deviceReported),
                  expected[i]);
    }
}

// With no device formats at all, even the catalogue's sizes for code 10 are not offered.
TEST(VideoDevice, NoDeviceSizesMeansNoOfferedSizes) {
    UsbRig rig;
    FakeCameraSpec spec = CameraWith({{V4L2_PIX_FMT_YUYV, 640, 480}});
    spec.vid = "aaaa";
    spec.pid = "0029";
    spec.formats.clear();
    rig.system->AddCamera(spec);
    CVideoDevice catalogue(TestTypes(), rig.system);
    EXPECT_TRUE(
        catalogue.OfferedResolutions(CatalogueRole::Document, 10, "AAAA", "0029", 1).empty());
}

// The format list alone does not decide MJPG: POR-12 and POR-05 both list only MJPEG, yet only
// POR-05 answers true.
TEST(VideoDevice, MjpgAndStillPin) {
    UsbRig rig;
    FakeCameraSpec portrait12 = Camera("bbbb", "0012", "1-1");
    FakeCameraSpec portrait5 = Camera("bbbb", "0005", "1-2");
    portrait12.formats = portrait5.formats = {{V4L2_PIX_FMT_MJPEG, 640, 480}};
    FakeCameraSpec raw = Camera("aaaa", "0002", "1-3");
    raw.formats = {{V4L2_PIX_FMT_YUYV, 640, 480}};
    rig.system->AddCamera(portrait12);
    rig.system->AddCamera(portrait5);
    rig.system->AddCamera(raw);
    CVideoDevice catalogue(TestTypes(), rig.system);
    EXPECT_FALSE(catalogue.StreamsMjpg("BBBB", "0012"));
    EXPECT_TRUE(catalogue.StreamsMjpg("BBBB", "0005"));
    EXPECT_FALSE(catalogue.StreamsMjpg("AAAA", "0002"));
    EXPECT_FALSE(catalogue.HasStillPin("AAAA", "0002", 5));
}

struct AnyCameraCase {
    const char* name;
    std::string choice;
    std::string expectedVid;
    int expectedIndex;
};

class VideoDeviceAnyCamera : public testing::TestWithParam<AnyCameraCase> {};

// Only the portrait camera here is catalogued, so the document role goes to an uncatalogued camera
// and gets model code -1. Without a choice, the largest external camera wins: 3333 at 1600x1200,
// ahead of 2222, while the larger built-in camera is passed over. A choice by path or by ids picks
// its camera. A third field picks among cameras with equal ids, so index 1 is the twin. A choice
// that matches nothing falls back to the automatic rule.
TEST_P(VideoDeviceAnyCamera, FillsTheDocumentRoleWithoutCatalogue) {
    UsbRig rig;
    FakeCameraSpec builtIn = CameraWith({{V4L2_PIX_FMT_MJPEG, 1920, 1080}});
    builtIn.vid = "1111";
    builtIn.builtIn = true;
    builtIn.port = "1-1";
    FakeCameraSpec small = CameraWith({{V4L2_PIX_FMT_MJPEG, 640, 480}});
    small.vid = "2222";
    small.port = "1-2";
    FakeCameraSpec large = CameraWith({{V4L2_PIX_FMT_YUYV, 1600, 1200}});
    large.vid = "3333";
    large.port = "1-3";
    FakeCameraSpec portrait = Camera("bbbb", "0005", "1-4");
    portrait.formats = {{V4L2_PIX_FMT_MJPEG, 2592, 1944}};
    FakeCameraSpec twin = small;
    twin.port = "1-5";
    for (const auto& spec : {builtIn, small, large, portrait, twin})
        rig.system->AddCamera(spec);
    CVideoDevice catalogue(TestTypes(), rig.system);
    catalogue.ChooseDocumentCamera(GetParam().choice);
    const CatalogueResult document = catalogue.FindDocumentDevice();
    EXPECT_EQ(document.modelCode, -1);
    EXPECT_EQ(document.vid, GetParam().expectedVid);
    EXPECT_EQ(document.index, GetParam().expectedIndex);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, VideoDeviceAnyCamera,
    testing::Values(AnyCameraCase{"ExternalLargestFirst", "", "3333", 0},
                    AnyCameraCase{"ChosenByPath", "/dev/video0", "1111", 0},
                    AnyCameraCase{"ChosenByIds", "2222:6366", "2222", 0},
                    AnyCameraCase{"ChosenByIdsAndIndex", "2222:6366:1", "2222", 1},
                    AnyCameraCase{"AbsentChoiceLeavesTheCatalogues", "9999:0001", "3333", 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct DefaultSizeCase {
    const char* name;
    int modelCode;
    const char* pid;
    bool found;
    CaptureDefaults expected;
};

class VideoDeviceDefaults : public testing::TestWithParam<DefaultSizeCase> {};

// The defaults start as 1, 2, 3 and must come back unchanged whenever no row matches.
TEST_P(VideoDeviceDefaults, CaptureSizeAndResolution) {
    UsbRig rig;
    CVideoDevice catalogue(TestTypes(), rig.system);
    CaptureDefaults defaults{1, 2, 3};
    EXPECT_EQ(catalogue.DefaultCaptureSize(GetParam().modelCode, "AAAA", GetParam().pid, defaults),
              GetParam().found);
    const CaptureDefaults expected =
        GetParam().found ? GetParam().expected : CaptureDefaults{1, 2, 3};
    EXPECT_EQ(std::tie(defaults.width, defaults.height, defaults.dpi),
              std::tie(expected.width, expected.height, expected.dpi));
}

// Code 6 matches only with pid 0002, giving 3742x2806 at 310 dpi; with 0012 nothing changes. Code
// 10 with DOC-29 gives 5160x3870 at 428, and code 7 has no row.
INSTANTIATE_TEST_SUITE_P(
    Rows, VideoDeviceDefaults,
    testing::Values(DefaultSizeCase{"Doc12", 2, "0012", true, {3742, 2806, 310}},
                    DefaultSizeCase{"OtherOfCodesToThree", 0, "0002", true, {2592, 1944, 215}},
                    DefaultSizeCase{"Code6Doc02", 6, "0002", true, {3742, 2806, 310}},
                    DefaultSizeCase{"Code6Unmatched", 6, "0012", false, {}},
                    DefaultSizeCase{"Code10Doc29", 10, "0029", true, {5160, 3870, 428}},
                    DefaultSizeCase{"Code7", 7, "0002", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Preview size per portrait model code; 401 gives 320x240, and -1 gives -1x-1.
TEST(VideoDevice, PortraitPreviewSizes) {
    EXPECT_EQ(CVideoDevice::PortraitPreviewSize(8), cv::Size(640, 480));
    EXPECT_EQ(CVideoDevice::PortraitPreviewSize(7), cv::Size(1280, 480));
    EXPECT_EQ(CVideoDevice::PortraitPreviewSize(15), cv::Size(1280, 720));
    EXPECT_EQ(CVideoDevice::PortraitPreviewSize(401), cv::Size(320, 240));
    EXPECT_EQ(CVideoDevice::PortraitPreviewSize(-1), cv::Size(-1, -1));
}

// The folder is removed first, so only this catalogue's log is read. The inner block makes sure
// both construction and destruction have written their marker texts before the files are read.
TEST(VideoDevice, NotesItsLifeInTheDiagnosticsLog) {
    const std::filesystem::path folder = TraceLogFolder() / "VideoDeviceLog";
    std::filesystem::remove_all(folder);
    {
        UsbRig rig;
        CVideoDevice catalogue(TestTypes(), rig.system);
    }
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        text += ReadText(entry.path());
    EXPECT_NE(text.find("初始化完成"), std::string::npos);
    EXPECT_NE(text.find("析构完成"), std::string::npos);
}

}  // namespace
}  // namespace lumigrab
