// The rules of the settings dialog that do not depend on widgets: the capture-size items, the
// resolution that goes with a chosen size, the watermark colour list, the checks of the number
// fields and the capture-size questions the dialog asks the device catalogue.
//
// Thread rule: reentrant, except the catalogue interface (thread-bound like the catalogue).
#pragma once

#include "app/DeviceDescriptor.h"
#include "app/DeviceModes.h"

#include <optional>
#include <string>
#include <vector>

namespace lumigrab {

struct SizeItem {
    int width = 0;
    int height = 0;
};

// What the settings dialog asks of the device catalogue about capture sizes.
class ICaptureSizeCatalogue {
public:
    virtual ~ICaptureSizeCatalogue() = default;
    // The sizes the role's camera offers, largest first.
    virtual std::vector<SizeItem> OfferedSizes(DeviceRole role, const DeviceDescriptor& device) = 0;
    // The document model's default capture size and the resolution (dots per inch) it has;
    // nothing when the catalogue has no row for the model.
    virtual std::optional<SizeItem> DefaultCaptureSize(const DeviceDescriptor& device,
                                                       int& dpi) = 0;
    // The portrait preview size of a model code; nothing when there is none.
    virtual std::optional<SizeItem> PortraitPreviewSize(int modelCode) = 0;
};

// "%d*%d".
std::string SizeItemText(const SizeItem& size);
// Width: the number the text starts with (reading stops at "*"); height: the number after the
// first "*". Nothing for a text without "*" or without digits on either side.
std::optional<SizeItem> ParseSizeItem(const std::string& text);

// The resolution that goes with a chosen capture width: default resolution x chosen width /
// default width, truncated. Nothing when the default width or resolution is not known (below 1,
// as for models whose default size is the camera's largest) or the result would not fit an int.
std::optional<int> ResolutionForWidth(int defaultDpi, int chosenWidth, int defaultWidth);

// The watermark colours in list order red, green, blue, white, black (0x00BBGGRR values).
int WatermarkColourOfItem(int item);    // anything else: red
int WatermarkItemOfColour(int colour);  // anything else: 0 (red)

// A number field's text against its range.
enum class FieldCheck { Valid, Empty, OutOfRange };
FieldCheck CheckIntegerField(const std::string& text, int minimum, int maximum, int& value);
// "Enter an integer between %1 and %2." with the bounds, and "Enter an integer.".
std::string OutOfRangeText(int minimum, int maximum);
const char* EmptyIntegerText();

}  // namespace lumigrab
