/*
 * Holds the constant tables of main-window control texts and camera-button tooltips. Each row
 * pairs a widget objectName with three texts indexed by language, and ControlText::In picks one of
 * them. The tables are handed out as spans over static arrays, so the spans stay valid for the
 * whole run. Callers match rows to widgets by objectName, so a renamed widget needs its row
 * renamed too.
 */
#include "ui/ControlTexts.h"

namespace lumigrab {

namespace {

// The texts of the group frames, labels, radio buttons and check boxes are the product's own
// wording; the button captions of languages 1 and 2 stand for what the button pictures say.
constexpr ControlText kControlTexts[] = {
    {"cameraGroup", {"视频控制", "視訊流控制", "Image control"}},
    {"exposureLabel", {"曝光度", "曝光度", "EV"}},
    {"autoExposureBox", {"自动", "自動", "Auto"}},
    {"namingGroup", {"命名方式", "命名方式", "File Name Rule"}},
    {"prefixRuleRadio", {"固定前缀", "固定首碼", "Prefix"}},
    {"dateTimeRuleRadio", {"时间命名", "時間戳記", "Datetime"}},
    {"freeNameRuleRadio", {"自由命名", "個人化", "Custom"}},
    {"prefixLabel", {"前缀：", "首碼：", "Prefix:"}},
    {"indexPlusLabel", {" +", " +", " +"}},
    {"browseButton", {"浏览图像", "瀏覽圖像", "Browse images"}},
    {"cropGroup", {"图像切边", "圖像切邊", "Image Trimming"}},
    {"noCropRadio", {"不切边", "不切邊", "None"}},
    {"autoCropRadio", {"校正去边", "自動切邊", "Auto"}},
    {"customCropRadio", {"自定义", "自訂切邊", "Manual"}},
    {"imageTypeGroup", {"图像类型", "圖像類型", "Image type"}},
    {"colourRadio", {"彩色", "彩色", "Color"}},
    {"grayRadio", {"灰度", "灰度", "Gray"}},
    {"monoRadio", {"黑白", "黑白", "Mono"}},
    {"invertRadio", {"反色", "反色", "Anti"}},
    {"mergeCheck", {"合并图像", "合併圖像", "2 in 1"}},
    {"multiPageTifCheck", {"保存为多页TIF文件", "保存為多頁TIF檔", "multipage TIF"}},
    {"onePdfCheck", {"保存为多页PDF文件", "保存為多頁PDF檔", "multipage PDF"}},
    {"barcodeCheck", {"条码识别", "條碼識別", "Barcode"}},
    {"captureButton", {"拍摄", "拍攝", "Capture"}},
    {"capturePdfButton", {"拍摄为PDF", "拍攝為PDF", "Capture to PDF"}},
    {"copyButton", {"复       印", "複       印", "Copy"}},
    {"ocrButton", {"文字识别", "文字識別", "Text recognition"}},
    {"recordButton", {"录像", "錄影", "Record"}},
    {"continuousButton", {"连续拍摄", "連續拍攝", "Continuous"}},
    {"settingsButton", {"系统参数", "系統參數", "Settings"}},
    {"cameraPropertiesButton", {"视频参数", "視訊參數", "Camera"}},
    {"exitButton", {"退出程序", "退出程式", "Exit"}},
};

// Same row layout as the control texts, keyed by the objectName of each camera button.
constexpr ControlText kToolTips[] = {
    {"rotateLeftButton", {"左转90°", "Rotate 90° left", "Rotate 90°CCW"}},
    {"rotate180Button", {"上下翻转", "Upside down", "Rotate 180°"}},
    {"rotateRightButton", {"右转90°", "Rotate 90° right", "Rotate 90° CW"}},
    {"switchButton", {"切换镜头", "Change device", "Camera Swtich"}},
    {"focusButton", {"自动对焦控制", "Auto-focus control", "Auto-focus"}},
};

}  // namespace

// The span's length comes from the array itself, so adding a row needs no count kept elsewhere.
std::span<const ControlText> MainWindowControlTexts() {
    return kControlTexts;
}
std::span<const ControlText> MainWindowToolTips() {
    return kToolTips;
}
// The menu texts have one wording with no language variants.
const char* DeleteFileMenuText() {
    return "删除文件";
}
const char* OpenFileMenuText() {
    return "浏览文件";
}

}  // namespace lumigrab
