/*
 * Tests a settings record that OpenFile binds to an INI file and Load reads. On first start, Load
 * creates the folder and a file holding every key, and each load leaves the file in a canonical
 * form. Save writes the record back, and AdvanceIndex claims the next picture number from the file
 * itself, coordinated through a lock file beside it. Each test gets a fresh temporary folder, and
 * StartWith simulates one program start on given raw file text. Checks look at the loaded record
 * and at the file re-parsed from disk. Table-driven suites cover per-key load rules, text round
 * trips and legacy code-page files, followed by failure paths, symlinks, concurrent numbering and
 * the watermark text.
 */
#include "app/SystemSettings.h"

#include "app/FileSizeLimit.h"
#include "app/IniDocument.h"
#include "app/ScopedEnvironment.h"
#include "app/TempFolder.h"
#include "app/Utf8Text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <thread>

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
    // The file sits directly in this test's own temporary folder, so no two tests share settings.
    fs::path SysIni() const { return folder_ / "Sys.ini"; }

    // A first start on the given file text (nothing when the file is absent).
    SystemSettings StartWith(const std::optional<std::string>& text) {
        // With nullopt nothing is written, so Load sees whatever an earlier start in the same test
        // left behind; this is how the tests model a restart.
        if (text)
            WriteWholeFile(SysIni(), *text);
        SystemSettings settings;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void and the record must still be returned.
        EXPECT_TRUE(settings.OpenFile(SysIni()));
        EXPECT_TRUE(settings.Load());
        return settings;
    }

    // Reads the bytes on disk now, independently of any record, so checks see exactly what Load or
    // Save wrote.
    IniDocument FileNow() const { return IniDocument::Parse(ReadWholeFile(SysIni())); }

    TempFolder folder_;
};

TEST_F(SystemSettingsTest, FirstStartCreatesFolderAndFileWithEveryKey) {
    // Neither config nor the folder below it exists yet, so the first start must create every
    // missing parent folder.
    const fs::path nested = folder_ / "config" / "lumigrab" / "Sys.ini";
    SystemSettings settings;
    ASSERT_TRUE(settings.OpenFile(nested));
    ASSERT_TRUE(settings.Load());

    const IniDocument file = IniDocument::Parse(ReadWholeFile(nested));
    const std::vector<SettingsEntry> entries = settings.Entries();
    // Every entry the record reports must appear in the file with identical text, so Entries() and
    // the written file cannot drift apart.
    for (const SettingsEntry& entry : entries) {
        EXPECT_EQ(file.Find(entry.section, entry.key), entry.text)
            << entry.section << "." << entry.key;
    }
    // Caption is not written on a first start; it is only kept when the file already has it (see
    // UnknownKeysAndCaptionSurviveSaves).
    EXPECT_EQ(file.Find("PapyrexQt", "Caption"), std::nullopt);

    // Exact default text per key: boolean spellings differ between keys ("true", "TRUE", "1",
    // "FALSE"), so each key must keep its own form.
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
             Default{"Device", "DocCamera", ""},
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
    // FOLDPATH has no fixed default; it is derived at load time from the environment (see
    // EmptyFolderPathBecomesDefaultFolder), so only consistency and non-emptiness are checked.
    EXPECT_EQ(file.Find("FILE", "FOLDPATH"), settings.FOLDPATH);
    EXPECT_FALSE(settings.FOLDPATH.empty());
}

TEST_F(SystemSettingsTest, CanonicalFileIsStableAcrossStarts) {
    // Lower-case section and key names, spaces around '=' and a section the program does not know
    // are all given. The first start turns this into the canonical file.
    StartWith("[image]\njpgquality = 90\n[Mine]\nx=1\n");
    const std::string first = ReadWholeFile(SysIni());
    // A second start with nothing new written must leave the canonical file byte-for-byte
    // unchanged.
    StartWith(std::nullopt);
    EXPECT_EQ(ReadWholeFile(SysIni()), first);
    // The value 90 given under lower-case names is kept under the canonical section and key.
    EXPECT_EQ(FileNow().Get("IMAGE", "JPGQuality"), "90");
}

// One row of the load rules: the file holds [section] key = text; check() sees the record.
struct LoadCase {
    // Used as the gtest parameter name, so it must be a valid identifier and unique within the
    // table.
    const char* name;
    const char* section;
    const char* key;
    std::string text;
    // Receives the record after a first start on the one-line file built below.
    std::function<bool(const SystemSettings&)> check;
};

class LoadRuleTest : public SystemSettingsTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadRuleTest, AppliesRuleOfKey) {
    const LoadCase& c = GetParam();
    // Builds "[section]\nkey=text\n", so each case tests one key alone against all other defaults.
    const SystemSettings settings =
        StartWith("[" + std::string(c.section) + "]\n" + c.key + "=" + c.text + "\n");
    EXPECT_TRUE(c.check(settings)) << c.section << "." << c.key << " = " << c.text;
}

// Integer values too large for int are clamped to this, both on load and when advancing the index.
constexpr int kMaxInt = std::numeric_limits<int>::max();

// Load rules per key. Values outside a key's allowed set fall back to the default, so ROTATION 450
// becomes 0 here, although Save reduces it modulo 360. Boolean spelling is case-sensitive and read
// differently per key. Integers take leading digits ("85%" gives 85), but COLOR rejects "2x".
// Capture sizes outside a range become -1. A 300-char Name is cut to 259. A box with fewer than
// four numbers keeps its default.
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
        LoadCase{"ChosenCameraServer", "Device", "DocCamera", "http://10.0.0.5:38088/0",
                 [](auto& s) { return s.DocCamera == "http://10.0.0.5:38088/0"; }},
        LoadCase{"ChosenCameraNotASource", "Device", "DocCamera", "http://nowhere",
                 [](auto& s) { return s.DocCamera.empty(); }},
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
        LoadCase{"ChosenCameraByIds", "Device", "DocCamera", "046D:0825:1",
                 [](auto& s) { return s.DocCamera == "046D:0825:1"; }},
        LoadCase{"ChosenCameraByPath", "Device", "PorCamera", "/dev/video2",
                 [](auto& s) { return s.PorCamera == "/dev/video2"; }},
        LoadCase{"ChosenCameraVirtual", "Device", "PorCamera", "demo",
                 [](auto& s) { return s.PorCamera == "demo"; }},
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
                 [](auto& s) { return s.SecondCutPara.empty(); }},
        LoadCase{"IndexNegativeIsZero", "IMAGE", "INDEX", "-5",
                 [](auto& s) { return s.INDEX == 0; }},
        LoadCase{"CameraSizeHugeIsDeviceDefault", "IMAGE", "DocCamWidth", "99999",
                 [](auto& s) { return s.documentDevice.captureWidth == -1; }},
        LoadCase{"CameraSizeLargestIntIsDeviceDefault", "IMAGE", "AdvCamHeight", "2147483647",
                 [](auto& s) { return s.additionalDevice.captureHeight == -1; }},
        LoadCase{"CameraSizeTinyIsDeviceDefault", "IMAGE", "DocCamHeight", "8",
                 [](auto& s) { return s.documentDevice.captureHeight == -1; }},
        LoadCase{"CameraSizeLargestSide", "IMAGE", "DocCamWidth", "16384",
                 [](auto& s) { return s.documentDevice.captureWidth == 16384; }},
        LoadCase{"WatermarkPositionOutOfRange", "WaterMark", "Position", "77",
                 [](auto& s) { return s.Position == 4; }},
        LoadCase{"WatermarkPositionInRange", "WaterMark", "Position", "0",
                 [](auto& s) { return s.Position == 0; }},
        LoadCase{"WatermarkTransparencyNegative", "WaterMark", "Transparency", "-50",
                 [](auto& s) { return s.Transparency == 50; }},
        LoadCase{"WatermarkTransparencyOpaque", "WaterMark", "Transparency", "0",
                 [](auto& s) { return s.Transparency == 0; }},
        LoadCase{"WatermarkSizeZero", "WaterMark", "Size", "0",
                 [](auto& s) { return s.Size == 256; }},
        LoadCase{"WatermarkSizeLargerThanAnyPage", "WaterMark", "Size", "99999",
                 [](auto& s) { return s.Size == 256; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SystemSettingsTest, ReloadRestoresWhatWasSaved) {
    // Values are chosen to exercise a negative box edge, a fractional float, a colour above 16
    // bits, a non-default language, a false flag and a large index.
    SystemSettings settings = StartWith(std::nullopt);
    settings.VDO_FORMAT = 3;
    settings.REFDPI = 300.25f;
    settings.Color = 0x00FF8800;
    settings.documentPosition = {-5, 6, 700, 800};
    settings.Current = kEnglish;
    settings.DATEFOLDER = false;
    settings.documentDevice.captureWidth = 4160;
    settings.INDEX = 123456;
    // The reload below is a separate start on the same file, so only what Save wrote can reach it.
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
    // Each text must come back byte-equal after Save and a restart, including spaces, quotes, '=',
    // ';', brackets and '|' that INI syntax could otherwise trim or interpret.
    const std::string& text = GetParam().text;
    SystemSettings settings = StartWith(std::nullopt);
    settings.Name = text;
    // For the Empty case PREFIX gets "IMG" instead, so only the other fields are round-tripped
    // with empty text.
    settings.PREFIX = text.empty() ? "IMG" : text;
    settings.ExtraInfo = text;
    settings.FOLDPATH = (folder_ / ("folder " + text)).string();
    // Without SecondCut on, SecondCutPara is written empty and ignored on load, so it could not
    // round-trip.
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

// The record keeps "0.5" in memory, but Save writes the parameter empty as soon as SecondCut is
// off.
TEST_F(SystemSettingsTest, SecondCutParaIsWrittenEmptyWhenSecondCutIsOff) {
    SystemSettings settings = StartWith("[OTHER]\nSecondCut=true\nSecondCutPara=0.5\n");
    EXPECT_TRUE(settings.SecondCut);
    EXPECT_EQ(settings.SecondCutPara, "0.5");
    settings.SecondCut = false;
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(FileNow().Find("OTHER", "SecondCutPara"), "");
}

TEST_F(SystemSettingsTest, UnknownKeysAndCaptionSurviveSaves) {
    // A leading comment line, a Caption in another section and an unknown key in a known section
    // must all outlive Save.
    SystemSettings settings =
        StartWith("; my notes\n[PapyrexQt]\nCaption=Papyrex 文档\n[IMAGE]\nMyOwn=42\nXDPI=200\n");
    EXPECT_EQ(settings.Caption, "Papyrex 文档");
    EXPECT_EQ(settings.XDPI, 200);
    // Save writes the file's Caption back, not this in-memory change, as the check on the file
    // below shows.
    settings.Caption = "changed in memory";
    ASSERT_TRUE(settings.Save());

    const std::string text = ReadWholeFile(SysIni());
    // rfind at position 0 checks that the comment is still the very first line of the file.
    EXPECT_EQ(text.rfind("; my notes\n", 0), 0u);
    const IniDocument file = IniDocument::Parse(text);
    EXPECT_EQ(file.Get("PapyrexQt", "Caption"), "Papyrex 文档");
    EXPECT_EQ(file.Get("IMAGE", "MyOwn"), "42");
    EXPECT_EQ(file.Get("IMAGE", "XDPI"), "200");
}

TEST_F(SystemSettingsTest, DuplicateKeysFirstWinsAndOnlyOneRemains) {
    // For a repeated key the first value wins, including a repeat under the same section spelled
    // in another case. Load drops the later copies from the file.
    const SystemSettings settings = StartWith("[IMAGE]\nXDPI=150\nXDPI=600\n[image]\nxdpi=700\n");
    EXPECT_EQ(settings.XDPI, 150);
    const std::string text = ReadWholeFile(SysIni());
    EXPECT_EQ(text.find("600"), std::string::npos);
    EXPECT_EQ(text.find("700"), std::string::npos);
}

TEST_F(SystemSettingsTest, GarbageFileLoadsDefaultsWhereUnusable) {
    // Contains a key before any section, raw control bytes, an unclosed section header and (next
    // line) a 3 << 20 = 3,145,728-digit value.
    std::string garbage = "JPGQuality=5\n\x01\x02\xFF\xFE binary\n[IMAGE\n";
    garbage += "[IMAGE]\nNoiseSize=" + std::string(3 << 20, '7') + "\n";
    // Adds invalid UTF-8 in COLOR and PREFIX, a key without '=' and a line with only "==".
    garbage += "COLOR=\xC3\x28\nJPGQuality\n==\n[FILE]\nPREFIX=\xFF\xFFok\n";
    const SystemSettings settings = StartWith(garbage);
    EXPECT_EQ(settings.JPGQuality, 70);  // the key outside any section does not count
    // The 3-million-digit number clamps to kMaxInt instead of failing the load.
    EXPECT_EQ(settings.NoiseSize, kMaxInt);
    // An undecodable value counts as non-numeric, so COLOR falls back to 0.
    EXPECT_EQ(settings.COLOR, 0);
    // Invalid bytes are replaced while the readable tail "ok" is kept.
    EXPECT_EQ(settings.PREFIX, "\xEF\xBF\xBD\xEF\xBF\xBDok");
    // The sectionless JPGQuality=5 was ignored, so the file carries the default 70.
    EXPECT_EQ(FileNow().Get("IMAGE", "JPGQuality"), "70");
}

TEST_F(SystemSettingsTest, SaveReducesRotationModulo360) {
    SystemSettings settings = StartWith(std::nullopt);
    // Load would turn 450 into 0, but Save reduces it (450 % 360 = 90) and updates the record as
    // well as the file.
    settings.ROTATION = 450;
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(settings.ROTATION, 90);
    EXPECT_EQ(FileNow().Get("OTHER", "ROTATION"), "90");
}

TEST_F(SystemSettingsTest, OutOfRangeValuesAreWrittenInCanonicalForm) {
    SystemSettings settings = StartWith(std::nullopt);
    // Out-of-range values are written as the value Load would produce: language 7 as "CN", naming
    // type 5 as "2", the same result as text "x" in the load table.
    settings.Current = 7;
    settings.TypeofImageName = 5;
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(FileNow().Get("Language", "Current"), "CN");
    EXPECT_EQ(FileNow().Get("FILE", "TypeofImageName"), "2");
}

TEST_F(SystemSettingsTest, CopySavesToTheSameFile) {
    const SystemSettings settings = StartWith(std::nullopt);
    // A copy keeps the binding to the same file, so its Save writes where the original was loaded
    // from.
    SystemSettings copy = settings;
    copy.XDPI = 321;
    ASSERT_TRUE(copy.Save());
    EXPECT_EQ(FileNow().Get("IMAGE", "XDPI"), "321");
}

TEST_F(SystemSettingsTest, UnwritableLocationRunsOnDefaults) {
    // Using a regular file as a folder in the path makes folder creation fail.
    WriteWholeFile(folder_ / "plain-file", "not a folder");
    SystemSettings settings;
    // OpenFile, Load and Save each report false, while the record still runs on its defaults.
    EXPECT_FALSE(settings.OpenFile(folder_ / "plain-file" / "lumigrab" / "Sys.ini"));
    EXPECT_FALSE(settings.Load());
    EXPECT_EQ(settings.JPGQuality, 70);
    EXPECT_EQ(settings.PRECHOOSE, SystemSettings::kDefaultPrefixList);
    EXPECT_FALSE(settings.Save());
}

TEST_F(SystemSettingsTest, FailedSaveKeepsPreviousFile) {
    SystemSettings settings = StartWith(std::nullopt);
    const std::string previous = ReadWholeFile(SysIni());
    // 100 characters of Name push the file past the 64-byte limit set below.
    settings.Name = std::string(100, 'w');

    {
        // The limit is scoped to this block, so only this Save is affected and the read below is
        // not.
        FileSizeLimit limit(64);
        EXPECT_FALSE(settings.Save());
    }
    // The failed Save must leave the earlier file byte-identical rather than truncated.
    EXPECT_EQ(ReadWholeFile(SysIni()), previous);
}

TEST_F(SystemSettingsTest, EmptyFolderPathBecomesDefaultFolder) {
    const fs::path pictures = folder_ / "pictures";
    // Restores the environment when the test ends, so the changed XDG_PICTURES_DIR does not leak
    // into other tests.
    ScopedEnvironment environment;
    environment.Set("XDG_PICTURES_DIR", pictures.string());
    const SystemSettings settings = StartWith("[FILE]\nFOLDPATH=\n");

    // An empty FOLDPATH is replaced by a fixed subfolder of the pictures folder, which Load also
    // creates.
    EXPECT_EQ(settings.FOLDPATH, (pictures / "Folivo").string());
    EXPECT_TRUE(fs::is_directory(pictures / "Folivo"));
}

TEST_F(SystemSettingsTest, CaptureSizeBeyondThePixelLimitIsDeviceDefault) {
    // 16384 alone is an accepted side (see CameraSizeLargestSide), but 16384 × 16384 exceeds the
    // pixel limit, so both sides of the document camera become -1. 4608 × 3456 passes.
    const SystemSettings settings = StartWith(
        "[IMAGE]\nDocCamWidth=16384\nDocCamHeight=16384\nPorCamWidth=4608\n"
        "PorCamHeight=3456\n");
    EXPECT_EQ(settings.documentDevice.captureWidth, -1);
    EXPECT_EQ(settings.documentDevice.captureHeight, -1);
    EXPECT_EQ(settings.portraitDevice.captureWidth, 4608);
    EXPECT_EQ(settings.portraitDevice.captureHeight, 3456);
}

TEST_F(SystemSettingsTest, IndexIsTakenFromTheFileAndAdvancedThere) {
    // Both records load INDEX 3 from the same file.
    SystemSettings first = StartWith("[IMAGE]\nINDEX=3\n");
    SystemSettings second = StartWith(std::nullopt);
    // The first claim gets 3 and leaves 4 in the file.
    EXPECT_EQ(first.AdvanceIndex().index, 3);
    // The second record still holds 3; the file knows better.
    const IndexClaim claim = second.AdvanceIndex();
    // AdvanceIndex reads the stored value rather than the record's stale 3, claims 4 and stores 5
    // in both record and file.
    EXPECT_EQ(claim.index, 4);
    EXPECT_TRUE(claim.stored);
    EXPECT_EQ(second.INDEX, 5);
    EXPECT_EQ(FileNow().Get("IMAGE", "INDEX"), "5");
}

TEST_F(SystemSettingsTest, WholeRecordSaveNeverLowersTheStoredIndex) {
    // The desktop record holds INDEX 3, while the capture record claims 3, 4, 5 and 6, leaving 7
    // in the file.
    SystemSettings desktop = StartWith("[IMAGE]\nINDEX=3\n");
    SystemSettings capture = StartWith(std::nullopt);
    for (int i = 0; i < 4; ++i)
        capture.AdvanceIndex();
    desktop.XDPI = 300;
    // Save keeps the larger of the stored and in-memory index, so it writes 7 rather than 3,
    // updates the record, and still saves the changed XDPI.
    ASSERT_TRUE(desktop.Save());
    EXPECT_EQ(desktop.INDEX, 7);
    EXPECT_EQ(FileNow().Get("IMAGE", "INDEX"), "7");
    EXPECT_EQ(FileNow().Get("IMAGE", "XDPI"), "300");
}

TEST_F(SystemSettingsTest, ParallelAdvancesNeverShareAnIndex) {
    const SystemSettings loaded = StartWith(std::nullopt);
    // 4 threads × 25 claims = 100 claims against the default starting index 0.
    constexpr int kThreads = 4, kEach = 25;
    std::vector<std::vector<int>> taken(kThreads);
    {
        // Leaving this block destroys the jthreads, which joins them before the results are read.
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                // Each thread works on its own copy, so only the file and its lock can keep the
                // claims apart.
                SystemSettings mine = loaded;  // each its own record, one file
                for (int i = 0; i < kEach; ++i)
                    taken[t].push_back(mine.AdvanceIndex().index);
            });
        }
    }
    std::vector<int> all;
    for (const auto& indices : taken)
        all.insert(all.end(), indices.begin(), indices.end());
    std::sort(all.begin(), all.end());
    std::vector<int> expected(kThreads * kEach);
    for (int i = 0; i < kThreads * kEach; ++i)
        expected[i] = i;
    // Sorted claims must be exactly 0..99: no duplicates and no gaps.
    EXPECT_EQ(all, expected);
    EXPECT_EQ(FileNow().Get("IMAGE", "INDEX"), std::to_string(kThreads * kEach));
}

TEST_F(SystemSettingsTest, IndexStaysAtTheLargestNumber) {
    // 2147483646 is kMaxInt - 1, so the second claim reaches the maximum.
    SystemSettings settings = StartWith("[IMAGE]\nINDEX=2147483646\n");
    EXPECT_EQ(settings.AdvanceIndex().index, kMaxInt - 1);
    EXPECT_EQ(settings.AdvanceIndex().index, kMaxInt);
    // At the maximum the claim repeats kMaxInt instead of overflowing.
    EXPECT_EQ(settings.AdvanceIndex().index, kMaxInt);
    EXPECT_EQ(settings.INDEX, kMaxInt);
    EXPECT_EQ(FileNow().Get("IMAGE", "INDEX"), "2147483647");
}

TEST_F(SystemSettingsTest, LockFileLiesBesideTheFileALinkPointsAt) {
    fs::create_directories(folder_ / "real");
    // Sys.ini is a symbolic link to a file that does not exist yet, so the first start creates the
    // target through the link.
    fs::create_symlink(folder_ / "real" / "Sys.ini", SysIni());
    SystemSettings settings = StartWith(std::nullopt);
    settings.AdvanceIndex();
    // Writing through the link must not replace the link with a regular file.
    EXPECT_TRUE(fs::is_symlink(SysIni()));
    // The lock goes beside the link's target, so any other path linking to the same file uses the
    // same lock.
    EXPECT_TRUE(fs::is_regular_file(folder_ / "real" / "Sys.ini.lock"));
    EXPECT_FALSE(fs::exists(folder_ / "Sys.ini.lock"));
}

// A Sys.ini written on Windows in the code page of its language.
struct LegacyCase {
    const char* name;
    std::string bytes;
    const char* folder;
    const char* prefix;
};

class LegacyFileTest : public SystemSettingsTest,
                       public ::testing::WithParamInterface<LegacyCase> {};

TEST_P(LegacyFileTest, IsReadInItsCodePageAndSavedAsUtf8) {
    const LegacyCase& c = GetParam();
    // The file is not UTF-8. It is decoded in a code page picked by its language setting (the Big5
    // case sets Current=CNT), and Load rewrites it as UTF-8.
    const SystemSettings settings = StartWith(c.bytes);
    EXPECT_EQ(settings.FOLDPATH, c.folder);
    EXPECT_EQ(settings.PREFIX, c.prefix);
    const std::string text = ReadWholeFile(SysIni());
    EXPECT_TRUE(IsValidUtf8(text));
    EXPECT_EQ(FileNow().Get("FILE", "FOLDPATH"), c.folder);
    EXPECT_EQ(FileNow().Get("FILE", "PREFIX"), c.prefix);
    // Read once: the next start finds UTF-8 and keeps it.
    EXPECT_EQ(StartWith(std::nullopt).PREFIX, c.prefix);
}

// Both files use CRLF line endings; the expected strings are the same paths and prefixes in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    CodePages, LegacyFileTest,
    ::testing::Values(
        LegacyCase{"Gbk", "[FILE]\r\nFOLDPATH=D:\\\xC9\xA8\xC3\xE8\r\nPREFIX=\xB7\xA2\xC6\xB1\r\n",
                   "D:\\扫描", "发票"},
        LegacyCase{"Big5WhenTraditional",
                   "[Language]\r\nCurrent=CNT\r\n[FILE]\r\nFOLDPATH=D:\\\xB1\xBD\xB4\x79\r\n"
                   "PREFIX=\xB5\x6F\xB2\xBC\r\n",
                   "D:\\掃描", "發票"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SystemSettingsTest, FolderPathThatIsNotUtf8ComesBackAsTheSamePath) {
    SystemSettings settings = StartWith(std::nullopt);
    // The path contains bytes that are not valid UTF-8.
    const std::string latin1 = (folder_ / "Bilder-\xE9t\xE9 <1>").string();
    settings.FOLDPATH = latin1;
    ASSERT_TRUE(settings.Save());
    // The file stays valid UTF-8, yet the next start recovers the exact original bytes, so the
    // path is stored in a reversible form.
    EXPECT_TRUE(IsValidUtf8(ReadWholeFile(SysIni())));
    EXPECT_EQ(StartWith(std::nullopt).FOLDPATH, latin1);
}

TEST_F(SystemSettingsTest, DefaultFolderThatIsNotUtf8IsCreatedOnce) {
    const fs::path pictures = folder_ / "Bilder-\xE9t\xE9";
    ScopedEnvironment environment;
    environment.Set("XDG_PICTURES_DIR", pictures.string());
    // The default folder is derived from a pictures path that is not valid UTF-8; both starts must
    // agree on it.
    const std::string first = StartWith(std::nullopt).FOLDPATH;
    const std::string second = StartWith(std::nullopt).FOLDPATH;
    EXPECT_EQ(first, (pictures / "Folivo").string());
    EXPECT_EQ(second, first);
    // Only the pictures folder may exist, with the created subfolder inside it, so the second
    // start made no differently encoded twin.
    int folders = 0;
    for (const auto& entry : fs::directory_iterator(folder_.Path()))
        folders += entry.is_directory();
    EXPECT_EQ(folders, 1);
}

TEST_F(SystemSettingsTest, LongFolderPathIsNotCut) {
    SystemSettings settings = StartWith(std::nullopt);
    // Over 400 characters, far beyond the 259-character cut applied to Name in the load table;
    // FOLDPATH must not be cut.
    const std::string deep = (folder_ / std::string(200, 'a') / std::string(200, 'b')).string();
    settings.FOLDPATH = deep;
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(StartWith(std::nullopt).FOLDPATH, deep);
}

TEST_F(SystemSettingsTest, FifoIsNeitherReadNorReplaced) {
    // A FIFO at the settings path is not a regular file; opening it for reading could block until
    // a writer appears.
    ASSERT_EQ(::mkfifo(SysIni().c_str(), 0600), 0);
    SystemSettings settings;
    // Both calls refuse the FIFO, the record keeps its defaults, and the FIFO is left in place.
    EXPECT_FALSE(settings.OpenFile(SysIni()));
    EXPECT_FALSE(settings.Load());
    EXPECT_EQ(settings.JPGQuality, 70);
    EXPECT_TRUE(fs::is_fifo(SysIni()));
}

struct WatermarkCase {
    bool dateMark;
    bool custom;
    const char* expected;
};

// Needs no file: WatermarkText only combines fields of an unbound record.
class WatermarkTextTest : public ::testing::TestWithParam<WatermarkCase> {};

TEST_P(WatermarkTextTest, CombinesDateAndCustomText) {
    ScopedEnvironment environment;
    // Makes the local-time formatting deterministic whatever the machine's zone.
    environment.Set("TZ", "UTC");
    SystemSettings settings;
    settings.DateMark = GetParam().dateMark;
    settings.Custom = GetParam().custom;
    settings.Name = "机密";
    // 2024-03-05 14:22:33 UTC
    const auto moment = std::chrono::system_clock::from_time_t(1709648553);
    EXPECT_EQ(settings.WatermarkText(moment), GetParam().expected);
}

// The date and the custom text are joined by one space; with both off the text is empty.
INSTANTIATE_TEST_SUITE_P(Table, WatermarkTextTest,
                         ::testing::Values(WatermarkCase{true, false, "2024/03/05-14:22:33"},
                                           WatermarkCase{false, true, "机密"},
                                           WatermarkCase{true, true, "2024/03/05-14:22:33 机密"},
                                           WatermarkCase{false, false, ""}),
                         [](const auto& info) {
                             // Builds names such as DateNoCustom from the two flags.
                             return std::string(info.param.dateMark ? "Date" : "NoDate") +
                                    (info.param.custom ? "Custom" : "NoCustom");
                         });

}  // namespace
}  // namespace lumigrab
