/*
 * Supplies every main-window message in three languages and fills its %1 and %2 placeholders.
 * VariantsOf maps a message kind to its three texts. MainWindowMessage picks one text by the
 * window's language and substitutes the caller's values through ReplaceAll, handling the second
 * placeholder before the first.
 */
#include "app/MainWindowTexts.h"

#include <array>

namespace lumigrab {
namespace {

using Variants = std::array<const char*, 3>;

// The three texts are in the order of MainWindowState::language: simplified Chinese, traditional
// Chinese, English.
Variants VariantsOf(MainWindowText text) {
    switch (text) {
        case MainWindowText::NoCamera:
            return {"没有找到高拍仪设备，请检查高拍仪设备是否连接正确",
                    "沒有找到高拍儀設備,請檢查高拍儀設備是否連接正確",
                    "Please check whether the device is properly connected"};
        case MainWindowText::TempFolderFailed:
            return {"创建临时文件夹失败", "創建暫存檔案夾失敗", "Create a temporary folder fails"};
        case MainWindowText::CameraBusy:
            return {"高拍仪设备可能被其他程序占用，请检查", "高拍儀設備已被其他程式佔用",
                    "The device may be used by other programs, please check!"};
        case MainWindowText::TwoDevicesFailed:
            return {"USB数据传输率低或人像设备被占用，同时打开两个设备失败！",
                    "USB資料傳輸率低或人像設備被佔用，同時打開兩個設備失敗！",
                    "USB data transfer rate is low, or POR-device is be used by other programs, "
                    "failed to start 2-devices mode"};
        case MainWindowText::DocumentSizeFailed:
            return {"文档设备可能被占用，所选分辨率无法启用",
                    "文檔設備可能被佔用，所選解析度無法啟用",
                    "DOC-device may be occupied, selected resolution can not be enabled"};
        case MainWindowText::CompanionSizeFailed:
            return {"人像设备可能被占用，所选分辨率无法启用",
                    "人像設備可能被佔用，所選解析度無法啟用",
                    "POR-device may be occupied, selected resolution can not be enabled"};
        case MainWindowText::CameraUnplugged:
            return {"高拍仪设备被拔出或接触不良，请检查！", "高拍儀設備被拔出或接觸不良，請檢查！",
                    "USB connection is not reliable, please check!"};
        case MainWindowText::MakingTif:
            return {"正在把图像合并为多页TIF文件", "正在把圖像合併為多頁TIF檔",
                    "Making Multi-page .TIF"};
        case MainWindowText::MakingPdf:
            return {"正在把图像合并为多页PDF文件", "正在把圖像合併為多頁PDF檔",
                    "Making Multi-page .PDF"};
        case MainWindowText::Combining:
            return {"正在进行图像合并", "正在進行圖像合併", "Combining 2 images to 1"};
        case MainWindowText::OfferVirtualCamera:
            return {"要改用虚拟高拍仪（演示画面）吗？", "要改用虛擬高拍儀（示範畫面）嗎？",
                    "Use the virtual document camera (a demonstration picture) instead?"};
        case MainWindowText::BrandingMissing:
            return {"程序无法启动：缺少文件“%1”。", "程式無法啟動：缺少檔案「%1」。",
                    "Lumigrab cannot start: the file \"%1\" is missing."};
        case MainWindowText::BrandingDamaged:
            return {"程序无法启动：文件“%1”已损坏（%2）。",
                    "程式無法啟動：檔案「%1」已損壞（%2）。",
                    "Lumigrab cannot start: the file \"%1\" is damaged (%2)."};
        case MainWindowText::StorageFolderUnusable:
            return {"无法在存储文件夹“%1”中创建文件。请在系统参数中选择其他文件夹。",
                    "無法在儲存資料夾「%1」中建立檔案。請在系統參數中選擇其他資料夾。",
                    "Files cannot be written in the storage folder \"%1\". Please choose another "
                    "folder in the system settings."};
        case MainWindowText::CaptureNotSaved:
            return {"拍摄的图像未能保存：\n%1", "拍攝的圖像未能儲存：\n%1",
                    "The captured picture could not be saved:\n%1"};
    }
    // Reached only for a value outside the listed enumerators; it yields empty texts, so the
    // message comes out empty.
    return {"", "", ""};
}

// The next search starts just past the inserted value, so a value that contains the mark is not
// rewritten again. For example, "a%1" with mark "%1" and value "x%1" becomes "ax%1", and the next
// search starts at 1 + 3 = 4, the end of the text, so the loop stops.
void ReplaceAll(std::string& text, const std::string& mark, const std::string& value) {
    for (std::size_t at = text.find(mark); at != std::string::npos;
         at = text.find(mark, at + value.size())) {
        text.replace(at, mark.size(), value);
    }
}

}  // namespace

std::string MainWindowMessage(MainWindowText text, int language, const std::string& first,
                              const std::string& second) {
    const Variants variants = VariantsOf(text);
    // Any language outside 0 to 2, such as -1 or 5, falls back to the English text at index 2.
    std::string message = variants[language >= 0 && language <= 2 ? language : 2];
    // The second value first: the first may itself contain "%2".
    ReplaceAll(message, "%2", second);
    // With first "a%2" and second "X", this order gives "aa%2" for "%1%1"-free texts like "%1
    // (%2)" → "a%2 (X)"; the reverse order would turn the inserted "%2" into "X".
    ReplaceAll(message, "%1", first);
    return message;
}

}  // namespace lumigrab
