// What the main window shows of the controller's state: the exposure controls, the crop,
// colour, naming and output buttons, the device mode. The window draws it after every
// MainController::stateChanged and sends user actions back as the controller's slots.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace lumigrab {

struct ExposureControls {
    int minimum = 0;
    int maximum = 0;
    int value = 0;           // slider position and the read-only edit beside it
    bool automatic = false;  // the "auto" box is ticked
    bool sliderEnabled = false;
    bool autoBoxEnabled = false;  // there is a document camera
};

enum class CropButton : int { None = 0, Automatic = 1, Custom = 2 };
enum class OutputCheck : int { Merge = 0, MultiPageTif = 1, OnePdf = 2 };
// The collector windows: the merge collector (two pictures on one page) and the page collector
// (one PDF or multi-page TIF).
enum class CollectorWindow : int { Merge = 0, Pages = 1 };

struct MainWindowState {
    int language = 0;  // 0 simplified Chinese, 1 traditional Chinese, 2 English
    int deviceMode = -1;
    ExposureControls exposure;

    // Crop radio buttons "none", "automatic", "custom": which is ticked (none may be) and
    // which can be clicked.
    int cropTicked = 0;  // CropButton, or -1 for none ticked
    std::array<bool, 3> cropEnabled{true, true, true};

    int colourMode = 0;  // COLOR: colour, gray, black and white, inverted
    int namingRule = 1;  // TypeofImageName
    int index = 0;       // the index edit
    std::string prefix;
    std::vector<std::string> prefixChoices;  // the prefix combo box's list
    bool prefixEnabled = false;              // combo box and index edit: fixed-prefix rule only

    // Output check boxes (merge, multi-page TIF, one PDF) and barcode recognition.
    std::array<bool, 3> outputTicked{false, false, false};
    bool outputEnabled = true;  // false while MULTIDOC holds them off
    bool barcodeTicked = false;
    bool barcodeEnabled = true;

    bool capturing = false;  // a capture is being processed and written
};

}  // namespace lumigrab
