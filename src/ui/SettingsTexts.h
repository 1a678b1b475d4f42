// Texts of the settings dialog in the three languages (0 simplified Chinese, 1 traditional
// Chinese, 2 English), by the objectName of the control they go on.
//
// Original dialog ids of the controls, for readers who know them:
//   host 148:      1117 pageTabs, 1150 defaultsButton
//   image 218:     1038 xDpiEdit 1039 yDpiEdit 1040 jpegQualitySlider 1006 sizeList
//                  1069..1072 cutLeftEdit cutTopEdit cutRightEdit cutBottomEdit
//                  1063 1022 1075 1076 1021 1111 1152 1153 format radios (formatRadio0..7)
//                  1158 1159 1160 1163 video radios (videoRadio0..3) 1165 calibrateButton
//   watermark 217: 1073 dateMarkBox 1091 customBox 1158 watermarkTextEdit 1100 positionList
//                  1101 watermarkSizeEdit 1102 colourList 1103 transparencySlider
//                  1104 transparencyEdit
//   device 302:    1079 ownScaleRadio 1080 scaledRadio 1055 shutterSoundBox 1116 highSpeedBox
//                  1142 pictureInPictureBox 1146 keyFunctionList
//   advanced 219:  1016 folderEdit 1017 changeFolderButton 1097 dateFolderBox 1087 shadowBox
//                  1088 deformationBox 1113 multiObjectBox 1107 barcodeTextBox
//                  1105 orientationBox 1093 keepImagesBox 1145 barcodeFolderBox
//                  1062 noiseSizeEdit 1120 languageLabel 1118 languageList 1143 englishOcrBox
//                  1164 extraInfoBox 1144 secondCutBox 1166 secondCutEdit
#pragma once

#include "ui/ControlTexts.h"

#include <array>
#include <span>

class QComboBox;
class QWidget;

namespace lumigrab {

using LanguageTexts = std::array<const char*, 3>;

std::span<const ControlText> SettingsHostTexts();
std::span<const ControlText> ImagePageTexts();
std::span<const ControlText> WatermarkPageTexts();
std::span<const ControlText> DevicePageTexts();
std::span<const ControlText> AdvancedPageTexts();

// Tab titles in page order; any language outside 0..2 shows the simplified titles.
const LanguageTexts& TabTitle(int page);

// Items of the drop-down lists, by language.
std::span<const LanguageTexts> PositionItems();
std::span<const LanguageTexts> ColourItems();
std::span<const LanguageTexts> KeyFunctionItems();
const LanguageTexts& LanguageItems();  // one item per language, the same in every language

const char* CalibrationPrompt(int language);
const char* EmptyWatermarkText(int language);
// The folder browser's title, the same in every language.
const char* ChooseFolderTitle();

// Puts the table's texts on the children of `root` (group titles, button and label texts).
void ApplyControlTexts(QWidget& root, std::span<const ControlText> table, int language);
// Empties `list` and fills it with the items of `language`, keeping the selected index.
void RefillList(QComboBox& list, std::span<const LanguageTexts> items, int language);

// The language index clamped to 0..2.
int TextLanguage(int language);

}  // namespace lumigrab
