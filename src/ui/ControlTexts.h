// The main window's control texts and the camera buttons' tooltips in the three languages
// (0 simplified Chinese, 1 traditional Chinese, 2 English). Controls are named by their
// objectName; the table is applied at start-up and whenever the language changes.
//
// Original dialog ids of the controls, for readers who know them:
//   1051 cameraGroup     1106 exposureLabel   1056 autoExposureBox  1011 rotateLeftButton
//   1008 rotate180Button 1010 rotateRightButton 1032 switchButton   1081 focusButton
//   1052 namingGroup     1058 prefixRuleRadio 1057 dateTimeRuleRadio 1089 freeNameRuleRadio
//   1108 prefixLabel     1099 prefixCombo     1109 indexPlusLabel   1060 indexEdit
//   1033 browseButton    1053 cropGroup       1045 noCropRadio      1046 autoCropRadio
//   1047 customCropRadio 1012 imageTypeGroup  1013 colourRadio      1014 grayRadio
//   1015 monoRadio       1077 invertRadio     1035 mergeCheck       1037 multiPageTifCheck
//   1036 onePdfCheck     1048 barcodeCheck    1018 captureButton    1024 capturePdfButton
//   1023 copyButton      1034 ocrButton       1083 recordButton     1085 continuousButton
//   1041 settingsButton  1003 cameraPropertiesButton 1005 exitButton 1166 ownerLine
#pragma once

#include <array>
#include <span>

namespace lumigrab {

struct ControlText {
    const char* objectName;
    std::array<const char*, 3> text;  // by language

    // The text for a language; any other index gives the first.
    const char* In(int language) const {
        return text[language >= 0 && language < 3 ? language : 0];
    }
};

// Texts shown on the controls.
std::span<const ControlText> MainWindowControlTexts();
// Tooltips of the camera buttons.
std::span<const ControlText> MainWindowToolTips();
// Texts of the thumbnail menu.
const char* DeleteFileMenuText();
const char* OpenFileMenuText();

// The text of a control for a language (clamped to 0..2); null when the table has none.
const char* ControlTextOf(std::span<const ControlText> table, const char* objectName, int language);

}  // namespace lumigrab
