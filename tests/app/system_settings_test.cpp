#include "app/SystemSettings.h"

#include "app/FileSizeLimit.h"
#include "app/IniDocument.h"
#include "app/ScopedEnvironment.h"
#include "app/TempFolder.h"

#include <gtest/gtest.h>
#include <functional>
#include <limits>

namespace lumigrab {
namespace {

using testing::FileSizeLimit;
using testing::ReadWholeFile;
using testing::ScopedEnvironment;
using testing::TempFolder;
using testing::WriteWholeFile;

namespace fs = std::filesystem;

class SystemSettingsTest : public ::testing::Test {
protected:
    fs::path SysIni() const { return folder_ / "Sys.ini"; }

    // A first start on the given file text (nothing when the file is absent).
    SystemSettings StartWith(const std::optional<std::string>& text) {
        if (text)
            WriteWholeFile(SysIni(), *text);
        SystemSettings settings;
        EXPECT_TRUE(settings.OpenFile(SysIni()));
        EXPECT_TRUE(settings.Load());
        return settings;
    }

    IniDocument FileNow() const { return IniDocument::Parse(ReadWholeFile(SysIni())); }

    TempFolder folder_;
};

TEST_F(SystemSettingsTest, FirstStartCreatesFolderAndFileWithEveryKey) {
    const fs::path nested = folder_ / "config" / "lumigrab" / "Sys.ini";
    SystemSettings settings;
    ASSERT_TRUE(settings.OpenFile(nested));
    ASSERT_TRUE(settings.Load());

    const IniDocument file = IniDocument::Parse(ReadWholeFile(nested));
    const std::vector<SettingsEntry> entries = settings.Entries();
    for (const SettingsEntry& entry : entries) {
        EXPECT_EQ(file.Find(entry.section, entry.key), entry.text)
            << entry.section << "." << entry.key;
    }
    EXPECT_EQ(file.Find("PapyrexQt", "Caption"), std::nullopt);

    struct Default {
        const char* section;
        const char* key;
        const char* text;
    };
    for (const Default& d : {
             Default{"IMAGE", "JPGQuality", "70"},
             Default{"IMAGE", "NoiseSize", "5"},
             Default{"SOUND", "Play", "true"},
             Default{"Camera", "AutoExposure", "true"},
             Default{"OTHER", "SRC", "TRUE"},
             Default{"IMAGE", "DATEFOLDER", "1"},
             Default{"Language", "Current", "CN"},
             Default{"FILE", "TypeofImageName", "1"},
             Default{"FILE", "PREFIX", "IMG"},
             Default{"FILE", "PRECHOOSE", "IMG|TXT|JPG"},
             Default{"IMAGE", "XDPI", "-1"},
             Default{"IMAGE", "YDPI", "-1"},
             Default{"IMAGE", "REFDPI", "-1.000000"},
             Default{"Camera", "Exposure", "-3"},
             Default{"WaterMark", "Size", "256"},
             Default{"WaterMark", "Position", "4"},
             Default{"WaterMark", "Color", "255"},
             Default{"WaterMark", "Transparency", "50"},
             Default{"IMAGE", "DocCamWidth", "-1"},
             Default{"Device", "Type", "-1"},
             Default{"POSITION", "Document", "0,0,100,100"},
             Default{"IMAGE", "2IMAGEIN1", "FALSE"},
             Default{"OTHER", "SecondCutPara", ""},
         }) {
        EXPECT_EQ(file.Find(d.section, d.key), d.text) << d.section << "." << d.key;
    }
    EXPECT_EQ(file.Find("FILE", "FOLDPATH"), settings.FOLDPATH);
    EXPECT_FALSE(settings.FOLDPATH.empty());
}

TEST_F(SystemSettingsTest, CanonicalFileIsStableAcrossStarts) {
    StartWith("[image]\njpgquality = 90\n[Mine]\nx=1\n");
    const std::string first = ReadWholeFile(SysIni());
    StartWith(std::nullopt);
    EXPECT_EQ(ReadWholeFile(SysIni()), first);
    EXPECT_EQ(FileNow().Get("IMAGE", "JPGQuality"), "90");
}

// One row of the load rules: the file holds [section] key = text; check() sees the record.
struct LoadCase {
    const char* name;
    const char* section;
    const char* key;
    std::string text;
    std::function<bool(const SystemSettings&)> check;
};

class LoadRuleTest : public SystemSettingsTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadRuleTest, AppliesRuleOfKey) {
    const LoadCase& c = GetParam();
    const SystemSettings settings =
        StartWith("[" + std::string(c.section) + "]\n" + c.key + "=" + c.text + "\n");
    EXPECT_TRUE(c.check(settings)) << c.section << "." << c.key << " = " << c.text;
}

constexpr int kMaxInt = std::numeric_limits<int>::max();

INSTANTIATE_TEST_SUITE_P(
    Table, LoadRuleTest,
    ::testing::Values(
        LoadCase{"Rotation45", "OTHER", "ROTATION", "45", [](auto& s) { return s.ROTATION == 0; }},
        LoadCase{"Rotation450", "OTHER", "ROTATION", "450",
                 [](auto& s) { return s.ROTATION == 0; }},
        LoadCase{"Rotation270", "OTHER", "ROTATION", "270",
                 [](auto& s) { return s.ROTATION == 270; }},
        LoadCase{"Rotation90", "OTHER", "ROTATION", "90", [](auto& s) { return s.ROTATION == 90; }},
        LoadCase{"VideoMp4", "IMAGE", "VDO_FORMAT", "3", [](auto& s) { return s.VDO_FORMAT == 3; }},
        LoadCase{"VideoOutOfRange", "IMAGE", "VDO_FORMAT", "4",
                 [](auto& s) { return s.VDO_FORMAT == 0; }},
        LoadCase{"ImageFormat7", "IMAGE", "IMG_FORMAT", "7",
                 [](auto& s) { return s.IMG_FORMAT == 7; }},
        LoadCase{"ImageFormat8", "IMAGE", "IMG_FORMAT", "8",
                 [](auto& s) { return s.IMG_FORMAT == 0; }},
        LoadCase{"ImageFormatNegative", "IMAGE", "IMG_FORMAT", "-1",
                 [](auto& s) { return s.IMG_FORMAT == 0; }},
        LoadCase{"ImageFormatText", "IMAGE", "IMG_FORMAT", "png",
                 [](auto& s) { return s.IMG_FORMAT == 0; }},
        LoadCase{"PdfOrTif3", "IMAGE", "PDFORTIF", "3", [](auto& s) { return s.PDFORTIF == 0; }},
        LoadCase{"PdfOrTif2", "IMAGE", "PDFORTIF", "2", [](auto& s) { return s.PDFORTIF == 2; }},
        LoadCase{"CropModeHasNoRange", "IMAGE", "CUTPAGETYPE", "7",
                 [](auto& s) { return s.CUTPAGETYPE == 7; }},
        LoadCase{"ShadowLowerCaseIsOff", "IMAGE", "SHADOW", "true",
                 [](auto& s) { return !s.SHADOW; }},
        LoadCase{"ShadowUpperCaseIsOn", "IMAGE", "SHADOW", "TRUE",
                 [](auto& s) { return s.SHADOW; }},
        LoadCase{"PlayUpperCaseIsOff", "SOUND", "Play", "TRUE", [](auto& s) { return !s.Play; }},
        LoadCase{"PlayEmptyIsOn", "SOUND", "Play", "", [](auto& s) { return s.Play; }},
        LoadCase{"AutoExposureFalse", "Camera", "AutoExposure", "false",
                 [](auto& s) { return !s.AutoExposure; }},
        LoadCase{"StillCaptureTrue", "Camera", "StillCapture", "true",
                 [](auto& s) { return s.StillCapture; }},
        LoadCase{"ChannelsUpperCaseIsOff", "IMAGE", "CHANNELS", "TRUE",
                 [](auto& s) { return !s.CHANNELS; }},
        LoadCase{"DateFolderZeroIsOff", "IMAGE", "DATEFOLDER", "0",
                 [](auto& s) { return !s.DATEFOLDER; }},
        LoadCase{"DateFolderNoIsOn", "IMAGE", "DATEFOLDER", "no",
                 [](auto& s) { return s.DATEFOLDER; }},
        LoadCase{"SrcFalseIsOff", "OTHER", "SRC", "FALSE", [](auto& s) { return !s.SRC; }},
        LoadCase{"SrcLowerCaseFalseIsOn", "OTHER", "SRC", "false", [](auto& s) { return s.SRC; }},
        LoadCase{"MergeKeyAnyCase", "OTHER", "MERGE", "TRUE", [](auto& s) { return s.MERGE; }},
        LoadCase{"PictureInPicture", "IMAGE", "2IMAGEIN1", "TRUE",
                 [](auto& s) { return s.TwoIMAGEIN1; }},
        LoadCase{"LanguageTraditional", "Language", "Current", "CNT",
                 [](auto& s) { return s.Current == kTraditionalChinese; }},
        LoadCase{"LanguageEnglish", "Language", "Current", "EN",
                 [](auto& s) { return s.Current == kEnglish; }},
        LoadCase{"LanguageLowerCase", "Language", "Current", "en",
                 [](auto& s) { return s.Current == kSimplifiedChinese; }},
        LoadCase{"NamingZero", "FILE", "TypeofImageName", "0",
                 [](auto& s) { return s.TypeofImageName == 0; }},
        LoadCase{"NamingOtherText", "FILE", "TypeofImageName", "x",
                 [](auto& s) { return s.TypeofImageName == 2; }},
        LoadCase{"ColourBlackAndWhite", "IMAGE", "COLOR", "2",
                 [](auto& s) { return s.COLOR == 2; }},
        LoadCase{"ColourFour", "IMAGE", "COLOR", "4", [](auto& s) { return s.COLOR == 0; }},
        LoadCase{"ColourWithSuffix", "IMAGE", "COLOR", "2x", [](auto& s) { return s.COLOR == 0; }},
        LoadCase{"QualityLeadingDigits", "IMAGE", "JPGQuality", "85%",
                 [](auto& s) { return s.JPGQuality == 85; }},
        LoadCase{"QualityText", "IMAGE", "JPGQuality", "high",
                 [](auto& s) { return s.JPGQuality == 0; }},
        LoadCase{"IndexHugeClamps", "IMAGE", "INDEX", "99999999999999999999",
                 [](auto& s) { return s.INDEX == kMaxInt; }},
        LoadCase{"RefDpiParsed", "IMAGE", "REFDPI", "254.5",
                 [](auto& s) { return s.REFDPI == 254.5f; }},
        LoadCase{"RefDpiHugeClamps", "IMAGE", "REFDPI", "1e999",
                 [](auto& s) { return s.REFDPI == std::numeric_limits<float>::max(); }},
        LoadCase{"DeviceType", "Device", "Type", "5",
                 [](auto& s) { return s.documentDevice.modelCode == 5; }},
        LoadCase{"CameraSize", "IMAGE", "PorCamWidth", "1280",
                 [](auto& s) { return s.portraitDevice.captureWidth == 1280; }},
        LoadCase{"PrintType", "PRINT", "TYPE", "1", [](auto& s) { return s.TYPE == 1; }},
        LoadCase{"DocumentBox", "POSITION", "Document", "10,20,300,400",
                 [](auto& s) { return s.documentPosition == EdgeRect{10, 20, 300, 400}; }},
        LoadCase{"PortraitBox", "POSITION", "Portrait", "10,20,300,400",
                 [](auto& s) { return s.portraitPosition == EdgeRect{10, 20, 300, 400}; }},
        LoadCase{"BoxWithSpaces", "POSITION", "Document", "1, 2, 3, 4",
                 [](auto& s) { return s.documentPosition == EdgeRect{1, 2, 3, 4}; }},
        LoadCase{"BoxTooShortUnchanged", "POSITION", "Document", "10,20",
                 [](auto& s) { return s.documentPosition == EdgeRect{0, 0, 100, 100}; }},
        LoadCase{"LongValueCut", "WaterMark", "Name", std::string(300, 'n'),
                 [](auto& s) { return s.Name == std::string(259, 'n'); }},
        LoadCase{"SecondCutParaIgnoredWhenOff", "OTHER", "SecondCutPara", "p",
                 [](auto& s) { return s.SecondCutPara.empty(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SystemSettingsTest, ReloadRestoresWhatWasSaved) {
    SystemSettings settings = StartWith(std::nullopt);
    settings.VDO_FORMAT = 3;
    settings.REFDPI = 300.25f;
    settings.Color = 0x00FF8800;
    settings.documentPosition = {-5, 6, 700, 800};
    settings.Current = kEnglish;
    settings.DATEFOLDER = false;
    settings.documentDevice.captureWidth = 4160;
    settings.INDEX = 123456;
    ASSERT_TRUE(settings.Save());

    const SystemSettings reloaded = StartWith(std::nullopt);
    EXPECT_EQ(reloaded.VDO_FORMAT, 3);
    EXPECT_EQ(reloaded.REFDPI, 300.25f);
    EXPECT_EQ(reloaded.Color, 0x00FF8800);
    EXPECT_EQ(reloaded.documentPosition, (EdgeRect{-5, 6, 700, 800}));
    EXPECT_EQ(reloaded.Current, kEnglish);
    EXPECT_FALSE(reloaded.DATEFOLDER);
    EXPECT_EQ(reloaded.documentDevice.captureWidth, 4160);
    EXPECT_EQ(reloaded.INDEX, 123456);
}

struct DialogText {
    const char* name;
    std::string text;
};

class DialogTextTest : public SystemSettingsTest,
                       public ::testing::WithParamInterface<DialogText> {};

TEST_P(DialogTextTest, TextSurvivesSaveAndLoadUnchanged) {
    const std::string& text = GetParam().text;
    SystemSettings settings = StartWith(std::nullopt);
    settings.Name = text;
    settings.PREFIX = text.empty() ? "IMG" : text;
    settings.ExtraInfo = text;
    settings.FOLDPATH = (folder_ / ("folder " + text)).string();
    settings.SecondCut = true;
    settings.SecondCutPara = text;
    ASSERT_TRUE(settings.Save());

    const SystemSettings reloaded = StartWith(std::nullopt);
    EXPECT_EQ(reloaded.Name, settings.Name);
    EXPECT_EQ(reloaded.PREFIX, settings.PREFIX);
    EXPECT_EQ(reloaded.ExtraInfo, settings.ExtraInfo);
    EXPECT_EQ(reloaded.FOLDPATH, settings.FOLDPATH);
    EXPECT_EQ(reloaded.SecondCutPara, settings.SecondCutPara);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DialogTextTest,
    ::testing::Values(
        DialogText{"Empty", ""}, DialogText{"SimplifiedChinese", "中文水印"},
        DialogText{"TraditionalChinese", "機密文件"}, DialogText{"English", "Confidential"},
        DialogText{"LeadingSpace", " lead"}, DialogText{"TrailingSpace", "trail "},
        DialogText{"DoubleQuoted", "\"quoted\""}, DialogText{"SingleQuoted", "'single'"},
        DialogText{"EqualsAndSemicolon", "a=b;c"}, DialogText{"SectionLike", "[IMAGE]"},
        DialogText{"VerticalBar", "文件|图片"}, DialogText{"Emoji", "\xF0\x9F\x93\x84"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SystemSettingsTest, SecondCutParaIsWrittenEmptyWhenSecondCutIsOff) {
    SystemSettings settings = StartWith("[OTHER]\nSecondCut=true\nSecondCutPara=0.5\n");
    EXPECT_TRUE(settings.SecondCut);
    EXPECT_EQ(settings.SecondCutPara, "0.5");
    settings.SecondCut = false;
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(FileNow().Find("OTHER", "SecondCutPara"), "");
}

TEST_F(SystemSettingsTest, UnknownKeysAndCaptionSurviveSaves) {
    SystemSettings settings =
        StartWith("; my notes\n[PapyrexQt]\nCaption=Papyrex 文档\n[IMAGE]\nMyOwn=42\nXDPI=200\n");
    EXPECT_EQ(settings.Caption, "Papyrex 文档");
    EXPECT_EQ(settings.XDPI, 200);
    settings.Caption = "changed in memory";
    ASSERT_TRUE(settings.Save());

    const std::string text = ReadWholeFile(SysIni());
    EXPECT_EQ(text.rfind("; my notes\n", 0), 0u);
    const IniDocument file = IniDocument::Parse(text);
    EXPECT_EQ(file.Get("PapyrexQt", "Caption"), "Papyrex 文档");
    EXPECT_EQ(file.Get("IMAGE", "MyOwn"), "42");
    EXPECT_EQ(file.Get("IMAGE", "XDPI"), "200");
}

TEST_F(SystemSettingsTest, DuplicateKeysFirstWinsAndOnlyOneRemains) {
    const SystemSettings settings = StartWith("[IMAGE]\nXDPI=150\nXDPI=600\n[image]\nxdpi=700\n");
    EXPECT_EQ(settings.XDPI, 150);
    const std::string text = ReadWholeFile(SysIni());
    EXPECT_EQ(text.find("600"), std::string::npos);
    EXPECT_EQ(text.find("700"), std::string::npos);
}

TEST_F(SystemSettingsTest, GarbageFileLoadsDefaultsWhereUnusable) {
    std::string garbage = "JPGQuality=5\n\x01\x02\xFF\xFE binary\n[IMAGE\n";
    garbage += "[IMAGE]\nNoiseSize=" + std::string(3 << 20, '7') + "\n";
    garbage += "COLOR=\xC3\x28\nJPGQuality\n==\n[FILE]\nPREFIX=\xFF\xFFok\n";
    const SystemSettings settings = StartWith(garbage);
    EXPECT_EQ(settings.JPGQuality, 70);  // the key outside any section does not count
    EXPECT_EQ(settings.NoiseSize, kMaxInt);
    EXPECT_EQ(settings.COLOR, 0);
    EXPECT_EQ(settings.PREFIX, "\xEF\xBF\xBD\xEF\xBF\xBDok");
    EXPECT_EQ(FileNow().Get("IMAGE", "JPGQuality"), "70");
}

TEST_F(SystemSettingsTest, SaveReducesRotationModulo360) {
    SystemSettings settings = StartWith(std::nullopt);
    settings.ROTATION = 450;
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(settings.ROTATION, 90);
    EXPECT_EQ(FileNow().Get("OTHER", "ROTATION"), "90");
}

TEST_F(SystemSettingsTest, OutOfRangeValuesAreWrittenInCanonicalForm) {
    SystemSettings settings = StartWith(std::nullopt);
    settings.Current = 7;
    settings.TypeofImageName = 5;
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(FileNow().Get("Language", "Current"), "CN");
    EXPECT_EQ(FileNow().Get("FILE", "TypeofImageName"), "2");
}

TEST_F(SystemSettingsTest, CopySavesToTheSameFile) {
    const SystemSettings settings = StartWith(std::nullopt);
    SystemSettings copy = settings;
    copy.XDPI = 321;
    ASSERT_TRUE(copy.Save());
    EXPECT_EQ(FileNow().Get("IMAGE", "XDPI"), "321");
}

TEST_F(SystemSettingsTest, UnwritableLocationRunsOnDefaults) {
    WriteWholeFile(folder_ / "plain-file", "not a folder");
    SystemSettings settings;
    EXPECT_FALSE(settings.OpenFile(folder_ / "plain-file" / "lumigrab" / "Sys.ini"));
    EXPECT_FALSE(settings.Load());
    EXPECT_EQ(settings.JPGQuality, 70);
    EXPECT_EQ(settings.PRECHOOSE, SystemSettings::kDefaultPrefixList);
    EXPECT_FALSE(settings.Save());
}

TEST_F(SystemSettingsTest, FailedSaveKeepsPreviousFile) {
    SystemSettings settings = StartWith(std::nullopt);
    const std::string previous = ReadWholeFile(SysIni());
    settings.Name = std::string(100, 'w');

    {
        FileSizeLimit limit(64);
        EXPECT_FALSE(settings.Save());
    }
    EXPECT_EQ(ReadWholeFile(SysIni()), previous);
}

TEST_F(SystemSettingsTest, EmptyFolderPathBecomesDefaultFolder) {
    const fs::path pictures = folder_ / "pictures";
    ScopedEnvironment environment;
    environment.Set("XDG_PICTURES_DIR", pictures.string());
    const SystemSettings settings = StartWith("[FILE]\nFOLDPATH=\n");

    EXPECT_EQ(settings.FOLDPATH, (pictures / "Folivo").string());
    EXPECT_TRUE(fs::is_directory(pictures / "Folivo"));
}

struct WatermarkCase {
    bool dateMark;
    bool custom;
    const char* expected;
};

class WatermarkTextTest : public ::testing::TestWithParam<WatermarkCase> {};

TEST_P(WatermarkTextTest, CombinesDateAndCustomText) {
    ScopedEnvironment environment;
    environment.Set("TZ", "UTC");
    SystemSettings settings;
    settings.DateMark = GetParam().dateMark;
    settings.Custom = GetParam().custom;
    settings.Name = "机密";
    // 2024-03-05 14:22:33 UTC
    const auto moment = std::chrono::system_clock::from_time_t(1709648553);
    EXPECT_EQ(settings.WatermarkText(moment), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, WatermarkTextTest,
                         ::testing::Values(WatermarkCase{true, false, "2024/03/05-14:22:33"},
                                           WatermarkCase{false, true, "机密"},
                                           WatermarkCase{true, true, "2024/03/05-14:22:33 机密"},
                                           WatermarkCase{false, false, ""}),
                         [](const auto& info) {
                             return std::string(info.param.dateMark ? "Date" : "NoDate") +
                                    (info.param.custom ? "Custom" : "NoCustom");
                         });

}  // namespace
}  // namespace lumigrab
