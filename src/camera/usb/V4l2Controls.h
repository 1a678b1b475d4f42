// The image and camera properties of the frame-source interface on V4L2 controls.
//
// Image properties keep the numbering 0 brightness, 1 contrast, 2 hue, 3 saturation,
// 4 sharpness, 5 gamma, 6 colour enable, 7 white balance, 8 backlight compensation, 9 gain;
// camera properties 0 pan, 1 tilt, 2 roll, 3 zoom, 4 exposure, 5 iris, 6 focus. Flags follow
// the same convention: 1 automatic, 2 manual; a range reports 3 when the property can be
// switched between the two, 2 when it is manual only.
//
// Exposure travels in log2 seconds (-3 is 1/8 s), the scale the program's stored exposure and
// its "automatic" value 10 assume; the driver's unit is 100 microseconds.
//
// Reentrant.
#pragma once

#include "camera/VideoBaseClass.h"
#include "camera/usb/VideoSystem.h"

#include <cstdint>
#include <optional>

namespace lumigrab {

inline constexpr long kFlagsAutomatic = 1;
inline constexpr long kFlagsManual = 2;

enum class PropertyFamily { Image, Camera };

struct ControlBinding {
    std::uint32_t value = 0;       // the control holding the property's value
    std::uint32_t automatic = 0;   // the control switching it to automatic; 0 when none
    bool automaticIsMenu = false;  // exposure: a menu of manual and automatic modes
    bool log2Seconds = false;      // exposure: converted to and from log2 seconds
};

// nullopt for a property that has no V4L2 control on Linux (colour enable, roll).
std::optional<ControlBinding> BindingFor(PropertyFamily family, long property);

// S_OK, or the error status; nothing is changed.
HRESULT ReadPropertyRange(IVideoSystem& system, int fd, const ControlBinding& binding,
                          PropertyRange& range);
HRESULT ReadProperty(IVideoSystem& system, int fd, const ControlBinding& binding, long& value,
                     long& flags);
// A value outside the range switches the property to automatic at its default (or sets the
// default when it cannot be automatic); a value inside is snapped down to the step grid from
// the minimum and set with the property switched to manual. value receives the value set.
HRESULT WritePropertySnapped(IVideoSystem& system, int fd, const ControlBinding& binding,
                             long& value);

// Exposure in the driver's 100-microsecond units to log2 seconds (rounded) and back.
long ExposureUnitsToLog2Seconds(long units);
long Log2SecondsToExposureUnits(long log2Seconds);

}  // namespace lumigrab
