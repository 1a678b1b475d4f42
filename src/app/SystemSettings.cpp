/*
 * Loads, normalises and writes back the program's INI settings. SettingsReader wraps one snapshot
 * of the file and turns raw text into field values, with fallbacks and range checks. Load reads
 * every field that way and ends with Save, so the file is rewritten in normalised form right after
 * reading. Save and AdvanceIndex both take the IniFileLock, re-read the file and merge into it, so
 * other keys survive and the stored INDEX never goes backwards. OpenFile sets the path that all
 * three go through via file_.
 */
#include "app/SystemSettings.h"

#include "app/DefaultFolder.h"
#include "app/IniFileEncoding.h"
#include "app/IniFileLock.h"
#include "app/LeadingNumber.h"
#include "camera/CameraSource.h"
#include "imaging/PixelLimit.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <limits>

namespace lumigrab {
namespace {

namespace fs = std::filesystem;

// Reads values from one snapshot of the file with the load rules' building blocks.
class SettingsReader {
public:
    // Holds only a reference: the document must outlive the reader, as Load's local document does.
    explicit SettingsReader(const IniDocument& document) : document_(document) {}

    std::string Text(const char* section, const char* key) const {
        return document_.Get(section, key);
    }
    // A path key: unescaped (IniFileEncoding.h) and never cut, so it names the stored path.
    std::string Path(const char* section, const char* key) const {
        return UnescapePathValue(document_.Get(section, key, kMaxPathValueCharacters));
    }
    std::string TextOr(const char* section, const char* key, const char* fallback) const {
        std::string value = Text(section, key);
        // A key that is present but empty reads the same as a missing one and gets the fallback.
        return value.empty() ? fallback : value;
    }
    int Number(const char* section, const char* key, int fallback) const {
        const std::string value = Text(section, key);
        // Only an empty value takes the fallback; any other text goes through LeadingInt, even if
        // it does not start with a number.
        return value.empty() ? fallback : LeadingInt(value);
    }
    int NumberInRange(const char* section, const char* key, int low, int high) const {
        // The fallback of 0 lies inside each range this form is used with here (IMG_FORMAT,
        // VDO_FORMAT and PDFORTIF all start at 0).
        return NumberInRange(section, key, low, high, 0);
    }
    // Empty, unparsable as a value in range, or outside it: the fallback.
    int NumberInRange(const char* section, const char* key, int low, int high, int fallback) const {
        const std::string text = Text(section, key);
        const int value = text.empty() ? fallback : LeadingInt(text);
        // A fallback that lies inside the range is returned as it is. For example, a stored
        // Position of 9 gives 4.
        return value >= low && value <= high ? value : fallback;
    }
    // A capture size: a side outside kMinCaptureSide..kMaxCaptureSide is the device's own
    // (-1), and two sides beyond the pixel limit together are both the device's own.
    void CaptureSize(const char* widthKey, const char* heightKey, DeviceDescriptor& device) const {
        const auto side = [this](const char* key) {
            // A missing key gives -1, and the range check maps any other out-of-range side to -1
            // as well.
            const int value = Number("IMAGE", key, -1);
            return value >= kMinCaptureSide && value <= kMaxCaptureSide ? value : -1;
        };
        int width = side(widthKey);
        int height = side(heightKey);
        // Checked only when both sides are stored. A pair that IsUsableCaptureSize refuses is
        // reset together, so a device never keeps half of a stored size.
        if (width > 0 && height > 0 && !IsUsableCaptureSize(width, height))
            width = height = -1;
        device.captureWidth = width;
        device.captureHeight = height;
    }
    // Flags compare case-sensitively with their own literal.
    bool Is(const char* section, const char* key, std::string_view literal) const {
        // The comparison is exact: a stored "true" does not match the literal "TRUE". Each flag is
        // written by Entries in the case Load reads it with, except MERGE.
        return Text(section, key) == literal;
    }
    // "left,top,right,bottom"; a value without all four parts leaves the rectangle as it is.
    void Rectangle(const char* section, const char* key, EdgeRect& rect) const {
        const std::string value = Text(section, key);
        std::array<std::size_t, 3> commas{};
        std::size_t from = 0;
        // All three commas must be found before anything is assigned, so a short value such as
        // "1,2,3" leaves the rectangle untouched.
        for (std::size_t& comma : commas) {
            comma = value.find(',', from);
            if (comma == std::string::npos)
                return;
            from = comma + 1;
        }
        const std::string_view text = value;
        // Each part is read by LeadingInt from the start of the value or just after its comma;
        // "10,20,300,400" gives left 10, top 20, right 300 and bottom 400.
        rect = {LeadingInt(text), LeadingInt(text.substr(commas[0] + 1)),
                LeadingInt(text.substr(commas[1] + 1)), LeadingInt(text.substr(commas[2] + 1))};
    }

private:
    // Escaped, a path of PATH_MAX bytes takes up to four characters per byte.
    static constexpr std::size_t kMaxPathValueCharacters = 4 * PATH_MAX;

    const IniDocument& document_;
};

// The index the file holds: never negative, 0 when missing.
int StoredIndex(const IniDocument& document) {
    // A missing or negative stored index reads as 0.
    return std::max(0, LeadingInt(document.Get("IMAGE", "INDEX")));
}

const char* Boolean(bool on, bool upperCase) {
    if (upperCase)
        return on ? "TRUE" : "FALSE";
    return on ? "true" : "false";
}

std::string Upper(bool on) {
    return Boolean(on, true);
}
std::string Lower(bool on) {
    return Boolean(on, false);
}

std::string Decimal(int value) {
    return std::to_string(value);
}

// "%f" without the locale: six decimals and always a point.
std::string SixDecimals(float value) {
    // to_chars ignores the locale, so a locale with a decimal comma still writes a point: 1.5f
    // gives "1.500000". 64 characters hold even the largest float in fixed form, which has 39
    // integer digits plus a sign, a point and six decimals.
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                      static_cast<double>(value), std::chars_format::fixed, 6);
    return std::string(buffer.data(), result.ptr);
}

std::string RectangleText(const EdgeRect& rect) {
    return Decimal(rect.left) + ',' + Decimal(rect.top) + ',' + Decimal(rect.right) + ',' +
           Decimal(rect.bottom);
}

const char* LanguageCode(int language) {
    // Every other value, simplified Chinese included, is written as "CN", which LanguageFromCode
    // reads back as kSimplifiedChinese.
    switch (language) {
        case kTraditionalChinese:
            return "CNT";
        case kEnglish:
            return "EN";
        default:
            return "CN";
    }
}

int NamingRuleFromText(const std::string& text) {
    // Missing text means rule 1 and "0" means rule 0; any other text, "2" or not, is rule 2.
    // Entries writes the same three values back.
    if (text.empty() || text == "1")
        return 1;
    return text == "0" ? 0 : 2;
}

int ColourModeFromText(const std::string& text) {
    // Only the exact texts "1", "2" and "3" count; "01" or "3 " give 0.
    if (text == "1" || text == "2" || text == "3")
        return text[0] - '0';
    return 0;
}

bool IsRightAngle(int degrees) {
    return degrees == 0 || degrees == 90 || degrees == 180 || degrees == 270;
}

bool CreateEmptyFile(const fs::path& path) {
    std::error_code error;
    // A failure to create the folders is ignored here; the open below then fails and reports it.
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), error);
    // O_CREAT without O_TRUNC leaves any existing content alone, and the umask trims the 0666
    // mode.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

}  // namespace

int LanguageFromCode(const std::string& code) {
    if (code == "CNT")
        return kTraditionalChinese;
    if (code == "EN")
        return kEnglish;
    return kSimplifiedChinese;
}

// CanHoldSettings gates the path. If the first SetPath fails, an empty file (with its folders) is
// created and SetPath is tried one more time.
bool SystemSettings::OpenFile(const fs::path& path) {
    if (!CanHoldSettings(path))
        return false;
    if (file_.SetPath(path))
        return true;
    return CreateEmptyFile(path) && file_.SetPath(path);
}

bool SystemSettings::Load() {
    // An unreadable file loads as an empty document, so every field takes its fallback.
    const IniDocument document = file_.ReadDocument().value_or(IniDocument{});
    const SettingsReader in(document);

    FOLDPATH = in.Path("FILE", "FOLDPATH");
    if (FOLDPATH.empty())
        FOLDPATH = DefaultFolder();
    PREFIX = in.TextOr("FILE", "PREFIX", "IMG");
    PRECHOOSE = in.TextOr("FILE", "PRECHOOSE", kDefaultPrefixList);
    INDEX = StoredIndex(document);
    TypeofImageName = NamingRuleFromText(in.Text("FILE", "TypeofImageName"));
    XDPI = in.Number("IMAGE", "XDPI", -1);
    YDPI = in.Number("IMAGE", "YDPI", -1);
    const std::string referenceDpi = in.Text("IMAGE", "REFDPI");
    // A missing REFDPI is -1; any other text goes through LeadingFloat.
    REFDPI = referenceDpi.empty() ? -1.0f : LeadingFloat(referenceDpi);
    JPGQuality = in.Number("IMAGE", "JPGQuality", 70);
    const std::string play = in.Text("SOUND", "Play");
    // Play and AutoExposure default to on. Any stored value other than "true", including "TRUE",
    // turns them off.
    Play = play.empty() || play == "true";
    const std::string autoExposure = in.Text("Camera", "AutoExposure");
    AutoExposure = autoExposure.empty() || autoExposure == "true";
    Exposure = in.Number("Camera", "Exposure", -3);
    NoiseSize = in.Number("IMAGE", "NoiseSize", 5);
    in.CaptureSize("DocCamWidth", "DocCamHeight", documentDevice);
    in.CaptureSize("PorCamWidth", "PorCamHeight", portraitDevice);
    in.CaptureSize("AdvCamWidth", "AdvCamHeight", additionalDevice);
    TYPE = in.Number("PRINT", "TYPE", 0);
    CutLeft = in.Number("IMAGE", "CutLeft", 0);
    CutTop = in.Number("IMAGE", "CutTop", 0);
    CutRight = in.Number("IMAGE", "CutRight", 0);
    CutBottom = in.Number("IMAGE", "CutBottom", 0);
    CUTPAGETYPE = in.Number("IMAGE", "CUTPAGETYPE", 0);
    ISMUTICUTPAGE = in.Is("IMAGE", "ISMUTICUTPAGE", "TRUE");
    DateMark = in.Is("WaterMark", "DateMark", "TRUE");
    Custom = in.Is("WaterMark", "Custom", "TRUE");
    Name = in.Text("WaterMark", "Name");
    Color = in.Number("WaterMark", "Color", 255);
    // Values the watermark cannot be drawn with would drop every captured page.
    Position = in.NumberInRange("WaterMark", "Position", 0, 4, 4);
    Size = in.NumberInRange("WaterMark", "Size", 1, kMaxImageSide, 256);
    Transparency = in.NumberInRange("WaterMark", "Transparency", 0, 100, 50);
    // These three use the four-argument form, so anything outside the range reads as 0.
    IMG_FORMAT = in.NumberInRange("IMAGE", "IMG_FORMAT", 0, 7);
    VDO_FORMAT = in.NumberInRange("IMAGE", "VDO_FORMAT", 0, 3);
    PDFORTIF = in.NumberInRange("IMAGE", "PDFORTIF", 0, 2);
    SHADOW = in.Is("IMAGE", "SHADOW", "TRUE");
    TwoIMAGEIN1 = in.Is("IMAGE", "2IMAGEIN1", "TRUE");
    ENGOCR = in.Is("OTHER", "ENGOCR", "TRUE");
    DOCCHECK = in.Is("IMAGE", "DOCCHECK", "TRUE");
    DEFORMATION = in.Is("IMAGE", "DEFORMATION", "TRUE");
    MULTIDOC = in.Is("IMAGE", "MULTIDOC", "TRUE");
    BARCODETOFILE = in.Is("IMAGE", "BARCODETOFILE", "TRUE");
    // Any angle other than 0, 90, 180 or 270, such as 45 or -90, becomes 0.
    ROTATION = LeadingInt(in.Text("OTHER", "ROTATION"));
    if (!IsRightAngle(ROTATION))
        ROTATION = 0;
    MERGE = in.Is("OTHER", "Merge", "TRUE");
    RECOGNIZE = in.Is("OTHER", "RECOGNIZE", "TRUE");
    COLOR = ColourModeFromText(in.Text("IMAGE", "COLOR"));
    in.Rectangle("POSITION", "Document", documentPosition);
    in.Rectangle("POSITION", "Portrait", portraitPosition);
    // SRC is on unless exactly "FALSE" is stored, and DATEFOLDER is on unless exactly "0" is
    // stored; a stored "FALSE" keeps the date folder on.
    SRC = !in.Is("OTHER", "SRC", "FALSE");
    Current = LanguageFromCode(in.Text("Language", "Current"));
    DATEFOLDER = !in.Is("IMAGE", "DATEFOLDER", "0");
    CHANNELS = in.Is("IMAGE", "CHANNELS", "true");
    StillCapture = in.Is("Camera", "StillCapture", "true");
    MJPGMODE = in.Is("OTHER", "MJPGMODE", "TRUE");
    Caption = in.Text("PapyrexQt", "Caption");
    KEYFUNC = in.Number("OTHER", "KEYFUNC", 0);
    documentDevice.modelCode = in.Number("Device", "Type", -1);
    const auto cameraSource = [&](const char* key) {
        std::string text = in.Text("Device", key);
        // A source text that ParseCameraSource refuses is kept as empty, so the stored key is
        // cleared by the Save at the end of Load.
        return ParseCameraSource(text) ? text : std::string();
    };
    DocCamera = cameraSource("DocCamera");
    PorCamera = cameraSource("PorCamera");
    ExtraInfo = in.Text("OTHER", "ExtraInfo");
    SecondCut = in.Is("OTHER", "SecondCut", "true");
    // While SecondCut is off, SecondCutPara keeps its value in memory, and Entries writes it as
    // empty.
    if (SecondCut)
        SecondCutPara = in.Text("OTHER", "SecondCutPara");

    // Loading therefore rewrites the file with every key in its normalised form, and the result of
    // Load is the result of that write.
    return Save();
}

std::vector<SettingsEntry> SystemSettings::Entries() const {
    // Every key Save writes comes from this list, and values are normalised on the way out: a
    // naming rule outside 0 and 1 is written as 2, and the rotation is taken modulo 360.
    return {
        {"FILE", "FOLDPATH", EscapePathValue(FOLDPATH)},
        {"IMAGE", "XDPI", Decimal(XDPI)},
        {"IMAGE", "YDPI", Decimal(YDPI)},
        {"IMAGE", "REFDPI", SixDecimals(REFDPI)},
        {"IMAGE", "JPGQuality", Decimal(JPGQuality)},
        {"SOUND", "Play", Lower(Play)},
        {"FILE", "TypeofImageName",
         Decimal(TypeofImageName == 0 || TypeofImageName == 1 ? TypeofImageName : 2)},
        {"IMAGE", "INDEX", Decimal(INDEX)},
        {"FILE", "PREFIX", PREFIX},
        {"FILE", "PRECHOOSE", PRECHOOSE},
        {"Camera", "Exposure", Decimal(Exposure)},
        {"Camera", "StillCapture", Lower(StillCapture)},
        {"Camera", "AutoExposure", Lower(AutoExposure)},
        {"IMAGE", "NoiseSize", Decimal(NoiseSize)},
        {"IMAGE", "DocCamWidth", Decimal(documentDevice.captureWidth)},
        {"IMAGE", "DocCamHeight", Decimal(documentDevice.captureHeight)},
        {"IMAGE", "PorCamWidth", Decimal(portraitDevice.captureWidth)},
        {"IMAGE", "PorCamHeight", Decimal(portraitDevice.captureHeight)},
        {"IMAGE", "AdvCamWidth", Decimal(additionalDevice.captureWidth)},
        {"IMAGE", "AdvCamHeight", Decimal(additionalDevice.captureHeight)},
        {"IMAGE", "CutLeft", Decimal(CutLeft)},
        {"IMAGE", "CutTop", Decimal(CutTop)},
        {"IMAGE", "CutRight", Decimal(CutRight)},
        {"IMAGE", "CutBottom", Decimal(CutBottom)},
        {"WaterMark", "DateMark", Upper(DateMark)},
        {"WaterMark", "Custom", Upper(Custom)},
        {"WaterMark", "Name", Name},
        {"WaterMark", "Color", Decimal(Color)},
        {"WaterMark", "Position", Decimal(Position)},
        {"WaterMark", "Size", Decimal(Size)},
        {"WaterMark", "Transparency", Decimal(Transparency)},
        {"IMAGE", "IMG_FORMAT", Decimal(IMG_FORMAT)},
        {"IMAGE", "VDO_FORMAT", Decimal(VDO_FORMAT)},
        {"PRINT", "TYPE", Decimal(TYPE)},
        {"IMAGE", "PDFORTIF", Decimal(PDFORTIF)},
        {"IMAGE", "CUTPAGETYPE", Decimal(CUTPAGETYPE)},
        {"IMAGE", "SHADOW", Upper(SHADOW)},
        {"IMAGE", "2IMAGEIN1", Upper(TwoIMAGEIN1)},
        {"OTHER", "ENGOCR", Upper(ENGOCR)},
        {"IMAGE", "ISMUTICUTPAGE", Upper(ISMUTICUTPAGE)},
        {"IMAGE", "DOCCHECK", Upper(DOCCHECK)},
        {"IMAGE", "BARCODETOFILE", Upper(BARCODETOFILE)},
        {"IMAGE", "DEFORMATION", Upper(DEFORMATION)},
        {"IMAGE", "MULTIDOC", Upper(MULTIDOC)},
        {"OTHER", "ROTATION", Decimal(ROTATION % 360)},
        {"Device", "Type", Decimal(documentDevice.modelCode)},
        {"Device", "DocCamera", DocCamera},
        {"Device", "PorCamera", PorCamera},
        {"OTHER", "MERGE", Upper(MERGE)},
        {"OTHER", "RECOGNIZE", Upper(RECOGNIZE)},
        {"IMAGE", "COLOR", Decimal(COLOR)},
        {"POSITION", "Document", RectangleText(documentPosition)},
        {"POSITION", "Portrait", RectangleText(portraitPosition)},
        {"OTHER", "SRC", Upper(SRC)},
        {"Language", "Current", LanguageCode(Current)},
        {"OTHER", "KEYFUNC", Decimal(KEYFUNC)},
        {"OTHER", "MJPGMODE", Upper(MJPGMODE)},
        {"IMAGE", "DATEFOLDER", Decimal(DATEFOLDER ? 1 : 0)},
        {"IMAGE", "CHANNELS", Lower(CHANNELS)},
        {"OTHER", "ExtraInfo", ExtraInfo},
        {"OTHER", "SecondCut", Lower(SecondCut)},
        {"OTHER", "SecondCutPara", SecondCut ? SecondCutPara : std::string()},
    };
}

bool SystemSettings::Save() {
    // Keeps the value in memory in step with what Entries writes: 450 becomes 90.
    ROTATION %= 360;
    // The lock is held until return and covers the whole read, merge and write.
    const IniFileLock lock(file_.LockPath());
    // Start from the file as it is, so keys of other programs and of the user stay.
    std::optional<IniDocument> document = file_.ReadDocument();
    // An unreadable file is left alone instead of being replaced by this record's keys only.
    if (!document)
        return false;
    // Captures of other processes may have advanced the index since this record read it.
    INDEX = std::max(INDEX, StoredIndex(*document));
    for (const SettingsEntry& entry : Entries()) {
        document->Set(entry.section, entry.key, entry.text);
    }
    // Only the write's result is returned; INDEX in memory may already have moved up to the stored
    // value.
    return file_.WriteDocument(*document);
}

IndexClaim SystemSettings::AdvanceIndex() {
    const IniFileLock lock(file_.LockPath());
    std::optional<IniDocument> document = file_.ReadDocument();
    IndexClaim claim;
    // The larger of the index in memory and the stored one is claimed. With 5 in memory and 8
    // stored, the claim is 8 and 9 is written. When the file is unreadable, the index in memory
    // alone is used.
    claim.index = document ? std::max(INDEX, StoredIndex(*document)) : INDEX;
    // At the largest index the index stays: names then repeat and get the unique suffix
    // instead of turning negative.
    INDEX = claim.index < std::numeric_limits<int>::max() ? claim.index + 1 : claim.index;
    // stored is false when the file could not be read or the Set or the write failed. INDEX in
    // memory has still moved on, so the next claim in this process differs.
    claim.stored = document && document->Set("IMAGE", "INDEX", Decimal(INDEX)) &&
                   file_.WriteDocument(*document);
    return claim;
}

std::string SystemSettings::WatermarkText(std::chrono::system_clock::time_point now) const {
    std::string date;
    if (DateMark) {
        const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
        std::tm local{};
        localtime_r(&seconds, &local);
        std::array<char, 64> buffer{};
        // The local time as year/month/day-hour:minute:second, zero-padded.
        std::snprintf(buffer.data(), buffer.size(), "%04d/%02d/%02d-%02d:%02d:%02d",
                      local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                      local.tm_min, local.tm_sec);
        date = buffer.data();
    }
    if (DateMark && Custom)
        return date + ' ' + Name;
    // With both on, the text is the date, a space and then Name. With only one on, it is that part
    // alone, and with neither it is empty.
    return DateMark ? date : (Custom ? Name : std::string());
}

}  // namespace lumigrab
