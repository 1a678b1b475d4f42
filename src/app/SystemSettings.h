// The settings record: every persistent option of the program, named after its Sys.ini key,
// plus a few run-time members. One instance belongs to the main controller; operations that
// run for a while take a copy when they start (a copy saves to the same file).
//
// Not thread-safe: the owner's thread (the user-interface thread) reads and writes the record
// and the file; background work gets copies.
#pragma once

#include "app/DeviceDescriptor.h"
#include "app/IniFile.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace lumigrab {

// A rectangle by its edges, as the crop boxes are stored.
struct EdgeRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const EdgeRect&) const = default;
};

// One key as Save writes it.
struct SettingsEntry {
    const char* section;
    const char* key;
    std::string text;
};

// The file index one capture names its files with.
struct IndexClaim {
    int index = 0;
    bool stored = false;  // the following index reached the file
};

enum LanguageIndex { kSimplifiedChinese = 0, kTraditionalChinese = 1, kEnglish = 2 };

// The language index of a [Language] Current value ("CNT", "EN", anything else simplified
// Chinese).
int LanguageFromCode(const std::string& code);

class SystemSettings {
public:
    // Used for PRECHOOSE when the file has none.
    static constexpr const char* kDefaultPrefixList = "IMG|TXT|JPG";

    // Points the record at the file, creating it empty (and its folder) when it does not
    // exist; a symbolic link is followed. False when the file can neither be found nor
    // created, or the path names something other than a regular file (a device, a FIFO, a
    // folder); the record then works on defaults and every save fails without touching it.
    bool OpenFile(const std::filesystem::path& path);
    // Reads every key with its load rule (missing or unusable values take the key's default;
    // an empty FOLDPATH becomes DefaultFolder()) and saves at once, so the file afterwards
    // holds every key in canonical form. The record is always filled; the result is whether
    // that save succeeded.
    bool Load();
    // Writes every key in canonical form, keeping keys the program does not know (such as
    // [PapyrexQt] Caption, which is never written). Replaces the whole file at once: on
    // failure the previous file stays as it was and the result is false. Reduces ROTATION
    // modulo 360 first. Runs under the file's lock and never lowers the stored INDEX: captures
    // of other processes may have advanced it, and the record takes the higher value.
    bool Save();
    // The index for a capture that produced pictures, taken under the file's lock: the higher
    // of the stored INDEX and the record's; the following one is written to the file at once
    // (only that key) and kept in the record. Parallel captures of one station thus never get
    // the same number. At the largest int the index stays where it is.
    IndexClaim AdvanceIndex();
    // Every key in the order and the text Save writes.
    std::vector<SettingsEntry> Entries() const;

    // The watermark text: the local time "YYYY/MM/DD-hh:mm:ss" when DateMark is on, Name when
    // Custom is on, both separated by one space when both are on, else empty.
    std::string WatermarkText(
        std::chrono::system_clock::time_point now = std::chrono::system_clock::now()) const;

    const IniFile& File() const { return file_; }

    // --- Devices (run-time, except the stored sizes and the document model code) ---
    DeviceDescriptor documentDevice;    // modelCode: [Device] Type; DocCamWidth, DocCamHeight
    DeviceDescriptor portraitDevice;    // PorCamWidth, PorCamHeight
    DeviceDescriptor additionalDevice;  // AdvCamWidth, AdvCamHeight
    int deviceMode = 0;                 // not stored: which roles run and how, 0 to 6
    int modelClass = -1;                // not stored: capability class of the document camera
    // The cameras of the document and portrait roles, as camera source texts (demo, file:PATH,
    // http://HOST:PORT/INDEX, /dev/videoN, VID:PID[:INDEX]). A USB camera chosen on the command
    // line is remembered here; empty: the device catalogue chooses. A text that names no camera
    // source reads as empty.
    std::string DocCamera;
    std::string PorCamera;

    // --- Camera ---
    int Exposure = -3;
    bool AutoExposure = true;
    bool StillCapture = false;
    bool MJPGMODE = false;  // compressed (MJPG) camera stream
    bool CHANNELS = false;  // set up the still-image pin even without StillCapture
    int CutLeft = 0;
    int CutTop = 0;
    int CutRight = 0;
    int CutBottom = 0;
    // Start rotation of the document view: 0, 90, 180 or 270.
    int ROTATION = 0;

    // --- Naming and storage ---
    std::string FOLDPATH;
    std::string effectiveFolder;  // not stored: FOLDPATH, plus the date folder when DATEFOLDER
    bool DATEFOLDER = true;
    std::string PREFIX = "IMG";
    std::string PRECHOOSE;  // prefix list, items separated by "|"
    std::string freeName;   // not stored: last name typed in the free-name dialog
    int INDEX = 0;
    int TypeofImageName = 1;  // 0 prefix and index, 1 date and time, 2 free naming

    // --- Image ---
    int COLOR = 0;                              // 0 colour, 1 gray, 2 black and white, 3 inverted
    int CUTPAGETYPE = 0;                        // 0 no crop, 1 automatic, 2 custom crop box
    EdgeRect documentPosition{0, 0, 100, 100};  // [POSITION] Document
    EdgeRect portraitPosition{0, 0, 100, 100};  // [POSITION] Portrait
    EdgeRect customCropRect;                    // not stored: crop box for crop mode 2
    int XDPI = 96;
    int YDPI = 96;
    float REFDPI = 0.0f;  // -1 when not calibrated
    int JPGQuality = 80;
    int IMG_FORMAT = 0;  // 0 to 7
    int VDO_FORMAT = 0;  // 0 ASF, 1 AVI, 2 WMV, 3 MP4
    int PDFORTIF = 0;    // 0 none, 1 multi-page TIF, 2 PDF
    bool SHADOW = false;
    bool DEFORMATION = false;
    bool MULTIDOC = false;
    bool ISMUTICUTPAGE = false;
    bool BARCODETOFILE = false;
    bool DOCCHECK = false;
    bool SRC = true;  // keep single images after a multi-page build
    int NoiseSize = 1;
    bool TwoIMAGEIN1 = true;  // key 2IMAGEIN1: picture-in-picture
    bool MERGE = false;
    bool RECOGNIZE = false;
    bool SecondCut = false;
    std::string SecondCutPara;

    // --- Watermark ---
    bool DateMark = false;
    bool Custom = false;
    std::string Name;  // custom watermark text
    int Position = 0;  // 0 top left, 1 top right, 2 bottom left, 3 bottom right, 4 centre
    int Size = 0;
    int Transparency = 0;  // 0 to 100
    int Color = 0;         // 0x00BBGGRR

    // --- Other ---
    int TYPE = 0;      // [PRINT] TYPE: 0 own scale, 1 fit the page
    bool Play = true;  // shutter sound
    bool ENGOCR = false;
    int KEYFUNC = 0;  // device key: 0 print, 1 toggle barcode recognition
    std::string ExtraInfo;
    std::string Caption;               // [PapyrexQt] Caption: read, never written
    int Current = kSimplifiedChinese;  // [Language] Current
    int settingsPage = 0;              // not stored: page the settings dialog shows first

private:
    IniFile file_;
};

}  // namespace lumigrab
