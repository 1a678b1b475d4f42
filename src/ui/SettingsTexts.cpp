/*
 * Holds the settings dialog's texts in three languages, indexed 0, 1 and 2, keyed by control
 * object name. ApplyControlTexts sets each named child's title or text. RefillList rebuilds a
 * combo box in the chosen language. TextLanguage maps any other language value to 0 before
 * indexing.
 */
#include "ui/SettingsTexts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

namespace lumigrab {

int TextLanguage(int language) {
    // For example, 5 and -1 both give 0.
    return language >= 0 && language < 3 ? language : 0;
}

std::span<const ControlText> SettingsHostTexts() {
    // The tables are static arrays, so the returned spans stay valid for the whole process.
    static const ControlText texts[] = {
        {"defaultsButton", {"默认值", "預設值", "Defaults"}},
        {"okButton", {"确定", "確認", "Confirm"}},
        {"cancelButton", {"取消", "取消", "Cancel"}},
    };
    return texts;
}

const LanguageTexts& TabTitle(int page) {
    static const LanguageTexts titles[] = {
        {"图像参数", "圖像參數", "Image"},
        {"水印参数", "浮水印參數", "Watermark"},
        {"设备参数", "裝置參數", "Device"},
        {"高级功能", "高階設定", "Advanced"},
    };
    // page indexes the four titles in tab order: image, watermark, device, advanced.
    return titles[page];
}

std::span<const ControlText> ImagePageTexts() {
    static const ControlText texts[] = {
        {"imageGroup", {"图像属性", "圖像檔案", "Image Properties"}},
        {"xDpiLabel", {"图像XDPI：", "橫向DPI：", "Hor. DPI: "}},
        {"yDpiLabel", {"图像YDPI：", "縱向DPI：", "Vert. DPI: "}},
        {"jpegQualityLabel", {"JPG图像质量：低", "JPG品質：      差", "JPG quality:    Low"}},
        {"jpegQualityHighLabel", {"高", "優", "High"}},
        {"sizeLabel", {"图像分辨率：", "解析度：", "Resolution: "}},
        {"cutLeftLabel", {"切割范围：左", "頁邊裁剪：左", "Trim:       Left"}},
        {"cutTopLabel", {"      上 ", "      上", "   Top"}},
        {"cutRightLabel", {"      右 ", "      右", " Right"}},
        {"cutBottomLabel", {"      下 ", "      下", "Bottom"}},
        {"formatGroup", {"保存格式", "儲存格式", "File format"}},
        {"imageFormatLabel", {"图像格式：", "圖像格式：", "Image format:"}},
        {"videoFormatLabel", {"视频格式：", "視訊格式：", "Video format:"}},
        {"formatRadio0", {"默认", "預設", "Default"}},
        {"calibrateButton", {"校准", "正規化", "Regulate"}},
    };
    return texts;
}

std::span<const ControlText> WatermarkPageTexts() {
    static const ControlText texts[] = {
        {"contentGroup", {"水印內容", "浮水印文字", "WaterMark content"}},
        {"dateMarkBox", {"时间水印", "時間浮水印", "Timestamp"}},
        {"customBox", {"自定义水印", "自訂浮水印", "Custom"}},
        {"propertiesGroup", {"水印属性", "浮水印文檔", "WaterMark properties"}},
        {"positionLabel", {"水印位置", "浮水印位置", "Position"}},
        {"watermarkSizeLabel", {"水印大小", "浮水印大小", "Size"}},
        {"colourLabel", {"水印颜色", "浮水印顏色", "Color"}},
        {"transparencyLabel", {"水印透明度", "浮水印透明度", "Transparency"}},
    };
    return texts;
}

std::span<const ControlText> DevicePageTexts() {
    static const ControlText texts[] = {
        {"printGroup", {"打印设置", "列印設定", "Printing Setting"}},
        {"ownScaleRadio", {"原比例打印", "同比例列印", "1:1 print"}},
        {"scaledRadio", {"缩放打印", "適合比例列印", "Scaled print"}},
        {"deviceGroup", {"设备属性", "裝置設定", "Device Setting"}},
        {"shutterSoundBox", {"播放拍摄音", "通知音", "Shutter Sound"}},
        {"highSpeedBox", {"开启高速模式", "高速模式", "Start device with high-speed mode"}},
        {"pictureInPictureBox", {"开启画中画模式", "畫中畫預覽", "PIP Mode"}},
        {"keyFunctionLabel",
         {"自定义按钮功能设定", "中間按鈕功能設定", "Middle Key Function Setting"}},
    };
    return texts;
}

std::span<const ControlText> AdvancedPageTexts() {
    static const ControlText texts[] = {
        {"storageGroup", {"存储路径", "儲存位置", "Storage Path"}},
        {"changeFolderButton", {"更改", "修改設定", "Change Path"}},
        {"dateFolderBox", {"生成时间戳子文件夹", "儲存到日期資料夾", "Save in date folder"}},
        {"otherGroup", {"其他设置", "其他設定", "Other Settings"}},
        {"shadowBox", {"去阴影", "淡化光影", "Shadow removal"}},
        {"multiObjectBox", {"多目标自动切边", "識別多個物件", "Multi-object capture"}},
        {"barcodeTextBox",
         {"将读码信息保存到.txt中", "將條碼符號儲存到.txt", "Scan barcode to TXT"}},
        {"orientationBox", {"文档方向检测", "檔案方向檢驗", "Auto rotate screen"}},
        {"keepImagesBox",
         {"保留生成多页文件的每张图片", "儲存原始檔", "Reserve images for merging"}},
        {"noiseSizeLabel", {"要去除的噪点大小：", "噪聲點尺寸判定線：", "Max noise point:"}},
        {"languageLabel", {"选择语言：", "語言設定：", "Language:"}},
        {"deformationBox", {"文档形变处理", "修正檔案形狀", "Repair Doc. deformation"}},
        {"englishOcrBox", {"英文OCR", "英文文字辨識", "OCR for english file"}},
        {"barcodeFolderBox",
         {"根据读码信息生成子文件夹", "儲存到條碼訊息資料夾", "Save in barcode folder"}},
        {"extraInfoBox", {"添加额外信息", "儲存額外資訊", "Save Extra Info"}},
        {"secondCutBox", {"二次切边", "二次切边", "二次切边"}},
    };
    return texts;
}

std::span<const LanguageTexts> PositionItems() {
    // The items appear in this order in the combo box that RefillList builds, so a selected index
    // refers to this order.
    static const LanguageTexts items[] = {
        {"左上", "左上角", "Top left Corner"},
        {"右上", "右上角", "Top right Corner"},
        {"左下", "左下角", "Bottom left Corner"},
        {"右下", "右下角", "Bottom right Corner"},
        {"中央", "中間", "Center"},
    };
    return items;
}

std::span<const LanguageTexts> ColourItems() {
    static const LanguageTexts items[] = {
        {"红", "紅", "Red"},   {"绿", "綠", "Green"}, {"蓝", "藍", "Blue"},
        {"白", "白", "White"}, {"黑", "黑", "Black"},
    };
    return items;
}

std::span<const LanguageTexts> KeyFunctionItems() {
    static const LanguageTexts items[] = {
        {"打印", "列印", "Print"},
        {"识别条形码/二维码", "辨識條碼符號/二維碼", "Recognize Barcode"},
    };
    return items;
}

const LanguageTexts& LanguageItems() {
    // A single entry whose three texts are the language names in language-index order, each
    // written in its own language.
    static const LanguageTexts items = {"中文(简体)", "中文(繁體)", "English"};
    return items;
}

const char* CalibrationPrompt(int language) {
    static const LanguageTexts prompts = {
        "请确认当前处于文档设备工作状态，并将高拍仪高度调整妥当。\r\n"
        "在高拍仪底座中央放置一张身份证或同等大小的卡片，并且移除其他物件。\r\n"
        "点击“确认”按钮开始执行DPI校正。",
        "請確認現在是文檔裝置在工作，并調好裝置的高度。\r\n"
        "在裝置底盤中間位置放一張身份證，亦或是同樣尺寸的卡片。\r\n"
        "滑鼠左擊一下“確認”按鈕開始執行DPI正規化。",
        "Please confirm that document device is running, and adjust the height of device.\r\n"
        "Place an ID-Card or other card with the same size in the center of the pedestal. \r\n"
        "Click \"OK\" button to start DPI Regulate progress.",
    };
    return prompts[TextLanguage(language)];
}

const char* EmptyWatermarkText(int language) {
    static const LanguageTexts texts = {"水印内容为空", "浮水印文字沒有設定",
                                        "Watermark Content is empty!"};
    return texts[TextLanguage(language)];
}

const char* ChooseFolderTitle() {
    // Takes no language and returns the same text for every setting.
    return "选择图像存储文件夹";
}

void ApplyControlTexts(QWidget& root, std::span<const ControlText> table, int language) {
    for (const ControlText& entry : table) {
        // findChild searches all descendants by object name. A name with no match gives null,
        // which every cast below rejects, so the entry is skipped.
        QWidget* widget = root.findChild<QWidget*>(entry.objectName);
        const QString text = QString::fromUtf8(entry.text[TextLanguage(language)]);
        // Group boxes get titles, and buttons and labels get their text; any other widget kind is
        // left unchanged.
        if (auto* group = qobject_cast<QGroupBox*>(widget))
            group->setTitle(text);
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            button->setText(text);
        else if (auto* label = qobject_cast<QLabel*>(widget))
            label->setText(text);
    }
}

void RefillList(QComboBox& list, std::span<const LanguageTexts> items, int language) {
    // The index is kept across the refill so the same item stays selected. Signals are blocked, so
    // clearing and refilling emit no change signals.
    const int selected = list.currentIndex();
    const QSignalBlocker quiet(list);
    list.clear();
    for (const LanguageTexts& item : items)
        list.addItem(QString::fromUtf8(item[TextLanguage(language)]));
    list.setCurrentIndex(selected);
}

}  // namespace lumigrab
